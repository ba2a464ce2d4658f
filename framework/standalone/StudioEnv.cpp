#include "framework/standalone/StudioEnv.h"

#include "BinaryData.h"
#include "framework/dsp/ImpulseResponseLoading.h"
#include "framework/dsp/SampleGuard.h"
#include "framework/processor/DecibelGain.h"

int StudioEnv::partitionSizeFor (int maxBlockSize, int responseLength) noexcept
{
    const auto block = (double) juce::jmin (juce::nextPowerOfTwo (juce::jmax (1, maxBlockSize)), UniformConvolution::largestPartition);
    auto best = juce::jmax (4096, 8 * (int) block);

    // Per block, the head (two partitions, uniform at about the block size) costs about as
    // many multiply-adds as it has samples, the tail about responseLength * block / partition.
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
    const auto numChannels = (int) juce::jlimit (1u, 2u, spec.numChannels);

    head.prepare (maxBlock, numChannels, headLength);
    head.setResponse (0, room);
    tail.prepare (room, headLength, partition, maxBlock, numChannels);
}

void StudioEnv::reset() noexcept
{
    head.reset();
    tail.reset();
}

void StudioEnv::processBuffer (juce::AudioBuffer<float>& buffer)
{
    buffer.setNotClear();

    // The tail hears the dry block before the head's convolution replaces it.
    juce::dsp::AudioBlock<float> block (buffer);
    tail.process (block);

    head.process (juce::dsp::ProcessContextReplacing<float> (block));
    tail.addTo (block);

    if (buffer.getNumChannels() > 0)
        buffer.applyGain (DecibelGain::toFactor (roomGainDb));

    if (SampleGuard::repair (buffer))
        reset();
}
