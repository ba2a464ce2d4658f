/*
 * Checks the flat rotary knob and its typed-entry popup label, the value-text formatters, the
 * knob's drawing, and a popup label that lives beside a slider in its parent. `GainKnob` binds a
 * one-decimal knob to the input-gain parameter, sets it to 3 dB, and counts listener calls and
 * applied edits. A typed entry opens on a double click and is filtered as characters are typed.
 * When it closes, the knob takes the value at once, while listeners and the parameter see it only
 * after pending messages are drained. Drawing checks sample snapshot pixels at positions computed
 * from the knob's size.
 */
#include <gtest/gtest.h>

#include "tests/support/GuiTestSupport.h"
#include "framework/gui/widgets/VanticFlatKnobs.h"
#include "framework/gui/widgets/VanticTolveFlatHorizontalSlider.h"

using namespace guitest;

namespace
{
    struct ChangeCounter : juce::Slider::Listener
    {
        void sliderValueChanged (juce::Slider*) override { ++changes; }
        int changes = 0;
    };

    /** The input-gain knob of the bottom bar: -12 to 12 dB in steps of 0.1, default 0, here
        standing at 3 dB. */
    struct GainKnob
    {
        GainKnob()
        {
            knob.setBoundsFloat (0.0f, 0.0f, 80.0f, 80.0f);
            knob.setVisible (true);
            attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (host.state, "input-gain", knob);

            auto* parameter = host.state.getParameter ("input-gain");
            // Sets the parameter through its normalised form, so the knob starts at 3 dB; each
            // test asserts this before acting.
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (3.0f));
            knob.addListener (&counter);
            // Counts edits that reach `onEditingEnd`. The cases show it fires only when the entry
            // changes the value.
            knob.popupValueLabel.onEditingEnd = [this] { ++editsApplied; };
        }

        // Removes the listener first, because `counter` is destroyed before `knob` and the knob
        // would otherwise keep a dangling pointer.
        ~GainKnob() { knob.removeListener (&counter); }

        // Returns null while no entry is open.
        juce::TextEditor* editor() { return knob.popupValueLabel.editLabel.getCurrentTextEditor(); }

        ParameterHost host;
        VanticTolveEditableFlatRotarySlider knob { "input gain", 1 };
        std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
        ChangeCounter counter;
        int editsApplied = 0;
    };

    /** A line slider with a sibling value label, as the cabinet's mix slider has. */
    struct SliderWithPopup : VanticTolveFlatHorizontalSlider,
                             EditablePopupLabelManager
    {
        SliderWithPopup() : VanticTolveFlatHorizontalSlider ("mix") {}
    };
}

TEST (VanticFlatKnob, TypedEntryAppliesTheLeadingNumberWithinTheRange)
{
    struct Case
    {
        const char* typed;
        const char* shown;
        double value;
    };
    // Each case gives the typed text, what the editor keeps, and the resulting value. For example,
    // "0.1234" keeps five characters, 0.123, and the 0.1 step rounds that to 0.1; "-4.56x" keeps
    // -4.56, which rounds to -4.6; "999" clamps to 12. Text with no leading number, such as "--5",
    // leaves 3.
    const Case cases[] = {
        { "999", "999", 12.0 }, // beyond the range: the nearest end
        { "-999", "-999", -12.0 },
        { "1.2.3", "1.2.3", 1.2 }, // the leading number
        { "-7", "-7", -7.0 },
        { "5-", "5-", 5.0 },
        { "0.1234", "0.123", 0.1 },  // a sixth character is refused; the step rounds
        { "-4.56x", "-4.56", -4.6 }, // characters outside "0123456789.-" are refused
        { "", "", 3.0 },             // no number: the value stays
        { "-", "-", 3.0 },
        { ".", ".", 3.0 },
        { "--5", "--5", 3.0 },
    };

    for (const auto& c : cases)
    {
        GainKnob fixture;
        auto& knob = fixture.knob;
        ASSERT_NEAR (knob.getValue(), 3.0, 1.0e-6);
        // Reset after setup, so only changes caused by the entry are counted.
        fixture.counter.changes = 0;

        // The double click opens the entry showing the current value with one decimal, and must
        // not reset the knob to its default.
        doubleClick (knob);
        ASSERT_NE (fixture.editor(), nullptr) << c.typed;
        EXPECT_EQ (fixture.editor()->getText(), "3.0");
        EXPECT_NEAR (knob.getValue(), 3.0, 1.0e-6) << "a double click must not reset the knob";

        fixture.editor()->insertTextAtCaret (c.typed);
        EXPECT_EQ (fixture.editor()->getText(), c.shown);

        knob.popupValueLabel.editLabel.hideEditor (false); // return, or the focus moving away

        // An edit counts as applied only when the result differs from 3. The empty and unparsable
        // cases leave exactly 3.
        const bool applies = ! juce::exactlyEqual (c.value, 3.0);
        EXPECT_NEAR (knob.getValue(), c.value, 1.0e-6) << c.typed;
        EXPECT_FALSE (knob.popupValueLabel.isVisible()) << c.typed;
        EXPECT_EQ (fixture.editsApplied, applies ? 1 : 0) << c.typed;

        // The value reaches the listeners and the parameter asynchronously.
        EXPECT_EQ (fixture.counter.changes, 0) << c.typed;
        EXPECT_NEAR (fixture.host.value ("input-gain"), 3.0f, 1.0e-6f) << c.typed;
        drainMessages();
        EXPECT_EQ (fixture.counter.changes, applies ? 1 : 0) << c.typed;
        EXPECT_NEAR (fixture.host.value ("input-gain"), (float) c.value, 1.0e-5f) << c.typed;
    }
}

