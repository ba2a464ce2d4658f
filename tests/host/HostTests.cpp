#include <gtest/gtest.h>

#include "tests/host/PluginStateText.h"
#include "tests/host/Vst3Host.h"
#include "tests/support/HiddenNesting.h"
#include "tests/support/SignalMeasures.h"
#include "tests/support/SmallStackThread.h"

#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/vstspeaker.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <cstring>
#include <map>
#include <mutex>
#include <random>
#include <chrono>
#include <iterator>

using namespace pluginstate;
using namespace vst3host;
using namespace Steinberg;

namespace
{
    // Class ids the plug-in's codes give: a fixed prefix per class, then "Vntc" and "Mrvl".
    const char* controllerCid = "ABCDEF011234ABCD566E74634D72766C";
    const char* compatibilityCid = "ABCDEF01C0DEF00D566E74634D72766C";

    std::string uidString (const VST3::UID& uid) { return uid.toString (false); }

    float peak (const std::vector<std::vector<float>>& channels, size_t from = 0)
    {
        float m = 0.0f;
        for (const auto& channel : channels)
            for (size_t i = from; i < channel.size(); ++i)
                m = std::max (m, std::abs (channel[i]));
        return m;
    }

    /** A state restored into an instance, and into a second, new instance, is saved back byte for byte. */
    void expectSavedBackExactly (PluginInstance& instance, const std::vector<char>& state)
    {
        ASSERT_EQ (instance.setState (state), kResultOk);
        EXPECT_EQ (instance.getState(), state);

        PluginInstance other (componentUid());
        ASSERT_TRUE (other.isValid());
        ASSERT_EQ (other.setState (state), kResultOk);
        EXPECT_EQ (other.getState(), state);
    }

    class HostTest : public testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_NE (Bundle::get().module, nullptr) << Bundle::get().loadError;
            plugin = std::make_unique<PluginInstance> (componentUid());
            ASSERT_TRUE (plugin->isValid());
        }

        Vst::ParamID idOf (const std::string& title)
        {
            for (const auto& p : listParameters (*plugin->controller))
                if (p.title == title)
                    return p.id;

            ADD_FAILURE() << "no parameter " << title;
            return 0;
        }

        std::unique_ptr<PluginInstance> plugin;
    };
}

TEST (Vst3Factory, AnswersLikeThePluginItIs)
{
    auto& bundle = Bundle::get();
    ASSERT_NE (bundle.module, nullptr) << bundle.loadError;

    const auto& factory = bundle.module->getFactory();
    const auto info = factory.info();
    EXPECT_EQ (info.vendor(), "Vantic DSP");
    EXPECT_TRUE (info.flags() & PFactoryInfo::kUnicode);

    std::map<std::string, VST3::Hosting::ClassInfo> byCategory;
    for (const auto& c : factory.classInfos())
        byCategory[c.category()] = c;

    ASSERT_EQ (factory.classCount(), 3u);

    const std::pair<const char*, const char*> expected[] = {
        { "Audio Module Class", componentCid },
        { "Component Controller Class", controllerCid },
        { "Plugin Compatibility Class", compatibilityCid },
    };

    for (const auto& [category, cid] : expected)
    {
        ASSERT_EQ (byCategory.count (category), 1u) << category;
        const auto& c = byCategory[category];
        EXPECT_EQ (c.name(), "Morvalden") << category;
        EXPECT_EQ (c.vendor(), "Vantic DSP") << category;
        EXPECT_EQ (c.version(), "0.9.5") << category;
        EXPECT_EQ (c.sdkVersion(), "VST 3.7.12") << category;
        EXPECT_EQ (uidString (c.ID()), cid) << category;
    }

    EXPECT_EQ (byCategory["Audio Module Class"].subCategoriesString(), "Fx|Distortion");
    EXPECT_EQ (byCategory["Component Controller Class"].subCategoriesString(), "Fx|Distortion");
}

TEST_F (HostTest, BusesAcceptMonoAndStereoAndRefuseMore)
{
    EXPECT_EQ (plugin->component->getBusCount (Vst::kAudio, Vst::kInput), 1);
    EXPECT_EQ (plugin->component->getBusCount (Vst::kAudio, Vst::kOutput), 1);
    EXPECT_EQ (plugin->component->getBusCount (Vst::kEvent, Vst::kInput), 1);
    EXPECT_EQ (plugin->component->getBusCount (Vst::kEvent, Vst::kOutput), 1);

    using namespace Vst::SpeakerArr;
    const std::tuple<Vst::SpeakerArrangement, Vst::SpeakerArrangement, bool> cases[] = {
        { kStereo, kStereo, true },
        { kMono, kStereo, true },
        { kStereo, kMono, true },
        { kMono, kMono, true },
        { k30Cine, kStereo, false },
        { kStereo, k30Cine, false },
        { k40Music, k40Music, false },
        { k51, k51, false },
    };

    for (const auto& [in, out, accepted] : cases)
        EXPECT_EQ (plugin->setArrangement (in, out), accepted) << in << " -> " << out;
}

TEST_F (HostTest, ParametersNamesRangesAndDefaults)
{
    struct Expected
    {
        const char* title;
        double min, max, def;
    };
    const Expected expected[] = {
        { "Input Gain", -12, 12, 0 },
        { "Output Gain", -12, 12, 0 },
        { "Gate Threshold", -100, 0, -100 },
        { "input transpose", -12, 12, 0 },
        { "Stomp: On", 0, 1, 1 },
        { "Power Amp: On", 0, 1, 1 },
        { "Cab: On", 0, 1, 1 },
        { "Morvalden: Boost", 0, 1, 0 },
        { "Morvalden: Low", 0, 10, 5 },
        { "Morvalden: Mid", 0, 10, 5 },
        { "Morvalden: High", 0, 10, 5 },
        { "Morvalden: Volume", 0, 10, 5 },
        { "Morvalden: Gain", 0, 10, 5 },
        { "Power Amp: Resonance", 0, 10, 0 },
        { "Power Amp: Presence", 0, 10, 0 },
        { "Cab: Mix", 0, 1, 0.5 },
        { "Mono Input", 0, 1, 1 },
        { "Tuner Pitch", 370, 520, 440 },
    };

    const auto params = listParameters (*plugin->controller);

    std::vector<HostParameter> automatable;
    int bypassCount = 0, midiControllerCount = 0;

    for (const auto& p : params)
    {
        if (p.flags & Vst::ParameterInfo::kIsBypass)
            ++bypassCount;
        else if (p.flags & Vst::ParameterInfo::kCanAutomate)
            automatable.push_back (p);
        else if (p.title.rfind ("MIDI CC ", 0) == 0)
            ++midiControllerCount;
    }

    EXPECT_EQ (bypassCount, 1);
    EXPECT_EQ (midiControllerCount, 16 * 130);
    ASSERT_EQ (automatable.size(), std::size (expected));

    for (size_t i = 0; i < automatable.size(); ++i)
    {
        const auto& e = expected[i];
        const auto& p = automatable[i];
        SCOPED_TRACE (e.title);
        EXPECT_EQ (p.title, e.title);
        EXPECT_NEAR (plainValue (*plugin->controller, p.id, 0.0), e.min, 1e-6);
        EXPECT_NEAR (plainValue (*plugin->controller, p.id, 1.0), e.max, 1e-6);
        EXPECT_NEAR (plainValue (*plugin->controller, p.id, p.defaultNormalised), e.def, 1e-6);
    }
}

