/*
 * Tests the editor size rule: how heightForWidth turns a width into a height, how limitSize fits a
 * requested size to the limits, the display and the host, and how the two width searches invert
 * heightForWidth. Every case shares one ratio and one set of limits through request(). The checks
 * are that heights match JUCE's aspect-ratio constrainer at every allowed width, that a table of
 * requests gives the expected sizes, and that each result is its own fixed point.
 */
#include <gtest/gtest.h>

#include "framework/gui/editor/EditorSizeRule.h"

#include <juce_gui_basics/juce_gui_basics.h>

using namespace EditorSizeRule;

namespace
{
    constexpr float productRatio = 0.565f;
    // Smallest and largest width and height; each height is its width times productRatio, e.g.
    // 4000 × 0.565 = 2260.
    const Limits productLimits { 1000, 565, 4000, 2260 };

    // A request carrying only a size, with no display area, no host height and not Live, so only
    // the limits and the ratio can change it.
    Request request (Size size)
    {
        Request r;
        r.size = size;
        r.ratio = productRatio;
        r.limits = productLimits;
        return r;
    }
}

TEST (EditorSizeRule, HeightsAreTheConstrainersAndEveryWidthIsAFixedPoint)
{
    // The heights are those JUCE's constrainer gives the host and the corner resizer, so a
    // size either of them proposes is never changed again.
    juce::ComponentBoundsConstrainer constrainer;
    // JUCE's ratio is width over height, the inverse of the rule's height-over-width ratio.
    constrainer.setFixedAspectRatio (1.0 / (double) productRatio);
    constrainer.setSizeLimits (1, 1, 1 << 14, 1 << 14);

    EXPECT_EQ (heightForWidth (1250, productRatio), 706);
    EXPECT_EQ (heightForWidth (4000, productRatio), 2260);
    EXPECT_EQ (heightForWidth (1000, productRatio), 565);

    for (int width = 1000; width <= 4000; ++width)
    {
        const Size size { width, heightForWidth (width, productRatio) };

        auto bounds = juce::Rectangle<int> (0, 0, width, 1);
        // Only the right edge counts as dragged, so the constrainer keeps the width and derives
        // the height, as a resizer dragged sideways would.
        constrainer.checkBounds (bounds, {}, {}, false, false, false, true);
        ASSERT_EQ (bounds.getHeight(), size.height) << width;

        auto visible = request (size);
        // A display area large enough that its 95 % and 85 % bounds (7600 × 4250) lie beyond the
        // largest size, so this request should come back unchanged as well.
        visible.displayArea = juce::Rectangle<int> (0, 0, 8000, 5000);
        ASSERT_EQ (limitSize (request (size)), size) << width;
        ASSERT_EQ (limitSize (visible), size) << width;
    }
}

TEST (EditorSizeRule, SizesTable)
{
    struct Case
    {
        const char* what;
        Size size;
        std::optional<juce::Rectangle<int>> display;
        // A container height, which only changes the result when hostIsAbletonLive is set: 600
        // gives a width of 600 / 0.565 ≈ 1062.
        std::optional<int> hostHeight;
        bool live;
        Size expected;
    };

    const Case cases[] = {
        // 0.95 × 1440 = 1368 wide and 0.85 × 900 = 765 high: the height limit holds, and the
        // width follows it (not 1368 × 772, which is taller than the display allows).
        { "the example display", { 2000, 1130 }, juce::Rectangle<int> (0, 0, 1440, 900), {}, false, { 1354, 765 } },
        { "an ultrawide display", { 3000, 1695 }, juce::Rectangle<int> (0, 0, 2560, 1080), {}, false, { 1625, 918 } },
        { "a display's user area counts, not its origin", { 1250, 706 }, juce::Rectangle<int> (1920, 40, 1280, 720), {}, false, { 1084, 612 } },
        { "a size within the display stays", { 1600, 904 }, juce::Rectangle<int> (0, 0, 1920, 1080), {}, false, { 1600, 904 } },
        { "a taller drag widens", { 1300, 800 }, {}, {}, false, { 1416, 800 } },
        { "a wider drag heightens", { 1500, 700 }, {}, {}, false, { 1500, 847 } },
        { "above the largest size", { 5000, 2825 }, {}, {}, false, { 4000, 2260 } },
        { "below the smallest size", { 800, 452 }, {}, {}, false, { 1000, 565 } },
        { "Live fits its container's height", { 1250, 706 }, {}, 600, true, { 1062, 600 } },
        { "Live with room to spare", { 1250, 706 }, {}, 800, true, { 1250, 706 } },
        { "other hosts ignore the container", { 1250, 706 }, {}, 600, false, { 1250, 706 } },
    };

    for (const auto& c : cases)
    {
        auto r = request (c.size);
        r.displayArea = c.display;
        r.hostHeight = c.hostHeight;
        r.hostIsAbletonLive = c.live;

        const auto result = limitSize (r);
        EXPECT_EQ (result.width, c.expected.width) << c.what;
        EXPECT_EQ (result.height, c.expected.height) << c.what;
        // Whatever limit acted, the result stays on the ratio's curve.
        EXPECT_EQ (result.height, heightForWidth (result.width, productRatio)) << c.what;

        if (c.display.has_value())
        {
            EXPECT_LE (result.width, 0.95 * c.display->getWidth()) << c.what;
            EXPECT_LE (result.height, 0.85 * c.display->getHeight()) << c.what;
        }

        // The result is the rule's own fixed point: a second pass changes nothing.
        r.size = result;
        EXPECT_EQ (limitSize (r), result) << c.what;
    }
}

TEST (EditorSizeRule, WidthSearchesBracketAHeight)
{
    for (const auto ratio : { 0.565f, 0.5f, 1.4f })
    {
        // The step of 7 keeps the loop short while still sampling many heights, and the ratio 1.4
        // covers heights greater than widths.
        for (int height = 100; height <= 3000; height += 7)
        {
            const auto narrowest = narrowestWidthReaching (height, ratio);
            EXPECT_GE (heightForWidth (narrowest, ratio), height);
            // One pixel narrower falls short, so the search gives the smallest width that reaches
            // the height.
            EXPECT_LT (heightForWidth (narrowest - 1, ratio), height);

            const auto widest = widestWidthWithin (height, ratio);
            EXPECT_LE (heightForWidth (widest, ratio), height);
            EXPECT_GT (heightForWidth (widest + 1, ratio), height);
        }
    }
}
