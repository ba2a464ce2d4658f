// The LV2 build as a host finds it: its ports, its parameters next to the VST3's, its latency
// and its bypass.

#include "tests/host/Lv2TestSupport.h"

#include <cmath>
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
