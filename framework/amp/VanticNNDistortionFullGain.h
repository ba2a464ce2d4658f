#pragma once

#include "framework/amp/GainStageFullMLProc.h"

/** The neural distortion: a fixed compressor in front of two neural gain-stage slots, each
    with its own input and make-up gain, and a crossfade over one block whenever the owner
    changes the model.

    A model change loads the idle slot, makes it current and raises crossfadePending; the next
    block runs both slots, fading from the old model's output to the new one's, and later
    blocks run the current slot alone. The crossfade scratch is sized by prepare, so no block
    up to the prepared size allocates.
*/
class VanticNNDistortionFullGain : public juce::dsp::ProcessorBase
{
public:
    VanticNNDistortionFullGain (float gainDivisorToUse, float inputGainDbToUse, float compressorThresholdDbToUse);

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void process (const juce::dsp::ProcessContextReplacing<float>&) override {}
    void reset() override;

    /** Compressor, then the current slot (or the crossfade of both), in place. */
    void processBuffer (juce::AudioBuffer<float>& buffer);

    float inputGainDb[2];
    float makeupGainDb[2] { 0.0f, 0.0f };
    float compressorThresholdDb;
    float gainDivisor;
    Dynamics::PeakCompressor compressor;
    std::array<GainStageFullMLProc, 2> slots;
    juce::uint8 currentSlot = 0;
    bool crossfadePending = false;
    juce::AudioBuffer<float> fadeOutBuffer, fadeInBuffer;

private:
    void runSlot (int slot, juce::AudioBuffer<float>& buffer);
};
