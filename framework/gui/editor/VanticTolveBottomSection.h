#pragma once

#include "framework/gui/editor/VanticEditorSection.h"
#include "framework/gui/widgets/VanticFlatKnobs.h"
#include "framework/gui/widgets/VanticLabels.h"
#include "framework/gui/editor/VanticMidiMenu.h"

#include <array>

/** The editor's bottom bar: flat knobs for the input gain, the gate threshold, the
    transposition and the output gain, each with its caption below and a MIDI menu that a
    right click on the knob opens (and moving away closes a second later). The STUDIO
    caption belongs to the stand-alone app's studio-environment button and stays hidden
    until that button is added. Clicks reach its children only. */
class VanticTolveBottomSection : public VanticEditorSection
{
public:
    explicit VanticTolveBottomSection (juce::AudioProcessorValueTreeState& parameterTree);

    void addComponents() override;
    void placeComponents() override;
    void setMidiMenus() override;
    void setMidiRightClickLambdas() override;
    void setAllMidiMenusVisible (bool pinned) override;

    /** The four knob menus in the order input gain, gate, transpose, output gain. */
    std::array<VanticMidiMenu*, 4> getMidiMenus() noexcept;

    juce::SharedResourcePointer<VanticColors> vanticColors;
    juce::SharedResourcePointer<VanticFonts> vanticFonts;

    VanticCentredLabel inputLabel { "input button label", "INPUT" };
    VanticCentredLabel outputLabel { "output button label", "OUTPUT" };
    VanticCentredLabel gateLabel { "gate button label", "GATE" };
    VanticCentredLabel transposeLabel { "transpose button label", "TRANSPOSE" };
    VanticCentredLabel studioLabel { "studio env button label", "STUDIO" };

    VanticTolveEditableFlatRotarySlider inputGainKnob { "input gain", 1 };
    VanticTolveEditableGateRotarySlider gateKnob { "gate threshold", 1 };
    VanticTolveEditableTransposeRotarySlider transposeKnob { "transpose input" };
    VanticTolveEditableFlatRotarySlider outputGainKnob { "output gain", 1 };

    VanticMidiMenu inputGainMidiMenu { "inputGainMidiMenu" };
    VanticMidiMenu gateMidiMenu { "gateMidiMenu" };
    VanticMidiMenu transposeMidiMenu { "transposeMidiMenu" };
    VanticMidiMenu outputGainMidiMenu { "outputGainMidiMenu" };

    std::unique_ptr<SliderAttachment> inputGainAttachment, gateAttachment, transposeAttachment, outputGainAttachment;

private:
    struct KnobRow
    {
        FloatPrecisionSlider& knob;
        VanticMidiMenu& menu;
        VanticCentredLabel& caption;
        const juce::String& parameterId;
        float centreX;      // share of the bar's width
        float captionWidth; // in knob sides
    };

    std::array<KnobRow, 4> rows();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VanticTolveBottomSection)
};
