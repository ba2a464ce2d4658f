/*
 * Tests a uniformly partitioned convolution that works in place, plays a weighted blend of two
 * response slots (0 and 1), and chooses its partition size from the lengths of the calls it gets.
 * runInBlocks cuts a buffer into blocks whose lengths cycle through a pattern. It can call a hook
 * before each block and counts allocations. Each test compares the output with
 * testhelpers::directConvolution sums and also checks that playing allocates nothing, which
 * partition size it settles on, how many transforms it does, weight glides across one call, mono
 * calls into a stereo instance, and reset.
 */
#include <gtest/gtest.h>

#include "tests/support/AllocationCounter.h"
#include "tests/support/TestHelpers.h"
#include "framework/dsp/UniformConvolution.h"

#include <functional>
#include <set>
#include <random>

namespace
{
    /** Runs the buffer through in place, in blocks whose lengths cycle through lengths; calls
        beforeBlock (block index) first. Returns the allocations made while processing. */
    std::size_t runInBlocks (UniformConvolution& convolution, juce::AudioBuffer<float>& buffer, const std::vector<int>& lengths,
                             const std::function<void (int)>& beforeBlock = {})
    {
        // Allocations summed over all blocks.
        std::size_t allocations = 0;

        // The last block is clipped to what remains: 3000 samples with the pattern {1, 63, 17, 64,
        // 5, 200} run through eight full cycles (2800 samples), then 1, 63, 17, 64, 5 and a final
        // 50.
        for (int start = 0, b = 0; start < buffer.getNumSamples(); ++b)
        {
            const auto n = juce::jmin (lengths[(size_t) b % lengths.size()], buffer.getNumSamples() - start);
            auto block = juce::dsp::AudioBlock<float> (buffer).getSubBlock ((size_t) start, (size_t) n);
            // The counter exists before the hook runs, so allocations made by the hook, such as
            // setWeights, also count.
            AllocationCounter counter;

            if (beforeBlock)
                beforeBlock (b);

            convolution.process (juce::dsp::ProcessContextReplacing<float> (block));
            allocations += counter.count();
            start += n;
        }

        return allocations;
    }
}

TEST (UniformConvolution, MatchesThePlainConvolutionForEveryResponseAndBlockLength)
{
    // Pattern lengths of 200 exceed this maximum, so process must handle calls longer than
    // prepared.
    constexpr int maxBlock = 64;
    const auto input = testhelpers::whiteNoise (2, 3000, 1, 0.5f);

    // Shorter than a partition, a whole number of partitions, and a ragged length; blocks that
    // fill partitions exactly, and blocks that end anywhere (also longer than prepared).
    for (int responseLength : { 40, 256, 1115 })
        for (const auto& lengths : { std::vector<int> { 64 }, std::vector<int> { 1, 63, 17, 64, 5, 200 } })
        {
            SCOPED_TRACE (responseLength);
            const auto response = testhelpers::whiteNoise (2, responseLength, 2, 0.2f);

            UniformConvolution convolution;
            // The last argument is the longest response the instance must hold; here it equals the
            // actual length.
            convolution.prepare (maxBlock, 2, responseLength);
            // Only slot 0 is set and no weights are given, yet the output must equal the plain
            // convolution, so the default blend must play slot 0 at unit gain.
            convolution.setResponse (0, response);

            auto output = input;
            EXPECT_EQ (runInBlocks (convolution, output, lengths), 0u);

            for (int ch = 0; ch < 2; ++ch)
            {
                const auto expected = testhelpers::directConvolution (input.getReadPointer (ch), input.getNumSamples(), response.getReadPointer (ch), responseLength);

                for (int i = 0; i < input.getNumSamples(); ++i)
                    ASSERT_NEAR (output.getSample (ch, i), expected[(size_t) i], 2.0e-5) << "channel " << ch << ", sample " << i;
            }
        }
}

