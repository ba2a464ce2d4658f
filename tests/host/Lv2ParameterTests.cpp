// The LV2 build as a host finds it: its ports, its parameters next to the VST3's, its latency
// and its bypass.

#include "tests/host/Lv2TestSupport.h"

#include <lv2/buf-size/buf-size.h>

#include <cmath>
#include <limits>
#include <map>

using namespace lv2host;
using namespace lv2test;

namespace
{
    /** The LV2 unit a VST3 unit text stands for; units the product does not use are left out. */
    std::string lv2UnitFor (const std::string& vst3Units)
    {
        static const std::map<std::string, std::string> units {
            { "", "" },
            { "dB", "http://lv2plug.in/ns/extensions/units#db" },
            { "Hz", "http://lv2plug.in/ns/extensions/units#hz" },
            { "ms", "http://lv2plug.in/ns/extensions/units#ms" },
            { "%", "http://lv2plug.in/ns/extensions/units#pc" },
            { "st", "http://lv2plug.in/ns/extensions/units#semitone12TET" },
        };

        const auto found = units.find (vst3Units);
        return found != units.end() ? found->second : "(a unit this test does not know: " + vst3Units + ")";
    }
}

using Lv2Bundle = BothBuildsLoaded;

TEST_F (Lv2Bundle, HasOneAudioInputTwoOutputsAndTheControlPortsHostsDrive)
{
    const auto& b = Bundle::get();

    // A guitar's one input; two outputs, as the VST3 gives a stereo track.
    EXPECT_EQ (b.audioInputs.size(), 1u);
    EXPECT_EQ (b.audioOutputs.size(), 2u);

    EXPECT_GE (b.atomInput, 0) << "no atom input for patch messages and MIDI";
    EXPECT_GE (b.atomOutput, 0) << "no atom output";
    EXPECT_GE (b.latencyOutput, 0) << "no port that reports the latency";
    EXPECT_GE (b.enabledInput, 0) << "no lv2:enabled port for the host's bypass";
    EXPECT_GE (b.freeWheelingInput, 0) << "no lv2:freeWheeling port";
    EXPECT_TRUE (b.otherControlInputs.empty()) << "parameters are patch:writable, not control ports";

    // Room for a patch:Set of every parameter in one block.
    EXPECT_GE (b.atomInputMinimumSize, 18u * 72u);
    EXPECT_GE (b.atomOutputMinimumSize, 18u * 72u);
}

TEST_F (Lv2Bundle, ParametersAreTheVst3sEighteenWithTheirNamesRangesDefaultsUnitsAndSteps)
{
    vst3host::PluginInstance vst3 (vst3host::componentUid());
    ASSERT_TRUE (vst3.isValid());
    auto& controller = *vst3.controller;

    // The VST3 adds its own bypass and the MIDI controllers' parameters: those are the host's
    // lv2:enabled port and the MIDI on the atom port in the LV2.
    std::vector<vst3host::HostParameter> expected;

    for (const auto& p : vst3host::listParameters (controller))
        if ((p.flags & Steinberg::Vst::ParameterInfo::kCanAutomate) != 0 && (p.flags & Steinberg::Vst::ParameterInfo::kIsBypass) == 0)
            expected.push_back (p);

    ASSERT_EQ (expected.size(), 18u);

    const auto& parameters = Bundle::get().parameters;
    ASSERT_EQ (parameters.size(), expected.size());

    for (size_t i = 0; i < expected.size(); ++i)
    {
        const auto& v = expected[i];
        const auto& p = parameters[i];
        SCOPED_TRACE (v.title);

        EXPECT_EQ (p.label, v.title) << "parameter " << i;
        EXPECT_EQ (p.unit, lv2UnitFor (v.units));
        EXPECT_NEAR (p.minimum, vst3host::plainValue (controller, v.id, 0.0), 1e-6);
        EXPECT_NEAR (p.maximum, vst3host::plainValue (controller, v.id, 1.0), 1e-6);
        EXPECT_NEAR (p.defaultValue, vst3host::plainValue (controller, v.id, v.defaultNormalised), 1e-6);

        // A switch or a choice: its steps as scale points with the VST3's texts; a continuous
        // parameter has none.
        EXPECT_EQ (p.toggled, v.stepCount == 1 && vst3host::valueText (controller, v.id, 1.0) == "On");
        EXPECT_EQ (p.enumeration, v.stepCount > 0);

        std::vector<std::pair<float, std::string>> steps;

        for (int32_t step = 0; v.stepCount > 0 && step <= v.stepCount; ++step)
        {
            const auto normalised = (double) step / v.stepCount;
            steps.emplace_back ((float) vst3host::plainValue (controller, v.id, normalised),
                                vst3host::valueText (controller, v.id, normalised));
        }

        EXPECT_EQ (p.scalePoints, steps);
    }

    // The stand-alone app's studio room is no parameter of a plug-in.
    for (const auto& p : parameters)
        EXPECT_EQ (p.uri.find ("studioEnv"), std::string::npos) << p.uri;
}

