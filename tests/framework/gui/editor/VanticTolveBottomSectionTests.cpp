/*
 * Checks the editor's bottom bar at the default editor size. For each of four knobs it checks
 * where the knob, its caption and its MIDI menu sit, as fractions of the bar's float width and
 * height, and what the caption says. It also checks that each menu is the one the shared
 * MidiMapManager finds for its parameter id, and how right clicks, leaving a knob and the pin-all
 * switch show and hide the menus. Each test builds its own BottomBar, so the processor, its open
 * editor and the section reference live only for that test.
 */
#include "tests/framework/gui/editor/EditorTestSupport.h"

#include "framework/processor/ParameterIds.h"

using namespace editortest;
using namespace guitest;

namespace
{
    /** The bottom bar inside a test editor of 1250 × 706 (menus 31.77 high). */
    struct BottomBar
    {
        BottomBar()
        {
            editor->setVisible (true);
        }

        // Declared first, so the processor is built before the editor opened on it and destroyed
        // after it.
        std::unique_ptr<TestProcessor> processor = makeProcessor (juce::AudioProcessor::wrapperType_VST3);
        OpenEditor editor = openEditor (*processor);
        // A reference into the editor's own member, valid only while the editor member above
        // lives.
        VanticTolveBottomSection& section = editor->bottomSection;
    };
}

TEST (VanticTolveBottomSection, KnobsCaptionsAndMenusFollowTheBarsSize)
{
    BottomBar bar;
    auto& s = bar.section;
    // Every expected y adds oy, the section's float offset, because its float bounds need not
    // start on a whole pixel.
    const auto W = s.widthFloat, H = s.heightFloat, oy = s.offsetFloat.y;
    // With the 706-pixel editor, the bar is 0.16 × 706 = 112.96 high.
    ASSERT_NEAR (H, 0.16f * 706.0f, 0.01f);
    // side, the knob's edge, is 0.34 × 112.96 ≈ 38.41; lh, the caption height, is 0.28 × side ≈
    // 10.75; a follows the editor's height, not the bar's.
    const auto side = 0.34f * H, lh = 0.28f * side, a = 0.045f * 706.0f;

    struct Row
    {
        VanticTolveEditableFlatRotarySlider& knob;
        VanticCentredLabel& caption;
        VanticMidiMenu& menu;
        float centre;
        float captionWidth;
        const char* text;
        const juce::String& id;
    };
    // The first three knobs centre at 5, 10 and 15 % of W and OUTPUT at 95 %; the TRANSPOSE
    // caption is 2.25 sides wide, the others 1.5.
    const Row rows[] = {
        { s.inputGainKnob, s.inputLabel, s.inputGainMidiMenu, 0.05f, 1.5f, "INPUT", INPUT_GAIN_ID },
        { s.gateKnob, s.gateLabel, s.gateMidiMenu, 0.10f, 1.5f, "GATE", GATE_THRESHOLD_ID },
        { s.transposeKnob, s.transposeLabel, s.transposeMidiMenu, 0.15f, 2.25f, "TRANSPOSE", INPUT_TRANSPOSE_ID },
        { s.outputGainKnob, s.outputLabel, s.outputGainMidiMenu, 0.95f, 1.5f, "OUTPUT", OUTPUT_GAIN_ID },
    };

    juce::SharedResourcePointer<MidiMapManager> midiMap;

    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.text);
        const auto cx = r.centre * W;
        const auto knob = floatBounds (r.knob);
        // For GATE, cx = 0.10 W, and the knob is a side × side square centred at (cx, oy + 0.565
        // H).
        EXPECT_TRUE (rectNear (knob, { cx - side / 2, oy + 0.565f * H - side / 2, side, side }));
        EXPECT_TRUE (rectNear (floatBounds (r.caption), { cx - r.captionWidth * side / 2, oy + 0.847f * H - lh / 2,
                                                          r.captionWidth * side, lh }));
        EXPECT_EQ (r.caption.getText(), r.text);
        EXPECT_EQ (r.caption.findColour (juce::Label::textColourId), juce::Colour (0xffc8c8c8));
        EXPECT_TRUE (r.caption.isVisible());

        // The menu hangs over the knob's top-right corner.
        EXPECT_TRUE (rectNear (floatBounds (r.menu), { knob.getRight() - 0.75f * 2.3f * a, knob.getY() - 0.75f * a, 2.3f * a, a }));
        EXPECT_FALSE (r.menu.isVisible());
        // A SharedResourcePointer reaches the one object shared by all live pointers, so this
        // finds the menu the section's knob is mapped to.
        EXPECT_EQ (midiMap->getMenuFor (r.id), &r.menu);
        EXPECT_EQ (r.menu.getCodeText(), "---");
    }

    EXPECT_FALSE (s.studioLabel.isVisible()) << "STUDIO belongs to the stand-alone app's button";
    EXPECT_FALSE (takesClicks (s));

    // The knobs drive their parameters.
    s.gateKnob.setValue (-40.0, juce::sendNotificationSync);
    // A synchronous notification makes the change reach the parameter before setValue returns, so
    // it can be read on the next line.
    EXPECT_FLOAT_EQ (bar.processor->apvts.getRawParameterValue (GATE_THRESHOLD_ID)->load(), -40.0f);
}

TEST (VanticTolveBottomSection, RightClickTogglesTheKnobsMenuAndLeavingHidesItUnlessPinned)
{
    BottomBar bar;
    auto& s = bar.section;
    auto& menu = s.gateMidiMenu;

    click (s.gateKnob, rightButton);
    EXPECT_TRUE (menu.isVisible());
    // Only the clicked knob's menu opens.
    EXPECT_FALSE (s.inputGainMidiMenu.isVisible());
    click (s.gateKnob, rightButton);
    EXPECT_FALSE (menu.isVisible());

    // Leaving the knob arms the menu's timer; when it fires away from the pointer it hides.
    click (s.gateKnob, rightButton);
    leave (s.gateKnob);
    EXPECT_TRUE (menu.isHideTimerRunning());
    // The callback is called directly instead of waiting; the pointer is away from the menu, so it
    // hides and its timer stops.
    menu.timerCallback();
    EXPECT_FALSE (menu.isVisible());
    EXPECT_FALSE (menu.isHideTimerRunning());

    // Pinned: right clicks and leaving change nothing.
    s.setAllMidiMenusVisible (true);

    // Pinning sets alwaysVisible on every menu from getMidiMenus, as well as showing it.
    for (auto* m : s.getMidiMenus())
        EXPECT_TRUE (m->isVisible() && m->alwaysVisible) << m->getName();

    click (s.gateKnob, rightButton);
    leave (s.gateKnob);
    // With alwaysVisible set, leaving arms no timer, and a later callback leaves the menu shown.
    EXPECT_FALSE (menu.isHideTimerRunning());
    menu.timerCallback();
    EXPECT_TRUE (menu.isVisible());

    // Unpinning hides every menu and also clears alwaysVisible.
    s.setAllMidiMenusVisible (false);

    for (auto* m : s.getMidiMenus())
        EXPECT_FALSE (m->isVisible() || m->alwaysVisible) << m->getName();
}