TEST_F (HostTest, ControllerChangeReachesTheProcessorAsMidi)
{
    auto mapping = U::cast<Vst::IMidiMapping> (plugin->controller);
    ASSERT_NE (mapping, nullptr);

    Vst::ParamID cc20 = 0;
    ASSERT_EQ (mapping->getMidiControllerAssignment (0, 0, 20, cc20), kResultTrue);

    // Numbers outside the controller table get no assignment.
    const std::pair<int16, Vst::CtrlNumber> outside[] = { { 0, Vst::kCtrlProgramChange }, { 16, 20 }, { -1, 20 }, { 0, -3 }, { 15, Vst::kCountCtrlNumber }, { 0, 200 } };
    for (const auto& [channel, number] : outside)
    {
        Vst::ParamID id = 12345;
        EXPECT_EQ (mapping->getMidiControllerAssignment (0, channel, number, id), kResultFalse) << channel << "/" << number;
    }

    ASSERT_TRUE (plugin->setArrangement (Vst::SpeakerArr::kStereo, Vst::SpeakerArr::kStereo));
    ASSERT_TRUE (plugin->start (48000.0, 256));

    std::vector<std::vector<float>> in (2, std::vector<float> (256, 0.0f)), out (2, std::vector<float> (256, 0.0f));
    ParameterChanges changes;
    changes.set (cc20, 64.0 / 127.0, 10);

    EventList inEvents, outEvents;
    Vst::Event note {};
    note.type = Vst::Event::kNoteOnEvent;
    note.sampleOffset = 5;
    note.noteOn.channel = 2;
    note.noteOn.pitch = 60;
    note.noteOn.velocity = 0.5f;
    inEvents.addEvent (note);

    ASSERT_EQ (plugin->process (in, out, 256, &changes, &inEvents, &outEvents), kResultOk);

    bool sawController = false, sawNote = false;
    for (const auto& e : outEvents.events)
    {
        if (e.type == Vst::Event::kLegacyMIDICCOutEvent && e.midiCCOut.controlNumber == 20)
        {
            sawController = true;
            EXPECT_EQ (e.midiCCOut.channel, 0);
            EXPECT_EQ (e.midiCCOut.value, 64);
        }
        if (e.type == Vst::Event::kNoteOnEvent && e.noteOn.pitch == 60)
        {
            sawNote = true;
            EXPECT_EQ (e.noteOn.channel, 2);
            EXPECT_EQ (e.sampleOffset, 5);
        }
    }

    EXPECT_TRUE (sawController);
    EXPECT_TRUE (sawNote);
}

namespace
{
    /** What one run of playAtEveryRateAndBlockSize played and got back. */
    struct Played
    {
        double rate = 0.0;
        std::vector<std::vector<float>> in, out; // two channels each, the whole run
        size_t lastBlockStart = 0;
    };

    /** Plays `seconds` of a stereo signal (signal (t) gives left and right at time t) through
        the plug-in at 44.1, 48 and 96 kHz, in blocks of 1, 64, 512 and 4096 samples and of
        varying length, checking every block for NaN, infinities and subnormals; hands each
        whole run to `check`. */
    template <typename Signal, typename Check>
    void playAtEveryRateAndBlockSize (PluginInstance& plugin, unsigned seed, double seconds, Signal&& signal, Check&& check)
    {
        std::mt19937 random (seed);
        const int varying = 0;

        for (double rate : { 44100.0, 48000.0, 96000.0 })
            for (int blockSize : { 1, 64, 512, 4096, varying })
            {
                SCOPED_TRACE (testing::Message() << rate << " Hz, block " << (blockSize == varying ? "varying" : std::to_string (blockSize)));
                const int maxBlock = blockSize == varying ? 1024 : blockSize;
                ASSERT_TRUE (plugin.start (rate, maxBlock));

                const int total = (int) (rate * seconds);
                Played played { rate, std::vector<std::vector<float>> (2), std::vector<std::vector<float>> (2), 0 };
                int done = 0;

                while (done < total)
                {
                    const int n = std::min (total - done, blockSize == varying ? 1 + (int) (random() % (unsigned) maxBlock) : blockSize);
                    std::vector<std::vector<float>> in (2, std::vector<float> ((size_t) n)), out (2, std::vector<float> ((size_t) n, 1.0f));

                    for (int i = 0; i < n; ++i)
                    {
                        const auto [left, right] = signal ((double) (done + i) / rate);
                        in[0][(size_t) i] = left;
                        in[1][(size_t) i] = right;
                    }

                    ASSERT_EQ (plugin.process (in, out, n), kResultOk);
                    ASSERT_TRUE (signalmeasures::allNormalOrZero (out)) << "at sample " << done;

                    played.lastBlockStart = (size_t) done;
                    for (size_t channel = 0; channel < 2; ++channel)
                    {
                        played.in[channel].insert (played.in[channel].end(), in[channel].begin(), in[channel].end());
                        played.out[channel].insert (played.out[channel].end(), out[channel].begin(), out[channel].end());
                    }
                    done += n;
                }

                plugin.stop();
                check (played);
            }
    }
}

