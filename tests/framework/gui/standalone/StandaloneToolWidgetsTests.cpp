/*
 * Checks the standalone tool bar widgets by painting them into images and reading pixels, and by
 * calling their mouse and timer callbacks directly. Covered are the recording and metronome
 * indicator dots, the folder, tap tempo and studio environment buttons, and the two metronome
 * sliders' ranges, colours and tooltips. Colours are compared with rgbNear against JUCE named
 * colours or numbered slots of the shared VanticColors. Timers are never waited on: each test
 * calls timerCallback itself, so the results do not depend on timing.
 */
#include "tests/support/GuiTestSupport.h"

#include "framework/gui/standalone/StandaloneToolWidgets.h"

using namespace guitest;

namespace
{
    juce::Colour slotColour (int slot)
    {
        // SharedResourcePointer gives every caller the same instance for as long as any pointer to
        // it is alive.
        juce::SharedResourcePointer<VanticColors> colours;
        return colours->slot (slot);
    }

    juce::Colour centrePixel (juce::Component& c)
    {
        const auto image = snapshot (c);
        // The centre is read because the edges of round shapes are antialiased and partly
        // transparent.
        return image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2);
    }

    /** What a button's own painter draws for the given state. */
    juce::Image paintedButton (RecordingFolderButton& b, bool highlighted, bool down)
    {
        // The image starts fully transparent, so any pixel the painter leaves untouched has alpha
        // 0.
        juce::Image image (juce::Image::ARGB, b.getWidth(), b.getHeight(), true);
        juce::Graphics g (image);
        // paintButton is called with chosen flags, so each state case needs no mouse events.
        b.paintButton (g, highlighted, down);
        return image;
    }

    bool interceptsClicks (juce::Component& c)
    {
        bool self = true, children = true;
        c.getInterceptsMouseClicks (self, children);
        // Returns true if the component takes clicks itself or lets its children take them. The
        // indicators must report false for both.
        return self || children;
    }
}

TEST (RecordingIndicator, BlinksRedAndDarkRedEvery800msAndLetsClicksThrough)
{
    RecordingIndicator dot;
    dot.setBoundsFloat (0.0f, 0.0f, 20.0f, 20.0f);
    // The dot is an overlay, so clicks must pass through to whatever lies below it.
    EXPECT_FALSE (interceptsClicks (dot));

    dot.startBlinking();
    EXPECT_TRUE (dot.isVisible());
    EXPECT_TRUE (dot.isTimerRunning());
    EXPECT_EQ (dot.getTimerInterval(), 800);
    EXPECT_TRUE (rgbNear (centrePixel (dot), juce::Colours::red));

    // Each timerCallback flips the colour, so the sequence runs red, darkred, red, darkred.
    for (const auto expected : { juce::Colours::darkred, juce::Colours::red, juce::Colours::darkred })
    {
        dot.timerCallback();
        EXPECT_TRUE (rgbNear (centrePixel (dot), expected));
    }

    dot.stopBlinking();
    EXPECT_FALSE (dot.isVisible());
    EXPECT_FALSE (dot.isTimerRunning());

    // The next take starts lit again.
    dot.startBlinking();
    // The dot was last darkred, yet a fresh start resets it to red.
    EXPECT_TRUE (rgbNear (centrePixel (dot), juce::Colours::red));
}

TEST (MetronomeIndicator, DrawsNothingUntilActiveThenDarkBlueAndSkyBlueInTurn)
{
    MetronomeIndicator dot;
    dot.setBoundsFloat (0.0f, 0.0f, 20.0f, 20.0f);
    EXPECT_FALSE (interceptsClicks (dot));
    // An alpha of 0 for the most opaque pixel means nothing at all is drawn while the dot is
    // inactive.
    EXPECT_EQ (mostOpaquePixel (snapshot (dot)).getAlpha(), 0);

    // active is a plain field set directly. The dot starts darkblue, and each flip swaps it with
    // skyblue.
    dot.active = true;
    EXPECT_TRUE (rgbNear (centrePixel (dot), juce::Colours::darkblue));
    dot.flip();
    EXPECT_TRUE (rgbNear (centrePixel (dot), juce::Colours::skyblue));
    dot.flip();
    EXPECT_TRUE (rgbNear (centrePixel (dot), juce::Colours::darkblue));
}

