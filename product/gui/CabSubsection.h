#pragma once

#include "product/gui/EditorSection.h"
#include "framework/gui/editor/VanticMidiMenu.h"
#include "framework/gui/widgets/VanticTolveFlatHorizontalSlider.h"

#include <memory>

/** The cabinet's on/standby button: a circle open at the top with a bar through the
    opening, drawn in a grey that tells its state (CabStandbyButton::greyLevel). */
class CabStandbyButton : public FloatPrecisionToggleButton
{
public:
    explicit CabStandbyButton (const juce::String& name);

    void resized() override;
    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;

    /** The icon's grey: 210 pressed; hovered 190 on, 125 off; idle 160 on, 60 off. */
    static juce::uint8 greyLevel (bool isOn, bool isMouseOver, bool isButtonDown) noexcept;

    juce::Path iconPath;
    juce::PathStrokeType iconStroke { 1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
};

/** The flat line slider with an editable popup value label. */
class TolveHorizontalSliderWithPopup : public VanticTolveFlatHorizontalSlider,
                                       public EditablePopupLabelManager
{
public:
    using VanticTolveFlatHorizontalSlider::VanticTolveFlatHorizontalSlider;
};

/** The value label with two decimals, cut rather than rounded (0.999 reads 0.99). */
class TolvePopupTwoDecimalsEditableValueLabel : public TolveEditablePopupValueLabel
{
public:
    TolvePopupTwoDecimalsEditableValueLabel() { numDecimals = 2; }
};

/** The cabinet's on button with its attachment; no MIDI menu. */
struct CabButtonStack
{
    CabButtonStack (const juce::String& name, const juce::String& id) : parameterId (id), button (name) {}

    juce::String parameterId;
    CabStandbyButton button;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE (CabButtonStack)
};

/** The mix slider with its value label and MIDI menu. */
struct CabSliderStack
{
    CabSliderStack (const juce::String& name, const juce::String& id)
        : parameterId (id), slider (name), midiMenu (name + " Midi Menu") {}

    juce::String parameterId;
    TolveHorizontalSliderWithPopup slider;
    TolvePopupTwoDecimalsEditableValueLabel valueLabel;
    VanticMidiMenu midiMenu;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE (CabSliderStack)
};

/** The cabinet panel: the cabinet picture with the on/standby button and the slider that
    blends the cabinet's two responses. While the cabinet is off the picture lies under a
    55 % black silhouette (its transparent surround untouched) and the slider is disabled.
    Laid out in proportions of its own size. */
class CabSubsection : public EditorSection
{
public:
    explicit CabSubsection (juce::AudioProcessorValueTreeState& parameterTree);

    void addComponents() override;
    void placeComponents() override;
    void setLambdas() override;
    void refreshUI() override;
    void paint (juce::Graphics&) override;

    void getBackgroundImage() override;

    /** The slider works exactly while the cabinet is on. */
    void refreshOnState();

    CabButtonStack onStack;
    CabSliderStack mixStack;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CabSubsection)
};
