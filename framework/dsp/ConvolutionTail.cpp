#include "framework/dsp/ConvolutionTail.h"

void ConvolutionTail::prepare (const juce::AudioBuffer<float>& response, int tailStart, int partitionSize,
                               int maxBlockSize, int numChannels)
{
    partition = juce::nextPowerOfTwo (juce::jmax (1, partitionSize));

    // The work is spread over all of a partition but its last block, which has the transform
    // of the partition just completed to do; over its first half at least (a block as long as
    // a partition or longer does the work of the partitions it completes).
    spreadLength = juce::jmax (partition / 2, partition - juce::jmax (1, maxBlockSize), 1);

    // The partitions start two partitions in, the slack the spreading relies on; a response
    // that starts later has silence before it.
    const auto firstTap = 2 * partition;
    jassert (tailStart >= firstTap);
    tailStart = juce::jmax (tailStart, firstTap);

    fftSize = 2 * partition;
    numBins = partition + 1;
    transform.prepare (fftSize);

    const auto length = response.getNumSamples() - firstTap;
    numSegments = response.getNumChannels() > 0 && response.getNumSamples() > tailStart ? (length + partition - 1) / partition : 0;
    numChannelsInUse = numSegments > 0 ? juce::jlimit (1, 2, numChannels) : 0;

    // A transform of N points costs about log2 (N) / channels multiply-add units (a unit being
    // one segment's multiply-add for every channel).
    transformUnits = juce::jmax (1, juce::roundToInt (std::log2 ((double) fftSize) / juce::jmax (1, numChannelsInUse)));

    channels.clear();
    channels.resize ((size_t) numChannelsInUse);

    for (int c = 0; c < numChannelsInUse; ++c)
    {
        auto& channel = channels[(size_t) c];
        const auto* source = response.getReadPointer (juce::jmin (c, response.getNumChannels() - 1));

        channel.response.resize ((size_t) numSegments);
        channel.history.resize ((size_t) numSegments);

        for (int segment = 0; segment < numSegments; ++segment)
        {
            const auto start = juce::jmax (tailStart, firstTap + segment * partition);
            const auto end = juce::jmin (firstTap + (segment + 1) * partition, response.getNumSamples());

            // Zero-padded to the transform size: the last half of each overlap-save result is
            // then the plain (not circular) convolution.
            std::vector<float> padded ((size_t) fftSize, 0.0f);
            if (end > start)
                std::copy (source + start, source + end, padded.begin() + (start - firstTap - segment * partition));

            channel.response[(size_t) segment].setSize (numBins);
            transform.forward (padded.data(), channel.response[(size_t) segment]);
            channel.history[(size_t) segment].setSize (numBins);
        }

        channel.accumulator.setSize (numBins);
        channel.input.assign ((size_t) fftSize, 0.0f);
        channel.pendingInput.assign ((size_t) fftSize, 0.0f);
        channel.current.assign ((size_t) partition, 0.0f);
        channel.next.assign ((size_t) partition, 0.0f);
        channel.blockOutput.assign ((size_t) juce::jmax (1, maxBlockSize), 0.0f);
    }

    reset();
}

void ConvolutionTail::reset() noexcept
{
    for (auto& channel : channels)
    {
        for (auto& spectrum : channel.history)
            spectrum.clear();

        channel.accumulator.clear();
        std::fill (channel.input.begin(), channel.input.end(), 0.0f);
        std::fill (channel.current.begin(), channel.current.end(), 0.0f);
        std::fill (channel.next.begin(), channel.next.end(), 0.0f);
        std::fill (channel.blockOutput.begin(), channel.blockOutput.end(), 0.0f);
    }

    position = 0;
    historyHead = 0;
    unitsDone = totalUnits(); // nothing in progress: the output to come is silence
}

void ConvolutionTail::finishPartition (Channel& channel) noexcept
{
    const auto* samples = transform.inverse (channel.accumulator);
    std::copy (samples + partition, samples + fftSize, channel.next.begin());
}

