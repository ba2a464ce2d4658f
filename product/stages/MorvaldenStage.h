#pragma once

#include "product/stages/AmpModels.h"
#include "product/stages/MorvaldenToneStack.h"
#include "framework/processor/ParameterConnectedProcessor.h"
#include "framework/amp/VanticNNDistortionFullGain.h"
#include "framework/dsp/UniformConvolution.h"

class VanticBuffer;

/** The amp section: the compressor and neural distortion driven by "morvalden-gain", with
    "morvalden-boost" and "power-amp-on" choosing one of four models; the tone stack; the
    "morvalden-volume" gain. Plus the fixed correction filter that the processor runs after the
    power amp on every block.

    A change of either switch (or both in one block) loads the chosen model into the idle slot
    of the distortion and crossfades to it over the next processed block; the weights were read
    beforehand (AmpModels), so the change only copies them.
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

    /** Loads the model the two switches choose into the idle slot and makes it current (with
        loadBothSlots into both slots), and asks for a crossfade. */
    void resetModels (bool loadBothSlots);

    /** Volume knob 0..10 to dB: 0 gives -12 dB, 5 gives 0 dB, 10 gives +12 dB. */
    static float volumeToDb (float volume) noexcept { return volume * 2.4f - 12.0f; }

    float getVolumeDb() const noexcept { return volumeDb; }
    const VanticNNDistortionFullGain& getDistortion() const noexcept { return distortion; }

    /** The resource name of the model last loaded into each slot of the distortion. */
    const char* getSlotModelName (int slot) const noexcept { return slotModelNames[(size_t) slot]; }

private:
    void applyVolume() noexcept;
    void applyGain();

    VanticNNDistortionFullGain distortion { 10.0f, 0.0f, 0.0f };
    UniformConvolution correctionEQ;
    MorvaldenToneStack toneStack;
    std::atomic<float>* stompOn = nullptr;
    CachedParameter volume, gain, low, mid, high, boost, powerAmpOn;
    float volumeDb = 0.0f;
    float previousVolumeDb = 0.0f;

    juce::SharedResourcePointer<AmpModels> ampModels;
    std::array<const char*, 2> slotModelNames {};
};
