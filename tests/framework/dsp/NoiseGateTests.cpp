#include <gtest/gtest.h>

#include "framework/dsp/FilteredNoiseGate.h"
#include "tests/support/AllocationCounter.h"

#include <cmath>

namespace
{
    constexpr double rate = 44100.0;
    constexpr int blockSize = 256;

    /** The gate as the input stage sets it up. */
    template <typename T>
    void setUpLikeInputStage (FilteredNoiseGate<T>& gate, int channels, T thresholdDb)
    {
        gate.reset();
        gate.prepare ({ rate, (juce::uint32) blockSize, (juce::uint32) channels });
        gate.setRatio (10);
        gate.setAttack (5);
        gate.setRelease (250);
        gate.setHighPassFrequency (300);
        gate.setLowPassFrequency (3000);
        gate.setAdaptiveReleaseOn (true);
        gate.setThreshold (thresholdDb);
    }

    /** Feeds a sine of the given peak level in blocks and returns the mean gain in dB of channel 0
        over the last block. */
    template <typename T>
    double steadyGainDb (FilteredNoiseGate<T>& gate, int channels, double frequency, double levelDb, double seconds)
    {
        juce::AudioBuffer<T> block (channels, blockSize);
        const auto amplitude = std::pow (10.0, levelDb / 20.0);
        const auto blocks = (int) (seconds * rate / blockSize);
        double sumDb = 0.0;

        for (int b = 0; b < blocks; ++b)
        {
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < blockSize; ++i)
                    block.setSample (c, i, (T) (amplitude * std::sin (juce::MathConstants<double>::twoPi * frequency * (b * blockSize + i) / rate)));

            juce::dsp::AudioBlock<T> audio (block);
            gate.processEnvelope (juce::dsp::ProcessContextReplacing<T> (audio));
        }

        for (int i = 0; i < blockSize; ++i)
            sumDb += 20.0 * std::log10 (juce::jmax (1.0e-30, (double) gate.getGains().getSample (0, i)));

        return sumDb / blockSize;
    }
}

TEST (NoiseGate, ExpanderLawBelowThreshold)
{
    // Threshold -40 dB, ratio 10: below the threshold the gain falls nine decibels for each
    // decibel of level. A 1 kHz tone sits in the detector's pass band.
    struct Case
    {
        double levelBelowDb, expectedGainDb;
    };

    for (auto c : { Case { 6.0, -54.0 }, Case { 12.0, -108.0 }, Case { 20.0, -180.0 } })
    {
        FilteredNoiseGate<float> gate;
        setUpLikeInputStage (gate, 1, -40.0f);
        const auto gainDb = steadyGainDb (gate, 1, 1000.0, -40.0 - c.levelBelowDb, 1.0);
        EXPECT_NEAR (gainDb, c.expectedGainDb, 2.5) << c.levelBelowDb << " dB below the threshold";
        std::printf ("tone %.0f dB below a -40 dB threshold: gain %.1f dB\n", c.levelBelowDb, gainDb);
    }

    // Above the threshold the gain is exactly 1 on every sample.
    FilteredNoiseGate<float> gate;
    setUpLikeInputStage (gate, 2, -40.0f);
    steadyGainDb (gate, 2, 1000.0, -30.0, 1.0);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            ASSERT_EQ (gate.getGains().getSample (c, i), 1.0f);
}

TEST (NoiseGate, DetectorHearsOnlyTheBandBetween300HzAnd3kHz)
{
    // 10 dB above the threshold, but outside the band: the gate stays nearly shut.
    for (auto frequency : { 60.0, 12000.0 })
    {
        FilteredNoiseGate<float> gate;
        setUpLikeInputStage (gate, 1, -40.0f);
        EXPECT_LT (steadyGainDb (gate, 1, frequency, -30.0, 1.0), -40.0) << frequency << " Hz";
    }

    FilteredNoiseGate<float> gate;
    setUpLikeInputStage (gate, 1, -40.0f);
    EXPECT_EQ (steadyGainDb (gate, 1, 1000.0, -30.0, 1.0), 0.0);
}

