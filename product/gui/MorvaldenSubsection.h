#pragma once

#include "product/gui/ControlStacks.h"
#include "product/gui/EditorSection.h"

#include <array>

/** The amp panel, drawn as the amp's front: a foot switch for the amp stage, a boost
    switch, five knobs (low, mid, high, volume, gain) and two lamps. Every control has a
    MIDI menu that a right click opens. Layout in pixels of the 1252 × 1653 front picture. */
class MorvaldenSubsection : public EditorSection
{
public:
    explicit MorvaldenSubsection (juce::AudioProcessorValueTreeState& parameterTree);

    void addComponents() override;
    void placeComponents() override;
    void setLambdas() override;
    void refreshUI() override;
    void paint (juce::Graphics&) override;

    void getBackgroundImage() override;
    void getSharedImages() override;
    /** Starts decoding the controls' pictures; setOverdriveAssets follows their arrival. */
    void getOverdriveAsset();
    /** Hands the controls' pictures to the widgets. Message thread. */
    void setOverdriveAssets();

    /** Power lamp lit while the amp is on; boost lamp while the amp and the boost are on. */
    void refreshLeds();

    ButtonStack powerStack;
    BoostButtonStack boostStack;
    MorvaldenKnobStack lowStack, midStack, highStack, volumeStack, gainStack;
    std::array<MorvaldenKnobStack*, 5> knobStacks;
    SharedPngOnlyOnLed powerLed { "Morvalden LED" };
    SharedPngOnlyOnLed boostLed { "Morvalden boost LED" };

    juce::Image knobBottomImage, knobCapImage, knobMarkerImage, footSwitchImage, boostSwitchImage, ledImage;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MorvaldenSubsection)
};
