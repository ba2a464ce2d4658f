#include "tests/framework/gui/editor/EditorWiringTestSupport.h"

#include "tests/framework/gui/presets/PresetUiTestSupport.h"
#include "framework/processor/ParameterIds.h"

using namespace wiringtest;
using namespace guitest;
using miditest::attributesOnDisk;
using miditest::pc;

namespace
{
    const juce::KeyPress ctrlZ { 'z', juce::ModifierKeys::commandModifier, 'z' };
    const juce::KeyPress ctrlShiftZ { 'z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 'Z' };
    const juce::KeyPress ctrlY { 'y', juce::ModifierKeys::commandModifier, 'y' };
}

/** Presets A, B and C on disk and a MIDI map without bindings; each test builds its
    processor (which lists the presets) and opens the test editor. */
class VanticLegacyUpdatedEditorPresets : public statetest::PresetFolderTest
{
protected:
    void SetUp() override
    {
        PresetFolderTest::SetUp();
        ASSERT_TRUE (statetest::isInsidePrivateHome (miditest::mapFile()));
        miditest::mapFile().deleteFile();
        presettest::writePresetsAToC();
    }

    static PresetManagerComponent& bar (EditorRig& rig) { return *rig.e().presetBar; }

    /** Shows and loads a listed preset as MIDI selection by name does. */
    static void choose (EditorRig& rig, const juce::String& name)
    {
        bar (rig).setPresetMenuText (name);
        settle();
        ASSERT_EQ (rig.processor->presetManager.getCurrentPresetName(), name);
    }

