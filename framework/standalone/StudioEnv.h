#pragma once

#include "framework/dsp/ConvolutionTail.h"
#include "framework/dsp/UniformConvolution.h"
#include "framework/dsp/VanticConvolution.h"

/** The stand-alone application's studio environment: puts the output in a room by a fully
    wet stereo convolution with the embedded room response, raised by 5 dB.

    The room response is 4.4 s long. Its first two tail partitions run in a UniformConvolution
    (zero latency, its transforms once per partition whatever the host's block length), the
    rest in a ConvolutionTail that spreads its work over the blocks: together they play the
    whole response without latency, and no block carries the long tail's transforms alone.

    The wrapper's own convolution is not used; its settings stay at their initial values.
*/
class StudioEnv : public VanticConvolution
{
public:
    StudioEnv() = default;

    /** Prepare time: decodes the room response at the record's rate and prepares the head's
        convolution and the tail with it (the room is current at once). */
    void prepareWithVanticSpec (const VanticSpec& spec);

    /** Audio thread: replaces the block by the room's response to it, +5 dB. A block that
        comes out bad (a sample that is no number taken in) is made finite and the room
        forgets what it heard. */
    void processBuffer (juce::AudioBuffer<float>& buffer);

    /** Audio thread: forgets the input heard so far, head and tail (the room falls silent at
        once); allocates nothing. */
    void reset() noexcept;

    /** The length of a tail partition for blocks of up to maxBlockSize samples and a response
        of responseLength: at least 4096 and eight blocks, so each block does a small share of
        a partition's work, and otherwise the power of two that makes the least work per
        block (the head grows with the partition, the tail's multiply-adds shrink with it).
        Blocks count as no longer than the head's largest partition: a host that announces a
        large maximum and sends small blocks gets no larger head. */
    static int partitionSizeFor (int maxBlockSize, int responseLength) noexcept;

    const ConvolutionTail& getTail() const noexcept { return tail; }

    static constexpr float roomGainDb = 5.0f;

private:
    UniformConvolution head;
    ConvolutionTail tail;
};
