#pragma once

#include "MorvaldenToneStack.h"
#include "ParameterConnectedProcessor.h"

class VanticBuffer;

/** The amp section: the neural distortion driven by "morvalden-gain", the tone stack and
    the "morvalden-volume" gain; plus the fixed correction filter that the processor runs
    after the power amp on every block.
*/
class MorvaldenStage : public ParameterConnectedProcessor
{
public:
    explicit MorvaldenStage (juce::AudioProcessorValueTreeState& tree);

    void reset() override;
    void prepareWithVanticSpec (const VanticSpec& spec) override;
    void connectAllParameters() override;
    void updateAllParameters() override;
    void updateParametersAsNeeded() override;

    /** The amp section on the working buffer: applies changed parameters (also while the
        stage is off), then, when "stomp-on" is on, distortion, tone stack and volume. */
    void processBuffer (VanticBuffer& buffer);

    /** The correction filter and +3 dB, whatever the switches say. */
    void processCorrectionEQ (VanticBuffer& buffer);

    /** Volume knob 0..10 to dB: 0 gives -12 dB, 5 gives 0 dB, 10 gives +12 dB. */
    static float volumeToDb (float volume) noexcept { return volume * 2.4f - 12.0f; }

    float getVolumeDb() const noexcept { return volumeDb; }
    const MorvaldenToneStack& getToneStack() const noexcept { return toneStack; }

private:
    void applyVolume() noexcept;

    juce::dsp::Convolution correctionEQ;
    MorvaldenToneStack toneStack;
    std::atomic<float>* stompOn = nullptr;
    CachedParameter volume, gain, low, mid, high, boost, powerAmpOn;
    float volumeDb = 0.0f;
    float previousVolumeDb = 0.0f;
};