    static float presetValue (const juce::String& name, const juce::String& id)
    {
        return presettest::presetValues (name[0] - 'A').at (id);
    }
};

TEST_F (VanticLegacyUpdatedEditorPresets, TheBarSitsInTheTopBarAndRightClicksShowItsMenusAtTheirControls)
{
    EditorRig rig;
    auto& e = rig.e();
    auto& b = bar (rig);

    struct Control
    {
        juce::Component& control;
        juce::Rectangle<float> bounds;
        VanticMidiMenu& menu;
        bool atRightEnd;
    };

    for (const auto width : { 1250, 1600 })
    {
        SCOPED_TRACE (width);
        e.setSize (width, EditorSizeRule::heightForWidth (width, 0.565f));
        const auto W = (float) e.getWidth(), H = (float) e.getHeight();
        const auto m = 0.045f * H, a = 2.3f * m;

        EXPECT_TRUE (rectNear (floatBounds (b), { 0.35f * W, 0.017f * H, 0.3f * W, 0.029f * H }));

        const Control controls[] = {
            { b.previousButton, floatBoundsIn (e, b.previousButton), e.previousPresetMidiMenu, true },
            { b.nextButton, floatBoundsIn (e, b.nextButton), e.nextPresetMidiMenu, true },
            { b.presetList, floatBoundsIn (e, b.presetList), e.currentPresetMidiMenu, false },
        };

        for (const auto& c : controls)
        {
            SCOPED_TRACE (c.menu.getName());
            const auto x = c.atRightEnd ? c.bounds.getRight() - 1.25f * a : c.bounds.getX() + 0.25f * a;
            EXPECT_TRUE (rectNear (floatBounds (c.menu), { x, c.bounds.getY() + 0.25f * m, a, m }, 0.02f));

            // Shown by a right click, and still shown by a second one.
            ASSERT_FALSE (c.menu.isVisible());
            click (c.control, rightButton);
            EXPECT_TRUE (c.menu.isVisible());
            click (c.control, rightButton);
            EXPECT_TRUE (c.menu.isVisible());
            c.menu.setVisible (false);
        }
    }

    EXPECT_EQ (e.previousPresetMidiMenu.parameterId, "switch_preset_previous");
    EXPECT_EQ (e.nextPresetMidiMenu.parameterId, "switch_preset_next");
    EXPECT_EQ (e.currentPresetMidiMenu.parameterId, "set_preset_Default");
}

TEST_F (VanticLegacyUpdatedEditorPresets, APresetMenuHidesASecondAfterThePointerLeavesItsControl)
{
    EditorRig rig;
    auto& e = rig.e();
    auto& b = bar (rig);
    e.addToDesktop (0);
    e.setTopLeftPosition (100, 100);
    e.setVisible (true);
    ASSERT_TRUE (runUntil ([&] { return e.isShowing(); }));

    const std::pair<juce::Component*, VanticMidiMenu*> controls[] = {
        { &b.previousButton, &e.previousPresetMidiMenu },
        { &b.nextButton, &e.nextPresetMidiMenu },
        { &b.presetList, &e.currentPresetMidiMenu },
    };

    for (const auto& [control, menu] : controls)
    {
        SCOPED_TRACE (menu->getName());
        ASSERT_TRUE (movePointerTo (e, e.getLocalPoint (control, control->getLocalBounds().getCentre())));
        click (*control, rightButton);
        ASSERT_TRUE (menu->isVisible());
        EXPECT_FALSE (menu->isHideTimerRunning());

        ASSERT_TRUE (movePointerTo (e, { 20, e.getHeight() / 2 }));
        EXPECT_TRUE (menu->isHideTimerRunning());
        menu->timerCallback();
        EXPECT_FALSE (menu->isVisible());
    }

    e.removeFromDesktop();
}

TEST_F (VanticLegacyUpdatedEditorPresets, UndoAndRedoKeysActOnlyWhileTheirButtonIsEnabled)
{
    EditorRig rig;
    auto& e = rig.e();
    auto& b = bar (rig);
    choose (rig, "B");
    ASSERT_FALSE (b.undoButton.isEnabled());

    rig.turn (OUTPUT_GAIN_ID, 7.0f);
    settle();
    ASSERT_EQ (b.getCurrentPresetName(), "B*");
    ASSERT_TRUE (runUntil ([&] { return b.undoButton.isEnabled(); }));
    const auto original = presetValue ("B", OUTPUT_GAIN_ID);

    struct Step
    {
        const juce::KeyPress& key;
        float outputGainAfter;
    };

    // Each key counts as handled; it acts only while its button is enabled.
    const Step steps[] = {
        { ctrlShiftZ, 7.0f }, // redo disabled: nothing
        { ctrlZ, original },  // undo
        { ctrlZ, original },  // undo disabled now: nothing
        { ctrlY, 7.0f },      // redo
        { ctrlZ, original },  // undo
        { ctrlShiftZ, 7.0f }, // redo
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.key.getTextDescription());
        const auto refreshes = e.openWhileRefreshing.size();
        const auto acts = (step.key == ctrlZ ? b.undoButton : b.redoButton).isEnabled();

        EXPECT_TRUE (e.keyPressed (step.key));
        EXPECT_FLOAT_EQ (rig.plainValue (OUTPUT_GAIN_ID), step.outputGainAfter);
        EXPECT_EQ (e.openWhileRefreshing.size(), refreshes + (acts ? 1u : 0u)) << "the product refreshes after each step";
        settle();
    }

    // Without the command or control key the letters are not the editor's.
    EXPECT_FALSE (e.keyPressed (juce::KeyPress ('z', {}, 'z')));
    EXPECT_FLOAT_EQ (rig.plainValue (OUTPUT_GAIN_ID), 7.0f);

    // A save disables undo while the history still holds the change: the key follows the button.
    click (b.saveButton, leftButton);
    ASSERT_NE (b.savePopup.getComponent(), nullptr);
    click (b.savePopup->saveButton, leftButton);
    settle();
    ASSERT_TRUE (rig.processor->undoManager.canUndo());
    ASSERT_FALSE (b.undoButton.isEnabled());
    EXPECT_TRUE (e.keyPressed (ctrlZ));
    EXPECT_FLOAT_EQ (rig.plainValue (OUTPUT_GAIN_ID), 7.0f);
}