TEST (RecordingFolderButton, DrawsTheFolderInTheColourOfItsState)
{
    RecordingFolderButton button;
    button.setBoundsFloat (0.0f, 0.0f, 40.0f, 30.0f);

    struct Case
    {
        bool highlighted, down;
        int slot;
    };

    // A press wins over hover: both cases with down expect slot 9, whether or not the button is
    // highlighted.
    for (const auto& c : { Case { false, false, 12 }, Case { true, false, 10 }, Case { true, true, 9 }, Case { false, true, 9 } })
    {
        const auto image = paintedButton (button, c.highlighted, c.down);
        EXPECT_TRUE (rgbNear (mostOpaquePixel (image), slotColour (c.slot))) << "slot " << c.slot;
        // (20, 15) is the centre of the 40 x 30 button.
        EXPECT_EQ (image.getPixelAt (20, 15).getAlpha(), 255) << "slot " << c.slot; // inside the folder
    }
}

TEST (MetronomeBPMSlider, WholeTempiFrom60To240ShownAsBareNumbers)
{
    MetronomeBPMSlider field;
    field.setBoundsFloat (0.0f, 0.0f, 45.0f, 30.0f);

    EXPECT_EQ (field.getValue(), 120.0);
    EXPECT_EQ (field.getDisplayText(), "120");

    struct Case
    {
        double set;
        double value;
        const char* text;
    };

    // Values are rounded to whole tempi and clamped to 60..240. So 99.6 becomes 100, 20 becomes
    // 60, and 1000 becomes 240.
    for (const auto& c : { Case { 60.0, 60.0, "60" }, Case { 240.0, 240.0, "240" }, Case { 99.6, 100.0, "100" },
                           Case { 20.0, 60.0, "60" }, Case { 1000.0, 240.0, "240" } })
    {
        field.setValue (c.set, juce::dontSendNotification);
        EXPECT_EQ (field.getValue(), c.value) << c.set;
        EXPECT_EQ (field.getDisplayText(), c.text) << c.set;
    }

    // Dragged up, it moves in whole tempi only.
    field.setValue (120.0, juce::dontSendNotification);
    // The drag runs from mid-height up 55 px, past the top edge.
    drag (field, leftButton, { 22.0f, 15.0f }, { 22.0f, -40.0f });
    EXPECT_GT (field.getValue(), 120.0);
    // A value equal to its own rounding is a whole number.
    EXPECT_EQ (field.getValue(), std::round (field.getValue()));
}

TEST (MetronomeGainSlider, TenthsOfADecibelFromMinus24To12StartingAt0)
{
    MetronomeGainSlider slider;

    EXPECT_EQ (slider.getValue(), 0.0);
    EXPECT_EQ (slider.getMinimum(), -24.0);
    EXPECT_EQ (slider.getMaximum(), 12.0);

    // Values are rounded to tenths and clamped to -24..12. So 3.14159 becomes 3.1, -0.06 becomes
    // -0.1, -30 becomes -24, and 20 becomes 12.
    for (const auto& [set, expected] : { std::pair { 3.14159, 3.1 }, { -30.0, -24.0 }, { 20.0, 12.0 }, { -0.06, -0.1 } })
    {
        slider.setValue (set, juce::dontSendNotification);
        EXPECT_NEAR (slider.getValue(), expected, 1e-9) << set;
    }
}

