#pragma once

#include "framework/processor/ParameterConnectedProcessor.h"
#include "framework/dsp/VanticConvolution.h"

/** The cabinet: convolution with a blend of the two embedded cabinet responses, set by
    "cab-mix" (0 is cabinet A, 1 cabinet B), normalised, corrected for the sample rate and
    raised by 12 dB. The processor runs it while "cab-on" is on, and updates the blend in
    every block, so a change made while the cabinet is off is heard as soon as it runs again.
*/
class CabStage : public ParameterConnectedProcessor
{
public:
    explicit CabStage (juce::AudioProcessorValueTreeState& tree);

    void reset() override;
    void prepareWithVanticSpec (const VanticSpec& spec) override;
    void connectAllParameters() override;
    void updateAllParameters() override;
    void updateParametersAsNeeded() override;

    bool isOn() const noexcept { return cabOn->load() >= 0.5f; }

    std::atomic<float>* cabOn = nullptr;
    std::atomic<float>* cabMix = nullptr;
    float lastCabMix = 0.0f;
    VanticDoubleIRConvolution convolution;
    juce::WavAudioFormat wavFormat;

private:
    void applyMix (float value) noexcept;
};