using Lv2Instance = BothBuildsLoaded;

TEST_F (Lv2Instance, ReportsTheVst3sLatencyAtEveryRate)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        PluginInstance lv2 (rate, 512);
        ASSERT_TRUE (lv2.isValid());
        vst3host::PluginInstance vst3 (vst3host::componentUid());
        ASSERT_TRUE (vst3.isValid());

        // Before and after the transposer is set to an octave down (its delay is not reported).
        const std::vector<Change> changes { { 512, "input transpose", -12.0f } };
        const Channels input { guitar (rate, 2048) };
        std::vector<float> lv2Latencies;

        renderLv2 (lv2, input, { 512 }, { .changes = changes, .afterBlock = [&] (PluginInstance& p, size_t) { lv2Latencies.push_back (p.latency); } });

        std::vector<float> vst3Latencies;
        renderVst3 (vst3, rate, 512, input, { 512 }, { .changes = changes, .afterBlock = [&] (vst3host::PluginInstance& p, size_t) {
            vst3Latencies.push_back ((float) p.processor->getLatencySamples());
        } });

        EXPECT_EQ (lv2Latencies, vst3Latencies);
    }
}

TEST_F (Lv2Instance, BypassThroughTheEnabledPortSoundsAsTheVst3sBypass)
{
    // Bypassed from the second block to the fourth, and again for the last one: the sound
    // going out of and coming back from the bypass, sample for sample as the VST3 plays it.
    constexpr double rate = 48000.0;
    constexpr int block = 256;
    const Channels input { guitar (rate, 8 * block) };
    const auto bypassed = [] (size_t start) { return (start >= block && start < 4 * block) || start >= 7 * block; };

    const auto lv2 = newLv2 (rate, block);
    ASSERT_TRUE (lv2->isValid());
    ASSERT_EQ (lv2->numInputs(), 1);
    const auto lv2Output = renderLv2 (*lv2, input, { block }, { .beforeBlock = [&] (PluginInstance& p, size_t start) {
        p.enabled = bypassed (start) ? 0.0f : 1.0f;
    } });

    vst3host::PluginInstance vst3 (vst3host::componentUid());
    ASSERT_TRUE (vst3.isValid());
    Steinberg::Vst::ParamID bypass = 0;

    for (const auto& p : vst3host::listParameters (*vst3.controller))
        if ((p.flags & Steinberg::Vst::ParameterInfo::kIsBypass) != 0)
            bypass = p.id;

    const auto vst3Output = renderVst3 (vst3, rate, block, input, { block }, { .beforeBlock = [&] (vst3host::ParameterChanges& changes, size_t start) {
        changes.set (bypass, bypassed (start) ? 1.0 : 0.0);
    } });

    EXPECT_EQ (difference (lv2Output, vst3Output), "the same");

    // The bypass is heard: the bypassed blocks carry the dry input on the first output.
    EXPECT_EQ (std::vector<float> (lv2Output[0].begin() + block, lv2Output[0].begin() + 2 * block),
               std::vector<float> (input[0].begin() + block, input[0].begin() + 2 * block));
}

