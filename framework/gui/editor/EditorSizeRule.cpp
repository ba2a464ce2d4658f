/*
 * Implements the fixed-ratio size rule. heightForWidth is the single rounding formula, and the two
 * width searches invert it exactly. limitSize applies the Live, ratio, limit and display steps in
 * that order, working in widths and deriving the height only at the end.
 */
#include "framework/gui/editor/EditorSizeRule.h"

namespace EditorSizeRule
{
    namespace
    {
        float usableRatio (float ratio) noexcept
        {
            // A zero, negative, NaN or infinite ratio falls back to 0.5.
            return ratio > 0.0f && std::isfinite (ratio) ? ratio : 0.5f;
        }
    }

    int heightForWidth (int width, float ratio) noexcept
    {
        // The constrainer keeps width / height at 1 / ratio and rounds the height the same way.
        return juce::roundToInt ((double) width / (1.0 / (double) usableRatio (ratio)));
    }

    int narrowestWidthReaching (int height, float ratio) noexcept
    {
        ratio = usableRatio (ratio);
        // Because of rounding the division is only an estimate. The loops step down to the
        // narrowest width still reaching height, then up until one does; a height of 0 or less
        // gives 1.
        auto width = juce::jmax (1, (int) std::ceil ((double) height / (double) ratio));

        while (width > 1 && heightForWidth (width - 1, ratio) >= height)
            --width;

        while (heightForWidth (width, ratio) < height)
            ++width;

        return width;
    }

    int widestWidthWithin (int height, float ratio) noexcept
    {
        ratio = usableRatio (ratio);
        // The same correction: the widest width whose height still fits, but never below 1, even
        // when width 1 is already too tall.
        auto width = juce::jmax (1, (int) std::floor ((double) height / (double) ratio));

        while (width > 1 && heightForWidth (width, ratio) > height)
            --width;

        while (heightForWidth (width + 1, ratio) <= height)
            ++width;

        return width;
    }

    Size limitSize (const Request& request) noexcept
    {
        const auto ratio = usableRatio (request.ratio);
        auto width = request.size.width;
        auto height = request.size.height;

        if (request.hostIsAbletonLive && request.hostHeight.has_value() && *request.hostHeight > 0
            && *request.hostHeight < height)
        {
            width = widestWidthWithin (*request.hostHeight, ratio);
            height = heightForWidth (width, ratio);
        }

        // With ratio 0.5 and a size of 1000 by 600, 600 exceeds 500, so the width grows to 1200.
        if (height > heightForWidth (width, ratio))
            width = narrowestWidthReaching (height, ratio);

        const auto& limits = request.limits;
        const auto minWidth = juce::jmax (limits.minWidth, narrowestWidthReaching (limits.minHeight, ratio));
        const auto maxWidth = juce::jmin (limits.maxWidth, widestWidthWithin (limits.maxHeight, ratio));

        // Contradictory limits are skipped rather than applied.
        if (minWidth <= maxWidth)
            width = juce::jlimit (minWidth, maxWidth, width);

        if (request.displayArea.has_value() && ! request.displayArea->isEmpty())
        {
            const auto& area = *request.displayArea;
            const auto fitWidth = (int) std::floor (0.95 * area.getWidth());
            const auto fitHeight = (int) std::floor (0.85 * area.getHeight());
            // Applied after the limits, so a small display can push the width below minWidth.
            width = juce::jmin (width, fitWidth, widestWidthWithin (fitHeight, ratio));
        }

        width = juce::jmax (1, width);
        return { width, heightForWidth (width, ratio) };
    }
}