TEST_F (HostTest, ProcessesAtEveryRateAndBlockSizeWithCleanOutput)
{
    ASSERT_TRUE (plugin->setArrangement (Vst::SpeakerArr::kStereo, Vst::SpeakerArr::kStereo));

    playAtEveryRateAndBlockSize (
        *plugin, 7, 0.25,
        [] (double t) { return std::pair { (float) (0.4 * std::sin (2.0 * M_PI * 110.0 * t)),
                                           (float) (0.4 * std::sin (2.0 * M_PI * 165.0 * t)) }; },
        [] (const Played& played) { EXPECT_GT (peak (played.out, played.lastBlockStart), 0.01f); });
}

TEST_F (HostTest, ABadSampleFromTheHostLeavesTheSoundClean)
{
    // A host (or a plug-in before this one) glitches: one NaN, then one infinity, on the left
    // input. Every output block stays free of NaN and infinities, and the sound goes on.
    ASSERT_TRUE (plugin->setArrangement (Vst::SpeakerArr::kStereo, Vst::SpeakerArr::kStereo));

    // One sample at every rate up to 96 kHz falls in each of these windows.
    const auto at = [] (double t, double when) { return t >= when && t < when + 1.0e-5; };

    playAtEveryRateAndBlockSize (
        *plugin, 13, 0.3,
        [&] (double t) {
            const auto x = (float) (0.3 * std::sin (2.0 * M_PI * 110.0 * t));
            const auto left = at (t, 0.1)    ? std::numeric_limits<float>::quiet_NaN()
                              : at (t, 0.15) ? std::numeric_limits<float>::infinity()
                                             : x;
            return std::pair { left, x };
        },
        [] (const Played& played) { EXPECT_GT (peak (played.out, played.lastBlockStart), 0.01f); });
}

namespace
{
    /** Amplitude of the component at `frequency` over a window holding a whole number of its
        periods (no leakage). */
    double componentAmplitude (const std::vector<float>& x, size_t from, size_t length, double frequency, double rate)
    {
        double re = 0.0, im = 0.0;
        for (size_t i = 0; i < length; ++i)
        {
            const auto phase = 2.0 * M_PI * frequency * (double) i / rate;
            re += x[from + i] * std::cos (phase);
            im -= x[from + i] * std::sin (phase);
        }
        return 2.0 * std::sqrt (re * re + im * im) / (double) length;
    }

}

TEST_F (HostTest, ASineThroughTheDefaultSoundComesOutAmplifiedShapedAndClean)
{
    // A 100 Hz sine at -20 dBFS, a guitar pickup's level, through the default settings: amp,
    // power amp and cabinet on. It must come out louder, with the amp's harmonics (once the
    // trained models are embedded; until then only the rest is checked), the same on
    // both outputs (the default folds the input to one working channel), and never with a
    // NaN, an infinity or a subnormal, at every rate and block size.
    ASSERT_TRUE (plugin->setArrangement (Vst::SpeakerArr::kStereo, Vst::SpeakerArr::kStereo));

    constexpr double frequency = 100.0;
    constexpr float amplitude = 0.1f;

    playAtEveryRateAndBlockSize (
        *plugin, 11, 0.6,
        [] (double t) {
            const auto x = amplitude * (float) std::sin (2.0 * M_PI * frequency * t);
            return std::pair { x, x };
        },
        [] (const Played& played) {
            const auto& left = played.out[0];
            EXPECT_EQ (left, played.out[1]);

            // The last 20 periods, after the chain has settled.
            const auto window = (size_t) std::lround (20.0 * played.rate / frequency);
            const auto from = left.size() - window;
            const auto fundamental = componentAmplitude (left, from, window, frequency, played.rate);
            double harmonics = 0.0;
            for (int h = 2; h <= 10; ++h)
                harmonics += std::pow (componentAmplitude (left, from, window, h * frequency, played.rate), 2.0);

            EXPECT_GT (fundamental, 0.0);

#if MORVALDEN_AMP_MODELS
            EXPECT_GT (signalmeasures::rms (left, from, from + window), signalmeasures::rms (played.in[0], from, from + window)); // louder than it went in
            EXPECT_GT (std::sqrt (harmonics), 0.01 * fundamental);                                                                // harmonics above -40 dB
#else
            (void) harmonics;
            (void) rms;
#endif
        });

#if ! MORVALDEN_AMP_MODELS
    GTEST_SKIP() << "the amp models are not embedded yet: clean output checked, amplification and harmonics not";
#endif
}

TEST_F (HostTest, ComponentStateRoundTrips)
{
    const auto original = plugin->getState();
    ASSERT_FALSE (original.empty());

    ASSERT_TRUE (plugin->start (44100.0, 64));
    ParameterChanges changes;
    changes.set (idOf ("Output Gain"), 0.75);
    changes.set (idOf ("Cab: Mix"), 0.2);
    changes.set (idOf ("Morvalden: Boost"), 1.0);
    std::vector<std::vector<float>> in (2, std::vector<float> (64, 0.0f)), out = in;
    ASSERT_EQ (plugin->process (in, out, 64, &changes), kResultOk);
    plugin->stop();

    const auto changed = plugin->getState();
    ASSERT_NE (changed, original);

    expectSavedBackExactly (*plugin, original);
    expectSavedBackExactly (*plugin, changed);
}

