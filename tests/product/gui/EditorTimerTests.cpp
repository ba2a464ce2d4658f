// The editor's poll of the audio side: full rate while anything can change, resting ticks
// while nothing can, and the preset bar's requests from the audio thread on the same timer.

#include "tests/product/gui/ProductEditorTestSupport.h"
#include "tests/framework/midi/MidiTestSupport.h"

#include <functional>

using namespace producteditortest;

namespace
{
    constexpr int activeInterval = 1000 / Editor::activeTimerHz;
    constexpr int restingInterval = Editor::restingIntervalMs;

    /** One tick by hand; returns the interval the timer runs at after it. */
    int tick (Editor& editor)
    {
        editor.timerCallback();
        return editor.getTickIntervalMs();
    }

    void runBlock (Processor& p, float level)
    {
        juce::AudioBuffer<float> block (2, 256);
        juce::MidiBuffer midi;

        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (block.getWritePointer (ch), level, 256);

        p.processBlock (block, midi);
    }
}

TEST (Editor, TimerRestsWhileNothingCanChangeAndWakesAtTheFirstTickThatSeesAChange)
{
    auto processor = makeProcessor();
    processor->prepareToPlay (48000.0, 256);
    auto editor = openEditor (*processor);
    auto& e = *editor;

    // The editor starts at the full rate; the first tick does what start-up left pending
    // (the VST3 size nudge, the first mono availability). With no audio and the meters at
    // rest, the ticks after it rest.
    EXPECT_EQ (e.getTickIntervalMs(), activeInterval);
    tick (e);
    EXPECT_EQ (tick (e), restingInterval);
    EXPECT_EQ (tick (e), restingInterval);

    struct Change
    {
        const char* what;
        std::function<void()> make, undo;
    };

    const Change changes[] = {
        { "a silent audio block", [&] { runBlock (*processor, 0.0f); }, [] {} },
        { "the tuner window open", [&] { e.tunerWindow.setVisible (true); }, [&] { e.tunerWindow.setVisible (false); } },
        { "the MIDI learn popup open", [&] { e.midiLearnPopup.setVisible (true); }, [&] { e.midiLearnPopup.setVisible (false); } },
        { "a mono-availability change", [&] { e.monoAvailabilityChanged = true; }, [] {} },
        { "a preset action from the audio thread",
          [&] { std::thread audio ([&] { processor->presetManager.switchPreset (true); }); audio.join(); }, [] {} },
    };

    for (const auto& change : changes)
    {
        SCOPED_TRACE (change.what);
        change.make();
        EXPECT_EQ (tick (e), activeInterval);
        EXPECT_EQ (tick (e) == activeInterval, e.tunerWindow.isVisible() || e.midiLearnPopup.isVisible());
        change.undo();
        EXPECT_EQ (tick (e), restingInterval);
    }

    // A loud block: the meters decay at the full rate until they are at rest.
    runBlock (*processor, 0.5f);
    EXPECT_EQ (tick (e), activeInterval);
    EXPECT_FALSE (e.topSection.metersAtRest());

    int activeTicks = 1;
    while (tick (e) == activeInterval && activeTicks < 1000)
        ++activeTicks;

    // A peak of 0.5 or more needs over 200 decays of 5 % to fall below the rest threshold.
    EXPECT_GT (activeTicks, 200);
    EXPECT_LT (activeTicks, 1000);
    EXPECT_TRUE (e.topSection.metersAtRest());
}

class EditorPresetActions : public statetest::PresetFolderTest
{};

TEST_F (EditorPresetActions, AMidiPresetActionReachesTheBarOnTheEditorsOwnTimer)
{
    const auto clean = statetest::presetFileData ("Clean", { { "output-gain", -3.0f } });
    ASSERT_TRUE (statetest::presetFolder().getChildFile ("Clean.xml").replaceWithData (clean.getData(), clean.getSize()));

    ASSERT_TRUE (statetest::isInsidePrivateHome (miditest::mapFile()));
    miditest::mapFile().getParentDirectory().createDirectory();
    ASSERT_TRUE (miditest::mapFile().replaceWithText ("<Morvalden_MidiMap set_preset_Clean=\"C3_127\"/>"));

    miditest::MidiTestProcessor p;
    auto editor = OpenEditor (dynamic_cast<Editor*> (p.createEditorIfNeeded()));
    ASSERT_NE (editor, nullptr);
    guitest::drainMessages();
    ASSERT_NE (editor->presetBar->getCurrentPresetName(), "Clean");

    // The audio thread only raises a flag; the editor's timer, running by itself, hands the
    // name to the bar.
    std::thread audio ([&] { p.play ({ miditest::cc (3, 127) }); });
    audio.join();

    EXPECT_TRUE (guitest::runUntil ([&] { return editor->presetBar->getCurrentPresetName() == "Clean"; }));
    miditest::mapFile().deleteFile();
}

TEST_F (EditorPresetActions, PresetActionsFromOneBlockRunInTheOrderTheyCameAtOneTick)
{
    // Three presets; controller 3 selects B by name, controller 4 steps to the next preset.
    for (const auto* name : { "A", "B", "C" })
    {
        const auto data = statetest::presetFileData (name, { { "output-gain", -3.0f } });
        ASSERT_TRUE (statetest::presetFolder().getChildFile (juce::String (name) + ".xml").replaceWithData (data.getData(), data.getSize()));
    }

    ASSERT_TRUE (statetest::isInsidePrivateHome (miditest::mapFile()));
    miditest::mapFile().getParentDirectory().createDirectory();
    ASSERT_TRUE (miditest::mapFile().replaceWithText ("<Morvalden_MidiMap set_preset_B=\"C3_127\" switch_preset_next=\"C4_127\"/>"));

    miditest::MidiTestProcessor p;
    const auto listed = p.presetManager.getUserPresetList(); // the list's order
    ASSERT_EQ (listed.size(), 3);
    const auto after = [&] (const juce::String& name) { return listed[(listed.indexOf (name) + 1) % listed.size()]; };

    struct Case
    {
        std::initializer_list<juce::MidiMessage> block;
        juce::String lands;
    };

    // Each starts from the preset after B, so a step from there never lands on B.
    const Case cases[] = {
        { { miditest::cc (3, 127), miditest::cc (4, 127) }, after ("B") }, // B, then the one after it
        { { miditest::cc (4, 127), miditest::cc (3, 127) }, "B" },         // a step, then B
    };

    for (const auto& c : cases)
    {
        ASSERT_TRUE (p.presetManager.loadPreset (after ("B")));
        auto editor = OpenEditor (dynamic_cast<Editor*> (p.createEditorIfNeeded()));
        ASSERT_NE (editor, nullptr);
        guitest::drainMessages();
        ASSERT_EQ (editor->presetBar->getCurrentPresetName(), after ("B"));

        // Both actions in one block of the audio thread, delivered by one tick of the editor.
        std::thread audio ([&] { p.play (c.block); });
        audio.join();
        editor->timerCallback();
        guitest::drainMessages();

        EXPECT_EQ (p.presetManager.getCurrentPresetName(), c.lands);
        EXPECT_EQ (editor->presetBar->getCurrentPresetName(), c.lands);
    }

    miditest::mapFile().deleteFile();
}
