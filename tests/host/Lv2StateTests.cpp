// The LV2 build's state as hosts save and restore it: through lilv's session records and
// through the state interface, with what a host's session file might hand it.

#include "tests/host/Lv2TestSupport.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/HiddenNesting.h"
#include "tests/support/SmallStackThread.h"

#include <chrono>
#include <random>

using namespace lv2host;
using namespace lv2test;
using namespace pluginstate;

namespace
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;

    /** Plays one silent block carrying the changes, as a host that turns knobs does. */
    void turn (PluginInstance& instance, const std::vector<Change>& changes)
    {
        renderLv2 (instance, { std::vector<float> (block) }, { block }, { .changes = changes });
    }

    /** Hands the state to the plug-in's retrieve on a thread with the small stack some hosts
        give that work, and waits for it: the test program ends when that takes longer than
        five seconds. Gives the allocations the retrieve made. */
    size_t retrieveOnASmallStack (PluginInstance& instance, const State& state)
    {
        size_t allocations = 0;
        EXPECT_TRUE (testhelpers::runOnThreadWithStack (testhelpers::smallHostStackBytes, [&] {
            const AllocationCounter counter;
            instance.retrieve (state);
            allocations = counter.count();
        }, std::chrono::seconds (5)));
        return allocations;
    }
}

using Lv2State = BothBuildsLoaded;

TEST_F (Lv2State, RoundTripsByteForByteThroughASessionWithItsSoundPresetNameMarkAndEditorSize)
{
    // Knobs turned by the host, then the preset Lead shown modified in an editor of 1600 x 906.
    const std::vector<Change> knobs { { 0, "Output Gain", 6.0f }, { 0, "Cab: Mix", 0.2f },
                                      { 0, "Morvalden: Boost", 1.0f }, { 0, "Gate Threshold", -60.0f } };
    const auto original = newLv2 (rate, block);
    ASSERT_TRUE (original->isValid());
    turn (*original, knobs);

    auto text = stateText (*original);
    ASSERT_NEAR (parameterValue (text, "output-gain"), 6.0, 1e-6);
    text = withAttribute (text, "PresetName", "Lead");
    text = withAttribute (text, "presetWasModified", "1");
    text = withAttribute (text, "lastUIWidth", "1600");
    text = withAttribute (text, "lastUIHeight", "906");
    const auto project = joinState (text);

    ASSERT_EQ (original->retrieve (stateOfBytes (project)), LV2_STATE_SUCCESS);
    const auto stored = original->store();
    ASSERT_EQ (stored.size(), 1u) << "one property, the state string";
    EXPECT_EQ (bytesOf (stored), project);

    // Saved in a session and opened in a new instance, as a host reopens a project.
    const auto session = original->saveSession();
    ASSERT_FALSE (session.empty());

    const auto reopened = newLv2 (rate, block);
    ASSERT_TRUE (reopened->restoreSession (session));
    EXPECT_EQ (reopened->store(), stored);
    EXPECT_EQ (reopened->saveSession(), session);

    const auto restored = stateText (*reopened);
    EXPECT_EQ (attribute (restored, "PresetName"), "Lead");
    EXPECT_EQ (attribute (restored, "presetWasModified"), "1");
    EXPECT_EQ (attribute (restored, "lastUIWidth"), "1600");
    EXPECT_EQ (attribute (restored, "lastUIHeight"), "906");

    // It sounds as the VST3 given the same plug-in state, sample for sample: restored before
    // the host starts the plug-in, as hosts open a session (an LV2 instance is prepared when
    // it is made and again when started after a restore; the VST3 is set up and stopped, then
    // restored and started), and once it is started.
    const Channels input { guitar (rate, (size_t) rate / 2) };
    Channels lv2Output;

    for (const bool startedFirst : { false, true })
    {
        SCOPED_TRACE (startedFirst ? "restored once started" : "restored before the start");
        const auto lv2 = newLv2 (rate, block);

        if (startedFirst)
            lv2->activate();

        ASSERT_TRUE (lv2->restoreSession (session));
        lv2Output = renderLv2 (*lv2, input, { block });

        vst3host::PluginInstance vst3 (vst3host::componentUid());
        ASSERT_TRUE (vst3.isValid());
        const auto vst3Project = joinState (text, splitState (vst3.getState()).trailer);
        auto restore = [&] (vst3host::PluginInstance& p) { ASSERT_EQ (p.setState (vst3Project), Steinberg::kResultOk); };

        if (! startedFirst)
        {
            ASSERT_TRUE (vst3.setArrangement (Steinberg::Vst::SpeakerArr::kMono, Steinberg::Vst::SpeakerArr::kStereo));
            ASSERT_TRUE (vst3.start (rate, block));
            vst3.stop();
            restore (vst3);
        }

        const auto vst3Output = renderVst3 (vst3, rate, block, input, { block },
                                            { .afterStart = startedFirst ? std::function<void (vst3host::PluginInstance&)> (restore) : nullptr });
        EXPECT_EQ (difference (lv2Output, vst3Output), "the same");
    }

    // And not as the defaults.
    const auto fresh = newLv2 (rate, block);
    EXPECT_NE (difference (renderLv2 (*fresh, input, { block }), lv2Output), "the same");
}

