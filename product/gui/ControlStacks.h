#pragma once

#include "product/gui/SharedImageWidgets.h"
#include "framework/gui/editor/VanticMidiMenu.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** Holders that bind one control to its parameter id, its attachment and its MIDI menu. A
    panel builds them and connects them to the parameter tree. Members go in the reverse
    order, so the attachment always goes before its control. */
namespace ControlStackDetail
{
    inline juce::String midiMenuName (const juce::String& controlName) { return controlName + " Midi Menu"; }
}

/** A two-position switch from one picture. */
struct ButtonStack
{
    ButtonStack (const juce::String& name, const juce::String& id, bool followsMouseDown)
        : parameterId (id), button (name, followsMouseDown), midiMenu (ControlStackDetail::midiMenuName (name)) {}

    juce::String parameterId;
    VanticSharedPngToggleOneAssetButton button;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> attachment;
    VanticMidiMenu midiMenu;

    JUCE_DECLARE_NON_COPYABLE (ButtonStack)
};

/** A switch picture shown in one state only. */
struct BoostButtonStack
{
    BoostButtonStack (const juce::String& name, const juce::String& id, bool followsMouseDown, bool inverted)
        : parameterId (id), button (name, followsMouseDown, inverted), midiMenu (ControlStackDetail::midiMenuName (name)) {}

    juce::String parameterId;
    VanticSharedPngOnlyOnToggleButton button;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> attachment;
    VanticMidiMenu midiMenu;

    JUCE_DECLARE_NON_COPYABLE (BoostButtonStack)
};

/** A knob with its popup value label. */
template <typename KnobType>
struct KnobStackOf
{
    KnobStackOf (const juce::String& name, const juce::String& id)
        : parameterId (id), knob (name), midiMenu (ControlStackDetail::midiMenuName (name)) {}

    juce::String parameterId;
    KnobType knob;
    TolveEditablePopupValueLabel valueLabel;
    VanticMidiMenu midiMenu;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE (KnobStackOf)
};

/** The amp's layered knob. */
using MorvaldenKnobStack = KnobStackOf<MorvaldenKnob>;
/** The power amp's film-strip knob. */
using KnobStack = KnobStackOf<Knob>;