TEST (UniformConvolution, MatchesThePlainBlendForCallsOfAnyLengthWithGlidesAndMonoCalls)
{
    // Two responses played as a blend whose weights glide across every few calls; calls of
    // random lengths from 1 to the prepared maximum, a stretch of tiny calls and one of whole
    // maximum blocks, so the partition moves; with two channels some calls are mono (the
    // second channel hears silence there and gives nothing).
    const auto a = testhelpers::whiteNoise (2, 700, 11, 0.2f), b = testhelpers::whiteNoise (2, 1115, 12, 0.2f);
    // Long enough to cover a random stretch, a tiny-call stretch, and a whole-block stretch.
    constexpr int length = 24000;

    for (int maxBlock : { 64, 512 })
        for (int numChannels : { 1, 2 })
        {
            SCOPED_TRACE (testing::Message() << "prepared for " << maxBlock << ", " << numChannels << " channels");
            const auto input = testhelpers::whiteNoise (numChannels, length, 13, 0.5f);

            UniformConvolution convolution;
            convolution.prepare (maxBlock, numChannels, 1115);
            convolution.setResponse (0, a);
            convolution.setResponse (1, b);
            convolution.setWeights (0.8f, 0.3f);
            // Snapping starts the output at 0.8 and 0.3 without a glide, matching the reference's
            // starting wa and wb.
            convolution.snapToWeights();

            std::mt19937 random ((unsigned) (maxBlock + numChannels));
            // Weights range from -0.5 to 1.5, so negative gains and gains above one are covered.
            std::uniform_real_distribution<float> weight (-0.5f, 1.5f);
            std::vector<double> weightA ((size_t) length), weightB ((size_t) length);
            // Marks the samples where channel 1 was part of the call; the others are excluded from
            // the comparison.
            std::vector<bool> secondHeard ((size_t) length, true);
            std::set<int> partitions;
            float wa = 0.8f, wb = 0.3f;

            auto output = input;
            auto heard = input;
            std::size_t allocations = 0;

            for (int start = 0, call = 0; start < length; ++call)
            {
                // Call lengths are random up to the maximum, except 1 to 4 from sample 6000 to
                // 9000 and whole maximum blocks from 12000 to 16000, so the chosen partition has
                // reason to move.
                auto n = std::uniform_int_distribution<int> (1, maxBlock) (random);
                if (start >= 6000 && start < 9000)
                    n = std::uniform_int_distribution<int> (1, 4) (random);
                else if (start >= 12000 && start < 16000)
                    n = maxBlock;
                n = juce::jmin (n, length - start);

                // A glide happens on calls 3, 10, 17 and so on; mono calls are 5, 16, 27 and so
                // on, only with two channels.
                const auto glide = call % 7 == 3;
                const auto mono = numChannels == 2 && call % 11 == 5;
                const auto oldA = wa, oldB = wb;

                if (glide)
                {
                    wa = weight (random);
                    wb = weight (random);
                    convolution.setWeights (wa, wb);
                }

                for (int i = 0; i < n; ++i)
                {
                    // Within a gliding call the weight ramps linearly from old to new, reaching
                    // the new value only on the next call: with n = 4, t runs 0, 0.25, 0.5, 0.75.
                    // Other calls use t = 1, where the old and new weights are equal.
                    const auto t = glide ? (double) i / n : 1.0;
                    weightA[(size_t) (start + i)] = oldA + t * (wa - oldA);
                    weightB[(size_t) (start + i)] = oldB + t * (wb - oldB);

                    if (mono)
                    {
                        secondHeard[(size_t) (start + i)] = false;
                        // Channel 1 hears silence during mono calls, so the reference convolves
                        // zeros there too.
                        heard.setSample (1, start + i, 0.0f);
                    }
                }

                auto block = juce::dsp::AudioBlock<float> (output).getSubBlock ((size_t) start, (size_t) n);
                // The block is narrowed to channel 0, so process sees one channel and must treat
                // the second as silent.
                if (mono)
                    block = block.getSingleChannelBlock (0);

                AllocationCounter counter;
                convolution.process (juce::dsp::ProcessContextReplacing<float> (block));
                allocations += counter.count();
                // The set collects every partition size used, to show it followed the call
                // lengths.
                partitions.insert (convolution.getPartitionSize());
                start += n;
            }

            EXPECT_EQ (allocations, 0u);
            // Prepared for 64, one partition costs least for every call length.
            EXPECT_GE (partitions.size(), maxBlock == 512 ? 3u : 1u) << "the partition followed the calls";

            for (int ch = 0; ch < numChannels; ++ch)
            {
                const auto* x = heard.getReadPointer (ch);
                const auto yA = testhelpers::directConvolution (x, length, a.getReadPointer (ch), a.getNumSamples());
                const auto yB = testhelpers::directConvolution (x, length, b.getReadPointer (ch), b.getNumSamples());

                for (int i = 0; i < length; ++i)
                {
                    // Samples left out of a mono call still hold the untouched input, so they are
                    // not compared.
                    if (ch == 1 && ! secondHeard[(size_t) i])
                        continue;

                    // A wider tolerance than the single-response tests, because two convolutions
                    // are summed with weights up to 1.5.
                    ASSERT_NEAR (output.getSample (ch, i), weightA[(size_t) i] * yA[(size_t) i] + weightB[(size_t) i] * yB[(size_t) i], 4.0e-5)
                        << "channel " << ch << ", sample " << i;
                }
            }
        }
}

