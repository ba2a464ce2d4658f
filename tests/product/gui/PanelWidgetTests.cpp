/*
 * Tests panel widgets by painting them off screen and reading pixels back. Each test walks a table
 * of cases: it sets the widget's state, paints the widget alone or takes a snapshot of it, and
 * compares the grey or alpha at chosen points with the case's values. The buttons keep their
 * toggle state from one case to the next, so every case sets it before painting.
 */
#include "tests/product/gui/ProductEditorTestSupport.h"

#include "product/gui/CabSubsection.h"
#include "product/gui/SectionsBar.h"
#include "product/gui/SharedImageWidgets.h"

using namespace producteditortest;

namespace
{
    /** A widget painted alone into a 100 × 100 picture, as its parent would paint it. */
    template <typename Button>
    juce::Image paintButtonAlone (Button& button, bool over, bool down)
    {
        // The picture starts cleared, so any pixel the button leaves alone keeps alpha 0; the
        // centre and cut-corner checks rely on this.
        juce::Image picture (juce::Image::ARGB, 100, 100, true);
        juce::Graphics g (picture);
        // Called directly, so hover and press come from the case and not from the mouse.
        button.paintButton (g, over, down);
        return picture;
    }

    // Equal channels and full alpha, so comparing a pixel with this also requires it to be fully
    // opaque.
    juce::Colour grey (juce::uint8 level) { return juce::Colour (level, level, level); }

    bool isBlank (const juce::Image& picture)
    {
        // Returns false at the first pixel with any coverage; a picture with no pixels counts as
        // blank.
        for (int y = 0; y < picture.getHeight(); ++y)
            for (int x = 0; x < picture.getWidth(); ++x)
                if (picture.getPixelAt (x, y).getAlpha() != 0)
                    return false;

        return true;
    }
}

TEST (CabStandbyButton, IconGreyTellsStateHoverAndPress)
{
    CabStandbyButton button ("Cab on button");
    button.setBoundsFloat (0.0f, 0.0f, 100.0f, 100.0f);

    struct Case
    {
        bool on, over, down;
        juce::uint8 grey;
    };
    // A press gives 210 whether on or off; hover alone gives 190 when on and 125 when off; at rest
    // it is 160 when on and 60 when off.
    const Case cases[] = {
        { true, false, true, 210 },
        { false, false, true, 210 },
        { true, true, true, 210 },
        { true, true, false, 190 },
        { false, true, false, 125 },
        { true, false, false, 160 },
        { false, false, false, 60 },
    };

    for (const auto& c : cases)
    {
        button.setToggleState (c.on, juce::dontSendNotification);
        const auto picture = paintButtonAlone (button, c.over, c.down);

        // The bar through the opening at the top: from 0.29 to 0.09 above the centre.
        EXPECT_EQ (picture.getPixelAt (50, 32), grey (c.grey))
            << "on " << c.on << " over " << c.over << " down " << c.down;
        // The circle's bottom, and nothing in its middle.
        EXPECT_EQ (picture.getPixelAt (50, 73), grey (c.grey));
        // The circle is drawn as a ring, so a filled disc would fail here.
        EXPECT_EQ (picture.getPixelAt (50, 50).getAlpha(), 0);
    }
}

TEST (TolvePopupTwoDecimalsEditableValueLabel, CutsAfterTheSecondDecimal)
{
    struct Case
    {
        float value;
        const char* text;
    };
    // These values show truncation rather than rounding: 0.999 gives "0.99", where rounding would
    // give "1.00", and 0.456 gives "0.45".
    const Case cases[] = { { 0.999f, "0.99" }, { 0.0f, "0.00" }, { 1.0f, "1.00" }, { 0.5f, "0.50" }, { 0.456f, "0.45" }, { 0.01f, "0.01" } };

    TolvePopupTwoDecimalsEditableValueLabel label;

    for (const auto& c : cases)
    {
        label.setValue (c.value);
        // Both the stored text and the shown text must match after every setValue.
        EXPECT_EQ (label.valueText, c.text) << c.value;
        EXPECT_EQ (label.valueLabel.getText(), c.text) << c.value;
    }
}