TEST_F (Lv2State, ANonFiniteValueInAStateTakesTheParametersDefaultAndTheStateRoundTrips)
{
    const auto plugin = newLv2 (rate, block);
    ASSERT_TRUE (plugin->isValid());
    turn (*plugin, { { 0, "Output Gain", 7.0f }, { 0, "Morvalden: Gain", 9.0f } });
    const auto saved = stateText (*plugin);

    for (const auto* value : { "nan", "-nan", "inf", "-inf", "infinity" })
    {
        SCOPED_TRACE (value);
        const auto text = withParameterValue (withParameterValue (saved, "output-gain", value), "morvalden-gain", value);
        ASSERT_EQ (plugin->retrieve (stateOfBytes (joinState (text))), LV2_STATE_SUCCESS);

        const auto restored = stateText (*plugin);
        EXPECT_NEAR (parameterValue (restored, "output-gain"), 0.0, 1e-6);
        EXPECT_NEAR (parameterValue (restored, "morvalden-gain"), 5.0, 1e-6);

        const auto other = newLv2 (rate, block);
        ASSERT_TRUE (other->restoreSession (plugin->saveSession()));
        EXPECT_EQ (stateText (*other), restored);
    }
}

TEST_F (Lv2State, CraftedOrOversizedStatesAreRefusedInBoundedTimeAndLeaveTheStateAlone)
{
    // Start from a non-default state, so "unchanged" cannot be confused with "reset".
    const auto plugin = newLv2 (rate, block);
    ASSERT_TRUE (plugin->isValid());
    turn (*plugin, { { 0, "Output Gain", -4.0f }, { 0, "Morvalden: Gain", 9.0f } });
    const auto good = plugin->store();
    const auto saved = stateText (*plugin);
    ASSERT_FALSE (saved.empty());

    // The saved state with the output gain at 6 dB and more attributes on its root.
    auto withRootAttributes = [&saved] (const std::string& attributes) {
        auto text = withParameterValue (saved, "output-gain", "6.0");
        text.insert (text.find ("<PARAMETERS") + std::strlen ("<PARAMETERS"), attributes);
        return joinState (text);
    };

    auto asType = [] (State state, LV2_URID type) {
        state.begin()->second.type = type;
        return state;
    };

    auto program = [] (int32_t number) {
        auto& b = Bundle::get();
        StoredProperty property { b.ids.atomInt, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, std::vector<char> (4) };
        std::memcpy (property.value.data(), &number, 4);
        return State { { b.urids.map ((b.uri + ":Program").c_str()), property } };
    };

    std::mt19937 random (1234);
    std::vector<char> noise (40000);
    for (auto& byte : noise)
        byte = (char) random();

    const auto goodString = std::string (good.begin()->second.value.data());
    const auto goodBytes = bytesOf (good);
    std::string escaped = " big=\"";
    for (int i = 0; i < 2000000; ++i)
        escaped += "&lt;";
    escaped += "\"";

    // What becomes of each: read, refused once read, or refused by its form or size before
    // anything is decoded, at no cost (no allocation).
    enum Outcome
    {
        read,
        refused,
        refusedUnread
    };

    struct Case
    {
        std::string what;
        State state;
        Outcome outcome;
    };

    std::vector<Case> cases {
        // A real state holds about 1 KB: one of 60 KB is far larger, and still read.
        { "an attribute of 60 KB", stateOfBytes (withRootAttributes (" pad=\"" + std::string (60000, 'x') + "\"")), read },
        { "a state over 64 KB", stateOfBytes (withRootAttributes (" pad=\"" + std::string (66000, 'x') + "\"")), refusedUnread },
        { "2 million escaped '<' in one attribute (8 MB)", stateOfBytes (withRootAttributes (escaped)), refusedUnread },
        { "a state string of 50 MB", stateOfString ("37500000." + std::string (50000000, 'A')), refusedUnread },
        { "a size of 4 GB before a few characters", stateOfString ("4294967296.ABCDEFGH"), refusedUnread },
        { "a negative size", stateOfString ("-1.ABCDEFGH"), refusedUnread },
        { "a size past 64 bits", stateOfString ("99999999999999999999999.ABCDEFGH"), refusedUnread },
        { "a size the characters do not hold", stateOfString ("65536.ABCDEFGH"), refusedUnread },
        { "no size", stateOfString (goodString.substr (goodString.find ('.') + 1)), refusedUnread },
        { "an empty string", stateOfString (""), refusedUnread },
        { "the state string cut short", stateOfString (goodString.substr (0, goodString.size() / 2)), refusedUnread },
        { "characters outside the form", stateOfString (std::string (goodString).replace (goodString.size() / 2, 3, "!?*")), refused },
        { "the state's bytes cut short", stateOfBytes (std::vector<char> (goodBytes.begin(), goodBytes.begin() + 100)), refused },
        { "40 KB of noise", stateOfBytes (noise), refused },
        { "the state string as an integer", asType (good, Bundle::get().ids.atomInt), refusedUnread },
        { "a program past the plug-in's one", program (1000), refused },
        { "a negative program", program (-1), refused },
    };

    // About 60 KB each, within the size a state may have: a parser that followed the nesting
    // would overflow the small stack of the host's thread and end the test program.
    for (const auto& [hidingPlace, text] : hiddennesting::documents (hiddennesting::levelsPastAnyStack))
        cases.push_back ({ std::string ("deep nesting behind ") + hidingPlace, stateOfBytes (joinState (text)), refused });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_EQ (plugin->retrieve (good), LV2_STATE_SUCCESS);
        const auto allocations = retrieveOnASmallStack (*plugin, c.state);

        if (c.outcome == read)
        {
            EXPECT_NEAR (parameterValue (stateText (*plugin), "output-gain"), 6.0, 1e-4);
        }
        else
        {
            EXPECT_EQ (plugin->store(), good);
        }

        if (c.outcome == refusedUnread)
        {
            EXPECT_EQ (allocations, 0u);
        }
    }
}

TEST_F (Lv2State, AnInstanceDeletedRightAfterARestoreLeavesNothingRunningOnIt)
{
    // A host opening and closing sessions: an instance made, given a state on the host's
    // thread and deleted at once, a thousand times. What the restore leaves for the plug-in's
    // own message thread (a fresh undo history) must be done or dropped before the instance
    // goes; if it ran on a deleted instance, the test program would end here.
    const auto first = newLv2 (rate, block);
    ASSERT_TRUE (first->isValid());
    turn (*first, { { 0, "Output Gain", 5.0f } });
    const auto state = first->store();

    for (int round = 0; round < 1000; ++round)
    {
        PluginInstance instance (rate, block);
        ASSERT_TRUE (instance.isValid());
        ASSERT_EQ (instance.retrieve (state), LV2_STATE_SUCCESS);
    }
}
