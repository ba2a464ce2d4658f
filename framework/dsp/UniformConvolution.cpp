#include "framework/dsp/UniformConvolution.h"

namespace
{
    // Work in units of one bin's complex multiply-add, as measured on JUCE's FFT here: a
    // forward and an inverse transform of twice a partition cost about 60 units per sample of
    // the partition, at every size; one tap of the direct form about half a unit.
    constexpr float transformPairPerSample = 60.0f;
    constexpr float directTap = 0.5f;

    /** A partly filled partition: up to this many samples cost less sample by sample than
        with a transform pair. */
    constexpr int directLimit = (int) (transformPairPerSample / directTap);

    /** The work per sample of single-sample blocks with a partition: its first partition of
        the response directly, the rest per whole partition on the spectra. */
    float costOfSingleSamples (int partition, int responseLength) noexcept
    {
        const auto segments = (responseLength + partition - 1) / partition;
        return directTap * (float) partition + transformPairPerSample
               + (float) (segments - 1) * (float) (partition + 1) / (float) partition;
    }

    /** a[0..n) . b[0..n), n a multiple of 8, in eight running sums the compiler keeps in
        vector registers. */
    float dotProduct (const float* a, const float* b, int n) noexcept
    {
        float sums[8] {};

        for (int i = 0; i < n; i += 8)
            for (int k = 0; k < 8; ++k)
                sums[k] += a[i + k] * b[i + k];

        return ((sums[0] + sums[4]) + (sums[1] + sums[5])) + ((sums[2] + sums[6]) + (sums[3] + sums[7]));
    }
}

void UniformConvolution::prepare (int maxBlockSize, int numChannels, int maxResponseLength)
{
    responseLength = juce::jmax (1, maxResponseLength);

    // From the partition that costs least for single samples up to the one that fills the
    // announced block (a block of the announced length then runs as whole partitions).
    const auto largest = juce::jlimit (smallestPartition, largestPartition, juce::nextPowerOfTwo (juce::jmax (1, maxBlockSize)));
    auto smallest = largest;

    for (auto partition = largest / 2; partition >= smallestPartition; partition /= 2)
        if (costOfSingleSamples (partition, responseLength) < costOfSingleSamples (smallest, responseLength))
            smallest = partition;

    layouts.clear();
    layouts.resize ((size_t) juce::roundToInt (std::log2 (largest / smallest)) + 1);
    auto ringSpan = 0;

    for (size_t l = 0; l < layouts.size(); ++l)
    {
        auto& layout = layouts[l];
        layout.partition = smallest << l;
        layout.numSegments = (responseLength + layout.partition - 1) / layout.partition;
        layout.transform.prepare (2 * layout.partition);

        // A change to this partition rebuilds the spectra of the whole partitions heard.
        ringSpan = juce::jmax (ringSpan, (layout.numSegments + 1) * layout.partition);
    }

    ringSize = juce::nextPowerOfTwo (ringSpan);
    numChannelsInUse = juce::jlimit (1, maxChannels, numChannels);
    channels.clear();
    channels.resize ((size_t) numChannelsInUse);

    for (auto& channel : channels)
    {
        channel.spectra.resize (layouts.size());

        for (size_t l = 0; l < layouts.size(); ++l)
        {
            const auto segments = (size_t) layouts[l].numSegments;
            const auto bins = layouts[l].transform.getNumBins();
            auto& spectra = channel.spectra[l];

            const auto sized = [&] (std::vector<SplitSpectrum>& list) {
                list.resize (segments);
                for (auto& s : list)
                    s.setSize (bins);
            };

            for (auto& response : spectra.responses)
                sized (response);

            for (auto& blend : spectra.blends)
                sized (blend);

            sized (spectra.history);
            spectra.current.setSize (bins);
            spectra.tailSum.setSize (bins);
            spectra.sum.setSize (bins);
        }

        for (auto& head : channel.responseHeads)
            head.assign ((size_t) largest, 0.0f);

        for (auto& head : channel.blendHeads)
            head.assign ((size_t) largest, 0.0f);

        channel.heard.assign ((size_t) (2 * ringSize), 0.0f);
        channel.tailOutput.assign ((size_t) largest, 0.0f);
        channel.glideTail.assign ((size_t) largest, 0.0f);
        channel.glideFrom.assign ((size_t) largest, 0.0f);
    }

    layoutInUse = (int) layouts.size() - 1;
    averageBlockLength = (float) juce::jlimit (1, 2 * largest, maxBlockSize);
    weights[0] = weightsInUse[0] = 1.0f;
    weights[1] = weightsInUse[1] = 0.0f;
    blendInUse = 0;
    gliding = false;
    reset();
}