TEST_F (VanticLegacyUpdatedEditorPresets, UndoNeverReachesAcrossAPresetLoad)
{
    EditorRig rig;
    auto& e = rig.e();
    auto& b = bar (rig);
    auto& manager = rig.processor->presetManager;
    const auto names = manager.getUserPresetList();
    ASSERT_EQ (names.size(), 3);

    // Each way a preset is loaded: a pick in the list, the next button, a MIDI preset action.
    struct Load
    {
        const char* how;
        std::function<void()> load;
        juce::String loaded;
    };

    const Load loads[] = {
        { "list", [&] { b.presetList.setSelectedId (3); }, names[2] },
        { "next button", [&] { click (b.nextButton, leftButton); }, names[0] },
        { "MIDI", [&] { manager.loadPresetFromName (names[1]); }, names[1] },
    };

    choose (rig, names[1]);

    for (const auto& load : loads)
    {
        SCOPED_TRACE (load.how);

        // A knob turned in the current preset, until undo can take the turn back.
        rig.turn (OUTPUT_GAIN_ID, 1.7f);
        settle();
        ASSERT_TRUE (runUntil ([&] { return b.undoButton.isEnabled(); }));
        ASSERT_TRUE (b.getCurrentPresetName().endsWithChar ('*'));

        load.load();
        settle();
        ASSERT_EQ (manager.getCurrentPresetName(), load.loaded);
        const auto loadedValue = presetValue (load.loaded, OUTPUT_GAIN_ID);
        ASSERT_FLOAT_EQ (rig.plainValue (OUTPUT_GAIN_ID), loadedValue);

        // The load starts a fresh history: nothing to undo or redo, also once the tree has
        // recorded whatever it still held (as its timer does), and the undo key does nothing.
        rig.processor->apvts.copyState();
        settle();
        EXPECT_FALSE (rig.processor->undoManager.canUndo());
        EXPECT_FALSE (rig.processor->undoManager.canRedo());
        EXPECT_FALSE (b.undoButton.isEnabled());
        EXPECT_FALSE (b.redoButton.isEnabled());
        EXPECT_TRUE (e.keyPressed (ctrlZ));
        settle();
        EXPECT_FLOAT_EQ (rig.plainValue (OUTPUT_GAIN_ID), loadedValue);
        EXPECT_EQ (b.getCurrentPresetName(), load.loaded);
        EXPECT_FALSE (b.saveButton.isEnabled()) << "nothing of the earlier preset can be saved into this one";

        // An edit after the load undoes back to the loaded value, and no further.
        rig.turn (OUTPUT_GAIN_ID, 5.0f);
        settle();
        ASSERT_TRUE (runUntil ([&] { return b.undoButton.isEnabled(); }));
        EXPECT_TRUE (e.keyPressed (ctrlZ));
        settle();
        EXPECT_FLOAT_EQ (rig.plainValue (OUTPUT_GAIN_ID), loadedValue);
        EXPECT_FALSE (b.undoButton.isEnabled());
        EXPECT_TRUE (e.keyPressed (ctrlZ));
        EXPECT_FLOAT_EQ (rig.plainValue (OUTPUT_GAIN_ID), loadedValue);
    }
}

TEST_F (VanticLegacyUpdatedEditorPresets, ReopeningTheEditorKeepsTheSoundAsItWas)
{
    EditorRig rig;
    choose (rig, "B");
    const auto ampGain = STOMP_GAIN.id;

    // An amp knob turned as a user turns it marks the preset, so the change can be saved;
    // the next editor shows the knob as it was.
    rig.turn (ampGain, 9.0f);
    settle();
    ASSERT_EQ (bar (rig).getCurrentPresetName(), "B*");
    EXPECT_TRUE (bar (rig).saveButton.isEnabled());
    rig.close();
    rig.open();
    settle();
    EXPECT_FLOAT_EQ (rig.plainValue (ampGain), 9.0f);
    EXPECT_EQ (bar (rig).getCurrentPresetName(), "B*");
    EXPECT_EQ (rig.e().currentPresetMidiMenu.parameterId, "set_preset_B");

    // A session that holds B unmarked with another sound (an earlier version saved such
    // sessions) is not loaded from B's file either when the editor opens.
    rig.close();
    juce::MemoryBlock session;
    rig.processor->getStateInformation (session);
    auto xml = juce::AudioProcessor::getXmlFromBinary (session.getData(), (int) session.getSize());
    ASSERT_NE (xml, nullptr);
    xml->setAttribute ("presetWasModified", 0);
    juce::AudioProcessor::copyXmlToBinary (*xml, session);
    rig.processor->setStateInformation (session.getData(), (int) session.getSize());
    ASSERT_EQ (rig.processor->presetManager.getCurrentPresetName(), "B");

    rig.open();
    settle();
    EXPECT_FLOAT_EQ (rig.plainValue (ampGain), 9.0f);
    EXPECT_EQ (bar (rig).getCurrentPresetName(), "B");
    EXPECT_TRUE (bar (rig).deleteButton.isEnabled());
    EXPECT_EQ (rig.e().currentPresetMidiMenu.parameterId, "set_preset_B");
}

