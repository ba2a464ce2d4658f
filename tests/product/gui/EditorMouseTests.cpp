/*
 * Drives the editor with mouse and keyboard events. It checks hover value labels and their
 * placement, section-bar buttons and panel switches mirroring each other, the foot switch's
 * pressed picture and release-time switching, typed values going through the message loop, and
 * MIDI-learn clicks reaching the main section's callback with their parameter id.
 */
#include "tests/product/gui/ProductEditorTestSupport.h"

using namespace producteditortest;
using namespace guitest;

TEST (Editor, HoveringAnAmpKnobShowsItsValueCentredAboveIt)
{
    for (const auto size : bothSizes)
    {
        SCOPED_TRACE (size.width);
        EditorAtWidth open (size.width);
        auto& e = *open.editor;
        auto& amp = e.mainSection.morvaldenSubsection;
        // Sets the mid knob's parameter before hovering, so the label has a known text to show.
        automate (*open.processor, STOMP_MID.id, 7.3f);

        auto& stack = amp.midStack;
        EXPECT_FALSE (stack.valueLabel.isVisible());

        enter (stack.knob);
        ASSERT_TRUE (stack.valueLabel.isVisible());
        EXPECT_EQ (stack.valueLabel.valueLabel.getText(), "7.3");

        const auto H = (float) size.height;
        const auto label = boundsInEditor (e, stack.valueLabel);
        const auto knob = boundsInEditor (e, stack.knob);
        EXPECT_NEAR (label.getHeight(), 0.03f * H, 0.01f);
        EXPECT_NEAR (label.getWidth(), 2.8f * 0.03f * H, 0.01f);
        EXPECT_NEAR (label.getCentreX(), knob.getCentreX(), 1.0f);
        // The label's centre sits 0.095 of the amp panel's height above the knob's centre, about
        // 43.6 px when the panel is 458.9 px high.
        EXPECT_NEAR (label.getCentreY(), knob.getCentreY() - 0.095f * amp.heightFloat, 1.0f);

        leave (stack.knob);
        EXPECT_FALSE (stack.valueLabel.isVisible());

        // The power amp's labels sit higher: 16 % of its panel's height.
        auto& head = e.mainSection.powerampSubsection;
        enter (head.presenceStack.knob);
        EXPECT_NEAR (boundsInEditor (e, head.presenceStack.valueLabel).getCentreY(),
                     boundsInEditor (e, head.presenceStack.knob).getCentreY() - 0.16f * head.heightFloat, 1.0f);
        leave (head.presenceStack.knob);
    }
}

TEST (Editor, SectionBarButtonsSwitchTheirStagesAndThePanelsFollow)
{
    EditorAtWidth open (1250);
    auto& e = *open.editor;
    auto& bar = e.sectionsBarSection.sectionsBar;
    auto& main = e.mainSection;

    // Each stage starts on, so one click on its bar button turns it off and the matching panel
    // follows.
    click (bar.cabStack.button, leftButton);
    EXPECT_FLOAT_EQ (valueOf (*open.processor, CAB_ON.id), 0.0f);
    EXPECT_FALSE (main.cabSubsection.onStack.button.getToggleState());
    EXPECT_FALSE (main.cabSubsection.mixStack.slider.isEnabled());

    click (bar.ampStack.button, leftButton);
    EXPECT_FLOAT_EQ (valueOf (*open.processor, POWERAMP_ON.id), 0.0f);
    EXPECT_FALSE (main.powerampSubsection.powerStack.button.getToggleState());
    EXPECT_FALSE (main.powerampSubsection.led.isOn);

    click (bar.stompStack.button, leftButton);
    EXPECT_FLOAT_EQ (valueOf (*open.processor, STOMP_ON.id), 0.0f);
    EXPECT_FALSE (main.morvaldenSubsection.powerStack.button.getToggleState());
    EXPECT_FALSE (main.morvaldenSubsection.powerLed.isOn);

    // And back from the panels: the bar follows them.
    click (main.cabSubsection.onStack.button, leftButton);
    click (main.powerampSubsection.powerStack.button, leftButton);
    EXPECT_TRUE (bar.cabStack.button.getToggleState());
    EXPECT_TRUE (bar.ampStack.button.getToggleState());
    EXPECT_TRUE (main.cabSubsection.mixStack.slider.isEnabled());
    EXPECT_TRUE (main.powerampSubsection.led.isOn);

    // A right click on a panel's switch opens its MIDI menu and switches nothing.
    click (main.powerampSubsection.powerStack.button, rightButton);
    EXPECT_TRUE (main.powerampSubsection.powerStack.midiMenu.isVisible());
    EXPECT_FLOAT_EQ (valueOf (*open.processor, POWERAMP_ON.id), 1.0f);
}

