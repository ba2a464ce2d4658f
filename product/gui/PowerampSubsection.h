#pragma once

#include "product/gui/ControlStacks.h"
#include "product/gui/EditorSection.h"

#include <array>

/** The power-amp panel: a big toggle switch for the power amp, film-strip knobs for its
    resonance and presence and a lamp that is lit while the power amp is on. The switch and
    the knobs have MIDI menus. Layout in pixels of the 1696 × 1345 head picture. */
class PowerampSubsection : public EditorSection
{
public:
    /** One frame of the knob strip is this tall, whatever the strip's height. */
    static constexpr int knobFrameHeight = 324;

    explicit PowerampSubsection (juce::AudioProcessorValueTreeState& parameterTree);

    void addComponents() override;
    void placeComponents() override;
    void setLambdas() override;
    void refreshUI() override;
    void paint (juce::Graphics&) override;

    void getBackgroundImage() override;
    void getSharedImages() override;
    /** Starts decoding the controls' pictures; setFuzzAssets follows their arrival. */
    void getFuzzAsset();
    /** Hands the controls' pictures to the widgets. Message thread. */
    void setFuzzAssets();

    /** The lamp shows the power switch's state. */
    void refreshLed();

    ButtonStack powerStack;
    KnobStack resonanceStack, presenceStack;
    std::array<KnobStack*, 2> knobStacks;
    SharedPngOnlyOnLed led { "Poweramp LED" };

    juce::Image knobStripImage, bigSwitchImage, ledImage;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PowerampSubsection)
};
