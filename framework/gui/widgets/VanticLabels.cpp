/*
 * Builds captions that cannot be edited and that ignore the mouse. The text-only constructor names
 * the component after its lowercased text, and the centred variant fixes the justification.
 */
#include "framework/gui/widgets/VanticLabels.h"

VanticLabel::VanticLabel (const juce::String& text, juce::Justification justificationType)
    : VanticLabel (text.toLowerCase() + "_label", text, justificationType)
{
}

VanticLabel::VanticLabel (const juce::String& name, const juce::String& text, juce::Justification justificationType)
    : FloatPrecisionLabel (name, text)
{
    setJustificationType (justificationType);
    setEditable (false, false);
    // Neither the label nor its children take clicks, so presses reach the component below.
    setInterceptsMouseClicks (false, false);
}

VanticCentredLabel::VanticCentredLabel (const juce::String& name, const juce::String& text)
    : VanticLabel (name, text, juce::Justification::centred)
{
}
