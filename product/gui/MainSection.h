#pragma once

#include "product/gui/CabSubsection.h"
#include "product/gui/EditorSection.h"
#include "product/gui/MorvaldenSubsection.h"
#include "product/gui/PowerampSubsection.h"

#include <array>

/** The area of the three panels (amp, power amp, cabinet); it covers the whole editor and
    passes layout values, picture loading and the MIDI-menu wiring on to the panels. Each
    panel keeps its picture's proportions and its place relative to the editor's size. */
class MainSection : public EditorSection
{
public:
    explicit MainSection (juce::AudioProcessorValueTreeState& parameterTree);

    void refreshUI() override;
    void addComponents() override;
    void placeComponents() override;
    void resetPopupLabelHeightForSubsections() override;
    /** The panels' pictures, one panel after the other. */
    void getAssets (bool wait) override;
    bool getIsBypassed() override { return false; }

    void setAllMidiMenusVisible (bool visible) override;
    void setMidiMenuHForSubsections() override;
    /** A MIDI LEARN click in a panel reaches this section's midiLearnClicked. */
    void setMidiLearnLambdasForSubsections() override;

    MorvaldenSubsection morvaldenSubsection;
    PowerampSubsection powerampSubsection;
    CabSubsection cabSubsection;
    std::array<EditorSection*, 3> subsections;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainSection)
};
