/*
 * Shared drawing helpers that work only on the area and values passed in and keep no state: an
 * inset that never goes negative, a face with stacked shadows, a palette slot for a tool-bar
 * button's state, and a cut-corner outline.
 */
#include "framework/gui/style/VanticPainting.h"

namespace VanticPainting
{
    juce::Rectangle<float> insetFace (juce::Rectangle<float> area, float d) noexcept
    {
        // Example: a 10 x 4 area inset by 3 gives width 4 and height 0, not -2.
        return { area.getX() + d, area.getY() + d,
                 juce::jmax (area.getWidth() - 2.0f * d, 0.0f), juce::jmax (area.getHeight() - 2.0f * d, 0.0f) };
    }

    void fillShadowedFace (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour face)
    {
        const auto x = area.getX(), y = area.getY(), h = area.getHeight();
        const auto c = 0.04f * h;
        const auto corner = 0.05f * h;
        const auto faceW = area.getWidth() - 3.0f * c, faceH = h - 3.0f * c;

        g.setColour (juce::Colours::black.withAlpha (0.15f));

        // The three shadows overlap, so the region nearest the face is covered three times and
        // comes out darkest. Example: h = 100 gives c = 4, shifts of 12, 8 and 4, and a face 88
        // high.
        for (const auto shift : { 3.0f * c, 2.0f * c, c })
            g.fillRoundedRectangle (x + shift, y + shift, faceW, faceH, corner);

        g.setColour (face);
        g.fillRoundedRectangle (x, y, faceW, faceH, corner);
    }

    int toolBarStateSlot (bool enabled, bool pressed, bool pointerOver) noexcept
    {
        // Disabled wins over pressed, and pressed over pointer-over.
        if (! enabled)
            return 123;
        if (pressed)
            return 9;
        if (pointerOver)
            return 10;
        return 12;
    }

    juce::Path cutCornerShape (juce::Rectangle<float> area, float bottomRightCut, float topLeftCut)
    {
        const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

        juce::Path shape;
        shape.startNewSubPath (x + topLeftCut, y);
        shape.lineTo (x + w, y);
        shape.lineTo (x + w, y + h - bottomRightCut);
        shape.lineTo (x + w - bottomRightCut, y + h);
        shape.lineTo (x, y + h);

        // With no top-left cut the path starts at (x, y), so closeSubPath ends it there without an
        // extra edge.
        if (topLeftCut > 0.0f)
            shape.lineTo (x, y + topLeftCut);

        shape.closeSubPath();
        return shape;
    }
}
