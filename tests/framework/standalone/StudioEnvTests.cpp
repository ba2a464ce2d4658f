#include <gtest/gtest.h>

#include "tests/support/AllocationCounter.h"
#include "tests/support/TestHelpers.h"
#include "tests/framework/standalone/StandaloneTestSupport.h"
#include "framework/standalone/StudioEnv.h"

#include <iostream>

using namespace standalonetest;

namespace
{
    const float plus5dB = std::pow (10.0f, 0.25f);

    /** The room's response to a unit impulse on every channel at sample 0, as a studio
        environment prepared for this rate and block size plays it, in blocks of that size or
        of lengths cycling through callLengths. */
    juce::AudioBuffer<float> impulseResponseOf (StudioEnv& room, double rate, int channels, int blockSize, int length,
                                                const std::vector<int>& callLengths = {})
    {
        room.prepareWithVanticSpec ({ rate, (juce::uint32) blockSize, (juce::uint32) channels });

        juce::AudioBuffer<float> out (channels, length);
        juce::AudioBuffer<float> block (channels, blockSize);

        for (int start = 0, call = 0; start < length; ++call)
        {
            const auto wanted = callLengths.empty() ? blockSize : callLengths[(size_t) call % callLengths.size()];
            const auto n = juce::jmin (wanted, length - start);
            juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), channels, n);
            view.clear();

            if (start == 0)
                for (int ch = 0; ch < channels; ++ch)
                    view.setSample (ch, 0, 1.0f);

            room.processBuffer (view);

            for (int ch = 0; ch < channels; ++ch)
                out.copyFrom (ch, start, view, ch, 0, n);

            start += n;
        }

        return out;
    }

    /** The embedded room response at its own rate (44.1 kHz). */
    VanticBuffer roomFile()
    {
        VanticBuffer room;
        juce::WavAudioFormat wav;
        loadDataToBuffer (BinaryData::STUDIO_ENV_wav, (size_t) BinaryData::STUDIO_ENV_wavSize, room, 44100.0, wav, 0);
        return room;
    }

    /** Seconds until the energy still to come (backward-integrated) has fallen by the given
        number of decibels. */
    double decayTime (const juce::AudioBuffer<float>& response, int channel, double rate, double decibels)
    {
        const auto* x = response.getReadPointer (channel);
        std::vector<double> remaining ((size_t) response.getNumSamples() + 1, 0.0);

        for (int i = response.getNumSamples(); --i >= 0;)
            remaining[(size_t) i] = remaining[(size_t) i + 1] + (double) x[i] * x[i];

        const auto threshold = remaining[0] * std::pow (10.0, -decibels / 10.0);

        for (size_t i = 0; i < remaining.size(); ++i)
            if (remaining[i] <= threshold)
                return (double) i / rate;

        return response.getNumSamples() / rate;
    }
}

TEST (StudioEnv, AnImpulseComesOutAsTheRoomAtPlus5dBWhateverTheHostsBlocks)
{
    const auto room = roomFile();
    ASSERT_EQ (room.getNumChannels(), 2);
    ASSERT_GT (room.getNumSamples(), 44100);

    // Blocks of the announced size; small and ragged blocks under a large announced maximum.
    const struct
    {
        int announced;
        std::vector<int> calls;
    } cases[] = { { 512, {} }, { 8192, { 1, 7, 128, 33, 64, 2 } } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.announced);
        StudioEnv studio;
        const auto out = impulseResponseOf (studio, 44100.0, 2, c.announced, room.getNumSamples() + 1024, c.calls);

        for (int ch = 0; ch < 2; ++ch)
        {
            SCOPED_TRACE (ch);

            // Fully wet: the direct sound is the room's, not the dry impulse added to it.
            EXPECT_NEAR (out.getSample (ch, 0), room.getSample (ch, 0) * plus5dB, 1.0e-5f);

            for (int i = 0; i < room.getNumSamples(); ++i)
                ASSERT_NEAR (out.getSample (ch, i), room.getSample (ch, i) * plus5dB, 2.0e-5f) << i;

            EXPECT_LT (out.getMagnitude (ch, room.getNumSamples(), 1024), 1.0e-5f) << "nothing after the room's end";
        }
    }

    // Each ear has its own tail, so the comparison above also tells the channels apart.
    auto difference = 0.0f;
    for (int i = 4410; i < 44100; ++i)
        difference = juce::jmax (difference, std::abs (room.getSample (0, i) - room.getSample (1, i)));
    EXPECT_GT (difference, 1.0e-3f);
}

TEST (StudioEnv, AtAnotherRateTheRoomKeepsItsLengthInSeconds)
{
    StudioEnv at44, at96;
    const auto slow = impulseResponseOf (at44, 44100.0, 2, 256, 88200);
    const auto fast = impulseResponseOf (at96, 96000.0, 2, 1024, 192000);

    // The convolution resamples the response to the rate (which softens the direct sound a
    // little, so the decay is not bit-for-bit the same); a room played at its file's rate
    // would be over twice as short at 96 kHz.
    for (int ch = 0; ch < 2; ++ch)
        for (double db : { 30.0, 40.0 })
        {
            const auto t44 = decayTime (slow, ch, 44100.0, db);
            const auto t96 = decayTime (fast, ch, 96000.0, db);
            EXPECT_GT (t44, 0.15) << ch << ", " << db << " dB";
            EXPECT_NEAR (t96, t44, 0.15 * t44) << ch << ", " << db << " dB";
        }
}

