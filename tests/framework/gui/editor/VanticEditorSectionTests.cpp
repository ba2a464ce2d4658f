/*
 * Exercises VanticEditorSection through a subclass that logs every setup hook it receives and, in
 * setMidiMenus, wires one knob and one switch to parameters with MIDI menus. The tests check the
 * order in which initSection calls the hooks and how relative rectangles scale. They also check
 * that menus are registered with the shared MidiMapManager, that right clicks show and hide menus,
 * and where placeAllMidiMenus puts each menu. Parameters supplies the value tree, built from the
 * plugin's full layout, so real parameter ids resolve.
 */
#include "tests/framework/gui/editor/EditorTestSupport.h"

#include "framework/gui/widgets/VanticFlatKnobs.h"
#include "framework/processor/ParameterIds.h"
#include "framework/processor/PluginParameters.h"

using namespace editortest;
using namespace guitest;

namespace
{
    // Builds the tree from the plugin's own layout, so INPUT_GAIN_ID and CAB_ON.id exist for the
    // attachments made in setMidiMenus.
    struct Parameters : testhelpers::ParameterHolder
    {
        Parameters() : ParameterHolder (PluginParameters::createParameterLayout()) {}
    };

    /** A section that records its hooks and holds two knobs and a switch with MIDI menus. */
    struct RecordingSection : VanticEditorSection
    {
        explicit RecordingSection (juce::AudioProcessorValueTreeState& tree) : VanticEditorSection (tree)
        {
            // Called from this constructor body, after the members below are initialized, so the
            // hooks dispatch to these overrides and the knob, switch and menus already exist when
            // setMidiMenus uses them.
            initSection();
        }

        void setupSubSections() override { log.add ("setupSubSections"); }
        void addSubSections() override { log.add ("addSubSections"); }
        void addComponents() override { log.add ("addComponents"); }
        void addComponentsOnTop() override { log.add ("addComponentsOnTop"); }

        void setMidiMenus() override
        {
            log.add ("setMidiMenus");
            // The knob is connected before the switch, which is why midiMenus lists knobMenu first
            // in the connection test.
            addConnectedSliderWithPopupAndMidi (knobAttachment, knob, knobMenu, INPUT_GAIN_ID, knobLabel, true);
            addAndConnectButtonWithMidi (switchAttachment, cabSwitch, switchMenu, CAB_ON.id, true);
        }

        void setMidiLearnLambdasForSubsections() override
        {
            // The suffix is added only if knobMenu is already a hidden child of this section. The
            // order test therefore proves that setMidiMenus added the menus hidden before this
            // hook ran.
            log.add (juce::String ("setMidiLearnLambdasForSubsections")
                     + (knobMenu.getParentComponent() == this && ! knobMenu.isVisible() ? " (menus added hidden)" : ""));
        }

        void setMidiRightClickLambdas() override { log.add ("setMidiRightClickLambdas"); }
        void setAccessibilityTexts() override { log.add ("setAccessibilityTexts"); }
        void setLambdas() override { log.add ("setLambdas"); }
        void setAttachments() override { log.add ("setAttachments"); }

        // Hook names in the order they were called; the first test compares it entry by entry.
        juce::StringArray log;
        VanticTolveEditableFlatRotarySlider knob { "knob", 1 };
        TolveEditablePopupValueLabel knobLabel;
        FloatPrecisionToggleButton cabSwitch { "cab switch" };
        VanticMidiMenu knobMenu { "knobMenu" };
        VanticMidiMenu switchMenu { "switchMenu" };
        std::unique_ptr<SliderAttachment> knobAttachment;
        std::unique_ptr<ButtonAttachment> switchAttachment;
    };
}

TEST (VanticEditorSection, InitSectionRunsTheHooksInOrder)
{
    Parameters parameters;
    RecordingSection section (parameters.state);

    EXPECT_EQ (section.log, (juce::StringArray { "setupSubSections", "addSubSections", "addComponents", "addComponentsOnTop",
                                                 "setMidiMenus", "setMidiLearnLambdasForSubsections (menus added hidden)",
                                                 "setMidiRightClickLambdas", "setAccessibilityTexts", "setLambdas",
                                                 "setAttachments" }));
}

