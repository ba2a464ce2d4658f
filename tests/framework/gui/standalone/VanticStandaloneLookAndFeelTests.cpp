/*
 * Checks how the settings window's look draws its controls: button faces and upper-cased names per
 * state, the level meter band, cut-corner combo boxes, theme colours that follow the palette's
 * dark mode, and the list box's cut-corner shape and tick boxes. Components are drawn to images
 * with snapshot and probed pixel by pixel. Colours are compared against numbered VanticColors
 * slots with rgbNear, and text is compared by its ink pattern from inkOfCentredText, inkColumns
 * and sameInk.
 */
#include <gtest/gtest.h>

#include "tests/support/GuiTestSupport.h"
#include "tests/framework/gui/standalone/StandaloneUiTestSupport.h"

using namespace guitest;
using namespace devicetest;

namespace
{
    /** A component drawn with the settings window's look, as the window's children are. */
    template <typename ComponentType>
    struct Styled
    {
        // Forwards its arguments to the component's constructor, then gives it the look, a size
        // and visibility so a snapshot draws it.
        template <typename... Args>
        explicit Styled (int w, int h, Args&&... args) : component (std::forward<Args> (args)...)
        {
            component.setLookAndFeel (&lookAndFeel);
            component.setBounds (0, 0, w, h);
            component.setVisible (true);
        }

        // Clears the component's look in the destructor body, before either member is destroyed,
        // so the look is no longer in use when it goes.
        ~Styled() { component.setLookAndFeel (nullptr); }

        // Declared before the component, so it is built first and destroyed last.
        VanticStandaloneLookAndFeel lookAndFeel;
        ComponentType component;
        // Shared resource pointers reach the same palette and fonts instance that every other
        // holder uses, so expected colours and fonts match what the look draws with.
        juce::SharedResourcePointer<VanticColors> colors;
        juce::SharedResourcePointer<VanticFonts> fonts;
    };

    // Lays top at the given alpha over base, the way the expected face colours are formed.
    juce::Colour over (juce::Colour base, juce::Colour top, float alpha)
    {
        return base.overlaidWith (top.withAlpha (alpha));
    }
}

TEST (VanticStandaloneLookAndFeel, ButtonsShowTheirNameInUpperCaseInTheStateColours)
{
    constexpr int w = 240, h = 40;
    Styled<juce::TextButton> button (w, h, "reset device");
    // The button text differs from the name, and the test expects the name to be drawn.
    button.component.setButtonText ("Anything else");

    // The expected text is the name upper-cased at 0.45 of the height, 18 px here.
    const auto font = button.fonts->slot (VanticFonts::latoRegular).withHeight (0.45f * h);
    const auto upper = inkOfCentredText ("RESET DEVICE", font, w, h);
    // The probe must separate the upper-case name from lower case and from the button text, or a
    // passing check would prove nothing.
    ASSERT_FALSE (sameInk (inkOfCentredText ("reset device", font, w, h), upper)) << "the probe must tell them apart";
    ASSERT_FALSE (sameInk (inkOfCentredText ("ANYTHING ELSE", font, w, h), upper));

    struct Case
    {
        const char* state;
        bool enabled;
        juce::Button::ButtonState buttonState;
        int faceSlot;
        float overlayAlpha;
        int textSlot;
    };

    // Each state has its face slot, an overlay of slot 1 at a state alpha, and a text slot;
    // disabled uses its own face and text slots.
    const Case cases[] = {
        { "normal", true, juce::Button::buttonNormal, 35, 0.1f, 10 },
        { "over", true, juce::Button::buttonOver, 35, 0.4f, 9 },
        { "down", true, juce::Button::buttonDown, 35, 0.8f, 9 },
        { "disabled", false, juce::Button::buttonNormal, 36, 0.1f, 12 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.state);
        button.component.setEnabled (c.enabled);
        button.component.setState (c.buttonState);

        const auto image = snapshot (button.component);
        const auto face = over (button.colors->slot (c.faceSlot), button.colors->slot (1), c.overlayAlpha);
        // Pixel (12, h / 2) lies left of the text, on plain face.
        EXPECT_TRUE (rgbNear (image.getPixelAt (12, h / 2), face));

        // The name, not the button text, in upper case, in the state's text colour.
        const auto text = image.getBounds().reduced (10, 0);
        EXPECT_TRUE (sameInk (inkColumns (image, text, face), upper));
        juce::Colour brightest = face;

        // The check rests on the text being brighter than the face: the brightest pixel is taken
        // as a full stroke of text.
        for (int x = text.getX(); x < text.getRight(); ++x)
            for (int y = 0; y < h; ++y)
                if (image.getPixelAt (x, y).getPerceivedBrightness() > brightest.getPerceivedBrightness())
                    brightest = image.getPixelAt (x, y);

        EXPECT_TRUE (rgbNear (brightest, button.colors->slot (c.textSlot), 3));
    }
}

