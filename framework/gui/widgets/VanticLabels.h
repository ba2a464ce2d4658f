#pragma once

#include "framework/gui/widgets/FloatPrecision.h"

/** A caption: not editable and transparent to the mouse, so clicks reach what lies below.
    Owners set its font and colour. */
class VanticLabel : public FloatPrecisionLabel
{
public:
    /** Named after the text: "GATE" gives the component name "gate_label". */
    VanticLabel (const juce::String& text, juce::Justification justification);
    VanticLabel (const juce::String& name, const juce::String& text, juce::Justification justification);
};

class VanticCentredLabel : public VanticLabel
{
public:
    VanticCentredLabel (const juce::String& name, const juce::String& text);
};