TEST (VanticFlatKnob, UnchangedOrCancelledEntryChangesNothing)
{
    // Two runs. The first commits an untouched entry; the second types -11 and then cancels.
    // Neither may change the value, notify listeners or count an edit.
    for (const auto escape : { false, true })
    {
        GainKnob fixture;
        auto& knob = fixture.knob;
        fixture.counter.changes = 0;

        doubleClick (knob);
        ASSERT_NE (fixture.editor(), nullptr);

        if (escape)
            fixture.editor()->insertTextAtCaret ("-11");

        knob.popupValueLabel.editLabel.hideEditor (escape);
        drainMessages();

        EXPECT_NEAR (knob.getValue(), 3.0, 1.0e-6) << escape;
        EXPECT_EQ (fixture.counter.changes, 0) << escape;
        EXPECT_EQ (fixture.editsApplied, 0) << escape;
        EXPECT_FALSE (knob.popupValueLabel.isVisible()) << escape;
    }
}

TEST (VanticFlatKnob, LabelShowsOnlyForTypedEntryAndStaysWhileItIsOpen)
{
    GainKnob fixture;
    auto& knob = fixture.knob;

    // Hovering and pressing show nothing on a flat knob.
    enter (knob);
    click (knob, leftButton);
    EXPECT_FALSE (knob.popupValueLabel.isVisible());

    // Only a double click opens the label. Leaving while its editor is open must keep it shown.
    doubleClick (knob);
    ASSERT_TRUE (knob.popupValueLabel.isVisible());
    leave (knob);
    EXPECT_TRUE (knob.popupValueLabel.isVisible()) << "leaving with the entry open";
    EXPECT_NE (fixture.editor(), nullptr);

    // Cancels the entry, then forces the label and its inner value label visible, so the next
    // leave has something to hide.
    knob.popupValueLabel.editLabel.hideEditor (true);
    knob.popupValueLabel.setVisible (true);
    knob.popupValueLabel.valueLabel.setVisible (true);
    leave (knob);
    EXPECT_FALSE (knob.popupValueLabel.isVisible()) << "leaving without an entry";

    // A disabled knob opens no entry.
    knob.setEnabled (false);
    doubleClick (knob);
    EXPECT_EQ (fixture.editor(), nullptr);
}

TEST (TolveEditablePopupValueLabel, CutsTowardZeroInsteadOfRounding)
{
    struct Case
    {
        float value;
        int decimals;
        const char* text;
    };
    // Digits beyond `numDecimals` are dropped, not rounded. So 0.96 with one decimal gives 0.9,
    // -2.99 gives -2.9, 12.375 with two decimals gives 12.37, and 0 decimals prints no point.
    const Case cases[] = {
        { 12.375f, 1, "12.3" },
        { 0.96f, 1, "0.9" },
        { -2.99f, 1, "-2.9" },
        { 12.37f, 1, "12.3" },
        { 12.375f, 2, "12.37" },
        { -100.0f, 1, "-100.0" },
        { 7.0f, 0, "7" },
        { 0.5f, 3, "0.500" },
    };

    for (const auto& c : cases)
    {
        TolveEditablePopupValueLabel label;
        label.numDecimals = c.decimals;
        // Before any `setValue`, the label shows a dash.
        EXPECT_EQ (label.valueLabel.getText(), "-");

        label.setValue (c.value);
        EXPECT_EQ (label.valueText, c.text) << c.value;
        EXPECT_EQ (label.valueLabel.getText(), c.text) << c.value;
    }
}

