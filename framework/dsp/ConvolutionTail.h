#pragma once

#include "framework/dsp/SplitSpectrum.h"

/** The late part of a long convolution, with its work spread evenly over the blocks.

    It convolves with the response from tailStart on, in partitions of partitionSize samples
    (frequency-domain delay line, overlap-save) that start two partitions in (a later tailStart
    leaves silence before it). So the result for each partition of input is needed only one
    whole partition after that input is complete: the multiply-adds and the inverse transform
    for it are done a little in every block of that partition but its last (which transforms
    the first channel's input just completed; the other channel's transform joins the next
    blocks' share) instead of all in the block where the input completes. So no block does
    more than its share, whatever the response's length; a convolution with a zero-latency
    head for the first tailStart samples (see StudioEnv) gives the whole response without
    added latency.

    prepare allocates and transforms the response (call it off the audio thread); process and
    addTo allocate nothing, lock nothing and make no system call.
*/
class ConvolutionTail
{
public:
    /** Prepares the tail of response: the samples from tailStart on (tailStart must be at least
        two partitions), for blocks of up to maxBlockSize samples and up to numChannels
        channels (channel c uses response channel min (c, channels - 1)). partitionSize is
        rounded up to a power of two; blocks may be longer than a partition. A response no
        longer than tailStart leaves nothing to do. */
    void prepare (const juce::AudioBuffer<float>& response, int tailStart, int partitionSize, int maxBlockSize, int numChannels);

    /** Forgets the input heard so far. */
    void reset() noexcept;

    /** Takes a block of input (at most the prepared size and channels) and computes the tail's
        output for it, which addTo then adds to a block. */
    void process (const juce::dsp::AudioBlock<const float>& input) noexcept;

    /** Adds the output of the last process call to the block's matching channels. */
    void addTo (juce::dsp::AudioBlock<float>& output) const noexcept;

    bool isActive() const noexcept { return numSegments > 0; }

    /** The work the last process call did, in units of one partition's multiply-add (the
        inverse transform counts as a few): what spreading keeps small in every block. */
    int getUnitsInLastBlock() const noexcept { return unitsInLastBlock; }
    int getUnitsPerPartition() const noexcept { return totalUnits(); }
    int getPartitionSize() const noexcept { return partition; }
    int getNumSegments() const noexcept { return numSegments; }

private:
    struct Channel
    {
        std::vector<SplitSpectrum> response; // one per partition of the tail
        std::vector<SplitSpectrum> history;  // input spectra, newest at historyHead
        SplitSpectrum accumulator;
        std::vector<float> input;         // the last two partitions of input
        std::vector<float> pendingInput;  // the input whose transform was put off to the next blocks
        std::vector<float> current, next; // output being played, output being made
        std::vector<float> blockOutput;   // output of the last process call
    };

    void startPartition() noexcept;
    void advanceWork (int unitsWanted) noexcept;
    void finishPartition (Channel& channel) noexcept;

    RealTransform transform;
    std::vector<Channel> channels;

    int partition = 0, fftSize = 0, numBins = 0, numSegments = 0;
    int spreadLength = 1; // the samples of a partition over which its work is spread
    int position = 0;     // samples of the current partition taken so far
    int historyHead = 0;  // slot of the newest input spectrum
    int unitsDone = 0;    // work of the partition in progress: one unit per segment, then the inverse transform
    int numChannelsInUse = 0;
    int unitsInLastBlock = 0;

    int transformUnits = 1;
    int deferredUnits() const noexcept { return juce::jmax (0, numChannelsInUse - 1) * transformUnits; }
    int totalUnits() const noexcept { return deferredUnits() + numSegments + numChannelsInUse * transformUnits; }
};
