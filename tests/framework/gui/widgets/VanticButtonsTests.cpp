/*
 * Checks the Vantic buttons, tooltip popup and labels by their behaviour and by the pixels they
 * draw. Colour checks take the most opaque pixel of a snapshot and compare only its RGB with a
 * slot of the shared `VanticColors` set, so alpha and anti-aliased edges do not matter. The
 * tooltip tests step the hover timer by calling `timerCallback` directly instead of waiting.
 * Geometry checks sample single pixels at positions derived from the widget's height.
 */
#include <gtest/gtest.h>

#include "tests/support/GuiTestSupport.h"
#include "framework/gui/widgets/VanticButtons.h"
#include "framework/gui/widgets/VanticLabels.h"

using namespace guitest;

namespace
{
    // Masks off the alpha byte, keeping red, green and blue, so colours of different opacity
    // compare equal.
    juce::uint32 rgbOf (juce::Colour c) { return c.getARGB() & 0x00ffffffu; }

    juce::uint32 slotRgb (int slot)
    {
        // `SharedResourcePointer` makes every instance share one `VanticColors` object, created on
        // first use.
        juce::SharedResourcePointer<VanticColors> colours;
        return rgbOf (colours->slot (slot));
    }
}

TEST (VanticTooltipPopup, ShowsAfterTheDelayAndHidesOnLeavingOrAnyPress)
{
    VanticTolveTopIconButton button ("about");
    // Constructing the popup with the button registers it as that button's `tooltipPopup`.
    VanticTooltipPopup tooltip ("about tooltip", "ABOUT", button);
    button.setBounds (0, 0, 20, 20);
    button.setVisible (true);

    ASSERT_EQ (button.tooltipPopup, &tooltip);
    EXPECT_FALSE (tooltip.isVisible());

    // Enter, then the timer's tick.
    enter (button);
    // Entering only starts a 1000 ms timer. The popup appears on the tick, which the test fires by
    // hand.
    EXPECT_TRUE (button.isTimerRunning());
    EXPECT_EQ (button.getTimerInterval(), 1000);
    EXPECT_FALSE (tooltip.isVisible());
    button.timerCallback();
    EXPECT_TRUE (tooltip.isVisible());

    // Leaving hides it and stops the timer.
    leave (button);
    EXPECT_FALSE (tooltip.isVisible());
    EXPECT_FALSE (button.isTimerRunning());

    // Leaving before the tick: no tick will come.
    enter (button);
    leave (button);
    // The timer stopped on leave, so no late tick can show the popup.
    EXPECT_FALSE (button.isTimerRunning());
    EXPECT_FALSE (tooltip.isVisible());

    // A press of either button hides it.
    for (const auto mods : { leftButton, rightButton })
    {
        enter (button);
        button.timerCallback();
        ASSERT_TRUE (tooltip.isVisible());
        // A press of either button must hide the popup and stop the timer. The matching release is
        // then sent, so the next round starts from a released button.
        static_cast<juce::Component&> (button).mouseDown (mouseEvent (button, centreOf (button), mods));
        EXPECT_FALSE (tooltip.isVisible());
        EXPECT_FALSE (button.isTimerRunning());
        static_cast<juce::Component&> (button).mouseUp (mouseEvent (button, centreOf (button), mods));
    }
}

TEST (VanticTooltipPopup, RegistersOnlyWithTooltipButtons)
{
    VanticTolveTooltipButton rec ("stop_recording", "REC");
    VanticTooltipPopup tooltip ("recording tooltip", "REC", rec);
    EXPECT_EQ (rec.tooltipPopup, &tooltip);

    juce::Component plain;
    // A popup attached to a plain component must not intercept clicks on itself or its children,
    // so it never blocks what lies beneath.
    VanticTooltipPopup other ("other", "OTHER", plain);
    bool self = true, children = true;
    other.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
}