TEST_F (HostTest, CorruptedStatesNeverCrashAndLeaveTheStateAlone)
{
    // Start from a non-default state, so "unchanged" cannot be confused with "reset".
    ASSERT_TRUE (plugin->start (44100.0, 64));
    ParameterChanges changes;
    changes.set (idOf ("Output Gain"), 0.3);
    changes.set (idOf ("Morvalden: Gain"), 0.9);
    std::vector<std::vector<float>> in (2, std::vector<float> (64, 0.0f)), out = in;
    ASSERT_EQ (plugin->process (in, out, 64, &changes), kResultOk);
    plugin->stop();

    const auto good = plugin->getState();
    ASSERT_GT (good.size(), 40u);

    std::mt19937 random (1234);
    auto expectUnchanged = [&] (const std::vector<char>& corrupted, const char* what) {
        plugin->setState (corrupted);
        const auto now = plugin->getState();
        if (now != good)
        {
            ADD_FAILURE() << what << " of " << corrupted.size() << " bytes changed the state";
            plugin->setState (good);
        }
    };

    // The trailer written behind the plug-in's own data: a size field and a marker text.
    const size_t markerLength = std::strlen ("JUCEPrivateData");
    const size_t sizeField = good.size() - markerLength - 8;

    int cases = 0;

    expectUnchanged ({}, "empty");
    ++cases;

    for (int i = 0; i < 1500; ++i, ++cases)
    {
        std::vector<char> noise ((size_t) (random() % 4096));
        for (auto& b : noise)
            b = (char) random();
        expectUnchanged (noise, "random bytes");
    }

    for (size_t length = 0; length < good.size(); length += 1 + good.size() / 600, ++cases)
        expectUnchanged ({ good.begin(), good.begin() + (long) length }, "truncation");

    // The stored private size, flipped bit by bit and set to hostile values: never read outside the data.
    for (int bit = 0; bit < 64; ++bit, ++cases)
    {
        auto flipped = good;
        flipped[sizeField + (size_t) (bit / 8)] ^= (char) (1 << (bit % 8));
        expectUnchanged (flipped, "flipped size bit");
    }

    for (uint64 hostile : { (uint64) good.size(), (uint64) good.size() - markerLength - 15, ~(uint64) 0,
                            (uint64) 0x7fffffff, (uint64) 0x80000000, (uint64) 1 << 40 })
    {
        auto changed = good;
        std::memcpy (changed.data() + sizeField, &hostile, 8);
        expectUnchanged (changed, "hostile size");
        ++cases;
    }

    // Bytes flipped anywhere: a flip inside a value may legitimately give another valid state,
    // so here only survival and a clean recovery are required.
    for (int i = 0; i < 1500; ++i, ++cases)
    {
        auto flipped = good;
        const int flips = 1 + (int) (random() % 4);
        for (int f = 0; f < flips; ++f)
            flipped[random() % flipped.size()] ^= (char) (1 + random() % 255);

        plugin->setState (flipped);
        const auto afterwards = plugin->getState();
        EXPECT_FALSE (afterwards.empty());
        ASSERT_EQ (plugin->setState (good), kResultOk);
    }

    EXPECT_EQ (plugin->getState(), good);
    EXPECT_GT (cases, 3000);
}

namespace
{
    /** Restores state on a thread with the small stack some hosts give that work, and waits
        for it: the test program ends when that takes longer than `limit` (a state that takes
        a minute to read, or never ends). */
    tresult setStateOnASmallStack (PluginInstance& instance, const std::vector<char>& state,
                                   std::chrono::seconds limit = std::chrono::seconds (5))
    {
        tresult result = kInternalError;
        EXPECT_TRUE (testhelpers::runOnThreadWithStack (testhelpers::smallHostStackBytes,
                                                        [&] { result = instance.setState (state); }, limit));
        return result;
    }

    /** The block the wrapper keeps behind the plug-in's own data: a zero, a value tree in its
        binary form, the tree's size and a marker. */
    std::vector<char> privateTrailer (const std::vector<unsigned char>& tree)
    {
        std::vector<char> trailer (8, 0);
        trailer.insert (trailer.end(), tree.begin(), tree.end());
        const auto treeSize = (uint64) tree.size();
        trailer.insert (trailer.end(), reinterpret_cast<const char*> (&treeSize), reinterpret_cast<const char*> (&treeSize) + 8);
        for (const char* marker = "JUCEPrivateData"; *marker != 0; ++marker)
            trailer.push_back (*marker);
        return trailer;
    }
}

TEST_F (HostTest, StatesNestingDeepBehindOtherMarkupAreRefusedAndLeaveTheStateAlone)
{
    ASSERT_TRUE (plugin->start (44100.0, 64));
    ParameterChanges changes;
    changes.set (idOf ("Output Gain"), 0.3);
    std::vector<std::vector<float>> in (2, std::vector<float> (64, 0.0f)), out = in;
    ASSERT_EQ (plugin->process (in, out, 64, &changes), kResultOk);
    plugin->stop();

    const auto good = plugin->getState();
    const auto trailer = splitState (good).trailer;
    ASSERT_FALSE (trailer.empty());

    // About 60 KB each, within the size a state may have: a parser that followed the nesting
    // would overflow the small stack of the host's thread and end the test program.
    for (const auto& [hidingPlace, text] : hiddennesting::documents (hiddennesting::levelsPastAnyStack))
    {
        setStateOnASmallStack (*plugin, joinState (text, trailer));
        EXPECT_EQ (plugin->getState(), good) << hidingPlace;
    }
}

TEST_F (HostTest, APrivateBlockInAnyFormButTheWrappersIsIgnoredAndThePluginsOwnStateLoads)
{
    ASSERT_TRUE (plugin->start (44100.0, 64));
    std::vector<std::vector<float>> in (2, std::vector<float> (64, 0.0f)), out = in;
    ParameterChanges changes;
    changes.set (idOf ("Output Gain"), 0.3);
    ASSERT_EQ (plugin->process (in, out, 64, &changes), kResultOk);

    const auto good = plugin->getState();
    const auto saved = splitState (good);
    ASSERT_FALSE (saved.text.empty());

    // The wrapper's own form keeps the bypass: a project saved bypassed opens bypassed.
    Vst::ParamID bypass = 0;
    for (const auto& p : listParameters (*plugin->controller))
        if ((p.flags & Vst::ParameterInfo::kIsBypass) != 0)
            bypass = p.id;

    ParameterChanges bypassOn;
    bypassOn.set (bypass, 1.0);
    ASSERT_EQ (plugin->process (in, out, 64, &bypassOn), kResultOk);
    plugin->stop();
    const auto bypassed = plugin->getState();
    ASSERT_NE (bypassed, good);
    expectSavedBackExactly (*plugin, bypassed);

    ParameterChanges later;
    later.set (idOf ("Output Gain"), 0.8);

    // Trees that claim more than they hold: a reader that trusted the counts would work for a
    // minute, fill the memory or run off the end of the stack.
    std::vector<unsigned char> nested;
    for (int level = 0; level < 200000; ++level) // type "a", no properties, one child
        nested.insert (nested.end(), { 'a', 0, 0, 1, 1 });
    nested.insert (nested.end(), { 'a', 0, 0, 0 });

    const std::pair<const char*, std::vector<unsigned char>> trees[] = {
        { "a tree nesting 200,000 levels", nested },
        { "2^31 - 1 properties, none there", { 'a', 0, 4, 0xff, 0xff, 0xff, 0x7f } },
        { "a property holding an array of 2^31 - 1 values, none there",
          { 'a', 0, 1, 1, 'b', 0, 1, 1, 7, 4, 0xff, 0xff, 0xff, 0x7f } },
    };

    for (const auto& [what, tree] : trees)
    {
        // Bypassed, with the output gain moved away from the state about to be restored.
        ASSERT_EQ (plugin->setState (bypassed), kResultOk);
        ASSERT_TRUE (plugin->start (44100.0, 64));
        ASSERT_EQ (plugin->process (in, out, 64, &later), kResultOk);
        plugin->stop();
        ASSERT_NE (plugin->getState(), bypassed);

        EXPECT_EQ (setStateOnASmallStack (*plugin, joinState (saved.text, privateTrailer (tree))), kResultOk) << what;
        EXPECT_EQ (plugin->getState(), bypassed) << what;
    }
}

