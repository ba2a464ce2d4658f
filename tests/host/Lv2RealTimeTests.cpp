// The LV2 build's run on the audio thread: no allocation and no lock after the first calls,
// every block length up to the host's bound, and clean samples whatever comes in.

#include "tests/host/Lv2TestSupport.h"

#include <filesystem>
#include <fstream>
#include <limits>
#include <random>

using namespace lv2host;
using namespace lv2test;

namespace
{
    class Lv2RealTimeTest : public testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_NE (Bundle::get().plugin, nullptr) << Bundle::get().loadError;
            ASSERT_NE (vst3host::Bundle::get().module, nullptr) << vst3host::Bundle::get().loadError;
        }
    };

    constexpr double rate = 48000.0;
    constexpr int maxBlock = 512;

    /** Every block length from 1 to the bound, in an order that mixes short and long ones. */
    std::vector<int> everyBlockLength()
    {
        std::vector<int> lengths;

        for (int n = 1; n <= maxBlock; ++n)
            lengths.push_back (n);

        std::shuffle (lengths.begin(), lengths.end(), std::mt19937 (5));
        return lengths;
    }

    size_t totalOf (const std::vector<int>& lengths)
    {
        size_t total = 0;

        for (auto n : lengths)
            total += (size_t) n;

        return total;
    }
}

using Lv2RealTime = Lv2RealTimeTest;

TEST_F (Lv2RealTime, RunNeitherAllocatesNorLocksAfterTheFirstCallsAndPlaysEveryBlockLength)
{
    // A MIDI map with a controller bound to the output gain, so that MIDI too sets a
    // parameter inside run.
    std::filesystem::create_directories (pluginstate::midiMapFile().parent_path());
    std::ofstream (pluginstate::midiMapFile(), std::ios::binary) << "<Morvalden_MidiMap output-gain=\"C20\"/>";

    // Four whole blocks first (the first calls), then every length from 1 to the bound.
    auto lengths = everyBlockLength();
    lengths.insert (lengths.begin(), 4, maxBlock);
    const auto total = totalOf (lengths);
    const Channels input { guitar (rate, total) };

    // Parameter changes inside blocks, each parameter moved and, for switches, flipped and
    // flipped back; MIDI of every kind in between, the bound controller among it.
    std::vector<Change> changes;
    std::vector<Midi> midi;
    std::mt19937 random (11);
    const auto& parameters = Bundle::get().parameters;

    for (size_t frame = 4 * maxBlock + 100, i = 0; frame < total; frame += 997, ++i)
    {
        const auto& p = parameters[i % parameters.size()];
        const auto value = p.toggled ? (float) ((i / parameters.size()) % 2 == 0 ? 1.0f - p.defaultValue : p.defaultValue)
                                     : p.minimum + (p.maximum - p.minimum) * (float) (random() % 1000) / 1000.0f;
        // Leave the transposer at rest: its shifter is built off the audio thread when first
        // wanted (and its first blocks are silent until then), which the VST3 shares.
        if (p.label != "input transpose")
            changes.push_back ({ frame, p.label, value });
    }

    const std::vector<std::vector<uint8_t>> messages {
        { 0x90, 64, 100 }, { 0x80, 64, 0 }, { 0xb0, 20, 100 }, { 0xb1, 7, 30 }, { 0xc0, 3 }, { 0xe0, 0, 70 }, { 0xd0, 40 }, { 0xb0, 123, 0 },
    };

    for (size_t frame = 4 * maxBlock + 50, i = 0; frame < total; frame += 613, ++i)
        midi.push_back ({ frame, messages[i % messages.size()] });

    const auto plugin = newLv2 (rate, maxBlock);
    ASSERT_TRUE (plugin->isValid());
    size_t blocks = 0, blocksWithEvents = 0;

    const auto output = renderLv2 (*plugin, input, lengths, { .changes = changes, .midi = midi, .afterBlock = [&] (PluginInstance& p, size_t start) {
                                                                    if (blocks++ < 4)
                                                                        return;

                                                                    EXPECT_EQ (p.allocationsInLastRun, 0u) << "block at " << start;
                                                                    EXPECT_EQ (p.locksInLastRun, 0u) << "block at " << start;

                                                                    if (! p.outputEvents.empty())
                                                                        ++blocksWithEvents;
                                                                } });

    std::filesystem::remove (pluginstate::midiMapFile());

    EXPECT_GT (blocksWithEvents, 100u);
    EXPECT_TRUE (signalmeasures::allNormalOrZero (output)) << "a sample left unwritten, or not clean";

    // Every block was played as the VST3 plays the same blocks split at the changes. The
    // plug-in acts on MIDI at the start of the stretch it falls in (the block, or its part
    // after a change): the VST3 gets the controller's output gain as a change there.
    std::vector<Change> vst3Changes = changes;
    std::vector<size_t> blockStarts { 0 };

    for (auto n : lengths)
        blockStarts.push_back (blockStarts.back() + (size_t) n);

    for (const auto& m : midi)
    {
        if (m.bytes[0] != 0xb0 || m.bytes[1] != 20)
            continue;

        auto start = *std::prev (std::upper_bound (blockStarts.begin(), blockStarts.end(), m.frame));

        for (const auto& c : changes)
            if (c.frame >= start && c.frame <= m.frame)
                start = c.frame;

        vst3Changes.push_back ({ start, "Output Gain", -12.0f + 24.0f * (float) m.bytes[2] / 127.0f });
    }

    std::stable_sort (vst3Changes.begin(), vst3Changes.end(), [] (const Change& a, const Change& b) { return a.frame < b.frame; });

    vst3host::PluginInstance vst3 (vst3host::componentUid());
    ASSERT_TRUE (vst3.isValid());
    EXPECT_EQ (difference (output, renderVst3 (vst3, rate, maxBlock, input, lengths, { .changes = vst3Changes })), "the same");
}

TEST_F (Lv2RealTime, ABadInputSampleIsRecoveredWithinItsBlockAndNoBadSampleComesOut)
{
    // A NaN, an infinity or a subnormal from the host, in the middle of a block: the samples
    // after it in the same block play as if it had been silence, and nothing that is no
    // normal number comes out.
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::denorm_min() };

    for (const int block : { 1, 64, 512 })
    {
        const auto length = (size_t) 8 * maxBlock;
        const Channels clean { guitar (rate, length) };
        auto silenced = clean;
        const auto at = (size_t) 3 * maxBlock + 37;
        silenced[0][at] = 0.0f;

        const auto reference = newLv2 (rate, block);
        const auto expected = renderLv2 (*reference, silenced, { block });

        for (const auto sample : bad)
        {
            SCOPED_TRACE (testing::Message() << "blocks of " << block << ", " << sample);
            auto input = clean;
            input[0][at] = sample;

            const auto plugin = newLv2 (rate, block);
            const auto output = renderLv2 (*plugin, input, { block });
            EXPECT_TRUE (signalmeasures::allNormalOrZero (output));
            EXPECT_EQ (difference (output, expected), "the same");
        }
    }
}
