/*
 * Shows, under a name field, why a name was refused, and stays hidden while it has no text.
 * reasonForFileName works out which rule a refused name breaks by asking
 * StateFiles::isSafeFileStem. It checks the cases in a fixed order, and the first one that fits
 * gives the line.
 */
#include "framework/gui/widgets/VanticRefusalLine.h"

#include "framework/state/StateFiles.h"

VanticRefusalLine::VanticRefusalLine()
    : VanticCentredLabel ("refused name line", {})
{
    setColour (juce::Label::textColourId, vanticColors->slot (151));
    // A minimum scale of 1 means the text is never squeezed horizontally to fit.
    setMinimumHorizontalScale (1.0f);
    setVisible (false);
}

void VanticRefusalLine::showRefusal (const juce::String& text)
{
    setText (text, juce::dontSendNotification);
    // Setting the text and the visibility together means an empty refusal both clears and hides
    // the line.
    setVisible (text.isNotEmpty());
}

void VanticRefusalLine::clearRefusal()
{
    showRefusal ({});
}

void VanticRefusalLine::placeIn (juce::Rectangle<float> popup)
{
    const auto w = popup.getWidth(), h = popup.getHeight();
    const auto lineHeight = 0.07f * h;
    // For a popup 400 high the line is 28 high, with its top at 255 − 14 = 241.
    setBoundsFloat (popup.getX() + 0.1f * w, popup.getY() + 0.6375f * h - 0.5f * lineHeight, 0.8f * w, lineHeight);
    setFont (vanticFonts->slot (VanticFonts::montserratRegularCopy).withHeight (0.9f * lineHeight));
}

juce::String VanticRefusalLine::reasonForFileName (const juce::String& name)
{
    // An accepted name gives an empty reason, which showRefusal turns into a hidden line.
    if (StateFiles::isSafeFileStem (name))
        return {};

    if (name.isEmpty())
        return "A name may not be empty";

    if (name.containsAnyOf ("/\\:*"))
        return "A name may not contain / \\ : or *";

    // Any other character refused inside a name is a control or an invisible format character.
    for (auto p = name.getCharPointer(); ! p.isEmpty();)
        if (! StateFiles::isSafeFileStem ("a" + juce::String::charToString (p.getAndAdvance()) + "a"))
            return "A name may not contain control or invisible characters";

    if (name.trim() != name)
        return "A name may not begin or end with a blank";

    if (name.startsWithChar ('.') || name.startsWithChar ('~'))
        return "A name may not begin with . or ~";

    // Reached when none of the checks above applies.
    return "The name is too long";
}