TEST (VanticStandaloneLookAndFeel, LevelMeterFillsItsBandByLevelAndTurnsRedWhenClipping)
{
    constexpr int w = 200, h = 40;
    const juce::SharedResourcePointer<VanticColors> colors;
    VanticStandaloneLookAndFeel lookAndFeel;

    struct Case
    {
        float level;
        juce::Colour left;
    };
    // At 0.5 the fill is slot 85; at 0.1 it is slot 85 at 0.3 over slot 86; at 1.0 and above it
    // turns firebrick.
    const Case cases[] = {
        { 0.5f, colors->slot (85) },
        { 0.1f, over (colors->slot (86), colors->slot (85), 0.3f) },
        { 1.0f, juce::Colours::firebrick },
        { 1.5f, juce::Colours::firebrick },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.level);
        juce::Image image (juce::Image::ARGB, w, h, true);
        {
            juce::Graphics g (image);
            lookAndFeel.drawLevelMeter (g, w, h, c.level);
        }

        // The filled width is level * w, clamped to w: 1.5 gives 300, clamped to 200; 0.1 gives
        // 20, probed at x = 10.
        const auto levelX = juce::jmin (w, (int) (c.level * w));
        EXPECT_TRUE (rgbNear (image.getPixelAt (levelX / 2, h / 2), c.left));
        // Row 5 is above the band's top at 0.3 h = 12, so it stays transparent.
        EXPECT_EQ (image.getPixelAt (levelX / 2, 5).getAlpha(), 0) << "the band keeps to 0.3 h .. 0.7 h";

        // The unfilled part is probed only when more than 5 px of it remain, which skips the 1.0
        // and 1.5 cases.
        if (levelX < w - 5)
        {
            EXPECT_TRUE (rgbNear (image.getPixelAt ((levelX + w) / 2, h / 2), colors->slot (86)));
        }

        // The band's bottom-right corner is cut.
        EXPECT_EQ (image.getPixelAt (w - 1, (int) (0.7f * h) - 1).getAlpha(), 0);
    }
}

TEST (VanticStandaloneLookAndFeel, ComboBoxesAreCutCornerFacesWithTheTextInset)
{
    constexpr int w = 300, h = 30;
    Styled<juce::ComboBox> box (w, h);
    box.component.addItem ("48000 Hz", 1);
    box.component.setSelectedId (1, juce::dontSendNotification);
    // resized lets the look place the combo box's label before it is read.
    box.component.resized();

    auto* label = dynamic_cast<juce::Label*> (box.component.getChildComponent (0));
    ASSERT_NE (label, nullptr);
    // The label is inset 60 px, 0.2 of the width, at each side and takes the full height.
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (60, 0, 180, 30));
    // The font is 0.52 of the box height, 15.6 px here.
    EXPECT_FLOAT_EQ (label->getFont().getHeight(), 0.52f * h);
    EXPECT_EQ (label->findColour (juce::Label::textColourId), box.colors->slot (10));

    const auto image = snapshot (box.component);
    EXPECT_TRUE (rgbNear (image.getPixelAt (3, 3), box.colors->slot (60)));
    // Only the bottom-right corner is cut; the top-right keeps the face colour.
    EXPECT_TRUE (rgbNear (image.getPixelAt (w - 2, 3), box.colors->slot (60)));
    EXPECT_EQ (image.getPixelAt (w - 2, h - 2).getAlpha(), 0) << "bottom-right corner cut";
}