TEST (UniformConvolution, TransformsOncePerPartitionWhateverTheAnnouncedMaximumAndTheCallLength)
{
    // However the host cuts its blocks, the partition settles near the call length (between
    // the smallest and the largest the convolution has) and a partition's worth of input costs
    // at most one forward and one inverse transform: calls smaller than the partition do not
    // each transform a whole one.
    const auto response = testhelpers::whiteNoise (1, 1115, 14, 0.2f);
    // Each case is a pair of announced maximum and actual call length; several announce far more,
    // or far less, than they then call with.
    const struct
    {
        int announced, call;
    } cases[] = { { 512, 1 }, { 512, 4 }, { 512, 16 }, { 512, 100 }, { 512, 512 }, { 128, 128 }, { 2048, 128 }, { 8192, 128 }, { 8192, 8192 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "announced " << c.announced << ", calls of " << c.call);
        UniformConvolution convolution;
        convolution.prepare (c.announced, 1, response.getNumSamples());
        convolution.setResponse (0, response);

        // Time to settle (32 calls, or more for short calls), then a stretch of whole calls.
        const auto settle = juce::jmax (32, 8192 / c.call) * c.call;
        // The measured stretch is at least 8 calls and about 16384 samples: calls of 100 give
        // 16300 samples.
        const auto measured = juce::jmax (8, 16384 / c.call) * c.call;
        auto signal = testhelpers::whiteNoise (1, settle + measured, 15, 0.5f);
        // Both buffers refer to the signal's memory without copying, so the stretch continues
        // exactly where the warm-up ended.
        juce::AudioBuffer<float> warmUp (signal.getArrayOfWritePointers(), 1, 0, settle);
        juce::AudioBuffer<float> stretch (signal.getArrayOfWritePointers(), 1, settle, measured);

        runInBlocks (convolution, warmUp, { c.call });
        const auto partition = convolution.getPartitionSize();
        const auto transformsBefore = convolution.getNumTransforms();
        runInBlocks (convolution, stretch, { c.call });

        // The expected size is the largest doubling of the smallest size that fits within both the
        // call length and the largest size; for calls of 1, the smallest size is kept.
        auto expected = convolution.getSmallestPartitionSize();
        while (expected * 2 <= juce::jmin (c.call, convolution.getLargestPartitionSize()))
            expected *= 2;

        EXPECT_EQ (partition, expected);
        EXPECT_EQ (convolution.getPartitionSize(), partition) << "it stays";
        // Each partition of input allows one forward and one inverse transform, plus one partition
        // of slack for a partially filled partition at each end of the stretch.
        EXPECT_LE (convolution.getNumTransforms() - transformsBefore, 2 * (stretch.getNumSamples() / partition + 1));
    }
}