TEST (NoiseGate, ReleaseAdaptsToSteadinessForMonoAndStereoBlocks)
{
    // {channels prepared, channels in each block}: a mono working buffer in a gate prepared
    // for stereo must adapt too.
    struct Case
    {
        int prepared, fed;
    };

    for (auto c : { Case { 1, 1 }, Case { 2, 2 }, Case { 2, 1 } })
    {
        FilteredNoiseGate<float> gate;
        setUpLikeInputStage (gate, c.prepared, -60.0f);
        EXPECT_EQ (gate.getCurrentReleaseMs(), 250.0f);

        // A long steady tone: the variability decays (4 s time constant) and the release
        // approaches 5000 ms.
        steadyGainDb (gate, c.fed, 1000.0, -20.0, 16.0);
        EXPECT_GT (gate.getCurrentReleaseMs(), 4700.0f) << c.prepared << "/" << c.fed;
        EXPECT_LT (gate.getSignalVariability (0), 0.07f);

        // A sudden 30 dB drop makes the fast and slow levels disagree: the release shortens.
        juce::AudioBuffer<float> block (c.fed, blockSize);
        float shortest = 5000.0f;

        for (int b = 0; b < 40; ++b)
        {
            for (int ch = 0; ch < c.fed; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    block.setSample (ch, i, 0.003f * (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * (b * blockSize + i) / rate));

            juce::dsp::AudioBlock<float> audio (block);
            gate.processEnvelope (juce::dsp::ProcessContextReplacing<float> (audio));
            shortest = juce::jmin (shortest, gate.getCurrentReleaseMs());
        }

        EXPECT_LT (shortest, 1000.0f) << c.prepared << "/" << c.fed;
        EXPECT_GE (shortest, 150.0f);
    }
}

TEST (NoiseGate, SettingsThatMustNotDisturbTheRunningGate)
{
    FilteredNoiseGate<float> gate;
    setUpLikeInputStage (gate, 1, -40.0f);
    steadyGainDb (gate, 1, 1000.0, -46.0, 0.5);

    // With adaptive release on, setRelease only stores its value.
    const auto release = gate.getCurrentReleaseMs();
    gate.setRelease (1000.0f);
    EXPECT_EQ (gate.getCurrentReleaseMs(), release);

    // A bypassed block leaves the previous gains in place.
    juce::AudioBuffer<float> before;
    before.makeCopyOf (gate.getGains());

    juce::AudioBuffer<float> loud (1, blockSize);
    loud.clear();
    juce::FloatVectorOperations::fill (loud.getWritePointer (0), 0.9f, blockSize);
    juce::dsp::AudioBlock<float> audio (loud);
    juce::dsp::ProcessContextReplacing<float> context (audio);
    context.isBypassed = true;
    gate.processEnvelope (context);

    for (int i = 0; i < blockSize; ++i)
        ASSERT_EQ (gate.getGains().getSample (0, i), before.getSample (0, i));
}

TEST (NoiseGate, AppliesItsGainsChannelBySampleAndDoesNotAllocate)
{
    FilteredNoiseGate<float> gate;
    setUpLikeInputStage (gate, 2, -40.0f);

    juce::AudioBuffer<float> input (2, blockSize), output (2, blockSize);

    for (int i = 0; i < blockSize; ++i)
    {
        input.setSample (0, i, 0.5f * std::sin (0.1f * (float) i));   // loud: gate open
        input.setSample (1, i, 0.002f * std::sin (0.1f * (float) i)); // quiet: gate closing
    }

    output.makeCopyOf (input);

    {
        AllocationCounter allocations;

        for (int b = 0; b < 50; ++b)
        {
            gate.setThreshold (b % 2 == 0 ? -40.0f : -41.0f);
            juce::dsp::AudioBlock<float> audio (input);
            gate.processEnvelope (juce::dsp::ProcessContextReplacing<float> (audio));
        }

        gate.applyGains (output);
        EXPECT_EQ (allocations.count(), 0u);
    }

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            ASSERT_EQ (output.getSample (c, i), input.getSample (c, i) * gate.getGains().getSample (c, i));

    EXPECT_LT (gate.getGains().getSample (1, blockSize - 1), 0.01f);
}

TEST (NoiseGate, DoubleInstanceFollowsTheSameLaw)
{
    FilteredNoiseGate<float> single;
    FilteredNoiseGate<double> twice;
    setUpLikeInputStage (single, 1, -40.0f);
    setUpLikeInputStage (twice, 1, -40.0);

    EXPECT_NEAR (steadyGainDb (single, 1, 1000.0, -46.0, 1.0), steadyGainDb (twice, 1, 1000.0, -46.0, 1.0), 0.05);
}

TEST (NoiseGate, AResetGateBehavesLikeAFreshOne)
{
    // The adaptive release remembers how steady the signal was over seconds: after a reset
    // that memory must be gone too, or the release after a transport stop depends on what
    // played before it.
    FilteredNoiseGate<float> fresh, used;
    setUpLikeInputStage (fresh, 2, -40.0f);
    setUpLikeInputStage (used, 2, -40.0f);

    juce::Random random (7);
    juce::AudioBuffer<float> block (2, blockSize);

    for (int b = 0; b < 200; ++b)
    {
        const auto level = (b / 10) % 2 == 0 ? 0.5f : 0.001f; // bursts and near-silence
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                block.setSample (c, i, level * (2.0f * random.nextFloat() - 1.0f));

        juce::dsp::AudioBlock<float> audio (block);
        used.processEnvelope (juce::dsp::ProcessContextReplacing<float> (audio));
    }

    used.reset();

    // A tone just under the threshold: the gate closes at the same pace in both.
    EXPECT_EQ (used.getSignalVariability (0), fresh.getSignalVariability (0));
    for (const auto seconds : { 0.05, 0.3 })
        EXPECT_DOUBLE_EQ (steadyGainDb (used, 2, 1000.0, -45.0, seconds), steadyGainDb (fresh, 2, 1000.0, -45.0, seconds)) << seconds;
}
