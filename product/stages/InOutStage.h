#pragma once

#include "DecibelGain.h"
#include "ParameterConnectedProcessor.h"

/** The first stage of the chain: the input and output gains that the processor ramps, and
    the records of the gate threshold and the transpose.

    The gain memories live here and are changed only by the processor's ramps; both start at
    -100 dB, so the first block after construction fades in from silence.
*/
class InOutStage : public ParameterConnectedProcessor
{
public:
    explicit InOutStage (juce::AudioProcessorValueTreeState& tree);

    /** Only applies changed parameters; the block road never calls it. */
    void process (const juce::dsp::ProcessContextReplacing<float>&) override;
    void reset() override;

    void prepareWithVanticSpec (const VanticSpec& spec) override;
    void connectAllParameters() override;
    void updateAllParameters() override;
    void updateParametersAsNeeded() override;

    /** The threshold in dB last applied; the gate is in use while it is above -100 dB. */
    float getLastGateThreshold() const noexcept { return gateThreshold.last; }
    bool isGateInUse() const noexcept { return gateThreshold.last > DecibelGain::silenceDb; }

    /** The transpose value last applied. */
    float getLastTranspose() const noexcept { return transpose.last; }

    float lastInputGainDb = DecibelGain::silenceDb;
    float lastOutputGainDb = DecibelGain::silenceDb;

    std::atomic<float>* inputGain = nullptr;
    std::atomic<float>* outputGain = nullptr;

private:
    CachedParameter gateThreshold;
    CachedParameter transpose;
};
