#pragma once

#include "framework/dsp/SplitSpectrum.h"

/** Zero-latency convolution with short responses (a cabinet, a correction filter), uniformly
    partitioned at the block size: per channel and block one forward transform, one
    multiply-add per partition of the response and one inverse transform.

    It holds up to two responses and plays their weighted sum, (wa x A + wb x B). Convolution
    being linear, the sum is made once on the spectra of the partitions when the weights
    change, so a blend costs what one response costs. A change of the weights glides across
    the next block from the old blend's output to the new one's (which is the same as moving
    the weights linearly across that block).

    prepare and setResponse allocate and transform (call them off the audio thread); setWeights,
    process and reset allocate nothing, lock nothing and make no system call. Channel c plays
    response channel min (c, channels - 1); at most two channels are processed.
*/
class UniformConvolution
{
public:
    static constexpr int maxChannels = 2;
    static constexpr int maxResponses = 2;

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

    /** Convolves the block in place (up to the prepared size and channels). */
    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

    int getPartitionSize() const noexcept { return partition; }
    int getNumSegments() const noexcept { return numSegments; }

private:
    struct Channel
    {
        std::array<std::vector<SplitSpectrum>, maxResponses> responses; // per response, per partition
        std::array<std::vector<SplitSpectrum>, 2> blends;               // the weighted sums in use and to come
        std::vector<SplitSpectrum> history;                              // spectra of whole partitions heard, newest at historyHead
        std::vector<float> input;                                        // the partition before and the one being filled
        SplitSpectrum current;                                           // the partition being filled
        SplitSpectrum tailSum;                                           // history x later partitions, for the blend in use
        SplitSpectrum sum;
        bool tailSumValid = false;
        std::vector<float> glideFrom;                                    // the old blend's output in a gliding block
    };

    void makeBlend (Channel& channel, int target, float weightA, float weightB) noexcept;

    /** The output of the partition being filled for one blend, from its sample position on;
        useCache keeps the history's part for the rest of the partition. */
    const float* convolveChunk (Channel& channel, int blend, bool useCache) noexcept;

    RealTransform transform;
    std::vector<Channel> channels;
    int partition = 0, numSegments = 0, numChannelsInUse = 0;
    int position = 0, historyHead = 0;
    int blendInUse = 0;
    float weights[2] { 1.0f, 0.0f }, weightsInUse[2] { 1.0f, 0.0f };
    bool gliding = false;
};