TEST (UniformConvolution, PlaysTheWeightedBlendAndGlidesToNewWeightsAcrossOneBlock)
{
    constexpr int blockSize = 128, length = 1200;
    const auto a = testhelpers::whiteNoise (1, 700, 3, 0.2f), b = testhelpers::whiteNoise (1, 1115, 4, 0.2f);
    // Eight blocks of 128, with the weight change at the start of block 3.
    const auto input = testhelpers::whiteNoise (1, 8 * blockSize, 5, 0.5f);

    UniformConvolution convolution;
    convolution.prepare (blockSize, 1, length);
    convolution.setResponse (0, a);
    convolution.setResponse (1, b);
    convolution.setWeights (0.8f, 0.3f);
    convolution.snapToWeights();

    // From block 3 on the weights are (0.1, 1.2): block 3 moves there sample by sample.
    auto output = input;
    // The hook changes the weights just before block 3 (samples 384 to 511); the counter already
    // runs, so setWeights must not allocate.
    const auto allocations = runInBlocks (convolution, output, { blockSize }, [&] (int block) {
        if (block == 3)
            convolution.setWeights (0.1f, 1.2f);
    });
    EXPECT_EQ (allocations, 0u);

    const auto yA = testhelpers::directConvolution (input.getReadPointer (0), input.getNumSamples(), a.getReadPointer (0), a.getNumSamples());
    const auto yB = testhelpers::directConvolution (input.getReadPointer (0), input.getNumSamples(), b.getReadPointer (0), b.getNumSamples());

    for (int i = 0; i < input.getNumSamples(); ++i)
    {
        // t is 0 before block 3, ramps across it, and is 1 after it: at sample 448, t = 0.5,
        // giving weights of 0.45 and 0.75.
        const auto t = juce::jlimit (0.0, 1.0, (i - 3 * blockSize) / (double) blockSize);
        const auto wa = 0.8 + t * (0.1 - 0.8), wb = 0.3 + t * (1.2 - 0.3);
        ASSERT_NEAR (output.getSample (0, i), wa * yA[(size_t) i] + wb * yB[(size_t) i], 3.0e-5) << i;
    }
}

TEST (UniformConvolution, AMonoBlockLeavesTheSecondChannelSilentAndResetForgetsTheInput)
{
    const auto response = testhelpers::whiteNoise (2, 300, 6, 0.3f);
    UniformConvolution convolution;
    // Prepared for blocks of 32, two channels, and a 300-sample response.
    convolution.prepare (32, 2, 300);
    convolution.setResponse (0, response);

    // Stereo, then mono for a while, then stereo again: the right channel starts from silence.
    auto stereo = testhelpers::whiteNoise (2, 256, 7, 0.5f);
    // Stereo first, then a one-channel buffer, so the instance gets 512 samples of mono calls.
    runInBlocks (convolution, stereo, { 32 });
    auto mono = testhelpers::whiteNoise (1, 512, 8, 0.5f);
    runInBlocks (convolution, mono, { 32 });

    // The impulse is on the right channel only, and the left stays silent.
    auto impulse = juce::AudioBuffer<float> (2, 512);
    impulse.clear();
    impulse.setSample (1, 0, 1.0f);
    // A copy taken before processing, which is cleared and reused after reset.
    auto silentLeft = impulse;
    runInBlocks (convolution, impulse, { 32 });

    // During the mono calls the right channel counts as silence for 512 samples, longer than the
    // 300-sample response. So the impulse must bring back exactly the right-channel response, then
    // zeros.
    for (int i = 0; i < 512; ++i)
        ASSERT_NEAR (impulse.getSample (1, i), i < 300 ? response.getSample (1, i) : 0.0f, 1.0e-5f) << i;

    // After reset, silence must give exactly 0 on both channels, not merely a small value.
    convolution.reset();
    silentLeft.clear();
    runInBlocks (convolution, silentLeft, { 32 });
    EXPECT_EQ (silentLeft.getMagnitude (0, 512), 0.0f);
}