TEST (MetronomeSliders, TakeTheToolBarColoursOfTheirState)
{
    MetronomeBPMSlider field;
    MetronomeGainSlider gain;
    field.setBoundsFloat (0.0f, 0.0f, 60.0f, 40.0f);
    gain.setBoundsFloat (0.0f, 0.0f, 100.0f, 30.0f);

    // Both sliders derive from FloatPrecisionSlider and run the same sequence.
    for (FloatPrecisionSlider* slider : { static_cast<FloatPrecisionSlider*> (&field), static_cast<FloatPrecisionSlider*> (&gain) })
    {
        const auto colour = [&] { return mostOpaquePixel (snapshot (*slider)); };
        const auto name = slider->getName();

        // The slots follow the state: 12 idle, 10 on hover, 9 pressed, 139 disabled.
        EXPECT_TRUE (rgbNear (colour(), slotColour (12))) << name;
        enter (*slider);
        EXPECT_TRUE (rgbNear (colour(), slotColour (10))) << name;
        slider->mouseDown (mouseEvent (*slider, centreOf (*slider), leftButton));
        EXPECT_TRUE (rgbNear (colour(), slotColour (9))) << name;
        // Releasing and leaving first means the disabled check starts from a slider that is
        // neither pressed nor hovered.
        slider->mouseUp (mouseEvent (*slider, centreOf (*slider), leftButton));
        leave (*slider);
        slider->setEnabled (false);
        EXPECT_TRUE (rgbNear (colour(), slotColour (139))) << name;
    }
}

TEST (MetronomeSliders, ShowTheirTooltipAfterTheDelayAndHideItOnAnyPress)
{
    MetronomeBPMSlider field;
    MetronomeGainSlider gain;
    VanticTooltipPopup fieldTip ("metronome tempo tooltip", "TEMPO (BPM)", field);
    VanticTooltipPopup gainTip ("metronome gain tooltip", "METRONOME GAIN", gain);
    field.setBoundsFloat (0.0f, 0.0f, 60.0f, 40.0f);
    gain.setBoundsFloat (0.0f, 0.0f, 100.0f, 30.0f);

    // Each slider is passed twice because it is also the TooltipConnection that runs the tooltip
    // delay timer.
    const auto check = [] (FloatPrecisionSlider& slider, TooltipConnection& carrier, VanticTooltipPopup& tip) {
        int enters = 0;
        // Counting onMouseEnter shows that the slider's own callback still fires alongside the
        // tooltip logic.
        slider.onMouseEnter = [&] { ++enters; };

        enter (slider);
        EXPECT_EQ (enters, 1);
        EXPECT_TRUE (carrier.isTimerRunning());
        EXPECT_EQ (carrier.getTimerInterval(), 1000);
        // Calling the callback directly shows the tip at once, standing in for the 1000 ms wait.
        carrier.timerCallback();
        EXPECT_TRUE (tip.isVisible());

        // A right press hides it and leaves the value alone.
        const auto before = slider.getValue();
        // The press is near the top-left corner with the right button, which must not change the
        // value.
        slider.mouseDown (mouseEvent (slider, { 2.0f, 2.0f }, rightButton));
        slider.mouseUp (mouseEvent (slider, { 2.0f, 2.0f }, rightButton));
        EXPECT_FALSE (tip.isVisible());
        EXPECT_FALSE (carrier.isTimerRunning());
        EXPECT_EQ (slider.getValue(), before);

        // Second round: leaving the slider also hides a tip that is showing and stops the timer.
        enter (slider);
        carrier.timerCallback();
        leave (slider);
        EXPECT_FALSE (tip.isVisible());
        EXPECT_FALSE (carrier.isTimerRunning());
    };

    check (field, field, fieldTip);
    check (gain, gain, gainTip);
}

