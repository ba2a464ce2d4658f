// The LV2 build sounds as the VST3 build: the same guitar through both, sample for sample.

#include "tests/host/Lv2TestSupport.h"

using namespace lv2host;
using namespace lv2test;

namespace
{
    /** A sound away from the defaults, set before the first sample: more gain, the boost,
        a brighter tone, the gate in use and the cabinet's blend moved. */
    const std::vector<Change> aSound {
        { 0, "Input Gain", 3.0f },         { 0, "Morvalden: Gain", 7.5f },     { 0, "Morvalden: Boost", 1.0f },
        { 0, "Morvalden: High", 6.5f },    { 0, "Power Amp: Presence", 4.0f }, { 0, "Gate Threshold", -70.0f },
        { 0, "Cab: Mix", 0.3f },           { 0, "Output Gain", -3.0f },
    };
}

using Lv2Sound = BothBuildsLoaded;

TEST_F (Lv2Sound, AGuitarRendersAsThroughTheVst3AtEveryRateAndBlockLength)
{
    // The VST3 on a one-input track gets a mono input bus: the LV2's one input is that bus.
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        // Half a second: the first note's attack and the decay after it.
        const Channels input { guitar (rate, (size_t) (rate / 2)) };

        for (const int block : { 1, 64, 512, 4096 })
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz, blocks of " << block);

            const auto lv2 = newLv2 (rate, block);
            ASSERT_TRUE (lv2->isValid());
            ASSERT_EQ (lv2->numInputs(), 1);
            const auto lv2Output = renderLv2 (*lv2, input, { block }, { .changes = aSound });

            vst3host::PluginInstance vst3 (vst3host::componentUid());
            ASSERT_TRUE (vst3.isValid());
            const auto vst3Output = renderVst3 (vst3, rate, block, input, { block }, { .changes = aSound });

            EXPECT_EQ (difference (lv2Output, vst3Output), "the same");
            EXPECT_TRUE (signalmeasures::allNormalOrZero (lv2Output));
            EXPECT_GT (signalmeasures::rms (lv2Output[0], input[0].size() / 2, input[0].size()), 0.01);
        }
    }
}

TEST_F (Lv2Sound, OnAStereoTrackWithTheGuitarOnBothSidesItIsAsLoudAsTheVst3)
{
    // A host feeds a one-input plug-in the first channel of a stereo track (Ardour drops the
    // second); the VST3 takes both and folds them into one at 2 x 10^-0.3 (+0.02 dB), so the
    // two sounds are not the same samples, but the same level.
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    const auto side = guitar (rate, (size_t) rate);

    const auto lv2 = newLv2 (rate, block);
    ASSERT_TRUE (lv2->isValid());
    ASSERT_EQ (lv2->numInputs(), 1);
    const auto lv2Output = renderLv2 (*lv2, { side }, { block });

    vst3host::PluginInstance vst3 (vst3host::componentUid());
    ASSERT_TRUE (vst3.isValid());
    const auto vst3Output = renderVst3 (vst3, rate, block, { side, side }, { block });

    // The second half second, after the attack.
    for (size_t channel = 0; channel < 2; ++channel)
    {
        const auto lv2Level = signalmeasures::rms (lv2Output[channel], side.size() / 2, side.size());
        const auto vst3Level = signalmeasures::rms (vst3Output[channel], side.size() / 2, side.size());
        ASSERT_GT (vst3Level, 0.01);
        EXPECT_NEAR (20.0 * std::log10 (lv2Level / vst3Level), 0.0, 0.05) << "output " << channel;
    }
}

TEST_F (Lv2Sound, StartedAgainAfterAStopItOwesNothingToWhatItPlayedBefore)
{
    // A host stops the plug-in (deactivate) and starts it again, as when a track is switched
    // off and on. Afterwards silence comes out as silence from an instance made new (no tail
    // of the guitar before the stop), and the guitar sounds the same whatever was played
    // before: after the guitar itself, or after silence and a hundred stops and starts.
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    const Channels input { guitar (rate, 16 * block) };
    const Channels silence { std::vector<float> (16 * block) };

    const auto restart = [] (PluginInstance& plugin, int times) {
        for (int i = 0; i < times; ++i)
        {
            plugin.deactivate();
            plugin.activate();
        }

        plugin.deactivate();
    };

    const auto played = newLv2 (rate, block);
    ASSERT_TRUE (played->isValid());
    renderLv2 (*played, input, { block });
    restart (*played, 0);
    const auto fresh = newLv2 (rate, block);
    EXPECT_EQ (difference (renderLv2 (*played, silence, { block }), renderLv2 (*fresh, silence, { block })), "the same");

    renderLv2 (*played, input, { block });
    restart (*played, 0);
    const auto afterGuitar = renderLv2 (*played, input, { block });

    const auto quiet = newLv2 (rate, block);
    renderLv2 (*quiet, silence, { block });
    restart (*quiet, 100);
    EXPECT_EQ (difference (afterGuitar, renderLv2 (*quiet, input, { block })), "the same");
}
