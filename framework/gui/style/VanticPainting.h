#pragma once

#include <juce_graphics/juce_graphics.h>

/** Small drawing rules that several kit widgets share. */
namespace VanticPainting
{
    /** The rectangle (x + d, y + d, w - 2d, h - 2d), never narrower or lower than 0. */
    juce::Rectangle<float> insetFace (juce::Rectangle<float> area, float d) noexcept;

    /** A face with a soft shadow to its lower right, as the tooltips and value labels draw
        it: with c = 0.04 h, three black shadows at alpha 0.15 shifted by 3c, 2c and c, then
        the face, all of size (w - 3c, h - 3c) with corner size 0.05 h. */
    void fillShadowedFace (juce::Graphics&, juce::Rectangle<float> area, juce::Colour face);

    /** The rectangle with its bottom-right corner cut off by a 45-degree edge with legs of
        bottomRightCut, and its top-left corner likewise by topLeftCut (none when 0): the
        shape of popups, popup buttons, boxes and lists. */
    juce::Path cutCornerShape (juce::Rectangle<float> area, float bottomRightCut, float topLeftCut = 0.0f);

    /** Palette slot of a tool-bar button's icon or text: 123 disabled, 9 pressed, 10 with
        the pointer over it, 12 otherwise. */
    int toolBarStateSlot (bool enabled, bool pressed, bool pointerOver) noexcept;
}
