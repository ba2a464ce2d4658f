#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

/** The size rule of a resizable editor with a fixed aspect ratio.

    A size "has the ratio" when its height is the editor's height for its width: the width
    divided by (1 / ratio), rounded, which is exactly what JUCE's bounds constrainer makes of
    a fixed aspect ratio of 1 / ratio. Such a size is a fixed point of the rule, so a host or
    the corner resizer that proposes one never sees it changed. */
namespace EditorSizeRule
{
    struct Size
    {
        int width = 0;
        int height = 0;

        bool operator== (const Size& other) const noexcept { return width == other.width && height == other.height; }
        bool operator!= (const Size& other) const noexcept { return ! operator== (other); }
    };

    struct Limits
    {
        int minWidth = 1, minHeight = 1;
        int maxWidth = 1 << 14, maxHeight = 1 << 14;
    };

    /** Everything the rule looks at. */
    struct Request
    {
        Size size;          // the editor's size now
        float ratio = 0.5f; // height / width
        Limits limits;
        /** The user area of the display showing the editor; only while it is visible. */
        std::optional<juce::Rectangle<int>> displayArea;
        /** The height of the window that holds the editor, when it has one. */
        std::optional<int> hostHeight;
        bool hostIsAbletonLive = false;
    };

    /** The height that goes with a width at the ratio. */
    int heightForWidth (int width, float ratio) noexcept;

    /** The narrowest width whose height is at least height. */
    int narrowestWidthReaching (int height, float ratio) noexcept;

    /** The widest width whose height is at most height (at least 1). */
    int widestWidthWithin (int height, float ratio) noexcept;

    /** The size the editor takes for a request; it always has the ratio:
        1. Ableton Live only: an editor taller than the window holding it is fitted to that
           window's height.
        2. The size is made to have the ratio, taking the larger of the two sides: a height
           beyond the width's grows the width to match.
        3. The size is kept within the limits.
        4. While the editor is visible, it is fitted within 0.95 of the display's width and
           0.85 of its height. */
    Size limitSize (const Request& request) noexcept;
}
