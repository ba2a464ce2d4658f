#pragma once

#include "framework/gui/widgets/FloatPrecision.h"
#include "framework/gui/style/VanticColors.h"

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

/** A VanticListBox that is its own model, for a list of things each switched on and off by
    the tick box at the start of its row. A click left of the tick column (as wide as a row is
    high) flips the row, a click elsewhere only selects it; a double click or Return flips it.
    A derived list sets itself as the model once its rows are known. */
class VanticTickListBox : public VanticListBox,
                          public juce::ListBoxModel
{
public:
    VanticTickListBox();

    /** Switches the thing of a row on or off. */
    virtual void flipEnablement (int row) = 0;

    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
    void returnKeyPressed (int lastRowSelected) override;
};