TEST (MetronomeTapTempoButton, DrawsARingInTheToolBarColour)
{
    MetronomeTapTempoButton button;
    button.setBoundsFloat (0.0f, 0.0f, 40.0f, 40.0f);
    // The button has no text; only the ring is drawn.
    EXPECT_TRUE (button.getButtonText().isEmpty());

    const auto image = snapshot (button);
    EXPECT_TRUE (rgbNear (mostOpaquePixel (image), slotColour (12)));
    EXPECT_EQ (image.getPixelAt (20, 20).getAlpha(), 0);   // hollow
    EXPECT_EQ (image.getPixelAt (5, 20).getAlpha(), 0);    // inset by 0.28 h
    EXPECT_GT (image.getPixelAt (11, 20).getAlpha(), 128); // the ring, 3 px thick at 11.2

    button.setEnabled (false);
    // When disabled, the ring switches to slot 123.
    EXPECT_TRUE (rgbNear (mostOpaquePixel (snapshot (button)), slotColour (123)));
}

TEST (StudioEnvButton2, RingAndHeadphonesTakeTheColourOfItsState)
{
    StudioEnvButton2 button;
    button.setBoundsFloat (0.0f, 0.0f, 40.0f, 40.0f);

    struct Case
    {
        bool on;
        juce::Button::ButtonState state;
        int slot;
    };

    // Every toggle and state pair is covered. A pressed button uses slot 128 whether it is on or
    // off.
    for (const auto& c : { Case { false, juce::Button::buttonNormal, 132 }, Case { true, juce::Button::buttonNormal, 131 },
                           Case { false, juce::Button::buttonOver, 130 }, Case { true, juce::Button::buttonOver, 129 },
                           Case { false, juce::Button::buttonDown, 128 }, Case { true, juce::Button::buttonDown, 128 } })
    {
        button.setToggleState (c.on, juce::dontSendNotification);
        // setState forces the visual state without going through mouse events.
        button.setState (c.state);
        const auto image = snapshot (button);

        EXPECT_TRUE (rgbNear (mostOpaquePixel (image), slotColour (c.slot))) << "slot " << c.slot;
        // (1, 20) lies on the ring at the left edge.
        EXPECT_GT (image.getPixelAt (1, 20).getAlpha(), 128) << "the ring, slot " << c.slot;

        // The headphones fill part of the inner square (inset by 0.25 h), in the same colour.
        int inked = 0;
        // The scan covers x and y from 10 to 29 and checks only fully opaque pixels, so
        // antialiased edges are skipped.
        for (int y = 10; y < 30; ++y)
            for (int x = 10; x < 30; ++x)
                if (const auto p = image.getPixelAt (x, y); p.getAlpha() == 255)
                {
                    ++inked;
                    EXPECT_TRUE (rgbNear (p, slotColour (c.slot)));
                }

        // More than 20 solid pixels confirms the headphones were actually drawn, not just the
        // ring.
        EXPECT_GT (inked, 20) << "slot " << c.slot;
    }
}

TEST (StudioEnvButton2, TogglesOnALeftClickOnlyAndHidesItsTooltipOnAnyPress)
{
    // The tooltip sits hidden beside the button in a shared parent.
    juce::Component parent;
    StudioEnvButton2 button;
    VanticTooltipPopup tip ("studio environment tooltip", "STUDIO ENVIRONMENT", button);
    parent.setBounds (0, 0, 100, 100);
    parent.addAndMakeVisible (button);
    parent.addChildComponent (tip);
    button.setBoundsFloat (10.0f, 10.0f, 40.0f, 40.0f);

    enter (button);
    // Here the button itself runs the tooltip timer, so its own callback shows the tip.
    button.timerCallback();
    ASSERT_TRUE (tip.isVisible());
    // A right click hides the tip and leaves the toggle off.
    click (button, rightButton);
    EXPECT_FALSE (tip.isVisible());
    EXPECT_FALSE (button.getToggleState());

    // Only left clicks toggle: on, then off again.
    click (button, leftButton);
    EXPECT_TRUE (button.getToggleState());
    click (button, leftButton);
    EXPECT_FALSE (button.getToggleState());
}
