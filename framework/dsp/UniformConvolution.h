#pragma once

#include "framework/dsp/SplitSpectrum.h"

/** Zero-latency convolution with short responses (a cabinet, a correction filter), uniformly
    partitioned: per channel and whole partition of input one forward transform, one
    multiply-add per partition of the response and one inverse transform.

    The transforms run once per partition, however the host cuts its blocks. A block that
    fills a whole partition at once is convolved on the spectra; the samples of a partly
    filled partition get the response's later partitions from the spectra (one inverse
    transform per partition, made when the first of them comes) and its first partition sample
    by sample, which for a few samples costs less than a transform. The partition follows the
    length of the blocks the host sends (a running average, between a size fitting the
    response and the prepared maximum block, at most largestPartition): blocks of the announced
    size run as whole partitions, small blocks with a small partition, whatever maximum the
    host announced. A change of partition rebuilds the spectra of the input heard so far from
    the samples kept for it; the output stays the same convolution.

    It holds up to two responses and plays their weighted sum, (wa x A + wb x B). Convolution
    being linear, the sum is made once on the spectra of the partitions when the weights
    change, so a blend costs what one response costs. A change of the weights glides across
    the next processed block, whatever its length, from the old blend's output to the new
    one's (which is the same as moving the weights linearly across that block).

    prepare and setResponse allocate and transform (call them off the audio thread); setWeights,
    process and reset allocate nothing, lock nothing and make no system call. Channel c plays
    response channel min (c, channels - 1); at most two channels are processed; a channel a
    block does not have hears silence.
*/
class UniformConvolution
{
public:
    static constexpr int maxChannels = 2;
    static constexpr int maxResponses = 2;

    /** The range of partition sizes: beyond 512 samples a transform costs more per sample
        than the fewer multiply-adds save, for responses of a few thousand samples. */
    static constexpr int smallestPartition = 16;
    static constexpr int largestPartition = 512;

    /** Makes room for blocks of up to maxBlockSize samples, numChannels channels and responses
        of up to maxResponseLength samples; forgets the responses. */
    void prepare (int maxBlockSize, int numChannels, int maxResponseLength);

    /** Response index (0 for A, 1 for B), cut to the prepared length. */
    void setResponse (int index, const juce::AudioBuffer<float>& response);

    /** The weights of A and B. The first call after prepare takes effect at once; later
        changes glide across the next processed block. */
    void setWeights (float weightA, float weightB) noexcept;

    /** Takes the current weights without a glide. */
    void snapToWeights() noexcept;

    /** Forgets the input heard so far. */
    void reset() noexcept;

    /** Convolves the block in place (up to the prepared channels, any number of samples). */
    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

    /** The partition in use, and the sizes it moves between. */
    int getPartitionSize() const noexcept { return layouts.empty() ? 0 : layouts[(size_t) layoutInUse].partition; }
    int getSmallestPartitionSize() const noexcept { return layouts.empty() ? 0 : layouts.front().partition; }
    int getLargestPartitionSize() const noexcept { return layouts.empty() ? 0 : layouts.back().partition; }
    int getNumSegments() const noexcept { return layouts.empty() ? 0 : layouts[(size_t) layoutInUse].numSegments; }

    /** The forward and inverse transforms made since prepare (setResponse's included). */
    juce::int64 getNumTransforms() const noexcept;

private:
    /** One partition size. */
    struct Layout
    {
        int partition = 0, numSegments = 0;
        RealTransform transform;
    };

    /** One channel's spectra at one partition size. */
    struct Spectra
    {
        std::array<std::vector<SplitSpectrum>, maxResponses> responses; // per response, per partition
        std::array<std::vector<SplitSpectrum>, 2> blends;               // the weighted sums in use and to come
        std::vector<SplitSpectrum> history;                             // spectra of whole partitions heard, newest at historyHead
        SplitSpectrum current;                                          // the partition being filled
        SplitSpectrum tailSum;                                          // history x later partitions, for the blend in use
        SplitSpectrum sum;
    };

    struct Channel
    {
        std::vector<Spectra> spectra;                               // per layout
        std::array<std::vector<float>, maxResponses> responseHeads; // the first largestPartition taps, reversed
        std::array<std::vector<float>, 2> blendHeads;               // the same for the blends
        std::vector<float> heard;                                   // the input heard, a ring kept twice over so that any stretch of it is contiguous
        std::vector<float> tailOutput;                              // the later partitions' output over the partition being filled, blend in use
        std::vector<float> glideTail;                               // the same for the blend to come, in a gliding block
        std::vector<float> glideFrom;                               // the old blend's output in a gliding block
        int silentSamples = 0;                                      // input known to be silent, counted back from the newest sample
        bool tailSumValid = false, tailOutputValid = false;
        bool currentComplete = false; // current holds the whole partition just filled
    };

    Spectra& spectraInUse (Channel& channel) noexcept { return channel.spectra[(size_t) layoutInUse]; }

    void makeBlend (Channel& channel, int target, float weightA, float weightB) noexcept;
    void invalidateTails() noexcept;

    /** Follows the length of the blocks the host sends; changes partition when it has moved
        well away from the one in use. */
    void followBlockLength (int numSamples) noexcept;
    void useLayout (int index) noexcept;

    /** Stores count samples (silence for nullptr) of a channel's input at the ring's write
        position; the position moves on once every channel has its samples. */
    void hear (Channel& channel, const float* samples, int count) noexcept;

    /** The input kept, from offset samples after the ring's write position on (a negative
        offset reaches back); contiguous for up to the ring's size. */
    const float* heardAt (const Channel& channel, int offset) const noexcept;

    /** The later partitions' spectra for one blend: history x the response's partitions from
        the second on. */
    void sumLaterPartitions (Channel& channel, int blend, SplitSpectrum& result) noexcept;

    /** The output of the partition being filled for one blend, from its sample position on,
        made on the spectra; useCache keeps the history's part for the rest of the partition. */
    const float* convolveChunk (Channel& channel, int blend, bool useCache) noexcept;

    /** The later partitions' output over the partition being filled, for one blend. */
    const float* laterPartitionsOutput (Channel& channel, int blend, bool useCache) noexcept;

    /** The output of the chunk just heard (count samples from the partition's sample
        position) for one blend, sample by sample: the later partitions' output plus the first
        partition of the response, directly. */
    void convolveDirectly (Channel& channel, int blend, bool useCache, int count, float* output) noexcept;

    void completePartition() noexcept;

    std::vector<Layout> layouts; // from the smallest partition up
    std::vector<Channel> channels;
    int layoutInUse = 0, numChannelsInUse = 0, responseLength = 1;
    int position = 0, historyHead = 0;
    int ringSize = 0, writePosition = 0;
    float averageBlockLength = 0.0f;
    int blendInUse = 0;
    float weights[2] { 1.0f, 0.0f }, weightsInUse[2] { 1.0f, 0.0f };
    bool gliding = false;
};