TEST_F (HostTest, ComponentStateKeepsThePresetNameItsMarkAndTheEditorSize)
{
    const auto fresh = splitState (plugin->getState());
    ASSERT_FALSE (fresh.text.empty());
    EXPECT_EQ (attribute (fresh.text, "PresetName"), "Default");
    EXPECT_EQ (attribute (fresh.text, "presetWasModified"), "0");
    EXPECT_EQ (attribute (fresh.text, "lastUIWidth"), "1250");
    EXPECT_EQ (attribute (fresh.text, "lastUIHeight"), "1000");

    // A project saved while the preset Lead was shown modified in an editor of 1600 x 906.
    auto text = withAttribute (fresh.text, "PresetName", "Lead");
    text = withAttribute (text, "presetWasModified", "1");
    text = withAttribute (text, "lastUIWidth", "1600");
    text = withAttribute (text, "lastUIHeight", "906");
    const auto project = joinState (text, fresh.trailer);

    expectSavedBackExactly (*plugin, project);

    // Sizes beyond the editor's limits come back within them; missing ones take the defaults.
    struct Case
    {
        const char* width;
        const char* height;
        const char* expectedWidth;
        const char* expectedHeight;
    };
    const Case cases[] = { { "100000", "10", "4000", "565" }, { nullptr, nullptr, "1250", "1000" } };

    for (const auto& c : cases)
    {
        auto sized = withAttribute (withAttribute (text, "lastUIWidth", c.width), "lastUIHeight", c.height);
        ASSERT_EQ (plugin->setState (joinState (sized, fresh.trailer)), kResultOk);

        const auto restored = splitState (plugin->getState());
        EXPECT_EQ (attribute (restored.text, "lastUIWidth"), c.expectedWidth);
        EXPECT_EQ (attribute (restored.text, "lastUIHeight"), c.expectedHeight);
        EXPECT_EQ (attribute (restored.text, "PresetName"), "Lead");
    }
}

TEST_F (HostTest, AutomationOfEveryParameterThatShapesTheSoundMarksThePreset)
{
    // A change that does not mark the preset cannot be saved: every parameter that shapes the
    // sound marks it, the amp panel's knobs included. The player's set-up (the mono switch,
    // the tuner's reference pitch) marks nothing.
    const auto fresh = plugin->getState();
    ASSERT_EQ (attribute (splitState (fresh).text, "presetWasModified"), "0");
    const std::vector<std::string> setUp { "Mono Input", "Tuner Pitch" };

    ASSERT_TRUE (plugin->start (44100.0, 64));
    std::vector<std::vector<float>> in (2, std::vector<float> (64, 0.0f)), out = in;
    int checked = 0;

    for (const auto& parameter : listParameters (*plugin->controller))
    {
        if ((parameter.flags & Vst::ParameterInfo::kIsBypass) != 0 || (parameter.flags & Vst::ParameterInfo::kCanAutomate) == 0)
            continue;

        SCOPED_TRACE (parameter.title);
        ASSERT_EQ (plugin->setState (fresh), kResultOk);

        ParameterChanges change;
        change.set (parameter.id, parameter.defaultNormalised > 0.5 ? 0.1 : 0.9);
        ASSERT_EQ (plugin->process (in, out, 64, &change), kResultOk);

        const auto marks = std::find (setUp.begin(), setUp.end(), parameter.title) == setUp.end();
        EXPECT_EQ (attribute (splitState (plugin->getState()).text, "presetWasModified"), marks ? "1" : "0");
        ++checked;
    }

    plugin->stop();
    EXPECT_EQ (checked, 18);
}

TEST_F (HostTest, AutomationOfEveryParameterAllocatesNothingWhileProcessing)
{
    // Each automatable parameter (the bypass included) on a fresh instance, changed the way a
    // host automates it: as a point inside the block's parameter changes. Neither the block that
    // carries a change nor the blocks after it, where its effect runs (ramps, crossfades, the
    // preset's modified mark), may touch the allocator: the first change of each parameter
    // included, which is the one that finds every list still empty.
    std::vector<HostParameter> automatable;

    for (const auto& p : listParameters (*plugin->controller))
        if ((p.flags & Vst::ParameterInfo::kCanAutomate) != 0)
            automatable.push_back (p);

    ASSERT_EQ (automatable.size(), 19u); // 18 parameters and the bypass

    constexpr int blockSize = 256;
    std::vector<std::vector<float>> in (2, std::vector<float> (blockSize)), out = in;

    auto fillSine = [&in, position = 0]() mutable {
        for (int i = 0; i < blockSize; ++i, ++position)
            in[0][(size_t) i] = in[1][(size_t) i] = 0.3f * (float) std::sin (2.0 * M_PI * 220.0 * position / 48000.0);
    };

    for (const auto& parameter : automatable)
    {
        SCOPED_TRACE (parameter.title);
        PluginInstance instance (componentUid());
        ASSERT_TRUE (instance.isValid());
        ASSERT_TRUE (instance.setArrangement (Vst::SpeakerArr::kStereo, Vst::SpeakerArr::kStereo));
        ASSERT_TRUE (instance.start (48000.0, blockSize));

        for (int b = 0; b < 4; ++b)
        {
            fillSine();
            ASSERT_EQ (instance.process (in, out, blockSize), kResultOk);
        }

        // Switches flip and flip back; other parameters go up, down and back to the default.
        const auto isSwitch = parameter.stepCount == 1;
        const auto flipped = parameter.defaultNormalised > 0.5 ? 0.0 : 1.0;
        const auto values = isSwitch ? std::vector<double> { flipped, parameter.defaultNormalised }
                                     : std::vector<double> { 0.9, 0.1, parameter.defaultNormalised };

        for (const auto value : values)
        {
            ParameterChanges changes;
            changes.set (parameter.id, value, 17);
            fillSine();
            ASSERT_EQ (instance.process (in, out, blockSize, &changes), kResultOk);
            EXPECT_EQ (instance.allocationsInLastProcess, 0u) << "the block that changes it to " << value;

            for (int b = 0; b < 3; ++b)
            {
                fillSine();
                ASSERT_EQ (instance.process (in, out, blockSize), kResultOk);
                EXPECT_EQ (instance.allocationsInLastProcess, 0u) << "block " << b + 1 << " after the change to " << value;
            }
        }

        instance.stop();
    }
}

