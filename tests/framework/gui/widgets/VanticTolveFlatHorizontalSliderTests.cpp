/*
 * Checks the flat horizontal slider's geometry, its stroke colour in each mouse state, and that a
 * silent value change still moves the thumb. A fixture builds a 0–1 slider at 200 × 40 and tests
 * for the thumb by sampling the row of its flat top edge. Expected colours come from palette
 * slots.
 */
#include <gtest/gtest.h>

#include "tests/support/GuiTestSupport.h"
#include "framework/gui/widgets/VanticTolveFlatHorizontalSlider.h"

using namespace guitest;

namespace
{
    // 200 × 40: inset 4, thumb diameter 26 (r = 13), stroke 3.2. The thumb's top edge runs
    // at y = 20 - 13 cos 30° = 8.74, from cx - 6.5 to cx + 6.5.
    constexpr float r = 13.0f;
    // A travel of 200 − 2 × 4 − 26 = 166 puts the thumb centre at 17.26 for value 0, at 183.26 for
    // value 1 and at 100.26 for value 0.5.
    constexpr float minCentre = 4.0f + 0.02f * r + r;                // 17.26
    constexpr float maxCentre = minCentre + (200.0f - 8.0f - 26.0f); // 183.26
    // Thirteen times cos 30° is 11.258. Because the check at the opposite end must fail, only the
    // thumb is expected to paint this row.
    constexpr float topEdge = 20.0f - 11.258f;

    struct Fixture
    {
        Fixture()
        {
            // A step of 0.01 makes 0.5 an exact value for the hold and drag tests.
            slider.setRange (0.0, 1.0, 0.01);
            slider.setBoundsFloat (0.0f, 0.0f, 200.0f, 40.0f);
            slider.setVisible (true);
        }

        bool thumbAt (const juce::Image& image, float centre) const
        {
            // Above 200 alpha counts as covered, which leaves room for antialiased edges.
            return pixel (image, centre, topEdge).getAlpha() > 200;
        }

        VanticTolveFlatHorizontalSlider slider { "mix" };
        juce::SharedResourcePointer<VanticColors> colours;
    };
}

TEST (VanticTolveFlatHorizontalSlider, ThumbCornersOvershootTheTrackEndsByTwoPercentOfTheRadius)
{
    Fixture f;

    f.slider.setValue (0.0, juce::sendNotificationSync);
    auto image = snapshot (f.slider);
    EXPECT_TRUE (f.thumbAt (image, minCentre));
    EXPECT_FALSE (f.thumbAt (image, maxCentre));
    EXPECT_NEAR (f.slider.hexagonPath.getBounds().getX(), 4.0f, 1.0e-4f); // the track starts at the inset

    f.slider.setValue (1.0, juce::sendNotificationSync);
    image = snapshot (f.slider);
    EXPECT_TRUE (f.thumbAt (image, maxCentre));
    EXPECT_FALSE (f.thumbAt (image, minCentre));
    // At value 1 the path reaches 0.02 × 13 = 0.26 past the inset line at 196.
    EXPECT_NEAR (f.slider.hexagonPath.getBounds().getRight(), 196.0f + 0.02f * r, 1.0e-4f);

    // The track runs through the middle at both ends of the travel.
    EXPECT_GT (pixel (image, 100.0f, 20.0f).getAlpha(), 200);
}

TEST (VanticTolveFlatHorizontalSlider, StrokeColourFollowsHoverAndHoldButNotTheRightButton)
{
    Fixture f;
    f.slider.setValue (0.5, juce::sendNotificationSync);
    // Column 30 is on the track well to the left of the thumb, whose centre is at 100.26 for value
    // 0.5.
    const auto trackPixel = [&] { return pixel (snapshot (f.slider), 30.0f, 20.0f); };

    // At rest the stroke uses slot 138, while hovered or held it uses 137, and while disabled 139.
    EXPECT_TRUE (rgbNear (trackPixel(), f.colours->slot (138)));

    enter (f.slider);
    EXPECT_TRUE (rgbNear (trackPixel(), f.colours->slot (137)));
    leave (f.slider);

    auto& component = static_cast<juce::Component&> (f.slider);
    // The press and release go straight to the component. The stroke keeps the hover slot while
    // held even though the mouse has left, and returns to rest on release.
    component.mouseDown (mouseEvent (f.slider, { 100.0f, 20.0f }, leftButton));
    EXPECT_TRUE (rgbNear (trackPixel(), f.colours->slot (137))) << "held";
    component.mouseUp (mouseEvent (f.slider, { 100.0f, 20.0f }, leftButton));
    EXPECT_TRUE (rgbNear (trackPixel(), f.colours->slot (138)));

    // A right drag changes neither the value nor the drawing.
    const auto before = snapshot (f.slider);
    drag (f.slider, rightButton, { 100.0f, 20.0f }, { 10.0f, 20.0f });
    EXPECT_DOUBLE_EQ (f.slider.getValue(), 0.5);
    const auto after = snapshot (f.slider);

    // Row 9 crosses the thumb just below its top edge near 8.74, so any movement of the thumb
    // would change it. Every third column is enough to catch that.
    for (int x = 0; x < 200; x += 3)
        ASSERT_EQ (before.getPixelAt (x, 9).getARGB(), after.getPixelAt (x, 9).getARGB()) << x;

    f.slider.setEnabled (false);
    EXPECT_TRUE (rgbNear (trackPixel(), f.colours->slot (139)));
}

TEST (VanticTolveFlatHorizontalSlider, ASilentValueChangeStillMovesTheThumb)
{
    Fixture f;
    f.slider.setValue (0.0, juce::sendNotificationSync);
    // No listener hears this change, yet the thumb must still be redrawn at the far end.
    f.slider.setValue (1.0, juce::dontSendNotification);

    EXPECT_TRUE (f.thumbAt (snapshot (f.slider), maxCentre));
}