TEST (VanticFlatKnob, KnobTextsRoundAndNameTheirSpecialValues)
{
    // Unlike the popup label, the knob text rounds: 12.37 gives 12.4, and -0.04 keeps its sign as
    // -0.0.
    EXPECT_EQ (VanticTolveFlatRotarySlider::valueText (12.37, 1), "12.4");
    EXPECT_EQ (VanticTolveFlatRotarySlider::valueText (-0.04, 1), "-0.0");

    struct Case
    {
        double value;
        const char* gate;
        const char* transpose;
    };
    // The gate text becomes OFF at -100 and below, while -99.9 still prints. The transpose text
    // becomes OFF only at 0, puts + before positive values, and prints whole semitones followed by
    // st.
    const Case cases[] = {
        { -120.0, "OFF", "-120 st" },
        { -100.0, "OFF", "-100 st" },
        { -99.9, "-99.9", "-99.9 st" },
        { 0.0, "0.0", "OFF" },
        { 3.0, "3.0", "+3 st" },
        { -12.0, "-12.0", "-12 st" },
        { -5.0, "-5.0", "-5 st" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (VanticTolveEditableGateRotarySlider::gateText (c.value, 1), c.gate) << c.value;
        EXPECT_EQ (VanticTolveEditableTransposeRotarySlider::transposeText (c.value), c.transpose) << c.value;
    }
}

TEST (VanticFlatKnob, DotTravelsFromLowerLeftToLowerRightInTheStateColour)
{
    GainKnob fixture;
    auto& knob = fixture.knob;
    juce::SharedResourcePointer<VanticColors> colours;

    // w = 80: dot radius 3.76 at 28 from the centre; 0.8π is lower left, 2.2π lower right.
    const juce::Point<float> lowerLeft { 40.0f - 22.65f, 40.0f + 16.46f };
    const juce::Point<float> lowerRight { 40.0f + 22.65f, 40.0f + 16.46f };
    const juce::Point<float> top { 40.0f, 12.0f };

    struct Case
    {
        double value;
        juce::Point<float> dot;
        std::vector<juce::Point<float>> empty;
    };
    // The minimum, maximum and centre of the -12 to 12 range put the dot at the two ends and at
    // the top. The other two positions must stay transparent.
    const Case cases[] = {
        { -12.0, lowerLeft, { lowerRight, top } },
        { 12.0, lowerRight, { lowerLeft, top } },
        { 0.0, top, { lowerLeft, lowerRight } },
    };

    for (const auto& c : cases)
    {
        knob.setValue (c.value, juce::sendNotificationSync);
        const auto image = snapshot (knob);

        EXPECT_TRUE (rgbNear (pixel (image, c.dot.x, c.dot.y), colours->slot (27))) << c.value;
        EXPECT_EQ (pixel (image, c.dot.x, c.dot.y).getAlpha(), 255) << c.value;

        for (const auto& p : c.empty)
            EXPECT_EQ (pixel (image, p.x, p.y).getAlpha(), 0) << c.value;
    }

    // The ring's colour: white while hovered, dark grey when disabled.
    const auto ringPixel = [&] { return pixel (snapshot (knob), 40.0f, 1.5f); };
    EXPECT_TRUE (rgbNear (ringPixel(), colours->slot (27)));
    enter (knob);
    EXPECT_TRUE (rgbNear (ringPixel(), juce::Colours::white));
    leave (knob);
    knob.setEnabled (false);
    EXPECT_TRUE (rgbNear (ringPixel(), colours->slot (123)));
}

TEST (PopupLabelManager, SiblingLabelFollowsTheSliderWhileTheMouseIsOnIt)
{
    juce::Component section;
    section.setBounds (0, 0, 400, 200);
    section.setVisible (true);

    SliderWithPopup slider;
    TolveEditablePopupValueLabel label;
    section.addAndMakeVisible (slider);
    section.addChildComponent (label);
    // With a 0.01 step and a value of 0.25, the label's one decimal is cut toward zero, so it
    // shows 0.2.
    slider.setRange (0.0, 1.0, 0.01);
    slider.setValue (0.25, juce::dontSendNotification);
    // Whole-number float bounds make the pixel bounds equal, with the slider's centre at (200,
    // 70).
    slider.setBoundsFloat (100.0f, 50.0f, 200.0f, 40.0f);
    slider.attachPopupValueLabel (&label);

    label.labelWidth = 60.0f;
    label.labelHeight = 20.0f;
    label.labelOffsetX = 0.0f;
    // A 60 by 20 label centred on x 200 starts at x 170. Its centre y is 70 − 40 = 30, and minus
    // half the height gives 20.
    label.labelOffsetY = -40.0f;

    enter (slider);
    ASSERT_TRUE (label.isVisible());
    EXPECT_TRUE (label.valueLabel.isVisible());
    EXPECT_EQ (label.valueLabel.getText(), "0.2");
    // Centred on the slider's pixel bounds, 40 above its centre.
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (170, 20, 60, 20));

    drag (slider, leftButton, { 20.0f, 20.0f }, { 190.0f, 20.0f });
    // After the drag, the text is the value printed with two decimals and its last digit cut off,
    // which is the same toward-zero cut to one decimal.
    EXPECT_EQ (label.valueLabel.getText(), juce::String (slider.getValue(), 2).dropLastCharacters (1));

    leave (slider);
    // Leaving the slider hides the label again.
    EXPECT_FALSE (label.isVisible());
}