// The SDK's sources that ship with JUCE do not define the window frame's interface id.
namespace Steinberg
{
    DEF_CLASS_IID (IPlugFrame)
}

namespace
{
    using Size = std::pair<int32, int32>;

    /** A host's window for an editor view: it opens at the size the view reports and then
        takes each size the view asks for. The view asks from the plug-in's message thread,
        which runs beside the host's calls (the editor's one-time size nudge among them), so a
        size read at the opening may be a passing one; a size asked for meanwhile or later
        wins over it, as in a DAW. */
    class HostFrame final : public U::Implements<U::Directly<IPlugFrame>>
    {
    public:
        tresult PLUGIN_API resizeView (IPlugView*, ViewRect* newSize) override
        {
            if (newSize == nullptr)
                return kInvalidArgument;

            const std::scoped_lock lock (mutex);
            size = Size (newSize->getWidth(), newSize->getHeight());
            asked = true;
            return kResultTrue;
        }

        void open (Size reported)
        {
            const std::scoped_lock lock (mutex);

            if (! asked)
                size = reported;
        }

        Size current() const
        {
            const std::scoped_lock lock (mutex);
            return size;
        }

    private:
        mutable std::mutex mutex;
        Size size { -1, -1 };
        bool asked = false;
    };

    /** The controller's editor view in a host's window, released when it goes. */
    struct EditorView
    {
        explicit EditorView (Vst::IEditController& controller) : view (controller.createView (Vst::ViewType::kEditor))
        {
            if (view == nullptr)
                return;

            view->setFrame (frame);
            ViewRect rect {};
            frame->open (view->getSize (&rect) == kResultTrue ? Size (rect.getWidth(), rect.getHeight()) : Size (-1, -1));
        }

        ~EditorView() { close(); }

        /** Closes the view and gives the size its window ended at. The plug-in deletes its
            editor under its message-thread lock, so nothing the editor did is still on its way
            to the window then. */
        Size close()
        {
            if (view != nullptr)
                std::exchange (view, nullptr)->release();

            return frame->current();
        }

        Size constrained (int32 width, int32 height) const
        {
            ViewRect rect (0, 0, width, height);
            return view->checkSizeConstraint (&rect) == kResultTrue ? Size (rect.getWidth(), rect.getHeight()) : Size (-1, -1);
        }

        IPtr<HostFrame> frame = owned (new HostFrame);
        IPlugView* view;
    };
}

TEST_F (HostTest, EditorViewOpensAtTheStoredWidthAndKeepsItsProportions)
{
    {
        EditorView editor (*plugin->controller);
        ASSERT_NE (editor.view, nullptr);
        EXPECT_EQ (editor.view->isPlatformTypeSupported (kPlatformTypeX11EmbedWindowID), kResultTrue);
        EXPECT_EQ (editor.view->canResize(), kResultTrue);

        // A host's proposal comes back with the editor's proportions, whichever side it moved,
        // and within its limits.
        EXPECT_EQ (editor.constrained (1600, 1000), Size (1600, 904));
        EXPECT_EQ (editor.constrained (2000, 904), Size (1600, 904));
        EXPECT_EQ (editor.constrained (500, 200), Size (1000, 565));

        EXPECT_EQ (editor.close(), Size (1250, 706));
    }

    // A project saved with the editor at 1600 pixels opens it at that width.
    const auto saved = splitState (plugin->getState());
    ASSERT_FALSE (saved.text.empty());
    auto text = withAttribute (saved.text, "lastUIWidth", "1600");
    text = withAttribute (text, "lastUIHeight", "904");
    ASSERT_EQ (plugin->setState (joinState (text, saved.trailer)), kResultOk);

    EditorView editor (*plugin->controller);
    ASSERT_NE (editor.view, nullptr);
    EXPECT_EQ (editor.close(), Size (1600, 904));
}

TEST_F (HostTest, OpeningAndClosingTheEditorNeverChangesTheSound)
{
    // Preset B on disk with the amp's gain at 2, listed by every instance made from here on.
    ASSERT_TRUE (std::filesystem::is_directory (presetFolder()));
    const auto presetFile = presetFolder() / "B.xml";
    {
        const auto bytes = joinState ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS PresetName=\"B\">"
                                      "<PARAM id=\"morvalden-gain\" value=\"2.0\"/></PARAMETERS>",
                                      {});
        std::ofstream out (presetFile, std::ios::binary);
        out.write (bytes.data(), (std::streamsize) bytes.size());
        ASSERT_TRUE (out.good());
    }

    PluginInstance instance (componentUid());
    ASSERT_TRUE (instance.isValid());
    const auto fresh = splitState (instance.getState());
    ASSERT_FALSE (fresh.text.empty());

    // A project with B loaded, unmarked, as a host restores it.
    const auto withB = withParameterValue (withAttribute (fresh.text, "PresetName", "B"), "morvalden-gain", "2.0");

    struct Case
    {
        const char* what;
        std::string project;
        bool gainTurnedThroughTheHost;
        const char* mark;
    };

    const Case cases[] = {
        { "the amp's gain turned after B was loaded", withB, true, "1" },
        { "a project an earlier version saved with B unmarked and the gain at 7.4",
          withParameterValue (withB, "morvalden-gain", "7.4"), false, "0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_EQ (instance.setState (joinState (c.project, fresh.trailer)), kResultOk);

        if (c.gainTurnedThroughTheHost)
        {
            ASSERT_TRUE (instance.start (44100.0, 64));
            std::vector<std::vector<float>> in (2, std::vector<float> (64, 0.0f)), out = in;
            ParameterChanges gain;
            gain.set (idOf ("Morvalden: Gain"), 0.74);
            ASSERT_EQ (instance.process (in, out, 64, &gain), kResultOk);
            instance.stop();
        }

        const auto before = splitState (instance.getState()).text;
        ASSERT_NEAR (parameterValue (before, "morvalden-gain"), 7.4, 1e-4);
        ASSERT_EQ (attribute (before, "PresetName"), "B");
        EXPECT_EQ (attribute (before, "presetWasModified"), c.mark);

        // The window opened and closed twice, as a user does in a DAW. Closing it waits for
        // the plug-in's message thread to have handled everything posted while it was open.
        for (int opening = 0; opening < 2; ++opening)
        {
            EditorView editor (*instance.controller);
            ASSERT_NE (editor.view, nullptr);
        }

        const auto after = splitState (instance.getState()).text;
        EXPECT_NEAR (parameterValue (after, "morvalden-gain"), 7.4, 1e-4);
        EXPECT_EQ (attribute (after, "PresetName"), "B");
        EXPECT_EQ (attribute (after, "presetWasModified"), c.mark);
    }

    std::filesystem::remove (presetFile);
}