TEST (Editor, FootSwitchShowsItsPressedHalfWhileHeldAndSwitchesTheAmpOnRelease)
{
    for (const auto size : bothSizes)
    {
        SCOPED_TRACE (size.width);
        EditorAtWidth open (size.width);
        auto& amp = open.editor->mainSection.morvaldenSubsection;
        auto& footSwitch = amp.powerStack.button;

        // The cap's top: chrome in the released half (174, 130), in shadow in the pressed one.
        const auto capTop = [&] {
            const auto picture = snapshot (footSwitch);
            // Scales picture pixels to displayed pixels through the 380-pixel picture height. The
            // sample point is also shifted by the switch's fractional offset.
            const auto s = footSwitch.heightFloat / 380.0f;
            return brightness (meanAround (picture, { footSwitch.offsetFloat.x + 174.0f * s, footSwitch.offsetFloat.y + 130.0f * s }));
        };

        const auto released = capTop();
        EXPECT_GT (released, 200.0f);

        // Two presses: the first turns the amp off, the second turns it back on.
        for (const auto expectedAfter : { 0.0f, 1.0f })
        {
            const auto at = centreOf (footSwitch);
            // Pressing shows the pressed half but leaves the parameter unchanged; the value
            // changes only on mouseUp.
            footSwitch.mouseDown (mouseEvent (footSwitch, at, leftButton));
            EXPECT_LT (capTop(), 170.0f);
            EXPECT_TRUE (footSwitch.showsLowerHalf());
            EXPECT_FLOAT_EQ (valueOf (*open.processor, STOMP_ON.id), 1.0f - expectedAfter);

            footSwitch.mouseUp (mouseEvent (footSwitch, at, leftButton));
            EXPECT_FLOAT_EQ (valueOf (*open.processor, STOMP_ON.id), expectedAfter);
            EXPECT_NEAR (capTop(), released, 1.0f);
            EXPECT_EQ (amp.powerLed.isOn, expectedAfter > 0.5f);
        }
    }
}

TEST (Editor, TypedGainReachesTheParameterOnceTheMessageLoopRuns)
{
    EditorAtWidth open (1250);
    auto& stack = open.editor->mainSection.morvaldenSubsection.gainStack;

    // The double click opens the value field instead of resetting the gain to its default.
    doubleClick (stack.knob);
    EXPECT_FLOAT_EQ (valueOf (*open.processor, STOMP_GAIN.id), 5.0f) << "a double click must not reset the knob";

    auto* field = stack.valueLabel.editLabel.getCurrentTextEditor();
    ASSERT_NE (field, nullptr);
    field->selectAll();
    field->insertTextAtCaret ("7.5");
    // Return commits the text, but the parameter changes only after queued messages run.
    field->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));

    // The field hands its Return on through the message loop, the knob its value likewise.
    EXPECT_TRUE (runUntil ([&] { return stack.valueLabel.editLabel.getCurrentTextEditor() == nullptr; }));
    // Compared exactly, since 7.5 can be represented exactly as a float.
    EXPECT_TRUE (runUntil ([&] { return juce::exactlyEqual (valueOf (*open.processor, STOMP_GAIN.id), 7.5f); }));
    EXPECT_DOUBLE_EQ (stack.knob.getValue(), 7.5);
}

TEST (Editor, MidiLearnClicksInThePanelsReachTheEditorWithTheirParameter)
{
    EditorAtWidth open (1250);
    auto& main = open.editor->mainSection;
    juce::StringArray learned;
    // Replaces the main section's callback so that each learn click records its parameter id.
    main.midiLearnClicked = [&] (juce::String id, VanticMidiMenu*) { learned.add (id); };

    main.morvaldenSubsection.gainStack.midiMenu.learnButton.triggerClick();
    main.powerampSubsection.powerStack.midiMenu.learnButton.triggerClick();
    main.cabSubsection.mixStack.midiMenu.learnButton.triggerClick();
    // Runs pending messages so any queued forwarding reaches the callback before the check.
    drainMessages();

    // Ids arrive in click order: gain, power-amp switch, cabinet mix.
    EXPECT_EQ (learned.joinIntoString (" "), juce::StringArray (STOMP_GAIN.id, POWERAMP_ON.id, CAB_MIX.id).joinIntoString (" "));
}
