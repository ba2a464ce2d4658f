#pragma once

#include "gui/FloatPrecision.h"
#include "gui/VanticColors.h"

/** A list box drawn as a dark shape with its top-left and bottom-right corners cut, on the
    popup's background. It never draws JUCE's outline. */
class VanticListBox : public FloatPrecisionListBox
{
public:
    VanticListBox (const juce::String& componentName, juce::ListBoxModel* model);

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    /** Keeps the rows' viewport transparent, so the cut corners show through it. */
    void colourChanged() override;

    /** The length of the two cut corners' legs. */
    float cutSize = 1.0f;
    juce::SharedResourcePointer<VanticColors> vanticColors;
    /** Set by the first paint, which brings the rows up to date. */
    bool contentUpdated = false;
};
