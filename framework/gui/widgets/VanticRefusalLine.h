#pragma once

#include "framework/gui/style/VanticColors.h"
#include "framework/gui/style/VanticFonts.h"
#include "framework/gui/widgets/VanticLabels.h"

/** The one line a name-asking popup shows under its field when it refuses the name typed
    there, saying what a name may not be: in the popups' text colour (slot 151) and their
    Montserrat, centred; hidden until a refusal, and hidden again by the popup when the text
    changes. */
class VanticRefusalLine : public VanticCentredLabel
{
public:
    VanticRefusalLine();

    /** Shows the line with this text; an empty text hides it. */
    void showRefusal (const juce::String& text);
    void clearRefusal();

    /** Places the line in a popup of this float rectangle, between its field (ending at
        0.575 h) and its buttons (from 0.7 h): 0.8 w wide, 0.07 h high, centred at 0.6375 h. */
    void placeIn (juce::Rectangle<float> popup);

    /** What a name refused as a file name (StateFiles::isSafeFileStem) may not be, in one short
        line; empty for a name that is accepted. The first rule the name breaks is named. */
    static juce::String reasonForFileName (const juce::String& name);

    /** The line for a name the popup's owner refused for another reason (a name kept for
        something else, a file that could not be written). */
    static constexpr const char* otherwiseRefused = "This name cannot be used";

    juce::SharedResourcePointer<VanticColors> vanticColors;
    juce::SharedResourcePointer<VanticFonts> vanticFonts;
};
