#pragma once

#include "framework/processor/DecibelGain.h"
#include "product/input/Denoiser.h"
#include "framework/dsp/FilteredNoiseGate.h"
#include "framework/processor/ParameterConnectedProcessor.h"
#include "product/input/Transposer.h"

/** The first stage of the chain: the input and output gains that the processor ramps, and
    the noise gate, the denoiser and the transposer with the gate threshold and transpose
    parameters that drive them.

    The gain memories live here and are changed only by the processor's ramps; both start at
    -100 dB, so the first block after construction fades in from silence. The processor runs
    the gate, the denoiser and the transposer itself at their places in the block road.
*/
class InOutStage : public ParameterConnectedProcessor,
                   private juce::AudioProcessorParameter::Listener
{
public:
    explicit InOutStage (juce::AudioProcessorValueTreeState& tree);
    ~InOutStage() override;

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

    FilteredNoiseGate<float> gate;
    Denoiser denoiser;
    Transposer transposer;

    float lastInputGainDb = DecibelGain::silenceDb;
    float lastOutputGainDb = DecibelGain::silenceDb;

    std::atomic<float>* inputGain = nullptr;
    std::atomic<float>* outputGain = nullptr;

private:
    void applyTranspose (float value);

    /** Any thread that sets a non-zero transpose (a loaded state, a preset, the editor, the
        host's automation) has the shifter built at once, not when the audio thread first
        wants it. */
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}

    juce::RangedAudioParameter* transposeParameter = nullptr;

    CachedParameter gateThreshold;
    CachedParameter transpose;
};
