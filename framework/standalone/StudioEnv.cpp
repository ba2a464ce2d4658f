#include "framework/standalone/StudioEnv.h"

#include "BinaryData.h"
#include "framework/dsp/ImpulseResponseLoading.h"
#include "framework/dsp/SampleGuard.h"
#include "framework/processor/DecibelGain.h"

int StudioEnv::partitionSizeFor (int maxBlockSize, int responseLength) noexcept
{
    const auto block = (double) juce::nextPowerOfTwo (juce::jmax (1, maxBlockSize));
    auto best = juce::jmax (4096, 8 * (int) block);

    // Per block, the head (two partitions, uniform at the block size) costs about as many
    // multiply-adds as it has samples, the tail about responseLength * block / partition.
    const auto workPerBlock = [&] (int partition) { return 2.0 * partition + responseLength * block / partition; };

    for (auto partition = best * 2; partition <= (1 << 20) && workPerBlock (partition) < workPerBlock (best); partition *= 2)
        best = partition;

    return best;
}

void StudioEnv::prepareWithVanticSpec (const VanticSpec& spec)
{
    // The response as the convolution would make it from the file at this rate, then split:
    // the head plays at once, the tail one partition later, which its share of the work needs.
    auto room = loadResponseAsConvolutionDoes (BinaryData::STUDIO_ENV_wav, (size_t) BinaryData::STUDIO_ENV_wavSize, spec.sampleRate);

    if (room.getNumSamples() == 0)
    {
        room.setSize (1, 1);
        room.clear();
    }

    const auto maxBlock = (int) juce::jmax (1u, spec.maximumBlockSize);
    const auto partition = partitionSizeFor (maxBlock, room.getNumSamples());
    const auto headLength = juce::jmin (room.getNumSamples(), 2 * partition);

    juce::AudioBuffer<float> head (room.getNumChannels(), headLength);
    for (int channel = 0; channel < room.getNumChannels(); ++channel)
        head.copyFrom (channel, 0, room, channel, 0, headLength);

    // Already at the rate: the convolution neither resamples nor rescales it.
    convolution.loadImpulseResponse (std::move (head), spec.sampleRate, juce::dsp::Convolution::Stereo::yes,
                                     juce::dsp::Convolution::Trim::no, juce::dsp::Convolution::Normalise::no);
    convolution.prepare (spec);

    tail.prepare (room, headLength, partition, maxBlock, (int) juce::jlimit (1u, 2u, spec.numChannels));
}

void StudioEnv::processBuffer (juce::AudioBuffer<float>& buffer)
{
    buffer.setNotClear();

    // The tail hears the dry block before the head's convolution replaces it.
    juce::dsp::AudioBlock<float> block (buffer);
    tail.process (block);

    processSafe (juce::dsp::ProcessContextReplacing<float> (block));
    tail.addTo (block);

    if (buffer.getNumChannels() > 0)
        buffer.applyGain (DecibelGain::toFactor (roomGainDb));

    if (SampleGuard::repair (buffer))
        resetRoom();
}

void StudioEnv::resetRoom() noexcept
{
    convolution.reset();
    tail.reset();
}