TEST (VanticEditorSection, RelativeRectanglesScaleByTheSectionsHeightOrWidth)
{
    Parameters parameters;
    VanticEditorSection section (parameters.state);
    section.setBoundsFloat (10.25f, 20.5f, 1250.0f, 706.0f);
    // The float offset is added to every expected x and y below.
    const auto ox = section.offsetFloat.x, oy = section.offsetFloat.y;

    // With the default design height of 1 the height is the scale.
    EXPECT_TRUE (rectNear (section.getRelativeLocalRect (1, 0, 1, 1), { 706.0f + ox, oy, 706.0f, 706.0f }));

    // Scale is 706 / 1653 ≈ 0.4271, so x 826 → 352.8, y 100 → 42.7 and each 200 side → 85.4,
    // within 0.05.
    section.designHeight = 1653;
    EXPECT_TRUE (rectNear (section.getRelativeLocalRect (826, 100, 200, 200), { 352.8f + ox, 42.7f + oy, 85.4f, 85.4f }, 0.05f));

    // Width scaling uses 1250 / 2500 = 0.5: 1000 → 500, 100 → 50, 200 → 100, 50 → 25.
    section.designWidth = 2500;
    EXPECT_TRUE (rectNear (section.getRelativeLocalRectFromWidth (1000, 100, 200, 50), { 500.0f + ox, 50.0f + oy, 100.0f, 25.0f }));
}

