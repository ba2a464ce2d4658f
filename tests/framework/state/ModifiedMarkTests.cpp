/*
 * Tests when the preset manager marks the current preset as modified, shown by a "*" after its
 * name. Every sound-shaping parameter marks it, and only the mono switch and the tuner pitch do
 * not. Changes from two threads at once mark the preset once and report to the bar once. A preset
 * load clears the mark and leaves both loading flags down. Undo and redo mark the preset exactly
 * as a direct change would.
 */
#include "tests/framework/state/StateTestSupport.h"

#include <thread>

using namespace statetest;

class ModifiedMark : public PresetFolderTest
{};

TEST_F (ModifiedMark, EveryParameterThatShapesTheSoundMarksThePreset)
{
    // The amp panel's knobs included: a change that cannot mark the preset cannot be saved.
    // Only the player's set-up (the mono switch, the tuner's reference pitch) marks nothing.
    const std::map<juce::String, bool> marks {
        { "input-gain", true },
        { "output-gain", true },
        { "gate-threshold", true },
        { "input-transpose", true },
        { "stomp-on", true },
        { "power-amp-on", true },
        { "cab-on", true },
        { "power-amp-resonance", true },
        { "power-amp-presence", true },
        { "cab-mix", true },
        { "morvalden-boost", true },
        { "morvalden-low", true },
        { "morvalden-mid", true },
        { "morvalden-high", true },
        { "morvalden-volume", true },
        { "morvalden-gain", true },
        { "mono-input", false },
        { "tunerPitch", false },
    };

    Processor p;
    // The map has to cover every parameter, so a parameter added without a decision about marking
    // fails here.
    ASSERT_EQ (marks.size(), (size_t) p.getParameters().size());

    for (const auto& [id, value] : nonDefaultValues())
    {
        SCOPED_TRACE (id);
        // Cleared before each change, so each check sees only that parameter's effect.
        p.presetManager.presetWasModified = false;

        setPlain (p, id, value);

        EXPECT_EQ (p.presetManager.presetWasModified.load(), marks.at (id));
        EXPECT_EQ (p.presetManager.getCurrentPresetName(), marks.at (id) ? "Default*" : "Default");
    }
}

TEST_F (ModifiedMark, MarksOnceEvenWhenTwoThreadsChangeAParameter)
{
    Processor p;
    RecordingPresetBar bar (p.presetManager);

    for (int round = 0; round < 10; ++round)
    {
        SCOPED_TRACE (round);
        // Each round starts unmarked, so the bar must see the mark and the undo button again.
        p.presetManager.presetWasModified = false;

        std::atomic<bool> go { false };
        // Both threads spin until go is set, so their changes overlap as much as possible; i % 20
        // keeps the value changing on each call.
        auto automation = [&] (float base) {
            while (! go.load())
            {}

            for (int i = 0; i < 200; ++i)
                setPlain (p, "output-gain", base + 0.1f * (float) (i % 20));
        };

        std::thread first (automation, -6.0f), second (automation, 4.0f);
        go = true;
        first.join();
        second.join();

        EXPECT_EQ (p.presetManager.getCurrentPresetName(), "Default*");

        // Reported to the bar on the message thread: the mark once, then the undo button.
        EXPECT_EQ (bar.takeCallsOnceThereAre (2), juce::StringArray ("modified:Default*", "undo"));
    }
}

TEST_F (ModifiedMark, LoadsClearTheMarkAndDoNotSetIt)
{
    Processor p;
    p.presetManager.savePreset ("Lead", false);

    setAll (p, nonDefaultValues());
    ASSERT_EQ (p.presetManager.getCurrentPresetName(), "Lead*");

    ASSERT_TRUE (p.presetManager.loadPreset ("Lead"));
    EXPECT_EQ (p.presetManager.getCurrentPresetName(), "Lead");
    // Both flags are down after the load, so the change at the next step marks the preset again.
    EXPECT_FALSE (p.presetManager.ignoreParameterChanges.load());
    EXPECT_FALSE (p.presetManager.loadingPresetState.load());

    setPlain (p, "cab-mix", 0.11f);
    EXPECT_EQ (p.presetManager.getCurrentPresetName(), "Lead*");
}

TEST_F (ModifiedMark, UndoAndRedoRestoreValuesAndMarkLikeAnyChange)
{
    Processor p;
    auto& manager = p.presetManager;

    struct Case
    {
        const char* id;
        float from, to;
        bool marks;
    };
    // The tuner pitch must not mark the preset, even when it changes through undo or redo.
    const Case cases[] = { { "cab-mix", 0.5f, 0.2f, true }, { "morvalden-gain", 5.0f, 9.0f, true }, { "tunerPitch", 440.0f, 432.0f, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);

        // A new transaction, so that undo reverts only this case's change.
        manager.undoManager.beginNewTransaction();
        setPlain (p, c.id, c.to);
        p.apvts.copyState(); // hands the new value to the tree, which records it for undo
        // Cleared after the change, so the check after undo sees only what undo did.
        manager.presetWasModified = false;

        ASSERT_TRUE (manager.undoManager.canUndo());
        ASSERT_TRUE (manager.undoManager.undo());
        EXPECT_NEAR (plain (p, c.id), c.from, 1e-4f);
        EXPECT_EQ (manager.presetWasModified.load(), c.marks);

        manager.presetWasModified = false;
        ASSERT_TRUE (manager.undoManager.redo());
        EXPECT_NEAR (plain (p, c.id), c.to, 1e-4f);
        EXPECT_EQ (manager.presetWasModified.load(), c.marks);
    }
}