void UniformConvolution::setResponse (int index, const juce::AudioBuffer<float>& response)
{
    if (index < 0 || index >= maxResponses || response.getNumChannels() == 0 || layouts.empty())
        return;

    // Cut to the prepared length, whatever the partition: every partition plays the same response.
    const auto length = juce::jmin (response.getNumSamples(), responseLength);
    const auto largest = layouts.back().partition;
    std::vector<float> padded ((size_t) (2 * largest));

    for (int c = 0; c < numChannelsInUse; ++c)
    {
        auto& channel = channels[(size_t) c];
        const auto* source = response.getReadPointer (juce::jmin (c, response.getNumChannels() - 1));

        auto& head = channel.responseHeads[(size_t) index];
        for (int tap = 0; tap < largest; ++tap)
            head[(size_t) (largest - 1 - tap)] = tap < length ? source[tap] : 0.0f;

        for (size_t l = 0; l < layouts.size(); ++l)
        {
            auto& layout = layouts[l];
            const auto partition = layout.partition;

            for (int segment = 0; segment < layout.numSegments; ++segment)
            {
                // Each partition zero-padded to the transform size (overlap-save).
                std::fill (padded.begin(), padded.end(), 0.0f);
                const auto start = segment * partition;
                const auto count = juce::jlimit (0, partition, length - start);
                std::copy (source + start, source + start + count, padded.begin());
                layout.transform.forward (padded.data(), 2 * partition, channel.spectra[l].responses[(size_t) index][(size_t) segment]);
            }
        }

        makeBlend (channel, blendInUse, weightsInUse[0], weightsInUse[1]);

        if (gliding)
            makeBlend (channel, 1 - blendInUse, weights[0], weights[1]);
    }

    invalidateTails();
}

void UniformConvolution::makeBlend (Channel& channel, int target, float weightA, float weightB) noexcept
{
    auto& spectra = spectraInUse (channel);

    for (int segment = 0; segment < layouts[(size_t) layoutInUse].numSegments; ++segment)
        spectra.blends[(size_t) target][(size_t) segment].setWeightedSum (spectra.responses[0][(size_t) segment], weightA,
                                                                          spectra.responses[1][(size_t) segment], weightB);

    auto& head = channel.blendHeads[(size_t) target];
    const auto& a = channel.responseHeads[0];
    const auto& b = channel.responseHeads[1];

    for (size_t tap = 0; tap < head.size(); ++tap)
        head[tap] = a[tap] * weightA + b[tap] * weightB;
}

void UniformConvolution::invalidateTails() noexcept
{
    for (auto& channel : channels)
        channel.tailSumValid = channel.tailOutputValid = false;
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
    invalidateTails();
}

void UniformConvolution::reset() noexcept
{
    for (auto& channel : channels)
    {
        for (auto& spectrum : spectraInUse (channel).history)
            spectrum.clear();

        std::fill (channel.heard.begin(), channel.heard.end(), 0.0f);
        channel.silentSamples = ringSize;
        channel.currentComplete = false;
    }

    invalidateTails();
    position = 0;
    historyHead = 0;
    writePosition = 0;
}

juce::int64 UniformConvolution::getNumTransforms() const noexcept
{
    juce::int64 total = 0;

    for (const auto& layout : layouts)
        total += layout.transform.getNumTransforms();

    return total;
}

void UniformConvolution::followBlockLength (int numSamples) noexcept
{
    // Blocks of twice the largest partition or more all run with the largest.
    averageBlockLength += ((float) juce::jmin (numSamples, 2 * layouts.back().partition) - averageBlockLength) * 0.125f;
    const auto partition = (float) layouts[(size_t) layoutInUse].partition;

    // From seven eighths of the partition in use to twice it, it stays: blocks whose length
    // wavers about a power of two do not make it change back and forth.
    if (averageBlockLength >= 0.875f * partition && averageBlockLength < 2.0f * partition)
        return;

    auto index = 0;
    while (index + 1 < (int) layouts.size() && (float) layouts[(size_t) index + 1].partition <= averageBlockLength)
        ++index;

    if (index != layoutInUse)
        useLayout (index);
}