//==============================================================================
// The user's files and names as the plug-in meets them when a host opens it.

namespace
{
    /** A MIDI map of count distinct three-character ids before one real binding, padded with
        blanks to bytes. */
    std::string midiMapOf (int count, size_t bytes)
    {
        const std::string first = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
        const std::string rest = "0123456789" + first;
        const auto n = (int) rest.size();

        std::string text = "<Morvalden_MidiMap";
        text.reserve (bytes);

        for (int i = count; --i >= 0;)
            text += std::string (" ") + first[(size_t) (i / (n * n))] + rest[(size_t) (i / n % n)] + rest[(size_t) (i % n)] + "=\"\"";

        text += " output-gain=\"C20\"";
        text.append (bytes - 2 - std::min (bytes - 2, text.size()), ' ');
        return text + "/>";
    }
}

TEST (Vst3Instance, OpensPromptlyWithAHugeMidiMapInItsHome)
{
    // 130,000 bindings in 1 MB, where a real map holds a few dozen: no instance of the
    // plug-in may exist meanwhile, so the map is read afresh as the instance is created.
    ASSERT_NE (Bundle::get().module, nullptr) << Bundle::get().loadError;
    const auto map = midiMapOf (130000, 1 << 20);
    std::filesystem::create_directories (midiMapFile().parent_path());
    std::ofstream (midiMapFile(), std::ios::binary) << map;

    const auto start = std::chrono::steady_clock::now();
    {
        PluginInstance instance (componentUid());
        EXPECT_TRUE (instance.isValid());
    }
    EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (5));

    // The map is left as it was, for whoever wants to mend it.
    std::ifstream in (midiMapFile(), std::ios::binary);
    const std::string after ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE (after == map) << after.size() << " bytes";

    std::filesystem::remove (midiMapFile());
}

TEST_F (HostTest, AStoredPresetNameLongerThanTheSavePopupTakesIsCutAndTheEditorOpens)
{
    const auto fresh = splitState (plugin->getState());
    ASSERT_FALSE (fresh.text.empty());

    const auto name35 = std::string ("Crunch Rhythm For The Long Set 1234");
    ASSERT_EQ (name35.size(), 35u);

    for (const auto& stored : { name35, name35 + "5", name35 + std::string (20000, 'x') })
    {
        SCOPED_TRACE (stored.size());
        const auto text = withAttribute (withAttribute (fresh.text, "PresetName", stored.c_str()), "presetWasModified", "0");
        ASSERT_EQ (plugin->setState (joinState (text, fresh.trailer)), kResultOk);

        const auto restored = attribute (splitState (plugin->getState()).text, "PresetName");
        EXPECT_TRUE (restored == name35) << restored.size() << " characters";

        EditorView editor (*plugin->controller);
        EXPECT_NE (editor.view, nullptr);
    }
}

TEST_F (HostTest, StatesFarLargerThanARealOneAreRefusedInTime)
{
    const auto good = plugin->getState();
    const auto saved = splitState (good);
    ASSERT_FALSE (saved.text.empty());

    // The saved state with the output gain at 6 dB and more attributes on its root.
    auto withRootAttributes = [&saved] (const std::string& attributes) {
        auto text = withParameterValue (saved.text, "output-gain", "6.0");
        text.insert (text.find ("<PARAMETERS") + std::strlen ("<PARAMETERS"), attributes);
        return joinState (text, saved.trailer);
    };

    std::string escaped = " big=\"";
    for (int i = 0; i < 2000000; ++i)
        escaped += "&lt;";
    escaped += "\"";

    std::string names;
    for (int i = 999999; i >= 0; --i)
    {
        char name[32];
        std::snprintf (name, sizeof (name), " n%06d=\"\"", i);
        names += name;
    }

    // A real state holds about 1 KB: one of 60 KB is far larger, and still read.
    const std::string padding = " pad=\"" + std::string (60000, 'x') + "\"";

    const std::tuple<const char*, std::string, bool> cases[] = {
        { "2 million escaped '<' in one attribute (8 MB)", escaped, false },
        { "a million attribute names in descending order (12 MB)", names, false },
        { "an attribute of 60 KB", padding, true },
    };

    for (const auto& [what, attributes, read] : cases)
    {
        ASSERT_EQ (plugin->setState (good), kResultOk);
        EXPECT_EQ (setStateOnASmallStack (*plugin, withRootAttributes (attributes)), kResultOk) << what;
        EXPECT_NEAR (parameterValue (splitState (plugin->getState()).text, "output-gain"), read ? 6.0 : 0.0, 1e-4) << what;
    }
}

