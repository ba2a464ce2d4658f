/*
 * Compresses the input, then sends it through one of two gain-stage slots, each with its own input
 * and makeup gain in decibels. currentSlot picks the slot. When crossfadePending is set, the next
 * block runs through the other slot and the current one on separate copies and blends them
 * linearly over that block; after that only the current slot runs. prepare must come before
 * processing so the crossfade copies have room.
 */
#include "framework/amp/VanticNNDistortionFullGain.h"

#include "framework/processor/DecibelGain.h"

VanticNNDistortionFullGain::VanticNNDistortionFullGain (float gainDivisorToUse, float inputGainDbToUse,
                                                        float compressorThresholdDbToUse)
    : inputGainDb { inputGainDbToUse, inputGainDbToUse },
      compressorThresholdDb (compressorThresholdDbToUse),
      gainDivisor (gainDivisorToUse)
{
}

void VanticNNDistortionFullGain::prepare (const juce::dsp::ProcessSpec& spec)
{
    compressor.prepare (spec.sampleRate);
    compressor.setThreshold (compressorThresholdDb);
    compressor.setRelease (150.0f);
    compressor.setRatio (100.0f);
    compressor.setAttack (10.0f);

    for (auto& slot : slots)
        slot.prepare (spec.sampleRate, (int) spec.maximumBlockSize);

    // Room for the largest crossfade block, so a crossfade never allocates.
    for (auto* scratch : { &fadeOutBuffer, &fadeInBuffer })
    {
        // The first setSize allocates channels × maximum block. The second shrinks the length to 0
        // but keeps that memory, so makeCopyOf can later fit a block of up to that size without
        // allocating.
        scratch->setSize ((int) juce::jmax (2u, spec.numChannels), (int) spec.maximumBlockSize, false, true, false);
        scratch->setSize (scratch->getNumChannels(), 0, false, false, true);
    }
}

void VanticNNDistortionFullGain::reset()
{
    compressor.reset();

    for (auto& slot : slots)
        slot.reset();
}

void VanticNNDistortionFullGain::runSlot (int slot, juce::AudioBuffer<float>& buffer)
{
    buffer.applyGain (DecibelGain::toFactor (inputGainDb[slot]));
    slots[(size_t) slot].processBlock (buffer);
    buffer.applyGain (DecibelGain::toFactor (makeupGainDb[slot]));
}

void VanticNNDistortionFullGain::processBuffer (juce::AudioBuffer<float>& buffer)
{
    const auto numChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();

    buffer.setNotClear();

    compressor.process (buffer.getArrayOfWritePointers(), juce::jmin (Dynamics::PeakCompressor::maxChannels, numChannels), numSamples);

    const int current = currentSlot;
    const int old = 1 - current;

    if (! crossfadePending)
    {
        runSlot (current, buffer);
        return;
    }

    // Cleared first, so only this one block crossfades.
    crossfadePending = false;

    for (auto* copy : { &fadeOutBuffer, &fadeInBuffer })
        copy->makeCopyOf (buffer, true);

    runSlot (old, fadeOutBuffer);
    runSlot (current, fadeInBuffer);

    // Sample k of N: (1 - k/N) of the old model, k/N of the new one.
    const auto step = numSamples > 0 ? 1.0f / (float) numSamples : 0.0f;

    // Only the first two channels are blended. Any further channels keep the compressed input,
    // since neither slot ran on buffer itself.
    for (int channel = 0; channel < juce::jmin (2, numChannels); ++channel)
    {
        auto* out = buffer.getWritePointer (channel);
        const auto* fadingOut = fadeOutBuffer.getReadPointer (channel);
        const auto* fadingIn = fadeInBuffer.getReadPointer (channel);

        for (int k = 0; k < numSamples; ++k)
        {
            const auto in = (float) k * step;
            out[k] = fadingOut[k] * (1.0f - in) + fadingIn[k] * in;
        }
    }
}
