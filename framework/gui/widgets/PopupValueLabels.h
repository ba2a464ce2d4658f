#pragma once

#include "framework/gui/widgets/FloatPrecision.h"
#include "framework/gui/style/VanticColors.h"
#include "framework/gui/style/VanticFonts.h"
#include "framework/gui/widgets/VanticLabels.h"

#include <functional>
#include <optional>

/** A small label that shows a control's value, with a second label for typed entry.

    Transparent to the mouse. valueLabel reads "-" until the first value arrives. Labels that
    are a slider's sibling are placed by the slider's manager from labelWidth, labelHeight,
    labelOffsetX and labelOffsetY, which the owning section sets. */
class PopupValueLabel : public FloatPrecisionComponent
{
public:
    PopupValueLabel();

    /** Shows a new value; nothing in this base. */
    virtual void setValue (float) {}
    /** Two-value sliders are not used by the kit; nothing here. */
    virtual void setTwoValues (float, float) {}

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::SharedResourcePointer<VanticFonts> vanticFonts;
    juce::SharedResourcePointer<VanticColors> vanticColors;
    juce::String valueText;
    float labelWidth = 1.0f, labelHeight = 1.0f;
    float labelOffsetX = 1.0f, labelOffsetY = 1.0f;
    juce::Colour textColour;
    juce::Font font;
    float textHeightProportion = 0.8f;
    VanticLabel valueLabel { "label", "-", juce::Justification::centred };
    VanticLabel editLabel { "label", "-", juce::Justification::centred };
};

/** A value label that accepts typed values. onEditingEnd runs after a typed value has been
    applied. Its own mouse hooks keep driving the slider's manager while the pointer is over
    the label (for labels that take the mouse). */
class EditablePopupValueLabel : public PopupValueLabel,
                                public MouseEventsManager
{
public:
    std::function<void()> onEditingEnd = [] {};

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
};

/** The styled value label: a grey face with a soft shadow, Montserrat Medium text, the value
    cut (not rounded) to numDecimals. */
class TolveEditablePopupValueLabel : public EditablePopupValueLabel
{
public:
    TolveEditablePopupValueLabel();

    void setValue (float value) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** value in fixed notation, cut after numDecimals digits: toward zero, never rounded
        (one decimal: 12.375 → "12.3", -2.99 → "-2.9"). */
    static juce::String truncatedText (float value, int numDecimals);

    int numDecimals = 1;
    juce::SharedResourcePointer<VanticFonts> vanticFonts;
    juce::SharedResourcePointer<VanticColors> vanticColors;
};

/** The label inside a flat knob: no face, the text across the knob's middle. */
class TolveFlatRotarySliderEditablePopupValueLabel : public TolveEditablePopupValueLabel
{
public:
    void paint (juce::Graphics&) override {}
    void resized() override;
};

//==============================================================================
/** Ties the slider that carries it to one popup value label: the slider's value callback
    updates the label, and its Extra mouse hooks show and hide it. */
class PopupLabelManager
{
public:
    virtual ~PopupLabelManager() = default;

    /** Wires the label to the slider that carries this manager. Replaces the slider's
        onValueChange and its Extra enter, down, double-click, up, exit and drag hooks;
        leaves onRightClickExtra alone. */
    void attachAndSetupPopupValueLabel (PopupValueLabel* label);

    virtual void attachPopupValueLabel (PopupValueLabel* label) { attachAndSetupPopupValueLabel (label); }
    /** Centres a sibling label on the slider, moved by the label's offsets. A label that is
        the slider's own child keeps the place the slider gives it. */
    virtual void placeValueLabel();
    /** Sends the slider's value to the label and, while it shows, places it. */
    virtual void updateValueLabel();
    virtual void onMouseEnterCallback() {}
    virtual void onMouseDownCallback() {}
    virtual void onMouseDoubleClickCallback() {}
    virtual void onMouseUpCallback() {}
    virtual void onMouseExitCallback() {}
    virtual void onMouseDragCallback();
    virtual void setupEditor() {}
    virtual void updateValueAfterEditing() {}

    PopupValueLabel* popupLabel = nullptr;
    juce::Slider* slider = nullptr;
};

/** The manager with typed entry: a double click opens the label's editor instead of
    resetting the slider to its default.

    Typed entry takes at most 5 characters of "0123456789.-". Confirming (return, or focus
    moving away) applies the leading number times valueMultiplier, limited by the slider,
    with an asynchronous notification; unchanged text changes nothing, and text whose leading
    number holds no digit ("", "-", ".") leaves the value as it was, like escape. */
class EditablePopupLabelManager : public PopupLabelManager
{
public:
    void attachPopupValueLabel (PopupValueLabel* label) override;

    void onMouseEnterCallback() override;
    void onMouseDownCallback() override;
    void onMouseDoubleClickCallback() override;
    void onMouseUpCallback() override {}
    void onMouseExitCallback() override;
    void setupEditor() override;
    void updateValueAfterEditing() override;

    /** Shows editLabel with its text editor in place of valueLabel. */
    void openEditor();

    /** The number at the start of typed text ("1.2.3" → 1.2, "5-" → 5); nothing when that
        number holds no digit. */
    static std::optional<double> parseLeadingNumber (const juce::String& text);

    EditablePopupValueLabel* editablePopupLabel = nullptr;
    float valueMultiplier = 1.0f;

private:
    /** False while the slider is disabled or no label is attached. */
    bool isActive() const;
    void showValueLabel();
    void hidePopupLabel();
};