TEST (VanticTolveTopIconButton, IconTakesTheStateColour)
{
    VanticTolveTopIconButton button ("about");
    VanticTolveTopToggleIconButton toggle ("midi");

    for (auto* b : std::initializer_list<juce::Button*> { &button, &toggle })
    {
        // `dynamic_cast` reaches the `FloatPrecision` base through the `juce::Button` pointer, so
        // both button types get the same float bounds.
        dynamic_cast<FloatPrecision*> (b)->setBoundsFloat (0.0f, 0.0f, 40.0f, 40.0f);
        b->setVisible (true);
    }

    ASSERT_TRUE (button.icon.isValid());

    struct Case
    {
        const char* state;
        juce::Button::ButtonState buttonState;
        bool enabled;
        bool toggledOn;
        int slot;
    };
    // Expected colour slot for each state. The toggled-on case applies only to the toggle, so the
    // plain button skips it.
    const Case cases[] = {
        { "idle", juce::Button::buttonNormal, true, false, 12 },
        { "hovered", juce::Button::buttonOver, true, false, 10 },
        { "pressed", juce::Button::buttonDown, true, false, 9 },
        { "disabled", juce::Button::buttonNormal, false, false, 123 },
        { "toggled on", juce::Button::buttonNormal, true, true, 9 },
    };

    for (const auto& c : cases)
    {
        for (auto* b : std::initializer_list<juce::Button*> { &button, &toggle })
        {
            if (c.toggledOn && b == &button)
                continue;

            b->setEnabled (c.enabled);
            b->setToggleState (c.toggledOn, juce::dontSendNotification);
            b->setState (c.buttonState);

            // The most opaque pixel is the icon's fullest stroke. It must be fully opaque and
            // carry the slot's RGB for the current state.
            const auto image = snapshot (*b);
            const auto lit = mostOpaquePixel (image);
            EXPECT_EQ (lit.getAlpha(), 255) << c.state;
            EXPECT_EQ (rgbOf (lit), slotRgb (c.slot)) << c.state << " " << b->getName();

            // Nothing is drawn in the 0.1 h margin.
            EXPECT_EQ (pixel (image, 2.0f, 20.0f).getAlpha(), 0) << c.state;
        }
    }
}

TEST (VanticTolveTopMonoStereoIconButton, OneCircleForMonoTwoForStereo)
{
    VanticTolveTopMonoStereoIconButton button ("mono");
    // With h = 30 and w = 39, the comment below derives the circles' geometry.
    button.setBoundsFloat (0.0f, 0.0f, 39.0f, 30.0f);
    button.setVisible (true);

    // h = 30: line 1.65, circle diameter 13.2 around (19.5, 15); stereo centres ±3.7.
    const auto mono = [&] { button.setToggleState (true, juce::dontSendNotification); return snapshot (button); }();
    const auto stereo = [&] { button.setToggleState (false, juce::dontSendNotification); return snapshot (button); }();

    // A sample counts as lit above half alpha, taken on the centre row y 15.
    const auto lit = [] (const juce::Image& image, float x) { return pixel (image, x, 15.0f).getAlpha() > 128; };

    // The mono circle's left edge is at 19.5 − 13.2 / 2 = 12.9, which 13.1 touches through the
    // 1.65 line; 9.5 and 29.5 lie outside the circle.
    EXPECT_TRUE (lit (mono, 13.1f)); // the single circle's left edge
    EXPECT_FALSE (lit (mono, 9.5f));
    EXPECT_FALSE (lit (mono, 29.5f));

    // The stereo centres are 19.5 ± 3.7, that is 15.8 and 23.2. Their outer edges are 15.8 − 6.6 =
    // 9.2 and 23.2 + 6.6 = 29.8, so 9.5 and 29.5 fall on the strokes, while 13.1 lies inside the
    // left circle.
    EXPECT_TRUE (lit (stereo, 9.5f));   // left circle's left edge
    EXPECT_TRUE (lit (stereo, 29.5f));  // right circle's right edge
    EXPECT_FALSE (lit (stereo, 13.1f)); // inside the left circle

    EXPECT_EQ (rgbOf (mostOpaquePixel (mono)), slotRgb (12));
}

