/*
 * Tests the reusable audio buffer: reshaping clears the content and reuses storage without
 * allocating when it fits, mono is summed from stereo, channels are copied adaptively, and
 * resampling gives the expected length, pitch and level. A free function that copies between mono
 * and stereo buffers is checked in every combination. Two helpers build constant test signals and
 * measure a signal's frequency from its zero crossings.
 */
#include <gtest/gtest.h>

#include "framework/processor/VanticBuffer.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/TestHelpers.h"

namespace
{
    using testhelpers::minus6dB;

    // Fills channel c with the c-th value of the list; values beyond the channel count are
    // ignored, so a one-channel call with two values holds only the first.
    juce::AudioBuffer<float> constantBuffer (int channels, int samples, std::initializer_list<float> perChannel)
    {
        juce::AudioBuffer<float> b (channels, samples);
        int c = 0;
        for (auto v : perChannel)
            if (c < channels)
                juce::FloatVectorOperations::fill (b.getWritePointer (c++), v, samples);
        return b;
    }

    /** Dominant frequency by counting upward zero crossings with sub-sample interpolation. */
    double measureFrequency (const float* x, int n, double sampleRate)
    {
        double first = -1, last = -1;
        int crossings = 0;

        for (int i = 1; i < n; ++i)
            if (x[i - 1] < 0.0f && x[i] >= 0.0f)
            {
                // Linear interpolation of where the signal crosses zero between the two samples;
                // for -0.2 then 0.6 the crossing lies a quarter of the way past sample i - 1.
                const double t = (i - 1) + (double) -x[i - 1] / (double) (x[i] - x[i - 1]);
                // The first crossing only marks the start; each later one completes one more
                // period.
                if (first < 0)
                    first = t;
                else
                    ++crossings;
                last = t;
            }

        // Periods counted divided by the time they span; fewer than two crossings gives 0.
        return crossings > 0 ? sampleRate * crossings / (last - first) : 0.0;
    }
}

TEST (VanticBuffer, SetBufferConfigClearsAndKeepsStorageForTheSameShape)
{
    VanticBuffer buffer;
    buffer.setBufferConfig (64, 2, false);
    buffer.setSample (1, 10, 0.7f);
    const auto* storage = buffer.getReadPointer (0);

    // Same shape again: the storage pointer must not change, but the earlier 0.7 must be gone.
    buffer.setBufferConfig (64, 2, false);

    EXPECT_TRUE (buffer.hasBeenCleared());
    EXPECT_EQ (buffer.getReadPointer (0), storage);
    EXPECT_EQ (buffer.getSample (1, 10), 0.0f);
}

TEST (VanticBuffer, SetBufferConfigToNoSamplesGivesAnEmptyChannelThatCopiesNothing)
{
    VanticBuffer buffer;
    buffer.setBufferConfig (0, 1, false);
    EXPECT_EQ (buffer.getNumChannels(), 1);
    EXPECT_EQ (buffer.getNumSamples(), 0);

    // The source has 16 samples, but the copy must write nothing into a zero-length channel.
    auto source = constantBuffer (2, 16, { 1.0f, 1.0f });
    buffer.copyAdaptiveFrom (source);
    EXPECT_TRUE (buffer.hasBeenCleared());
}

TEST (VanticBuffer, ReshapingWithinReservedStorageDoesNotAllocate)
{
    VanticBuffer buffer;
    // Reserves room for 2 channels of 512 samples with reallocation avoided, so every shape below
    // fits inside it.
    buffer.setSize (2, 512, false, false, true);

    // Each shape fits within 2 x 512, including the full size and zero samples.
    for (auto [samples, channels] : { std::pair { 1, 1 }, { 512, 2 }, { 100, 2 }, { 511, 1 }, { 0, 2 } })
    {
        AllocationCounter allocations;
        buffer.setBufferConfig (samples, channels, true);
        EXPECT_EQ (allocations.count(), 0u) << samples << "x" << channels;
        EXPECT_EQ (buffer.getNumSamples(), samples);
        EXPECT_EQ (buffer.getNumChannels(), channels);
        EXPECT_TRUE (buffer.hasBeenCleared());
    }
}

TEST (VanticBuffer, MakeMonoFromStereoSumsScaledChannelsAndScalesTheSourceInPlace)
{
    auto source = constantBuffer (2, 32, { 1.0f, 1.0f });
    VanticBuffer mono;
    mono.setBufferConfig (32, 1, false);
    mono.makeMonoFromStereo (source);

    for (int i = 0; i < 32; ++i)
    {
        // The source channels are first scaled in place by minus6dB, then summed, so two channels
        // of 1.0 give 2 x minus6dB.
        EXPECT_FLOAT_EQ (mono.getSample (0, i), 2.0f * minus6dB);
        EXPECT_FLOAT_EQ (source.getSample (0, i), minus6dB);
        EXPECT_FLOAT_EQ (source.getSample (1, i), minus6dB);
    }
}

