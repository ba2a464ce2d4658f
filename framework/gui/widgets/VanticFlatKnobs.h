#pragma once

#include "framework/gui/widgets/FloatPrecision.h"
#include "framework/gui/widgets/PopupValueLabels.h"
#include "framework/gui/style/VanticColors.h"
#include "framework/gui/style/VanticFonts.h"

/** The flat ring knob of the bottom bar: a ring, a dot that travels clockwise from lower
    left (minimum) over the top to lower right (maximum), and the value in the middle. Grey
    (slot 27) at rest, white (9) while hovered or dragged, dark grey (123) when disabled. */
class VanticTolveFlatRotarySlider : public FloatPrecisionRotarySlider
{
public:
    VanticTolveFlatRotarySlider (const juce::String& name, int numDecimals);

    void paint (juce::Graphics&) override;
    /** Draws the value text; the colour is set. */
    virtual void paintText (juce::Graphics&);

    /** The value rounded to numDecimals ("12.4" for 12.37 with one decimal). */
    static juce::String valueText (double value, int numDecimals);

    juce::SharedResourcePointer<VanticColors> vanticColors;
    juce::SharedResourcePointer<VanticFonts> vanticFonts;
    int numDecimals;
    float startAngle = juce::MathConstants<float>::pi * 0.8f;
    float endAngle = juce::MathConstants<float>::pi * 2.2f;

protected:
    /** Text in Montserrat Medium at 0.25 h, centred, with an ellipsis when too wide. */
    void drawKnobText (juce::Graphics&, const juce::String& text);
};

/** The flat knob with typed entry: a double click opens an entry field over the knob's
    middle. Hovering shows no popup. */
class VanticTolveEditableFlatRotarySlider : public VanticTolveFlatRotarySlider,
                                            public EditablePopupLabelManager
{
public:
    VanticTolveEditableFlatRotarySlider (const juce::String& name, int numDecimals);

    void resized() override;
    /** Nothing while the entry label shows, else the value. */
    void paintText (juce::Graphics&) override;

    void onMouseEnterCallback() override {}
    void onMouseDownCallback() override {}
    void onMouseUpCallback() override {}

    TolveFlatRotarySliderEditablePopupValueLabel popupValueLabel;
};

/** The gate threshold knob: "OFF" at or below -100. */
class VanticTolveEditableGateRotarySlider : public VanticTolveEditableFlatRotarySlider
{
public:
    VanticTolveEditableGateRotarySlider (const juce::String& name, int numDecimals);

    void paintText (juce::Graphics&) override;

    static juce::String gateText (double value, int numDecimals);
};

/** The transpose knob: "OFF" at 0, else semitones with a sign ("+3 st", "-12 st"). */
class VanticTolveEditableTransposeRotarySlider : public VanticTolveEditableFlatRotarySlider
{
public:
    explicit VanticTolveEditableTransposeRotarySlider (const juce::String& name, int numDecimals = 0);

    void paintText (juce::Graphics&) override;

    static juce::String transposeText (double value);
};