void ConvolutionTail::advanceWork (int unitsWanted) noexcept
{
    // A partition's work, in units: the forward transforms of the channels after the first
    // (put off from the block that completed the input), one multiply-add per segment, then
    // each channel's inverse transform. A transform takes several units, about what it costs
    // next to a multiply-add, and runs when its first unit comes up.
    unitsWanted = juce::jmin (unitsWanted, totalUnits());
    unitsInLastBlock += juce::jmax (0, unitsWanted - unitsDone);
    const auto deferred = deferredUnits();

    for (; unitsDone < unitsWanted; ++unitsDone)
    {
        if (unitsDone < deferred)
        {
            if (unitsDone % transformUnits == 0)
            {
                auto& channel = channels[(size_t) (1 + unitsDone / transformUnits)];
                transform.forward (channel.pendingInput.data(), channel.history[(size_t) historyHead]);
            }
        }
        else if (unitsDone < deferred + numSegments)
        {
            // Segment j of the response meets the input heard j partitions ago.
            const auto segment = unitsDone - deferred;
            const auto slot = (historyHead - segment + numSegments) % numSegments;

            for (auto& channel : channels)
                channel.accumulator.addProduct (channel.history[(size_t) slot], channel.response[(size_t) segment]);
        }
        else if ((unitsDone - deferred - numSegments) % transformUnits == 0)
        {
            finishPartition (channels[(size_t) ((unitsDone - deferred - numSegments) / transformUnits)]);
        }
    }
}

void ConvolutionTail::startPartition() noexcept
{
    // Whatever is left of the last partition's work is done now: its result plays next.
    advanceWork (totalUnits());
    historyHead = (historyHead + 1) % numSegments;

    for (auto& channel : channels)
    {
        std::swap (channel.current, channel.next);

        // The first channel's transform now; the others' wait for the next blocks' share.
        if (&channel == &channels.front())
            transform.forward (channel.input.data(), channel.history[(size_t) historyHead]);
        else
            std::copy (channel.input.begin(), channel.input.end(), channel.pendingInput.begin());

        // The partition just heard becomes the first half of the next transform's input.
        std::copy (channel.input.begin() + partition, channel.input.end(), channel.input.begin());
        channel.accumulator.clear();
    }

    unitsDone = 0;
}

void ConvolutionTail::process (const juce::dsp::AudioBlock<const float>& input) noexcept
{
    if (numSegments == 0)
        return;

    const auto numSamples = juce::jmin ((int) input.getNumSamples(), (int) channels.front().blockOutput.size());
    const auto inputChannels = (int) input.getNumChannels();
    unitsInLastBlock = 0;

    for (int done = 0; done < numSamples;)
    {
        const auto take = juce::jmin (numSamples - done, partition - position);

        for (int c = 0; c < numChannelsInUse; ++c)
        {
            auto& channel = channels[(size_t) c];
            auto* destination = channel.input.data() + partition + position;

            if (c < inputChannels)
                std::copy_n (input.getChannelPointer ((size_t) c) + done, take, destination);
            else
                std::fill_n (destination, take, 0.0f);

            std::copy_n (channel.current.data() + position, take, channel.blockOutput.data() + done);
        }

        position += take;
        done += take;

        if (position == partition)
        {
            startPartition();
            position = 0;
        }
        else
        {
            // An even share of the partition's work for the share of the partition heard.
            advanceWork ((int) (((juce::int64) totalUnits() * position + spreadLength - 1) / spreadLength));
        }
    }
}

void ConvolutionTail::addTo (juce::dsp::AudioBlock<float>& output) const noexcept
{
    if (numSegments == 0)
        return;

    const auto numSamples = juce::jmin ((int) output.getNumSamples(), (int) channels.front().blockOutput.size());

    for (int c = 0; c < juce::jmin (numChannelsInUse, (int) output.getNumChannels()); ++c)
        juce::FloatVectorOperations::add (output.getChannelPointer ((size_t) c), channels[(size_t) c].blockOutput.data(), numSamples);
}
