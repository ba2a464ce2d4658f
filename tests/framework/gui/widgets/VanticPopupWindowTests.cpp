/*
 * Checks VanticPopupWindow and VanticBackgroundVeil inside a white editor of a given size. It
 * covers the popup's close button and cut corner, which size themselves from the parent's shape,
 * the background and cross it paints, the order of its open and close callbacks, and the veil's
 * dimming and press capture. Components are placed with float bounds, and the results are read
 * from path vertices, snapshots and a callback log.
 */
#include <gtest/gtest.h>

#include "tests/support/GuiTestSupport.h"
#include "framework/gui/widgets/VanticPopupWindow.h"

using namespace guitest;

namespace
{
    /** The editor's stand-in, white so that the veil's dimming shows. */
    struct Editor : StandInEditor
    {
        Editor (int w, int h) : StandInEditor (w, h, juce::Colours::white) {}
    };

    // Adds the fractional offset kept by the float-precision base to the integer position, giving
    // the component's exact top-left corner in its parent.
    juce::Point<float> floatPosition (const juce::Component& c, const FloatPrecision& f)
    {
        return c.getPosition().toFloat() + f.offsetFloat;
    }
}

TEST (VanticPopupWindow, CloseButtonAndCutSizeThemselvesFromTheParent)
{
    struct Case
    {
        int pw, ph;
        float side, cut;
    };
    // Landscape 1250 × 706 gives a side of 0.04 × 706 = 28.24 and a cut of 0.01 × 1250 = 12.5.
    // Portrait 600 × 900 gives 0.05 × 600 = 30 and 0.01 × 900 = 9.
    const Case cases[] = {
        { 1250, 706, 28.24f, 12.5f }, // landscape: 0.04 × height, cut 0.01 × width
        { 600, 900, 30.0f, 9.0f },    // portrait: 0.05 × width, cut 0.01 × height
    };

    for (const auto& c : cases)
    {
        Editor editor (c.pw, c.ph);
        VanticPopupWindow popup;
        editor.addChildComponent (popup);
        // Fractional bounds make the popup's offsetFloat non-zero, so both the button placement
        // and the path must take it into account.
        popup.setBoundsFloat (300.5f, 150.25f, 420.0f, 250.0f);

        const auto& quit = popup.quitButton;
        EXPECT_NEAR (quit.widthFloat, c.side, 1.0e-3f) << c.pw;
        EXPECT_NEAR (quit.heightFloat, c.side, 1.0e-3f);

        // The close button sits 0.3 × side from the popup's top and right edges: 8.472 for the
        // landscape case and 9 for the portrait one.
        const auto inset = 0.3f * c.side;
        const auto quitAt = floatPosition (quit, quit);
        EXPECT_NEAR (quitAt.y - popup.offsetFloat.y, inset, 1.0e-3f);
        EXPECT_NEAR (popup.offsetFloat.x + popup.widthFloat - (quitAt.x + quit.widthFloat), inset, 1.0e-3f);

        // The outline: square corners except the bottom right, cut by legs of c.
        std::vector<juce::Point<float>> corners;
        // Close elements carry no point and are skipped. The remaining vertices run clockwise from
        // the top left, with the bottom-right corner replaced by the two ends of the cut.
        for (juce::Path::Iterator it (popup.backgroundPath); it.next();)
            if (it.elementType != juce::Path::Iterator::closePath)
                corners.push_back ({ it.x1, it.y1 });

        const auto x = popup.offsetFloat.x, y = popup.offsetFloat.y, w = 420.0f, h = 250.0f;
        const std::vector<juce::Point<float>> expected { { x, y }, { x + w, y }, { x + w, y + h - c.cut }, { x + w - c.cut, y + h }, { x, y + h } };
        ASSERT_EQ (corners.size(), expected.size());

        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_LT (corners[i].getDistanceFrom (expected[i]), 1.0e-3f) << c.pw << " corner " << i;
    }
}

