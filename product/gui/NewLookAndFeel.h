#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The editor's look: JUCE's default look with the product's corner-resizer mark, a grey
    rounded hook in the bottom-right corner, the same in every state. */
class NewLookAndFeel : public juce::LookAndFeel_V4
{
public:
    void drawCornerResizer (juce::Graphics&, int w, int h, bool isMouseOver, bool isMouseDragging) override;
};