TEST (VanticBuffer, MakeMonoFromAClearSourceLeavesEverythingSilent)
{
    juce::AudioBuffer<float> source (2, 16);
    source.clear();
    VanticBuffer mono;
    mono.setBufferConfig (16, 1, false);
    mono.getWritePointer (0)[3] = 0.5f; // stale content must not survive

    mono.makeMonoFromStereo (source);

    // getMagnitude over all 16 samples must be 0, so the stale 0.5 written above has been
    // overwritten.
    EXPECT_EQ (mono.getMagnitude (0, 16), 0.0f);
    EXPECT_TRUE (source.hasBeenCleared());
}

TEST (VanticBuffer, CopyAdaptiveFromCopiesOneOrTwoChannels)
{
    auto source = constantBuffer (2, 8, { 0.25f, -0.5f });

    VanticBuffer stereo;
    stereo.setBufferConfig (8, 2, false);
    stereo.copyAdaptiveFrom (source);
    EXPECT_FLOAT_EQ (stereo.getSample (0, 7), 0.25f);
    EXPECT_FLOAT_EQ (stereo.getSample (1, 7), -0.5f);

    VanticBuffer mono;
    mono.setBufferConfig (8, 1, false);
    mono.copyAdaptiveFrom (source);
    EXPECT_FLOAT_EQ (mono.getSample (0, 0), 0.25f);
}

TEST (VanticBuffer, LoadResampledLengthFollowsTheRatio)
{
    juce::AudioBuffer<float> source (1, 1000);
    source.clear();

    // The output length is the source length divided by the ratio, rounded down: 1000 / (44100 /
    // 48000) = 1088.4, giving 1088.
    for (auto [ratio, expected] : { std::pair { 2.0, 500 }, { 0.5, 2000 }, { 44100.0 / 48000.0, 1088 }, { 1.0, 1000 } })
    {
        VanticBuffer out;
        out.loadResampled (ratio, source);
        EXPECT_EQ (out.getNumSamples(), expected) << ratio;
        EXPECT_EQ (out.getNumChannels(), 1);
    }

    VanticBuffer out;
    // A ratio of zero gives an empty buffer.
    out.loadResampled (0.0, source);
    EXPECT_EQ (out.getNumSamples(), 0);
}

TEST (VanticBuffer, ResampledSineKeepsItsFrequencyAndLevel)
{
    juce::AudioBuffer<float> source (2, 44100);
    testhelpers::fillSine (source, 1000.0, 44100.0, 0.5f);

    VanticBuffer out;
    out.loadResampled (44100.0 / 48000.0, source);
    // 44100 samples divided by 44100 / 48000 gives exactly 48000, one second at 48 kHz.
    ASSERT_EQ (out.getNumSamples(), 48000);
    ASSERT_EQ (out.getNumChannels(), 2);

    // Played at 48 kHz the sine must still be 1 kHz, at the same level.
    EXPECT_NEAR (measureFrequency (out.getReadPointer (1), 48000, 48000.0), 1000.0, 0.5);
    // A sine of amplitude 0.5 has an RMS of about 0.354; the first and last 1000 samples are left
    // out of the measurement.
    EXPECT_NEAR (out.getRMSLevel (0, 1000, 46000), 0.5f / std::sqrt (2.0f), 0.005f);
}

TEST (CopyBufferForAllChannelConfigs, EveryMonoStereoCombination)
{
    struct Case
    {
        int sourceChannels, destChannels;
        float expectLeft, expectRight;
    };

    // source channel 0 holds 1, channel 1 holds 2
    const Case cases[] = {
        { 1, 1, 1.0f, 0.0f },
        { 1, 2, 1.0f, 1.0f },
        { 2, 1, 3.0f, 0.0f },
        { 2, 2, 1.0f, 2.0f },
    };

    for (const auto& c : cases)
    {
        auto source = constantBuffer (c.sourceChannels, 16, { 1.0f, 2.0f });
        juce::AudioBuffer<float> dest (c.destChannels, 16);
        dest.clear();

        copyBufferForAllChannelConfigsFromTo (source, dest);

        SCOPED_TRACE (testing::Message() << c.sourceChannels << " -> " << c.destChannels);
        EXPECT_FLOAT_EQ (dest.getSample (0, 15), c.expectLeft);
        // A mono destination has no channel 1 to read.
        if (c.destChannels > 1)
        {
            EXPECT_FLOAT_EQ (dest.getSample (1, 15), c.expectRight);
        }
    }
}
