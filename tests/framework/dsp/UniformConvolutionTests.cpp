#include <gtest/gtest.h>

#include "tests/support/AllocationCounter.h"
#include "tests/support/TestHelpers.h"
#include "framework/dsp/UniformConvolution.h"

#include <functional>

namespace
{
    /** Runs the buffer through in place, in blocks whose lengths cycle through lengths; calls
        beforeBlock (block index) first. Returns the allocations made while processing. */
    std::size_t runInBlocks (UniformConvolution& convolution, juce::AudioBuffer<float>& buffer, const std::vector<int>& lengths,
                             const std::function<void (int)>& beforeBlock = {})
    {
        std::size_t allocations = 0;

        for (int start = 0, b = 0; start < buffer.getNumSamples(); ++b)
        {
            const auto n = juce::jmin (lengths[(size_t) b % lengths.size()], buffer.getNumSamples() - start);
            auto block = juce::dsp::AudioBlock<float> (buffer).getSubBlock ((size_t) start, (size_t) n);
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
            convolution.prepare (maxBlock, 2, responseLength);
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

TEST (UniformConvolution, PlaysTheWeightedBlendAndGlidesToNewWeightsAcrossOneBlock)
{
    constexpr int blockSize = 128, length = 1200;
    const auto a = testhelpers::whiteNoise (1, 700, 3, 0.2f), b = testhelpers::whiteNoise (1, 1115, 4, 0.2f);
    const auto input = testhelpers::whiteNoise (1, 8 * blockSize, 5, 0.5f);

    UniformConvolution convolution;
    convolution.prepare (blockSize, 1, length);
    convolution.setResponse (0, a);
    convolution.setResponse (1, b);
    convolution.setWeights (0.8f, 0.3f);
    convolution.snapToWeights();

    // From block 3 on the weights are (0.1, 1.2): block 3 moves there sample by sample.
    auto output = input;
    const auto allocations = runInBlocks (convolution, output, { blockSize }, [&] (int block)
    {
        if (block == 3)
            convolution.setWeights (0.1f, 1.2f);
    });
    EXPECT_EQ (allocations, 0u);

    const auto yA = testhelpers::directConvolution (input.getReadPointer (0), input.getNumSamples(), a.getReadPointer (0), a.getNumSamples());
    const auto yB = testhelpers::directConvolution (input.getReadPointer (0), input.getNumSamples(), b.getReadPointer (0), b.getNumSamples());

    for (int i = 0; i < input.getNumSamples(); ++i)
    {
        const auto t = juce::jlimit (0.0, 1.0, (i - 3 * blockSize) / (double) blockSize);
        const auto wa = 0.8 + t * (0.1 - 0.8), wb = 0.3 + t * (1.2 - 0.3);
        ASSERT_NEAR (output.getSample (0, i), wa * yA[(size_t) i] + wb * yB[(size_t) i], 3.0e-5) << i;
    }
}

TEST (UniformConvolution, AMonoBlockLeavesTheSecondChannelSilentAndResetForgetsTheInput)
{
    const auto response = testhelpers::whiteNoise (2, 300, 6, 0.3f);
    UniformConvolution convolution;
    convolution.prepare (32, 2, 300);
    convolution.setResponse (0, response);

    // Stereo, then mono for a while, then stereo again: the right channel starts from silence.
    auto stereo = testhelpers::whiteNoise (2, 256, 7, 0.5f);
    runInBlocks (convolution, stereo, { 32 });
    auto mono = testhelpers::whiteNoise (1, 512, 8, 0.5f);
    runInBlocks (convolution, mono, { 32 });

    auto impulse = juce::AudioBuffer<float> (2, 512);
    impulse.clear();
    impulse.setSample (1, 0, 1.0f);
    auto silentLeft = impulse;
    runInBlocks (convolution, impulse, { 32 });

    for (int i = 0; i < 512; ++i)
        ASSERT_NEAR (impulse.getSample (1, i), i < 300 ? response.getSample (1, i) : 0.0f, 1.0e-5f) << i;

    convolution.reset();
    silentLeft.clear();
    runInBlocks (convolution, silentLeft, { 32 });
    EXPECT_EQ (silentLeft.getMagnitude (0, 512), 0.0f);
}
