/*
 * Draws the corner resizer as a grey hook scaled from the corner's height: a vertical stroke near
 * the right edge that curves into a horizontal one, with rounded ends.
 */
#include "product/gui/NewLookAndFeel.h"

void NewLookAndFeel::drawCornerResizer (juce::Graphics& g, int width, int height, bool, bool)
{
    const auto w = (float) width, h = (float) height;

    juce::Path mark;
    mark.startNewSubPath (w - 0.25f * h, 0.06f * h);
    mark.lineTo (w - 0.25f * h, 0.4f * h);
    mark.quadraticTo (w - 0.25f * h, 0.75f * h, w - 0.6f * h, 0.75f * h);
    mark.lineTo (0.06f * h, 0.75f * h);

    g.setColour (juce::Colours::grey);
    g.strokePath (mark, juce::PathStrokeType (0.12f * h, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
