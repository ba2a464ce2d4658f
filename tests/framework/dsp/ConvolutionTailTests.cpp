/*
 * Tests a partitioned convolution tail, which plays an impulse response only from a given start
 * sample on, against a direct convolution that uses the same start. runTail feeds the input in
 * blocks whose lengths cycle through a pattern. For each block it calls process, then addTo,
 * counting heap allocations across that pair and keeping the largest per-block work count. The
 * cases cover ragged and oversized blocks, the work being spread across the blocks of a partition,
 * mono input into a tail prepared for stereo, and reset.
 */
#include <gtest/gtest.h>

#include "tests/support/AllocationCounter.h"
#include "tests/support/TestHelpers.h"
#include "framework/dsp/ConvolutionTail.h"

namespace
{
    // What one pass through runTail yields; output holds only what the tail added, because runTail
    // clears it first.
    struct TailRun
    {
        juce::AudioBuffer<float> output;
        int mostUnits = 0;           // the most work any one block did
        std::size_t allocations = 0; // made by the tail while it played
    };

    /** Runs input through the tail in blocks whose lengths cycle through blockLengths. */
    TailRun runTail (ConvolutionTail& tail, const juce::AudioBuffer<float>& input, const std::vector<int>& blockLengths)
    {
        juce::AudioBuffer<float> output (input.getNumChannels(), input.getNumSamples());
        output.clear();
        int mostUnits = 0;
        std::size_t allocations = 0;

        // b picks the next length from the pattern, and the last block is clipped to what is left:
        // 9000 samples in blocks of 64 give 140 full blocks (8960 samples) and a final block of
        // 40.
        for (int start = 0, b = 0; start < input.getNumSamples(); ++b)
        {
            const auto n = juce::jmin (blockLengths[(size_t) b % blockLengths.size()], input.getNumSamples() - start);
            const auto in = juce::dsp::AudioBlock<const float> (input).getSubBlock ((size_t) start, (size_t) n);
            auto out = juce::dsp::AudioBlock<float> (output).getSubBlock ((size_t) start, (size_t) n);

            // A fresh counter for each block, so only allocations inside process and addTo are
            // counted, not the buffer set-up above.
            AllocationCounter counter;
            tail.process (in);
            tail.addTo (out);
            allocations += counter.count();
            // Read after every block, so the test sees the heaviest single block rather than an
            // average.
            mostUnits = juce::jmax (mostUnits, tail.getUnitsInLastBlock());
            start += n;
        }

        return { output, mostUnits, allocations };
    }
}

TEST (ConvolutionTail, PlaysTheLateResponseOnTimeWhateverTheBlockLengthsAndTheStart)
{
    constexpr int partition = 256;
    const auto response = testhelpers::whiteNoise (2, 3000, 1, 0.1f);
    const auto input = testhelpers::whiteNoise (2, 9000, 2, 0.5f);

    // Lengths that cross partition boundaries inside a block, single samples and full blocks;
    // blocks longer than a partition; a response that starts later than two partitions in.
    const struct
    {
        // tailStart is the first response sample the tail plays; it is also passed to the
        // reference, so output must line up with the late part's true time.
        int tailStart, maxBlock;
        std::vector<int> lengths;
    } cases[] = {
        { 2 * partition, 64, { 64 } },
        { 2 * partition, 64, { 1, 63, 17, 64, 5, 40 } },
        { 2 * partition + 100, 64, { 1, 63, 17, 64, 5, 40 } },
        { 3 * partition + 7, 64, { 64 } },
        { 2 * partition, 1024, { 1000, 1, 700, 1024, 300 } },
    };

    // Each case gets a fresh tail, so no state carries over between block patterns.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "from " << c.tailStart << ", blocks of up to " << c.maxBlock);
        ConvolutionTail tail;
        tail.prepare (response, c.tailStart, partition, c.maxBlock, 2);
        ASSERT_TRUE (tail.isActive());
        EXPECT_EQ (tail.getPartitionSize(), partition);

        const auto run = runTail (tail, input, c.lengths);
        const auto& output = run.output;
        // Zero allocations while playing, even for blocks up to 1024 samples.
        EXPECT_EQ (run.allocations, 0u);

        for (int ch = 0; ch < 2; ++ch)
        {
            const auto expected = testhelpers::directConvolution (input.getReadPointer (ch), input.getNumSamples(),
                                                                  response.getReadPointer (ch), response.getNumSamples(), c.tailStart);

            // 2.0e-5 absorbs the float rounding of the transforms against the direct sum.
            for (int i = 0; i < input.getNumSamples(); ++i)
                ASSERT_NEAR (output.getSample (ch, i), expected[(size_t) i], 2.0e-5) << "channel " << ch << ", sample " << i;
        }
    }
}

TEST (ConvolutionTail, EveryBlockDoesAnEvenShareOfAPartitionsWork)
{
    constexpr int partition = 1024, maxBlock = 128;
    const auto response = testhelpers::whiteNoise (2, 40 * partition, 3, 0.05f);
    const auto input = testhelpers::whiteNoise (2, 8 * partition, 4, 0.5f);

    ConvolutionTail tail;
    tail.prepare (response, 2 * partition, partition, maxBlock, 2);
    // 40 partitions of response, less the 2 before the tail start, leave 38 segments of 1024.
    ASSERT_EQ (tail.getNumSegments(), 38);

    // Eight blocks per partition: the first seven share the work, the last transforms the new
    // input; no block does all of it.
    const auto mostUnits = runTail (tail, input, { maxBlock }).mostUnits;
    // Ceiling of the units per partition over the seven sharing blocks: with 70 units the share is
    // (70 + 6) / 7 = 10, and 71 units would give 11.
    const auto share = (tail.getUnitsPerPartition() + 6) / 7;
    EXPECT_GT (mostUnits, 0);
    // One unit of slack over the even share allows for rounding in how the work is split.
    EXPECT_LE (mostUnits, share + 1);
}

TEST (ConvolutionTail, AMonoBlockFeedsTheFirstChannelAndResetForgetsTheInput)
{
    constexpr int partition = 128, tailStart = 2 * partition;
    const auto response = testhelpers::whiteNoise (2, 1000, 5, 0.1f);
    const auto input = testhelpers::whiteNoise (1, 3000, 6, 0.5f);

    ConvolutionTail tail;
    // Prepared for two channels but fed one: the mono input must be convolved with the response's
    // first channel only.
    tail.prepare (response, tailStart, partition, 32, 2);
    const auto output = runTail (tail, input, { 32 }).output;
    const auto expected = testhelpers::directConvolution (input.getReadPointer (0), input.getNumSamples(), response.getReadPointer (0),
                                                          response.getNumSamples(), tailStart);

    for (int i = 0; i < input.getNumSamples(); ++i)
        ASSERT_NEAR (output.getSample (0, i), expected[(size_t) i], 2.0e-5) << i;

    // After reset, a silent input must give exactly zero, so nothing of the earlier 3000 samples
    // may still ring out.
    tail.reset();
    juce::AudioBuffer<float> silence (1, 2000);
    silence.clear();
    EXPECT_EQ (runTail (tail, silence, { 32 }).output.getMagnitude (0, 0, 2000), 0.0f);
}