TEST (VanticEditorSection, ConnectionsRegisterEachMenuUnderItsIdAndTheNewestWins)
{
    Parameters parameters;
    // Holding the shared manager for the whole test keeps one instance alive, so the section's
    // registrations can be read back from it.
    juce::SharedResourcePointer<MidiMapManager> midiMap;
    RecordingSection section (parameters.state);

    EXPECT_EQ (section.midiMenus, (juce::Array<VanticMidiMenu*> { &section.knobMenu, &section.switchMenu }));
    EXPECT_EQ (section.knobMenu.attachedComponent, static_cast<FloatPrecision*> (&section.knob));
    EXPECT_EQ (section.switchMenu.attachedComponent, static_cast<FloatPrecision*> (&section.cabSwitch));
    EXPECT_EQ (midiMap->getMenuFor (INPUT_GAIN_ID), &section.knobMenu);
    EXPECT_EQ (midiMap->getMenuFor (CAB_ON.id), &section.switchMenu);
    // An unbound menu shows "---" as its code.
    EXPECT_EQ (section.knobMenu.getCodeText(), "---");
    EXPECT_EQ (section.knobLabel.getParentComponent(), &section);
    // The popup label is parented to the section but passes clicks through to the knob beneath it.
    EXPECT_FALSE (takesClicks (section.knobLabel));

    // The controls drive their parameters.
    section.knob.setValue (6.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (parameters.state.getRawParameterValue (INPUT_GAIN_ID)->load(), 6.0f);

    // A learn click names the id and the menu, through the callback the editor sets later.
    juce::String learnedId;
    VanticMidiMenu* learnedMenu = nullptr;
    section.midiLearnClicked = [&] (juce::String id, VanticMidiMenu* menu) {
        learnedId = id;
        learnedMenu = menu;
    };
    section.switchMenu.learnButton.triggerClick();
    // The learn callback is expected only after queued messages have been processed.
    drainMessages();
    EXPECT_EQ (learnedId, CAB_ON.id);
    EXPECT_EQ (learnedMenu, &section.switchMenu);

    // A second control for the same id takes the entry over.
    VanticTolveEditableFlatRotarySlider secondKnob { "second knob", 1 };
    TolveEditablePopupValueLabel secondLabel;
    VanticMidiMenu secondMenu { "secondMenu" };
    std::unique_ptr<ComponentParameterConnections::SliderAttachment> secondAttachment;
    // Registering a second menu under the same id replaces the map entry rather than keeping the
    // first.
    section.addConnectedSliderWithPopupAndMidi (secondAttachment, secondKnob, secondMenu, INPUT_GAIN_ID, secondLabel, true);
    EXPECT_EQ (midiMap->getMenuFor (INPUT_GAIN_ID), &secondMenu);
}

TEST (VanticEditorSection, RightClicksToggleMenusUnlessPinnedAndAlwaysHideTheValueLabel)
{
    Parameters parameters;
    RecordingSection section (parameters.state);
    section.setBoundsFloat (0.0f, 0.0f, 600.0f, 300.0f);
    section.setVisible (true);
    section.knob.setBoundsFloat (100.0f, 100.0f, 60.0f, 60.0f);
    section.cabSwitch.setBoundsFloat (300.0f, 100.0f, 60.0f, 30.0f);
    section.cabSwitch.setVisible (true);

    auto& menu = section.knobMenu;
    // On an unpinned menu, a right click toggles it: the first shows it, the second hides it.
    click (section.knob, rightButton);
    EXPECT_TRUE (menu.isVisible());
    click (section.knob, rightButton);
    EXPECT_FALSE (menu.isVisible());

    const auto switchedOn = section.cabSwitch.getToggleState();
    click (section.cabSwitch, rightButton);
    EXPECT_TRUE (section.switchMenu.isVisible());
    // Toggle state is captured first so the check proves a right click opens the menu without
    // flipping the switch.
    EXPECT_EQ (section.cabSwitch.getToggleState(), switchedOn) << "a right click does not switch";
    leave (section.cabSwitch);
    // Leaving the control of a shown, unpinned menu starts its hide timer.
    EXPECT_TRUE (section.switchMenu.isHideTimerRunning());

    // Pinning every menu shows them and sets alwaysVisible, which changes the right-click and
    // leave behaviour checked next.
    section.setAllMidiMenusVisible (true);
    EXPECT_TRUE (menu.isVisible() && menu.alwaysVisible && section.switchMenu.alwaysVisible);

    section.knobLabel.setVisible (true);
    // While pinned, a right click leaves the menu shown but still hides the value label, and
    // leaving starts no hide timer.
    click (section.knob, rightButton);
    EXPECT_TRUE (menu.isVisible());
    EXPECT_FALSE (section.knobLabel.isVisible());
    leave (section.knob);
    EXPECT_FALSE (menu.isHideTimerRunning());

    section.setAllMidiMenusVisible (false);
    EXPECT_FALSE (menu.isVisible() || menu.alwaysVisible || section.switchMenu.isVisible());
}

TEST (VanticEditorSection, MenusHangOverTheirControlsTopCorner)
{
    Parameters parameters;
    RecordingSection section (parameters.state);
    section.setBoundsFloat (0.0f, 0.0f, 1250.0f, 706.0f);
    section.knob.setBoundsFloat (100.0f, 200.0f, 60.0f, 60.0f);
    section.cabSwitch.setBoundsFloat (300.25f, 210.5f, 40.0f, 20.0f);
    section.midiMenuHeight = 0.045f * 706.0f; // 31.77
    section.switchMenu.placeOnRight = false;
    section.placeAllMidiMenus();

    // a is the menu height; each menu is 2.3a ≈ 73.07 wide.
    const auto a = 31.77f;
    const auto knobMenu = floatBounds (section.knobMenu);
    // With the default right placement, the menu's right edge sits a quarter of its width past the
    // knob's right edge: 160 + 18.27 = 178.3, so x = 178.3 − 73.07 ≈ 105.2. It spans from 0.75a
    // above the knob's top to 0.25a below it.
    EXPECT_NEAR (knobMenu.getX(), 105.2f, 0.05f);
    EXPECT_NEAR (knobMenu.getRight(), 178.3f, 0.05f);
    EXPECT_NEAR (knobMenu.getY(), 200.0f - 23.83f, 0.05f);
    EXPECT_NEAR (knobMenu.getBottom(), 200.0f + 7.94f, 0.05f);

    // With placeOnRight false, the menu instead starts a quarter of its width left of the switch's
    // left edge, at the same vertical offset.
    EXPECT_TRUE (rectNear (floatBounds (section.switchMenu), { 300.25f - 0.25f * 2.3f * a, 210.5f - 0.75f * a, 2.3f * a, a }));
}