TEST_F (Lv2Instance, TheEnabledPortPlaysAboveZeroAndBypassesAtZeroBelowItOrForNoNumber)
{
    // lv2:enabled: a value above zero plays, zero bypasses, and so does a value below zero.
    // A host's value that is no number is taken as no request to play.
    constexpr double rate = 48000.0;
    constexpr int block = 256;
    const Channels input { guitar (rate, 8 * block) };

    const auto renderAt = [&] (float enabled) {
        const auto plugin = newLv2 (rate, block);
        plugin->enabled = enabled;
        return renderLv2 (*plugin, input, { block });
    };

    const auto playing = renderAt (1.0f), bypassed = renderAt (0.0f);
    ASSERT_NE (difference (playing, bypassed), "the same");

    const std::pair<float, bool> cases[] = { { 0.5f, true }, { 0.01f, true }, { 2.0f, true }, { std::numeric_limits<float>::infinity(), true },
                                             { -1.0f, false }, { std::numeric_limits<float>::quiet_NaN(), false } };

    for (const auto& [enabled, plays] : cases)
        EXPECT_EQ (difference (renderAt (enabled), plays ? playing : bypassed), "the same") << enabled;
}

TEST_F (Lv2Instance, IsRefusedWithoutTheFeaturesItNeedsOrABlockBoundOfNoLengthAndMadeWithThem)
{
    // A host that leaves out the URID map, the options or the block bound, or bounds the block
    // at no length or more than a block can hold, gets no instance (and no crash); with them
    // it gets one that plays.
    auto& b = Bundle::get();
    const auto& ids = b.ids;
    const int32_t length = 512, zero = 0, minusOne = -1;
    const int64_t tooLong = (int64_t) 1 << 40;
    const auto option = [] (LV2_URID key, LV2_URID type, uint32_t size, const void* value) {
        return LV2_Options_Option { LV2_OPTIONS_INSTANCE, 0, key, size, type, value };
    };
    const LV2_Options_Option end { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr };

    struct Case
    {
        const char* what;
        std::vector<LV2_Options_Option> options;
        bool map, bounded, made;
    };

    const Case cases[] = {
        { "everything a host gives", { option (ids.maxBlockLength, ids.atomInt, 4, &length), end }, true, true, true },
        { "no URID map", { option (ids.maxBlockLength, ids.atomInt, 4, &length), end }, false, true, false },
        { "no bounded block length", { option (ids.maxBlockLength, ids.atomInt, 4, &length), end }, true, false, false },
        { "no options", { end }, true, true, false },
        { "only a nominal block length", { option (ids.nominalBlockLength, ids.atomInt, 4, &length), end }, true, true, false },
        { "a longest block of 0", { option (ids.maxBlockLength, ids.atomInt, 4, &zero), end }, true, true, false },
        { "a longest block of -1", { option (ids.maxBlockLength, ids.atomInt, 4, &minusOne), end }, true, true, false },
        { "a longest block of 2^40", { option (ids.maxBlockLength, ids.atomLong, 8, &tooLong), end }, true, true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        std::vector<LV2_Feature> given { { LV2_URID__unmap, &b.urids.unmapFeature }, { LV2_OPTIONS__options, const_cast<LV2_Options_Option*> (c.options.data()) } };

        if (c.map)
            given.push_back ({ LV2_URID__map, &b.urids.mapFeature });
        if (c.bounded)
            given.push_back ({ LV2_BUF_SIZE__boundedBlockLength, nullptr });

        std::vector<const LV2_Feature*> features;

        for (const auto& f : given)
            features.push_back (&f);

        features.push_back (nullptr);
        auto* instance = lilv_plugin_instantiate (b.plugin, 48000.0, features.data());
        EXPECT_EQ (instance != nullptr, c.made);

        if (instance != nullptr)
            lilv_instance_free (instance);
    }
}