TEST_F (VanticLegacyUpdatedEditorPresets, ALearnedProgramChangeStepsThroughTheListOnlyWhileAnEditorIsOpen)
{
    EditorRig rig;
    auto& e = rig.e();
    const auto names = rig.processor->presetManager.getUserPresetList();
    ASSERT_EQ (names.size(), 3);

    // Learned on the next button's menu: preset actions learn trigger codes.
    click (bar (rig).nextButton, rightButton);
    click (e.nextPresetMidiMenu.learnButton, leftButton);
    ASSERT_TRUE (e.midiLearnPopup.isVisible());
    EXPECT_TRUE (rig.processor->midiMessageProcessor.learnCommand.load());
    rig.play ({ pc (3) });
    ASSERT_TRUE (runUntil ([&] { return ! e.midiEditorManager.isLearning(); }));
    e.tick();
    EXPECT_EQ (e.nextPresetMidiMenu.getCodeText(), "P3");
    EXPECT_TRUE (attributesOnDisk().contains ("switch_preset_next=P3"));
    EXPECT_FALSE (e.midiLearnPopup.isVisible());

    // Steps in the list's own order.
    for (const auto& expected : { names[0], names[1] })
    {
        rig.play ({ pc (3) });
        settle();
        EXPECT_EQ (bar (rig).getCurrentPresetName(), expected);
        EXPECT_FLOAT_EQ (rig.plainValue (OUTPUT_GAIN_ID), presetValue (expected, OUTPUT_GAIN_ID));
    }

    // Without an editor the step is dropped; the next editor steps again.
    rig.close();
    rig.play ({ pc (3) });
    settle();
    EXPECT_EQ (rig.processor->presetManager.getCurrentPresetName(), names[1]);

    rig.open();
    settle();
    rig.play ({ pc (3) });
    settle();
    EXPECT_EQ (rig.processor->presetManager.getCurrentPresetName(), names[2]);
}

TEST_F (VanticLegacyUpdatedEditorPresets, TheCurrentPresetMenuIsKeyedToThePresetWithoutItsModifiedMark)
{
    const std::pair<const char*, const char*> ids[] = {
        { "My Clean Tone", "set_preset_My-_-Clean-_-Tone" },
        { "My Clean Tone*", "set_preset_My-_-Clean-_-Tone" },
        { "Lead", "set_preset_Lead" },
        { "Default", "set_preset_Default" },
    };

    for (const auto& [shown, id] : ids)
        EXPECT_EQ (VanticLegacyUpdatedEditor::presetMidiId (shown), id) << shown;

    presettest::writePresetFile ("My Clean Tone", presettest::presetValues (1));
    EditorRig rig;
    auto& e = rig.e();
    auto& menu = e.currentPresetMidiMenu;
    const juce::SharedResourcePointer<MidiMapManager> midiMap;
    const juce::String cleanId { "set_preset_My-_-Clean-_-Tone" };

    choose (rig, "My Clean Tone");
    EXPECT_EQ (menu.parameterId, cleanId);

    // Marked, then undone: the list keeps the mark, the menu's id does not take it.
    rig.turn (OUTPUT_GAIN_ID, 5.0f);
    settle();
    ASSERT_TRUE (runUntil ([&] { return bar (rig).undoButton.isEnabled(); }));
    EXPECT_TRUE (e.keyPressed (ctrlZ));
    ASSERT_EQ (bar (rig).getCurrentPresetName(), "My Clean Tone*");
    EXPECT_EQ (menu.parameterId, cleanId);

    // A code learned now binds the preset and is written to the map.
    click (bar (rig).presetList, rightButton);
    ASSERT_TRUE (menu.isVisible());
    click (menu.learnButton, leftButton);
    rig.play ({ pc (9) });
    ASSERT_TRUE (runUntil ([&] { return ! e.midiEditorManager.isLearning(); }));
    e.tick();
    EXPECT_EQ (menu.getCodeText(), "P9");
    EXPECT_TRUE (attributesOnDisk().contains (cleanId + "=P9")) << attributesOnDisk().joinIntoString (" ");

    // Another preset re-keys the menu; the program change brings the first one back.
    choose (rig, "A");
    EXPECT_EQ (menu.parameterId, "set_preset_A");
    EXPECT_EQ (menu.getCodeText(), "---");
    EXPECT_EQ (midiMap->getMenuFor (cleanId), nullptr);
    EXPECT_EQ (midiMap->getMenuFor ("set_preset_A"), &menu);

    rig.play ({ pc (9) });
    settle();
    EXPECT_EQ (rig.processor->presetManager.getCurrentPresetName(), "My Clean Tone");
    EXPECT_EQ (menu.parameterId, cleanId);
    EXPECT_EQ (menu.getCodeText(), "P9");
}