TEST (VanticStandaloneLookAndFeel, ThemeFollowsThePalette)
{
    juce::SharedResourcePointer<VanticColors> colors;
    VanticStandaloneLookAndFeel lookAndFeel;

    colors->setDarkMode (false);
    // The look reads the palette only when refreshed, so refreshTheme follows each mode change.
    lookAndFeel.refreshTheme();
    EXPECT_EQ (lookAndFeel.findColour (juce::ListBox::backgroundColourId), colors->slot (60));
    EXPECT_EQ (lookAndFeel.findColour (juce::Label::textColourId), colors->slot (9));
    EXPECT_EQ (lookAndFeel.findColour (juce::PopupMenu::backgroundColourId), colors->slot (2));
    const auto lightText = colors->slot (9);

    colors->setDarkMode (true);
    lookAndFeel.refreshTheme();
    EXPECT_EQ (lookAndFeel.findColour (juce::Label::textColourId), colors->slot (9));
    // The palette's text slot does change with the mode, so the previous check shows the look
    // picked up the new value.
    EXPECT_NE (colors->slot (9), lightText);
}

TEST (VanticListBox, DrawsACutCornerShapeAndNoOutline)
{
    auto manager = fakeaudio::makeManager ("Studio Interface");
    SelectorHarness harness (*manager, 2, 2);
    auto& list = *harness.panel().inputChannelsList;
    // A red outline colour would show at the edges if any outline were drawn.
    list.setColour (juce::ListBox::outlineColourId, juce::Colours::red);
    list.setRowHeight (20);
    list.cutSize = 10.0f;
    // Fixed geometry for the pixel probes: 20 px rows, a 10 px cut and a 200 x 100 list.
    list.setBoundsFloat (0.0f, 0.0f, 200.0f, 100.0f);

    const juce::SharedResourcePointer<VanticColors> colors;
    const auto image = snapshot (list);

    // Outside the cut shape the corners show slot 2.
    EXPECT_TRUE (rgbNear (image.getPixelAt (1, 1), colors->slot (2))) << "top-left corner cut";
    EXPECT_TRUE (rgbNear (image.getPixelAt (198, 98), colors->slot (2))) << "bottom-right corner cut";
    EXPECT_TRUE (rgbNear (image.getPixelAt (198, 1), colors->slot (60)));
    // The four rows take 80 px; below them the body colour continues.
    EXPECT_TRUE (rgbNear (image.getPixelAt (150, 90), colors->slot (60))) << "below the four rows";

    // The top, left and right edge midpoints show no red, so no outline is drawn.
    for (const auto point : { juce::Point<int> (100, 0), juce::Point<int> (0, 50), juce::Point<int> (199, 50) })
        EXPECT_FALSE (rgbNear (image.getPixelAt (point.x, point.y), juce::Colours::red)) << point.toString();

    // Rows: inputs 1 and 2 are on, so their tick boxes carry the white tick; 3 and 4 not.
    const auto tickBox = [&] (int row) { return image.getClippedImage ({ 5, row * 20 + 2, 15, 16 }); };
    const auto hasTick = [&] (int row) {
        const auto box = tickBox (row);

        for (int y = 0; y < box.getHeight(); ++y)
            for (int x = 0; x < box.getWidth(); ++x)
                if (rgbNear (box.getPixelAt (x, y), colors->slot (9), 40))
                    return true;

        return false;
    };

    EXPECT_TRUE (hasTick (0));
    EXPECT_TRUE (hasTick (1));
    EXPECT_FALSE (hasTick (2));
    EXPECT_FALSE (hasTick (3));
    // An unticked box shows slot 34 inside.
    EXPECT_TRUE (rgbNear (tickBox (3).getPixelAt (7, 8), colors->slot (34)));
}