void UniformConvolution::useLayout (int index) noexcept
{
    layoutInUse = index;
    auto& layout = layouts[(size_t) index];
    const auto partition = layout.partition;
    const auto segments = layout.numSegments;

    // A new partition starts here; the history holds the whole partitions of this size that
    // end here, made from the input kept (with historyHead at 0, the one j partitions back is
    // in slot -(j - 1)).
    for (auto& channel : channels)
    {
        auto& spectra = spectraInUse (channel);

        for (int back = 1; back < segments; ++back)
        {
            auto& slot = spectra.history[(size_t) ((segments - (back - 1)) % segments)];

            if (channel.silentSamples >= (back + 1) * partition)
                slot.clear();
            else
                layout.transform.forward (heardAt (channel, -(back + 1) * partition), 2 * partition, slot);
        }

        channel.currentComplete = false;
        makeBlend (channel, blendInUse, weightsInUse[0], weightsInUse[1]);

        if (gliding)
            makeBlend (channel, 1 - blendInUse, weights[0], weights[1]);
    }

    invalidateTails();
    historyHead = 0;
    position = 0;
}

void UniformConvolution::hear (Channel& channel, const float* samples, int count) noexcept
{
    // Twice over: at the ring position and ringSize later.
    const auto first = juce::jmin (count, ringSize - writePosition);
    auto* ring = channel.heard.data();

    for (auto* copy : { ring + writePosition, ring + writePosition + ringSize })
        samples != nullptr ? (void) std::copy_n (samples, first, copy) : (void) std::fill_n (copy, first, 0.0f);

    for (auto* copy : { ring, ring + ringSize })
        samples != nullptr ? (void) std::copy_n (samples + first, count - first, copy) : (void) std::fill_n (copy, count - first, 0.0f);

    channel.silentSamples = samples != nullptr ? 0 : juce::jmin (ringSize, channel.silentSamples + count);
}

const float* UniformConvolution::heardAt (const Channel& channel, int offset) const noexcept
{
    return channel.heard.data() + ((writePosition + offset) & (ringSize - 1));
}

void UniformConvolution::sumLaterPartitions (Channel& channel, int blend, SplitSpectrum& result) noexcept
{
    const auto& spectra = spectraInUse (channel);
    const auto segments = layouts[(size_t) layoutInUse].numSegments;
    result.clear();

    // Partition j of the response meets the whole partition heard j partitions ago.
    for (int segment = 1; segment < segments; ++segment)
        result.addProduct (spectra.history[(size_t) ((historyHead - (segment - 1) + segments) % segments)],
                           spectra.blends[(size_t) blend][(size_t) segment]);
}

const float* UniformConvolution::convolveChunk (Channel& channel, int blend, bool useCache) noexcept
{
    auto& spectra = spectraInUse (channel);
    auto& layout = layouts[(size_t) layoutInUse];

    // The history's part stays the same for the whole partition being filled, so it is made
    // once per partition.
    if (useCache)
    {
        if (! channel.tailSumValid)
        {
            sumLaterPartitions (channel, blend, spectra.tailSum);
            channel.tailSumValid = true;
        }

        spectra.sum.re = spectra.tailSum.re;
        spectra.sum.im = spectra.tailSum.im;
    }
    else
    {
        sumLaterPartitions (channel, blend, spectra.sum);
    }

    spectra.sum.addProduct (spectra.current, spectra.blends[(size_t) blend][0]);
    return layout.transform.inverse (spectra.sum) + layout.partition + position;
}

const float* UniformConvolution::laterPartitionsOutput (Channel& channel, int blend, bool useCache) noexcept
{
    auto& spectra = spectraInUse (channel);
    auto& layout = layouts[(size_t) layoutInUse];
    const auto partition = layout.partition;

    if (! useCache)
    {
        sumLaterPartitions (channel, blend, spectra.sum);
        std::copy_n (layout.transform.inverse (spectra.sum) + partition, partition, channel.glideTail.data());
        return channel.glideTail.data();
    }

    if (! channel.tailOutputValid)
    {
        if (layout.numSegments == 1)
        {
            std::fill_n (channel.tailOutput.data(), partition, 0.0f);
        }
        else
        {
            if (! channel.tailSumValid)
            {
                sumLaterPartitions (channel, blend, spectra.tailSum);
                channel.tailSumValid = true;
            }

            std::copy_n (layout.transform.inverse (spectra.tailSum) + partition, partition, channel.tailOutput.data());
        }

        channel.tailOutputValid = true;
    }

    return channel.tailOutput.data();
}