TEST_F (VanticLegacyUpdatedEditorPresets, AVeilClickOrClosingTheEditorDestroysAnOpenPresetPopup)
{
    EditorRig rig;
    auto& e = rig.e();
    choose (rig, "B");
    rig.turn (OUTPUT_GAIN_ID, 7.0f);
    settle();
    ASSERT_TRUE (bar (rig).saveButton.isEnabled());

    for (const auto deleting : { false, true })
    {
        SCOPED_TRACE (deleting ? "delete" : "save");
        auto& b = bar (rig);
        click (deleting ? b.deleteButton : b.saveButton, leftButton);
        ASSERT_TRUE (deleting ? b.deletePopup != nullptr : b.savePopup != nullptr);
        EXPECT_TRUE (e.veil.isVisible());
        juce::Component* const popup = deleting ? static_cast<juce::Component*> (b.deletePopup.getComponent())
                                                : static_cast<juce::Component*> (b.savePopup.getComponent());
        EXPECT_GT (e.getIndexOfChildComponent (popup), e.getIndexOfChildComponent (&e.veil));

        click (e.veil, leftButton);

        EXPECT_EQ (b.savePopup.getComponent(), nullptr);
        EXPECT_EQ (b.deletePopup.getComponent(), nullptr);
        EXPECT_FALSE (b.savePopupOpen || b.deletePopupOpen);
        EXPECT_FALSE (e.veil.isVisible());
    }

    EXPECT_TRUE (statetest::presetFolder().getChildFile ("B.xml").existsAsFile());

    // Closing the editor with the save popup open destroys it and unhooks the bar.
    click (bar (rig).saveButton, leftButton);
    const juce::Component::SafePointer<SaveComponent> popup (bar (rig).savePopup);
    ASSERT_NE (popup.getComponent(), nullptr);

    rig.close();
    EXPECT_EQ (popup.getComponent(), nullptr);
    EXPECT_FALSE (rig.processor->presetManager.hasPresetManagerComponent());

    rig.processor->presetManager.switchPreset (true);
    settle();
    EXPECT_EQ (rig.processor->presetManager.getCurrentPresetName(), "B*");
}

TEST_F (VanticLegacyUpdatedEditorPresets, TheLineThatRefusesAPresetLiesUnderTheVeilAndItsPopups)
{
    ASSERT_TRUE (statetest::presetFolder().getChildFile ("Plain.xml").replaceWithText ("<PARAMETERS PresetName=\"Plain\"/>"));

    EditorRig rig;
    auto& e = rig.e();
    choose (rig, "B");
    bar (rig).setPresetMenuText ("Plain");
    settle();

    const auto& line = bar (rig).loadRefusalLine;
    ASSERT_TRUE (line.isVisible());
    ASSERT_EQ (line.getParentComponent(), &e);

    // Whatever opens over the editor dims the line with the rest of it.
    EXPECT_LT (e.getIndexOfChildComponent (&line), e.getIndexOfChildComponent (&e.veil));
    EXPECT_LT (e.getIndexOfChildComponent (&line), e.getIndexOfChildComponent (&e.aboutWindow));
}