TEST (VanticLabel, NamedAfterItsTextAndTransparentToClicks)
{
    // The name is the text lower-cased with `_label` appended, and neither a single nor a double
    // click can edit the caption.
    VanticLabel gate ("GATE", juce::Justification::centred);
    EXPECT_EQ (gate.getName(), "gate_label");
    EXPECT_EQ (gate.getText(), "GATE");
    EXPECT_FALSE (gate.isEditableOnSingleClick());
    EXPECT_FALSE (gate.isEditableOnDoubleClick());

    // A click on the caption reaches the component below it.
    juce::Component parent;
    juce::TextButton below;
    parent.setBounds (0, 0, 100, 100);
    parent.setVisible (true);
    parent.addAndMakeVisible (below);
    parent.addAndMakeVisible (gate);
    below.setBounds (0, 0, 100, 100);
    gate.setBounds (0, 0, 100, 100);
    // The label is added last, so it sits on top. `getComponentAt` still returns the button, which
    // shows the label lets clicks through.
    EXPECT_EQ (parent.getComponentAt (50, 50), &below);

    // This label keeps the name it is given instead of deriving one from its text.
    VanticCentredLabel named ("input button label", "INPUT");
    EXPECT_EQ (named.getName(), "input button label");
    EXPECT_EQ (named.getJustificationType(), juce::Justification::centred);
}

TEST (VanticPngToggleButton, MomentaryShowsTheOnPictureOnlyWhileHeld)
{
    // Two different pictures of one size: a white and a black logo.
    VanticPngToggleButton latching ("latching", "vantic_logo_black", "vantic_logo_white", false);
    // The last argument makes it momentary: toggled on, it still shows the dark picture until it
    // is held down.
    VanticPngToggleButton momentary ("momentary", "vantic_logo_black", "vantic_logo_white", true);

    for (auto* b : { &latching, &momentary })
    {
        b->setBoundsFloat (0.0f, 0.0f, 240.0f, 30.0f);
        b->setVisible (true);
    }

    // Tells the two pictures apart by the brightness of the most opaque pixel; bright means the on
    // picture.
    const auto showsOn = [] (juce::Button& b) {
        const auto lit = mostOpaquePixel (snapshot (b));
        return lit.getBrightness() > 0.5f;
    };

    momentary.setToggleState (true, juce::dontSendNotification);
    EXPECT_FALSE (showsOn (momentary));
    momentary.setState (juce::Button::buttonDown);
    EXPECT_TRUE (showsOn (momentary));

    EXPECT_FALSE (showsOn (latching));
    latching.setToggleState (true, juce::dontSendNotification);
    EXPECT_TRUE (showsOn (latching));
}

TEST (VanticHyperLinkButton, KeepsMarginsUnlessCentred)
{
    VanticHyperLinkButton link ("link button", "Check out other plugins!");
    link.setBoundsFloat (0.0f, 0.0f, 300.0f, 20.0f);
    link.setVisible (true);
    // `centredLeft` keeps the left margin. At 0.4 of the 20-pixel height, ink should begin between
    // 8 and 11 pixels.
    link.linkJustification = juce::Justification::centredLeft;

    const auto image = snapshot (link);
    int firstInk = -1;

    // Scans columns from the left. The inner break leaves only the row loop, and the outer
    // condition `firstInk < 0` then ends the scan.
    for (int x = 0; x < image.getWidth() && firstInk < 0; ++x)
        for (int y = 0; y < image.getHeight(); ++y)
            if (image.getPixelAt (x, y).getAlpha() > 0)
            {
                firstInk = x;
                break;
            }

    EXPECT_GE (firstInk, 8); // 0.4 h
    EXPECT_LE (firstInk, 11);
    // The link text is drawn in palette slot 10.
    EXPECT_EQ (rgbOf (mostOpaquePixel (image)), slotRgb (10));
}