void UniformConvolution::convolveDirectly (Channel& channel, int blend, bool useCache, int count, float* output) noexcept
{
    const auto partition = layouts[(size_t) layoutInUse].partition;
    const auto* later = laterPartitionsOutput (channel, blend, useCache) + position;

    // The first partition of the response, reversed, against the partition's worth of input
    // up to each sample (the chunk is in the ring already).
    const auto& head = channel.blendHeads[(size_t) blend];
    const auto* taps = head.data() + head.size() - (size_t) partition;

    for (int i = 0; i < count; ++i)
        output[i] = later[i] + dotProduct (taps, heardAt (channel, i + 1 - partition), partition);
}

void UniformConvolution::completePartition() noexcept
{
    auto& layout = layouts[(size_t) layoutInUse];
    const auto partition = layout.partition;
    historyHead = (historyHead + 1) % layout.numSegments;

    // The whole partition's spectrum joins the history: the one its last chunk made, or made
    // now from the input kept (nothing to make of silence).
    for (auto& channel : channels)
    {
        auto& spectra = spectraInUse (channel);
        auto& slot = spectra.history[(size_t) historyHead];

        if (channel.currentComplete)
            std::swap (slot, spectra.current);
        else if (channel.silentSamples >= 2 * partition)
            slot.clear();
        else
            layout.transform.forward (heardAt (channel, -2 * partition), 2 * partition, slot);

        channel.currentComplete = false;
    }

    invalidateTails();
    position = 0;
}

void UniformConvolution::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    auto& block = context.getOutputBlock();
    const auto total = (int) block.getNumSamples();
    const auto numBlockChannels = juce::jmin ((int) block.getNumChannels(), numChannelsInUse);

    if (total == 0 || numBlockChannels == 0 || channels.empty())
        return;

    followBlockLength (total);

    auto& layout = layouts[(size_t) layoutInUse];
    const auto partition = layout.partition;
    const auto glide = gliding;
    const auto newBlend = 1 - blendInUse;
    const auto step = 1.0f / (float) total;

    for (int done = 0; done < total;)
    {
        const auto take = juce::jmin (total - done, partition - position);
        const auto onSpectra = take == partition || take > directLimit;

        for (int c = 0; c < numChannelsInUse; ++c)
        {
            auto& channel = channels[(size_t) c];

            // A channel the block does not have hears silence.
            if (c >= numBlockChannels)
            {
                hear (channel, nullptr, take);
                continue;
            }

            auto* samples = block.getChannelPointer ((size_t) c) + done;
            hear (channel, samples, take);

            if (onSpectra)
            {
                auto& spectra = spectraInUse (channel);
                layout.transform.forward (heardAt (channel, -(partition + position)), partition + position + take, spectra.current);
                channel.currentComplete = position + take == partition;
                const auto* from = convolveChunk (channel, blendInUse, true);

                if (! glide)
                {
                    std::copy_n (from, take, samples);
                    continue;
                }

                std::copy_n (from, take, channel.glideFrom.data());
                std::copy_n (convolveChunk (channel, newBlend, false), take, samples);
            }
            else
            {
                if (! glide)
                {
                    convolveDirectly (channel, blendInUse, true, take, samples);
                    continue;
                }

                convolveDirectly (channel, blendInUse, true, take, channel.glideFrom.data());
                convolveDirectly (channel, newBlend, false, take, samples);
            }

            // (1 - k/n) of the old blend's output and k/n of the new one's, k counted over the
            // whole block: the weights move linearly from the old to the new values.
            for (int i = 0; i < take; ++i)
            {
                const auto t = (float) (done + i) * step;
                samples[i] = channel.glideFrom[(size_t) i] * (1.0f - t) + samples[i] * t;
            }
        }

        writePosition = (writePosition + take) & (ringSize - 1);
        position += take;
        done += take;

        if (position == partition)
            completePartition();
    }

    if (glide)
        snapToWeights();
}