TEST_F (HostTest, ANonFiniteParameterValueIsTakenAsTheParametersDefault)
{
    // A state as text, so that a difference shows readably.
    auto asText = [] (const std::vector<char>& state) { return std::string (state.begin(), state.end()); };
    const double nonFinite[] = { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                 -std::numeric_limits<double>::infinity() };

    // From the host's controller (which hands the value to the processor while it is not
    // playing) and from the processor's parameter changes, for every parameter the host
    // sees: the state afterwards is the one the parameter's default gives.
    for (const auto& parameter : listParameters (*plugin->controller))
    {
        if ((parameter.flags & Vst::ParameterInfo::kCanAutomate) == 0)
            continue;

        SCOPED_TRACE (parameter.title);
        const auto away = parameter.defaultNormalised > 0.5 ? 0.0 : 1.0;

        PluginInstance controlled (componentUid());
        ASSERT_TRUE (controlled.isValid());
        auto& controller = *controlled.controller;

        ASSERT_EQ (controller.setParamNormalized (parameter.id, away), kResultOk);
        ASSERT_EQ (controller.setParamNormalized (parameter.id, parameter.defaultNormalised), kResultOk);
        const auto atDefault = controlled.getState();

        for (const auto value : nonFinite)
        {
            ASSERT_EQ (controller.setParamNormalized (parameter.id, away), kResultOk);
            controller.setParamNormalized (parameter.id, value);
            EXPECT_EQ (controller.getParamNormalized (parameter.id), parameter.defaultNormalised) << value;
            EXPECT_EQ (asText (controlled.getState()), asText (atDefault)) << "from the controller: " << value;
        }

        PluginInstance processed (componentUid());
        ASSERT_TRUE (processed.isValid());
        ASSERT_TRUE (processed.start (44100.0, 64));
        std::vector<std::vector<float>> in (2, std::vector<float> (64, 0.0f)), out = in;

        auto processWith = [&] (double normalised) {
            ParameterChanges changes;
            changes.set (parameter.id, normalised);
            ASSERT_EQ (processed.process (in, out, 64, &changes), kResultOk);
        };

        processWith (away);
        processWith (parameter.defaultNormalised);
        const auto processedAtDefault = processed.getState();

        for (const auto value : nonFinite)
        {
            processWith (away);
            processWith (value);
            EXPECT_EQ (asText (processed.getState()), asText (processedAtDefault)) << "from the processor: " << value;
        }

        processed.stop();
    }
}

TEST_F (HostTest, ANonFiniteOutputGainNeverSilencesTheOutput)
{
    ASSERT_TRUE (plugin->setArrangement (Vst::SpeakerArr::kStereo, Vst::SpeakerArr::kStereo));
    ASSERT_TRUE (plugin->start (48000.0, 256));

    std::vector<std::vector<float>> in (2, std::vector<float> (256)), out = in;
    int position = 0;
    auto play = [&] (ParameterChanges* changes) {
        for (int i = 0; i < 256; ++i, ++position)
            in[0][(size_t) i] = in[1][(size_t) i] = 0.1f * (float) std::sin (2.0 * M_PI * 220.0 * position / 48000.0);
        EXPECT_EQ (plugin->process (in, out, 256, changes), kResultOk);
    };

    for (const auto value : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        ParameterChanges changes;
        changes.set (idOf ("Output Gain"), value);
        play (&changes);

        for (int block = 0; block < 40; ++block)
            play (nullptr);

        EXPECT_GT (peak (out), 0.01f) << value;
        EXPECT_TRUE (signalmeasures::allNormalOrZero (out)) << value;
    }

    plugin->stop();
}

TEST_F (HostTest, ANonFiniteValueInAStateTakesTheParametersDefaultAndTheStateRoundTrips)
{
    ASSERT_TRUE (plugin->start (44100.0, 64));
    ParameterChanges changes;
    changes.set (idOf ("Output Gain"), 0.8);
    changes.set (idOf ("Morvalden: Gain"), 0.9);
    std::vector<std::vector<float>> in (2, std::vector<float> (64, 0.0f)), out = in;
    ASSERT_EQ (plugin->process (in, out, 64, &changes), kResultOk);
    plugin->stop();

    const auto saved = splitState (plugin->getState());
    ASSERT_FALSE (saved.text.empty());

    for (const auto* value : { "nan", "-nan", "inf", "-inf", "infinity" })
    {
        SCOPED_TRACE (value);
        const auto text = withParameterValue (withParameterValue (saved.text, "output-gain", value), "morvalden-gain", value);
        ASSERT_EQ (plugin->setState (joinState (text, saved.trailer)), kResultOk);

        const auto restored = plugin->getState();
        EXPECT_NEAR (parameterValue (splitState (restored).text, "output-gain"), 0.0, 1e-6);
        EXPECT_NEAR (parameterValue (splitState (restored).text, "morvalden-gain"), 5.0, 1e-6);
        expectSavedBackExactly (*plugin, restored);
    }
}

TEST_F (HostTest, StatesFullOfNewAttributeNamesAreReadInTimeOneAfterAnother)
{
    const auto saved = splitState (plugin->getState());
    ASSERT_FALSE (saved.text.empty());

    // 60 states of about 60 KB, each with 7,500 attribute names of its own on the root, in
    // descending order and before all names of the states before it: the way JUCE keeps
    // names, each name would be added in front of every one that came before it.
    const std::string alphabet = "0123456789:ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";
    std::vector<std::vector<char>> states;

    for (int round = 0; round < 60; ++round)
    {
        std::string names;
        const auto prefix = alphabet[alphabet.size() - 1 - (size_t) round];

        for (int i = 7500; --i >= 0;)
            names += std::string (" ") + prefix + alphabet[(size_t) i / 256 % 64] + alphabet[(size_t) i / 16 % 16]
                     + alphabet[(size_t) i % 16] + "=\"\"";

        auto text = withParameterValue (saved.text, "output-gain", std::to_string (round % 10));
        text.insert (text.find ("<PARAMETERS") + std::strlen ("<PARAMETERS"), names);
        states.push_back (joinState (text, saved.trailer));
    }

    std::vector<double> outputGains;

    testhelpers::runOnThreadWithStack (testhelpers::smallHostStackBytes, [&] {
        for (const auto& state : states)
        {
            plugin->setState (state);
            outputGains.push_back (parameterValue (splitState (plugin->getState()).text, "output-gain"));
        }
    }, std::chrono::seconds (5));

    ASSERT_EQ (outputGains.size(), states.size());

    for (size_t round = 0; round < outputGains.size(); ++round)
        EXPECT_NEAR (outputGains[round], (double) (round % 10), 1e-4) << round;
}
