#pragma once

// What the LV2 host's tests share: renders through the LV2 and through the VST3 beside it,
// fed block by block as a host feeds them, and the LV2's state read as text.

#include <gtest/gtest.h>

#include "tests/host/Lv2Host.h"
#include "tests/host/PluginStateText.h"
#include "tests/host/Vst3Host.h"
#include "tests/support/GuitarSignal.h"
#include "tests/support/SignalMeasures.h"

#include "pluginterfaces/vst/vstspeaker.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <functional>
#include <string>
#include <vector>

namespace lv2test
{
    using Channels = std::vector<std::vector<float>>;

    /** The tests' fixture: the LV2 bundle and the VST3 beside it loaded, or the test fails
        saying why. */
    class BothBuildsLoaded : public testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_NE (lv2host::Bundle::get().plugin, nullptr) << lv2host::Bundle::get().loadError;
            ASSERT_NE (vst3host::Bundle::get().module, nullptr) << vst3host::Bundle::get().loadError;
        }
    };

    /** A mono source of `length` samples of the guitar-like signal. */
    inline std::vector<float> guitar (double rate, size_t length)
    {
        std::vector<float> x (length);

        for (size_t i = 0; i < length; ++i)
            x[i] = testhelpers::guitarLikeSample (rate, (long long) i);

        return x;
    }

    /** The denoiser (the gate's) dithers from the C library's generator, one for the whole
        process, seeded where the plug-in is prepared. Seeding it the same right before a
        plug-in prepares makes its renders repeatable, from one instance and one format to
        the other. */
    inline void seedDither() { std::srand (1); }

    /** A new LV2 instance, prepared (at instantiation) with the dither seeded. renderLv2 starts
        it (activate) with the dither seeded again, for a plug-in that prepares once more when
        a state was restored before its start. */
    inline std::unique_ptr<lv2host::PluginInstance> newLv2 (double rate, int maxBlockLength)
    {
        seedDither();
        return std::make_unique<lv2host::PluginInstance> (rate, maxBlockLength);
    }

    /** A MIDI map in the plug-in's folder while it lives: the instances made meanwhile read it
        (the first instance of a loaded plug-in reads it for all). */
    struct MidiMapFile
    {
        explicit MidiMapFile (const std::string& bindings)
        {
            std::filesystem::create_directories (pluginstate::midiMapFile().parent_path());
            std::ofstream (pluginstate::midiMapFile(), std::ios::binary) << "<Morvalden_MidiMap " << bindings << "/>";
        }

        ~MidiMapFile() { std::filesystem::remove (pluginstate::midiMapFile()); }

        MidiMapFile (const MidiMapFile&) = delete;
        MidiMapFile& operator= (const MidiMapFile&) = delete;
    };

    /** The plug-in's key of its state string: the one property it stores. */
    inline LV2_URID stateKey()
    {
        auto& b = lv2host::Bundle::get();
        return b.urids.map ((b.uri + ":StateString").c_str());
    }

    /** A state of one property, the state string, as the plug-in stores it. */
    inline lv2host::State stateOfString (const std::string& text)
    {
        lv2host::StoredProperty property;
        property.type = lv2host::Bundle::get().ids.atomString;
        property.flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
        property.value.assign (text.begin(), text.end());
        property.value.push_back (0);
        return { { stateKey(), property } };
    }

    /** A state holding the plug-in's own state bytes (as its getState gives them). */
    inline lv2host::State stateOfBytes (const std::vector<char>& bytes)
    {
        return stateOfString (lv2host::encodeStateString (bytes));
    }

    /** The plug-in's own state bytes from what it stored; empty when it stored no string. */
    inline std::vector<char> bytesOf (const lv2host::State& state)
    {
        const auto found = state.find (stateKey());

        if (found == state.end() || found->second.value.empty())
            return {};

        const auto& value = found->second.value;
        return lv2host::decodeStateString (std::string (value.data(), strnlen (value.data(), value.size())));
    }

    /** The XML text of the instance's state. */
    inline std::string stateText (lv2host::PluginInstance& instance)
    {
        return pluginstate::splitState (bytesOf (instance.store())).text;
    }

    /** A parameter change in a render: at `frame`, counted from the render's start. */
    struct Change
    {
        size_t frame;
        std::string parameter; // the label (LV2) and title (VST3) the two share
        float plain;           // the plain value
    };

    /** A MIDI message in a render, at `frame` counted from the render's start. */
    struct Midi
    {
        size_t frame;
        std::vector<uint8_t> bytes;
    };

    /** What an LV2 render does beside playing its input: parameter changes as patch:Set
        messages at their frames, MIDI at its frames, and whatever the test does to the
        instance before and after each block (the host's controls, checks). */
    struct Lv2Script
    {
        std::vector<Change> changes {};
        std::vector<Midi> midi {};
        std::function<void (lv2host::PluginInstance&, size_t blockStart)> beforeBlock {}, afterBlock {};
    };

    /** Renders `input` (a channel per audio input) through the LV2 in blocks of the given
        lengths (taken in turn, again from the first when they run out). Output samples the
        plug-in leaves unwritten stay NaN. */
    inline Channels renderLv2 (lv2host::PluginInstance& plugin, const Channels& input, const std::vector<int>& blockLengths,
                               const Lv2Script& script = {})
    {
        auto& b = lv2host::Bundle::get();
        const auto length = input.empty() ? 0 : input[0].size();
        Channels output ((size_t) plugin.numOutputs(), std::vector<float> (length));
        size_t done = 0, block = 0, nextChange = 0, nextMidi = 0;

        if (! plugin.isActive())
        {
            seedDither();
            plugin.activate();
        }

        while (done < length)
        {
            const auto n = std::min (length - done, (size_t) blockLengths[block++ % blockLengths.size()]);
            Channels in (input.size(), std::vector<float> (n)), out (output.size(), std::vector<float> (n, std::nanf ("")));

            for (size_t c = 0; c < input.size(); ++c)
                std::copy (input[c].begin() + (long) done, input[c].begin() + (long) (done + n), in[c].begin());

            // The block's events in the order of their frames, a MIDI message before a change
            // at the same frame.
            lv2host::EventSequence events;

            while (true)
            {
                const auto changeDue = nextChange < script.changes.size() && script.changes[nextChange].frame < done + n;
                const auto midiDue = nextMidi < script.midi.size() && script.midi[nextMidi].frame < done + n;

                if (midiDue && (! changeDue || script.midi[nextMidi].frame <= script.changes[nextChange].frame))
                {
                    const auto& m = script.midi[nextMidi++];
                    events.atom ((int64_t) (m.frame - std::min (done, m.frame)), b.ids.midiEvent, m.bytes.data(), (uint32_t) m.bytes.size());
                }
                else if (changeDue)
                {
                    const auto& c = script.changes[nextChange++];
                    events.patchSet ((int64_t) (c.frame - std::min (done, c.frame)), b.uridOf (c.parameter), c.plain);
                }
                else
                {
                    break;
                }
            }

            if (script.beforeBlock)
                script.beforeBlock (plugin, done);

            plugin.run (in, out, (int) n, &events);

            if (script.afterBlock)
                script.afterBlock (plugin, done);

            for (size_t c = 0; c < output.size(); ++c)
                std::copy (out[c].begin(), out[c].end(), output[c].begin() + (long) done);

            done += n;
        }

        return output;
    }

    /** The VST3 parameter with this title; 0 (after a failure) when there is none. */
    inline Steinberg::Vst::ParamID vst3ParameterId (vst3host::PluginInstance& plugin, const std::string& title)
    {
        for (const auto& p : vst3host::listParameters (*plugin.controller))
            if (p.title == title)
                return p.id;

        ADD_FAILURE() << "no VST3 parameter " << title;
        return 0;
    }

    /** The normalised value of a plain one, as the VST3's controller converts it. */
    inline double vst3Normalised (vst3host::PluginInstance& plugin, Steinberg::Vst::ParamID id, double plain)
    {
        // The controller's own text-to-value conversion, in the form its texts take.
        Steinberg::Vst::ParamValue normalised = 0.0;
        Steinberg::Vst::String128 text {};
        const auto digits = std::to_string (plain);

        for (size_t i = 0; i < digits.size() && i < 127; ++i)
            text[i] = (Steinberg::Vst::TChar) digits[i];

        if (plugin.controller->getParamValueByString (id, text, normalised) != Steinberg::kResultOk)
            ADD_FAILURE() << "the VST3 does not read " << digits;

        return normalised;
    }

    /** What a VST3 render does beside playing its input: parameter changes, each applied at
        the start of a block (the render splits its blocks there, as hosts do for sample
        accuracy), whatever the test does once the plug-in is prepared, what it adds to a
        block's parameter changes and what it does after each block. */
    struct Vst3Script
    {
        std::vector<Change> changes {};
        std::function<void (vst3host::PluginInstance&)> afterStart {};
        std::function<void (vst3host::ParameterChanges&, size_t blockStart)> beforeBlock {};
        std::function<void (vst3host::PluginInstance&, size_t blockStart)> afterBlock {};
    };

    /** Renders `input` through the VST3 (a mono or stereo input bus as `input` has channels,
        a stereo output bus) in blocks of the given lengths, split at the changes. The dither
        is seeded as the LV2's is (newLv2) where the VST3 prepares. */
    inline Channels renderVst3 (vst3host::PluginInstance& plugin, double rate, int maxBlockLength, const Channels& input,
                                const std::vector<int>& blockLengths, const Vst3Script& script = {})
    {
        using namespace Steinberg::Vst::SpeakerArr;
        const auto length = input.empty() ? 0 : input[0].size();
        Channels output (2, std::vector<float> (length));

        if (! plugin.setArrangement (input.size() == 1 ? kMono : kStereo, kStereo)
            || (seedDither(), ! plugin.start (rate, maxBlockLength)))
        {
            ADD_FAILURE() << "the VST3 does not start";
            return output;
        }

        if (script.afterStart)
            script.afterStart (plugin);

        size_t done = 0, block = 0, nextChange = 0, blockLeft = 0;

        while (done < length)
        {
            if (blockLeft == 0)
                blockLeft = (size_t) blockLengths[block++ % blockLengths.size()];

            // Up to the next change inside the block.
            auto n = std::min (length - done, blockLeft);

            for (auto c = nextChange; c < script.changes.size(); ++c)
                if (script.changes[c].frame > done)
                {
                    n = std::min (n, script.changes[c].frame - done);
                    break;
                }

            Channels in (input.size(), std::vector<float> (n)), out (2, std::vector<float> (n, std::nanf ("")));

            for (size_t c = 0; c < input.size(); ++c)
                std::copy (input[c].begin() + (long) done, input[c].begin() + (long) (done + n), in[c].begin());

            vst3host::ParameterChanges parameterChanges;

            for (; nextChange < script.changes.size() && script.changes[nextChange].frame <= done; ++nextChange)
            {
                const auto id = vst3ParameterId (plugin, script.changes[nextChange].parameter);
                parameterChanges.set (id, vst3Normalised (plugin, id, script.changes[nextChange].plain));
            }

            if (script.beforeBlock)
                script.beforeBlock (parameterChanges, done);

            EXPECT_EQ (plugin.process (in, out, (int) n, &parameterChanges), Steinberg::kResultOk);

            if (script.afterBlock)
                script.afterBlock (plugin, done);

            for (size_t c = 0; c < output.size(); ++c)
                std::copy (out[c].begin(), out[c].end(), output[c].begin() + (long) done);

            done += n;
            blockLeft -= std::min (blockLeft, n);
        }

        plugin.stop();
        return output;
    }

    /** Where two renders first differ, and by how much at most: "the same" when they are
        equal sample for sample. */
    inline std::string difference (const Channels& a, const Channels& b)
    {
        if (a.size() != b.size())
            return std::to_string (a.size()) + " channels against " + std::to_string (b.size());

        for (size_t c = 0; c < a.size(); ++c)
        {
            if (a[c].size() != b[c].size())
                return "channel " + std::to_string (c) + ": " + std::to_string (a[c].size()) + " samples against "
                       + std::to_string (b[c].size());

            for (size_t i = 0; i < a[c].size(); ++i)
            {
                if (std::memcmp (&a[c][i], &b[c][i], sizeof (float)) != 0)
                {
                    double largest = 0.0;
                    size_t count = 0;

                    for (size_t j = i; j < a[c].size(); ++j)
                    {
                        largest = std::max (largest, std::abs ((double) a[c][j] - (double) b[c][j]));
                        count += a[c][j] != b[c][j] ? 1 : 0;
                    }

                    return "channel " + std::to_string (c) + " differs first at sample " + std::to_string (i) + " ("
                           + std::to_string (a[c][i]) + " against " + std::to_string (b[c][i]) + "), in "
                           + std::to_string (count) + " samples, by up to " + std::to_string (largest);
                }
            }
        }

        return "the same";
    }
}