TEST (SectionButton, OutlineAndIconGreyAndHoverTint)
{
    SectionButton button ("amp section", "amp_icon");
    button.lineThickness = 3.0f;
    button.setBoundsFloat (0.0f, 0.0f, 100.0f, 100.0f);
    // The icon-brightness check below needs a loaded icon, so the test stops here without one.
    ASSERT_TRUE (button.icon.isValid());

    // The expected colours are read from the button's own palette, so the test follows whatever
    // that palette holds.
    const auto background = button.vanticColors->slot (110);
    const auto tint = button.vanticColors->slot (134);

    struct Case
    {
        bool on, over, down;
        juce::uint8 grey;
        float alpha;
    };
    // The grey follows only the toggle, 200 on and 55 off; the tint's strength grows with hover
    // and press. For example, on with hover and press mixes the background 15 % toward the tint.
    const Case cases[] = {
        { true, false, false, 200, 0.0f },
        { false, false, false, 55, 0.0f },
        { true, true, false, 200, 0.11f },
        { true, true, true, 200, 0.15f },
        { false, true, false, 55, 0.035f },
        { false, false, true, 55, 0.05f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("on ") + (c.on ? "1" : "0") + " over " + (c.over ? "1" : "0") + " down " + (c.down ? "1" : "0"));
        button.setToggleState (c.on, juce::dontSendNotification);
        const auto picture = paintButtonAlone (button, c.over, c.down);

        // The outline: 3 pixels wide, inset by 9, so rows 8 and 9 are fully covered.
        EXPECT_EQ (picture.getPixelAt (50, 9), grey (c.grey));
        EXPECT_EQ (picture.getPixelAt (9, 50), grey (c.grey));
        // The icon takes the outline's grey.
        EXPECT_NEAR (brightestIn (picture, { 15, 15, 70, 70 }), (float) c.grey, 1.0f);

        // Inside the outline, clear of the icon: the background under the tint.
        const auto inside = picture.getPixelAt (12, 88);
        // An alpha of 0 gives the background itself, so resting cases expect no tint.
        const auto expected = background.interpolatedWith (tint, c.alpha);
        EXPECT_TRUE (guitest::rgbNear (inside, expected, 1));

        // The bottom-right corner is cut: the diagonal leaves the corner itself unpainted.
        EXPECT_EQ (picture.getPixelAt (89, 89).getAlpha(), 0);
    }
}

TEST (SharedImageWidgets, DrawNothingWithoutTheirPictures)
{
    // None of these widgets has been given a picture.
    VanticSharedPngToggleOneAssetButton footSwitch ("switch", true);
    VanticSharedPngOnlyOnToggleButton boost ("boost", false, true);
    MorvaldenKnob knob ("knob");
    Knob stripKnob ("strip knob");
    SharedPngOnlyOnLed lamp ("lamp");
    lamp.isOn = true;

    for (auto* widget : std::initializer_list<juce::Component*> { &footSwitch, &boost, &knob, &stripKnob, &lamp })
    {
        widget->setBounds (0, 0, 100, 100);
        widget->setVisible (true);
        EXPECT_TRUE (isBlank (guitest::snapshot (*widget))) << widget->getName();
    }

    // Without a picture the asset sizes stay at 1.
    EXPECT_EQ (knob.assetWidth, 1);
    EXPECT_EQ (footSwitch.assetHeight, 1);
}

TEST (VanticSharedPngToggleOneAssetButton, ShowsTheUpperHalfWhileDisabledAndFollowsTheToggleOtherwise)
{
    // A two-frame picture: white above (off), black below (on).
    juce::Image picture (juce::Image::ARGB, 20, 40, true);
    // White fills rows 0 to 19 and black fills rows 20 to 39; one frame is half of the 40-pixel
    // height, which is why assetHeight reads 20.
    picture.clear ({ 0, 0, 20, 20 }, juce::Colours::white);
    picture.clear ({ 0, 20, 20, 20 }, juce::Colours::black);

    VanticSharedPngToggleOneAssetButton button ("switch", false);
    button.setBoundsFloat (0.0f, 0.0f, 20.0f, 20.0f);
    button.setVisible (true);
    button.getSharedAsset (&picture);
    EXPECT_EQ (button.assetHeight, 20);

    const auto shown = [&] { return guitest::snapshot (button).getPixelAt (10, 10); };

    EXPECT_EQ (shown(), juce::Colours::white);
    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (shown(), juce::Colours::black);
    // Disabling brings back the upper frame even though the toggle is still on; enabling again
    // restores black without touching the toggle.
    button.setEnabled (false);
    EXPECT_EQ (shown(), juce::Colours::white);
    button.setEnabled (true);
    EXPECT_EQ (shown(), juce::Colours::black);
}
