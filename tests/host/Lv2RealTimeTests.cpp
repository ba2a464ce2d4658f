// The LV2 build's run on the audio thread: no allocation and no lock after the first calls,
// every block length up to the host's bound, and clean samples whatever comes in.

#include "tests/host/Lv2TestSupport.h"

#include <limits>
#include <map>
#include <set>
#include <random>

using namespace lv2host;
using namespace lv2test;

namespace
{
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

using Lv2RealTime = BothBuildsLoaded;

TEST_F (Lv2RealTime, RunAllocatesNothingAfterTheFirstCallsTakesNoLockButItsParametersOwnAndPlaysEveryBlockLength)
{
    // A MIDI map with a controller bound to the output gain, so that MIDI too sets a
    // parameter inside run.
    const MidiMapFile map ("output-gain=\"C20\"");

    // The transposer stays at rest: its shifter is built off the audio thread when first
    // wanted (its first blocks are silent until then), which the VST3 shares.
    std::vector<const Parameter*> moving;

    for (const auto& p : Bundle::get().parameters)
        if (p.label != "input transpose")
            moving.push_back (&p);

    // Four whole blocks first (the first calls); then a short block for each parameter that
    // moves it alone, which shows the locks JUCE takes to tell that parameter's listeners of
    // a change (its own and the parameter tree's); then every length from 1 to the bound.
    auto lengths = everyBlockLength();
    lengths.insert (lengths.begin(), moving.size(), 64);
    lengths.insert (lengths.begin(), 4, maxBlock);
    const auto total = totalOf (lengths);
    const Channels input { guitar (rate, total) };

    std::vector<size_t> blockStarts { 0 };

    for (auto n : lengths)
        blockStarts.push_back (blockStarts.back() + (size_t) n);

    const auto firstBlockOfAll = 4 + moving.size();
    std::vector<Change> changes;

    for (size_t i = 0; i < moving.size(); ++i)
    {
        const auto& p = *moving[i];
        changes.push_back ({ blockStarts[4 + i] + 10, p.label, p.toggled ? 1.0f - p.defaultValue : p.minimum + 0.3f * (p.maximum - p.minimum) });
    }

    // Then parameter changes inside blocks, each parameter moved and, for switches, flipped
    // and flipped back; MIDI of every kind in between, the bound controller among it.
    std::mt19937 random (11);
    std::vector<Midi> midi;

    for (size_t frame = blockStarts[firstBlockOfAll] + 100, i = 0; frame < total; frame += 997, ++i)
    {
        const auto& p = *moving[i % moving.size()];
        const auto value = p.toggled ? (float) ((i / moving.size()) % 2 == 0 ? p.defaultValue : 1.0f - p.defaultValue)
                                     : p.minimum + (p.maximum - p.minimum) * (float) (random() % 1000) / 1000.0f;
        changes.push_back ({ frame, p.label, value });
    }

    const std::vector<std::vector<uint8_t>> messages {
        { 0x90, 64, 100 }, { 0x80, 64, 0 }, { 0xb0, 20, 100 }, { 0xb1, 7, 30 }, { 0xc0, 3 }, { 0xe0, 0, 70 }, { 0xd0, 40 }, { 0xb0, 123, 0 },
    };

    for (size_t frame = blockStarts[firstBlockOfAll] + 50, i = 0; frame < total; frame += 613, ++i)
        midi.push_back ({ frame, messages[i % messages.size()] });

    // The plug-in acts on MIDI at the start of the stretch it falls in: the run, or its part
    // after a change. Where the bound controller acts.
    std::map<size_t, uint8_t> controllerAt;

    for (const auto& m : midi)
    {
        if (m.bytes[0] != 0xb0 || m.bytes[1] != 20)
            continue;

        auto start = *std::prev (std::upper_bound (blockStarts.begin(), blockStarts.end(), m.frame));

        for (const auto& c : changes)
            if (c.frame >= start && c.frame <= m.frame)
                start = c.frame;

        controllerAt[start] = m.bytes[2];
    }

    // The parameters a run of [from, to) changes.
    auto changedIn = [&] (size_t from, size_t to) {
        std::set<std::string> changed;

        for (const auto& c : changes)
            if (c.frame >= from && c.frame < to)
                changed.insert (c.parameter);

        if (const auto controller = controllerAt.lower_bound (from); controller != controllerAt.end() && controller->first < to)
            changed.insert ("Output Gain");

        return changed;
    };

    const auto plugin = newLv2 (rate, maxBlock);
    ASSERT_TRUE (plugin->isValid());
    std::map<std::string, std::set<const void*>> parameterLocks;
    size_t blocks = 0, blocksWithEvents = 0;

    const auto output = renderLv2 (*plugin, input, lengths, { .changes = changes, .midi = midi, .afterBlock = [&] (PluginInstance& p, size_t start) {
                                                                    const auto end = blockStarts[++blocks];

                                                                    if (blocks <= 4)
                                                                        return;

                                                                    EXPECT_EQ (p.allocationsInLastRun, 0u) << "block at " << start;
                                                                    ASSERT_EQ (p.locksTakenInLastRun.size(), p.locksInLastRun) << "block at " << start << ": locks beyond those noted";
                                                                    const std::set<const void*> taken (p.locksTakenInLastRun.begin(), p.locksTakenInLastRun.end());

                                                                    if (blocks <= firstBlockOfAll)
                                                                    {
                                                                        parameterLocks[moving[blocks - 5]->label] = taken;
                                                                        return;
                                                                    }

                                                                    std::set<const void*> allowed;

                                                                    for (const auto& label : changedIn (start, end))
                                                                        allowed.insert (parameterLocks[label].begin(), parameterLocks[label].end());

                                                                    size_t others = 0;

                                                                    for (const auto* lock : p.locksTakenInLastRun)
                                                                        others += allowed.count (lock) == 0 ? 1 : 0;

                                                                    EXPECT_EQ (others, 0u) << "block at " << start << ", " << changedIn (start, end).size()
                                                                                           << " parameters changed, " << p.locksInLastRun << " locks";

                                                                    if (! p.outputEvents.empty())
                                                                        ++blocksWithEvents;
                                                                } });

    EXPECT_GT (blocksWithEvents, 100u);
    EXPECT_TRUE (signalmeasures::allNormalOrZero (output)) << "a sample left unwritten, or not clean";

    // No lock is common to two parameters: each is a parameter's own.
    for (auto a = parameterLocks.begin(); a != parameterLocks.end(); ++a)
        for (auto b = std::next (a); b != parameterLocks.end(); ++b)
            for (const auto* lock : a->second)
                EXPECT_EQ (b->second.count (lock), 0u) << a->first << " and " << b->first << " share a lock";

    // Every block was played as the VST3 plays the same blocks split at the changes, with the
    // controller given to it as a host does (its MIDI mapping's parameter) where the LV2
    // acted on it.
    vst3host::PluginInstance vst3 (vst3host::componentUid());
    ASSERT_TRUE (vst3.isValid());
    auto mapping = Steinberg::U::cast<Steinberg::Vst::IMidiMapping> (vst3.controller);
    ASSERT_NE (mapping, nullptr);
    Steinberg::Vst::ParamID cc20 = 0;
    ASSERT_EQ (mapping->getMidiControllerAssignment (0, 0, 20, cc20), Steinberg::kResultTrue);

    const auto vst3Output = renderVst3 (vst3, rate, maxBlock, input, lengths,
                                        { .changes = changes, .beforeBlock = [&] (vst3host::ParameterChanges& c, size_t start) {
                                             if (const auto found = controllerAt.find (start); found != controllerAt.end())
                                                 c.set (cc20, found->second / 127.0);
                                         } });

    EXPECT_EQ (difference (output, vst3Output), "the same");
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

TEST_F (Lv2RealTime, AsMuchMidiAsTheHostsSequenceHoldsIsPlayedAndPassedOnWithoutAllocating)
{
    // The host's sequences hold 64 KB (its bufsz:sequenceSize): one full of short messages,
    // or of one system-exclusive message, goes through run without an allocation and comes
    // out whole on the output of the same size.
    const auto& b = Bundle::get();
    std::vector<uint8_t> sysex (60000, 0x11);
    sysex.front() = 0xf0;
    sysex.back() = 0xf7;

    struct Case
    {
        const char* what;
        std::function<size_t (EventSequence&)> fill; // gives the number of events
    };

    const Case cases[] = {
        { "notes", [] (EventSequence& s) {
             // 16 bytes for the sequence's head, 24 for each event of 3 bytes; the plug-in
             // counts the output's room with its head (as LV2's examples do), one event less.
             const size_t count = (64 * 1024 - 16) / 24 - 1;

             for (size_t i = 0; i < count; ++i)
                 s.midi ((int64_t) (i * maxBlock / count), { (uint8_t) (i % 2 == 0 ? 0x90 : 0x80), 60, 100 });

             return count;
         } },
        { "a system-exclusive message of 60000 bytes", [&] (EventSequence& s) {
             s.atom (7, b.ids.midiEvent, sysex.data(), (uint32_t) sysex.size());
             return (size_t) 1;
         } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto plugin = newLv2 (rate, maxBlock);
        ASSERT_TRUE (plugin->isValid());
        Channels in { guitar (rate, maxBlock) }, out (2, std::vector<float> (maxBlock));

        for (int i = 0; i < 4; ++i)
        {
            EventSequence few;
            few.midi (3, { 0x90, 64, 100 }).midi (300, { 0x80, 64, 0 });
            plugin->run (in, out, maxBlock, &few);
        }

        EventSequence events;
        const auto count = c.fill (events);
        plugin->run (in, out, maxBlock, &events);

        EXPECT_EQ (plugin->allocationsInLastRun, 0u);
        EXPECT_TRUE (plugin->outputIntact);
        EXPECT_EQ (plugin->outputEvents.size(), count);
        EXPECT_TRUE (signalmeasures::allNormalOrZero (out));
    }
}