TEST (StudioEnv, AMonoBlockTakesTheLeftEar)
{
    const auto room = roomFile();
    StudioEnv studio;
    const auto out = impulseResponseOf (studio, 44100.0, 1, 128, 4096);

    for (int i = 0; i < 4096; ++i)
        ASSERT_NEAR (out.getSample (0, i), room.getSample (0, i) * plus5dB, 2.0e-5f) << i;
}

TEST (StudioEnv, SplittingTheRoomLeavesItsSoundAsOneConvolutionMakesItWithoutAllocating)
{
    // The room as a single JUCE convolution of the whole response plays it (4096-sample head);
    // the studio environment splits the same response into a head and a spread tail. Over
    // several seconds of stereo noise, long past the head, the two agree to rounding.
    constexpr double rate = 96000.0;
    constexpr int blockSize = 512, seconds = 3;

    juce::dsp::Convolution whole (juce::dsp::Convolution::NonUniform { 4096 });
    whole.loadImpulseResponse (BinaryData::STUDIO_ENV_wav, (size_t) BinaryData::STUDIO_ENV_wavSize,
                               juce::dsp::Convolution::Stereo::yes, juce::dsp::Convolution::Trim::no, 0,
                               juce::dsp::Convolution::Normalise::no);
    whole.prepare ({ rate, (juce::uint32) blockSize, 2 });

    StudioEnv studio;
    studio.prepareWithVanticSpec ({ rate, (juce::uint32) blockSize, 2 });
    ASSERT_TRUE (studio.getTail().isActive());

    std::mt19937 random (7);
    std::uniform_real_distribution<float> noise (-0.3f, 0.3f);
    juce::AudioBuffer<float> a (2, blockSize), b (2, blockSize);
    double error = 0.0, signal = 0.0;
    float largest = 0.0f;
    std::size_t allocations = 0;

    for (int block = 0; block < seconds * (int) rate / blockSize; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                a.setSample (ch, i, noise (random));

        b.makeCopyOf (a);
        juce::dsp::AudioBlock<float> blockA (a);
        whole.process (juce::dsp::ProcessContextReplacing<float> (blockA));
        {
            AllocationCounter counter;
            studio.processBuffer (b);
            allocations += counter.count();
        }

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
            {
                const auto expected = a.getSample (ch, i) * plus5dB;
                const auto difference = b.getSample (ch, i) - expected;
                error += (double) difference * difference;
                signal += (double) expected * expected;
                largest = juce::jmax (largest, std::abs (difference));
            }
    }

    ASSERT_GT (signal, 0.0);
    EXPECT_LT (error / signal, 1.0e-9) << "error-to-signal ratio";
    EXPECT_LT (largest, 1.0e-4f);
    EXPECT_EQ (allocations, 0u);
    std::cout << "room split: largest difference " << largest << ", error-to-signal ratio " << error / signal << std::endl;
}

TEST (StudioEnv, ALargeAnnouncedMaximumSplitsTheRoomNoLater)
{
    // The head and the tail's partitions follow the blocks up to the head's largest
    // partition, no further: a host that announces a large maximum (and may well send small
    // blocks) gets the room split as for blocks of that partition, not a head of seconds.
    for (const auto rate : { 44100.0, 96000.0 })
    {
        const auto length = loadResponseAsConvolutionDoes (BinaryData::STUDIO_ENV_wav, (size_t) BinaryData::STUDIO_ENV_wavSize, rate).getNumSamples();
        const auto split = StudioEnv::partitionSizeFor (UniformConvolution::largestPartition, length);

        for (int announced : { 2048, 8192 })
            EXPECT_EQ (StudioEnv::partitionSizeFor (announced, length), split) << rate << " Hz, announced " << announced;
    }
}

TEST (StudioEnv, ResetSilencesTheRoomAtOnce)
{
    StudioEnv studio;
    studio.prepareWithVanticSpec ({ 48000.0, 128, 2 });

    auto noise = testhelpers::whiteNoise (2, 48000, 9, 0.5f);
    for (int start = 0; start < noise.getNumSamples(); start += 128)
    {
        juce::AudioBuffer<float> view (noise.getArrayOfWritePointers(), 2, start, 128);
        studio.processBuffer (view);
    }

    ASSERT_GT (noise.getMagnitude (0, 47872, 128), 0.01f) << "the room rings";
    studio.reset();

    juce::AudioBuffer<float> silence (2, 4096);
    silence.clear();
    for (int start = 0; start < silence.getNumSamples(); start += 128)
    {
        juce::AudioBuffer<float> view (silence.getArrayOfWritePointers(), 2, start, 128);
        studio.processBuffer (view);
    }

    EXPECT_EQ (silence.getMagnitude (0, silence.getNumSamples()), 0.0f);
}
