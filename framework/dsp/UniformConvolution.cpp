#include "framework/dsp/UniformConvolution.h"

void UniformConvolution::prepare (int maxBlockSize, int numChannels, int maxResponseLength)
{
    partition = juce::nextPowerOfTwo (juce::jmax (1, maxBlockSize));
    const auto fftSize = 2 * partition;
    transform.prepare (fftSize);
    const auto bins = transform.getNumBins();

    numSegments = juce::jmax (1, (maxResponseLength + partition - 1) / partition);
    numChannelsInUse = juce::jlimit (1, maxChannels, numChannels);
    channels.clear();
    channels.resize ((size_t) numChannelsInUse);

    const auto spectra = [&]
    {
        std::vector<SplitSpectrum> result ((size_t) numSegments);
        for (auto& s : result)
            s.setSize (bins);
        return result;
    };

    for (auto& channel : channels)
    {
        for (auto& response : channel.responses)
            response = spectra();

        for (auto& blend : channel.blends)
            blend = spectra();

        channel.history = spectra();
        channel.input.assign ((size_t) fftSize, 0.0f);
        channel.current.setSize (bins);
        channel.tailSum.setSize (bins);
        channel.sum.setSize (bins);
        channel.glideFrom.assign ((size_t) partition, 0.0f);
    }

    weights[0] = weightsInUse[0] = 1.0f;
    weights[1] = weightsInUse[1] = 0.0f;
    blendInUse = 0;
    gliding = false;
    reset();
}

void UniformConvolution::setResponse (int index, const juce::AudioBuffer<float>& response)
{
    if (index < 0 || index >= maxResponses || response.getNumChannels() == 0)
        return;

    std::vector<float> padded ((size_t) transform.getSize());

    for (int c = 0; c < numChannelsInUse; ++c)
    {
        auto& channel = channels[(size_t) c];
        const auto* source = response.getReadPointer (juce::jmin (c, response.getNumChannels() - 1));

        for (int segment = 0; segment < numSegments; ++segment)
        {
            // Each partition zero-padded to the transform size (overlap-save).
            std::fill (padded.begin(), padded.end(), 0.0f);
            const auto start = segment * partition;
            const auto count = juce::jlimit (0, partition, response.getNumSamples() - start);
            std::copy (source + start, source + start + count, padded.begin());
            transform.forward (padded.data(), channel.responses[(size_t) index][(size_t) segment]);
        }

        makeBlend (channel, blendInUse, weightsInUse[0], weightsInUse[1]);
        channel.tailSumValid = false;
    }
}

void UniformConvolution::makeBlend (Channel& channel, int target, float weightA, float weightB) noexcept
{
    for (int segment = 0; segment < numSegments; ++segment)
        channel.blends[(size_t) target][(size_t) segment].setWeightedSum (channel.responses[0][(size_t) segment], weightA,
                                                                         channel.responses[1][(size_t) segment], weightB);
}

void UniformConvolution::setWeights (float weightA, float weightB) noexcept
{
    if (juce::exactlyEqual (weightA, weights[0]) && juce::exactlyEqual (weightB, weights[1]))
        return;

    weights[0] = weightA;
    weights[1] = weightB;
    gliding = ! (juce::exactlyEqual (weightA, weightsInUse[0]) && juce::exactlyEqual (weightB, weightsInUse[1]));

    if (gliding)
        for (auto& channel : channels)
            makeBlend (channel, 1 - blendInUse, weightA, weightB);
}

void UniformConvolution::snapToWeights() noexcept
{
    if (! gliding)
        return;

    blendInUse = 1 - blendInUse;
    weightsInUse[0] = weights[0];
    weightsInUse[1] = weights[1];
    gliding = false;

    for (auto& channel : channels)
        channel.tailSumValid = false;
}

void UniformConvolution::reset() noexcept
{
    for (auto& channel : channels)
    {
        for (auto& spectrum : channel.history)
            spectrum.clear();

        std::fill (channel.input.begin(), channel.input.end(), 0.0f);
        channel.tailSumValid = false;
    }

    position = 0;
    historyHead = 0;
}

const float* UniformConvolution::convolveChunk (Channel& channel, int blend, bool useCache) noexcept
{
    const auto& spectra = channel.blends[(size_t) blend];

    // The partitions heard before meet the response's later partitions; that part stays the
    // same for the whole partition being filled, so it is made once per partition.
    auto& tail = useCache ? channel.tailSum : channel.sum;

    if (! useCache || ! channel.tailSumValid)
    {
        tail.clear();

        for (int segment = 1; segment < numSegments; ++segment)
            tail.addProduct (channel.history[(size_t) ((historyHead - (segment - 1) + numSegments) % numSegments)],
                             spectra[(size_t) segment]);

        if (useCache)
            channel.tailSumValid = true;
    }

    if (&tail != &channel.sum)
    {
        channel.sum.re = tail.re;
        channel.sum.im = tail.im;
    }

    channel.sum.addProduct (channel.current, spectra[0]);
    return transform.inverse (channel.sum) + partition + position;
}

void UniformConvolution::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    auto& block = context.getOutputBlock();
    const auto total = (int) block.getNumSamples();
    const auto numBlockChannels = juce::jmin ((int) block.getNumChannels(), numChannelsInUse);

    if (total == 0 || numBlockChannels == 0 || channels.empty())
        return;

    const auto glide = gliding;
    const auto newBlend = 1 - blendInUse;

    for (int done = 0; done < total;)
    {
        const auto take = juce::jmin (total - done, partition - position);

        for (int c = 0; c < numBlockChannels; ++c)
        {
            auto& channel = channels[(size_t) c];
            auto* samples = block.getChannelPointer ((size_t) c) + done;

            std::copy_n (samples, take, channel.input.data() + partition + position);
            transform.forward (channel.input.data(), channel.current);

            if (! glide)
            {
                std::copy_n (convolveChunk (channel, blendInUse, true), take, samples);
                continue;
            }

            // (1 - k/n) of the old blend's output and k/n of the new one's, k counted over the
            // whole block: the weights move linearly from the old to the new values.
            std::copy_n (convolveChunk (channel, blendInUse, true), take, channel.glideFrom.data());
            const auto* to = convolveChunk (channel, newBlend, false);
            const auto step = 1.0f / (float) total;

            for (int i = 0; i < take; ++i)
            {
                const auto t = (float) (done + i) * step;
                samples[i] = channel.glideFrom[(size_t) i] * (1.0f - t) + to[i] * t;
            }
        }

        position += take;
        done += take;

        if (position == partition)
        {
            // A whole partition heard: its spectrum joins the history, and it becomes the first
            // half of the next transform's input.
            historyHead = (historyHead + 1) % numSegments;

            for (int c = 0; c < numChannelsInUse; ++c)
            {
                auto& channel = channels[(size_t) c];
                channel.tailSumValid = false;

                // A channel the block does not have heard silence.
                if (c >= numBlockChannels)
                {
                    channel.history[(size_t) historyHead].clear();
                    std::fill (channel.input.begin(), channel.input.end(), 0.0f);
                    continue;
                }

                std::swap (channel.history[(size_t) historyHead], channel.current);
                std::copy (channel.input.begin() + partition, channel.input.end(), channel.input.begin());
                std::fill (channel.input.begin() + partition, channel.input.end(), 0.0f);
            }

            position = 0;
        }
    }

    if (glide)
        snapToWeights();
}