TEST (VanticPopupWindow, PaintsItsBackgroundWithTheCutCorner)
{
    Editor editor (1250, 706);
    VanticPopupWindow popup;
    editor.addAndMakeVisible (popup);
    popup.setBoundsFloat (100.0f, 100.0f, 400.0f, 200.0f);

    const auto image = snapshot (popup);
    EXPECT_EQ (image.getPixelAt (200, 100).getARGB(), 0xff111111u);
    // With a cut of 12.5 the diagonal runs from (400, 187.5) to (387.5, 200), removing points
    // where x + y goes above 587.5. Pixel (397, 197) sums to 594, so it is transparent, while (3,
    // 197) on the bottom-left corner stays filled.
    EXPECT_EQ (image.getPixelAt (397, 197).getAlpha(), 0); // inside the 12.5 cut
    EXPECT_EQ (image.getPixelAt (3, 197).getARGB(), 0xff111111u);

    // The close button's cross, grey at rest, white while hovered.
    auto& quit = popup.quitButton;
    // The most opaque pixel of the resting button is taken as the cross colour.
    EXPECT_TRUE (rgbNear (mostOpaquePixel (snapshot (quit)), juce::Colour (0xff969696)));
    quit.setState (juce::Button::buttonOver);
    const auto hovered = snapshot (quit);
    // The cross passes through the button's centre, so the centre pixel shows its colour while
    // hovered.
    EXPECT_TRUE (rgbNear (hovered.getPixelAt (quit.getWidth() / 2, quit.getHeight() / 2), juce::Colours::white));
}

TEST (VanticPopupWindow, OpensAndClosesByTheProtocol)
{
    Editor editor (1250, 706);
    VanticPopupWindow popup;
    editor.addChildComponent (popup);

    // The subclass logs its override into the same list as the callbacks, so the whole open
    // sequence can be checked in one comparison.
    struct Opened : VanticPopupWindow
    {
        void onWindowOpenAdditional() override { log->push_back ("additional"); }
        std::vector<std::string>* log = nullptr;
    } derived;

    std::vector<std::string> log;
    derived.log = &log;
    editor.addChildComponent (derived);
    derived.onWindowOpen = [&] { log.push_back (derived.isVisible() ? "open, visible" : "open, hidden"); };
    derived.onWindowClose = [&] { log.push_back (derived.isVisible() ? "close, visible" : "close, hidden"); };

    // Opening brings the window to the front, making it the editor's last child.
    derived.openWindow();
    EXPECT_EQ (editor.getChildComponent (editor.getNumChildComponents() - 1), &derived);

    // The close button closes it.
    derived.setBoundsFloat (100.0f, 100.0f, 400.0f, 200.0f);
    // The bounds are set first so that the close button has a laid-out size to be clicked.
    click (derived.quitButton, leftButton);

    EXPECT_FALSE (derived.isVisible());
    // onWindowOpen runs once the window is visible and before onWindowOpenAdditional, and
    // onWindowClose runs once it is already hidden.
    EXPECT_EQ (log, (std::vector<std::string> { "open, visible", "additional", "close, hidden" }));
}

TEST (VanticBackgroundVeil, DimsWhatIsBelowAndTakesEveryPress)
{
    Editor editor (300, 200);
    juce::TextButton below ("below");
    VanticBackgroundVeil veil;
    editor.addAndMakeVisible (below);
    editor.addAndMakeVisible (veil);
    below.setBounds (50, 50, 100, 50);
    veil.setBoundsFloat (0.0f, 0.0f, 300.0f, 200.0f);

    int presses = 0;
    veil.callbackOnMouseDown = [&] { ++presses; };

    // Presses land on the veil, never on the button below it.
    EXPECT_EQ (editor.getComponentAt (100, 75), &veil);
    click (veil, leftButton, { 100.0f, 75.0f });
    click (veil, rightButton, { 10.0f, 10.0f });
    // The callback fires for a right press as well as a left one.
    EXPECT_EQ (presses, 2);

    // Black at alpha 0.7 over white.
    below.setVisible (false);
    // The button is hidden so that the sampled pixel has only the veil over plain white.
    const auto image = snapshot (editor);
    const auto grey = image.getPixelAt (150, 100);
    // Black at 0.7 over white leaves 255 × 0.3 = 76.5 in each channel.
    EXPECT_NEAR (grey.getRed(), 76.5, 1.0);
    EXPECT_EQ (grey.getRed(), grey.getGreen());
    EXPECT_EQ (grey.getRed(), grey.getBlue());
}

TEST (VanticBackgroundVeil, RoundedCornersLeaveTheCornersClear)
{
    VanticBackgroundVeil veil;
    veil.roundedCorners = true;
    veil.cornerSizeFactor = 0.025f * 4.0f;
    veil.setBoundsFloat (0.0f, 0.0f, 400.0f, 200.0f);

    const auto image = snapshot (veil);
    // With roundedCorners set, the top-left pixel falls outside the rounded shape, while the
    // centre carries the veil's 0.7 alpha rounded to a byte.
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (200, 100).getAlpha(), (juce::uint8) juce::roundToInt (0.7f * 255.0f));
}
