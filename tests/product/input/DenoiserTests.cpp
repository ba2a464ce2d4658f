#include <gtest/gtest.h>

#include "product/input/Denoiser.h"
#include "tests/support/AllocationCounter.h"

#include <cmath>

namespace
{
    Denoiser preparedDenoiser()
    {
        // As the input stage prepares it.
        Denoiser d;
        d.sampleRate = 44100.0;
        d.reset();
        d.thresholdParameter = 0.7f;
        return d;
    }

    float ulp (float x)
    {
        return std::nextafter (std::abs (x), std::numeric_limits<float>::infinity()) - std::abs (x);
    }

    /** Samples: a loud 200 Hz tone for `loud` samples, then a quiet one (about -46 dBFS). */
    juce::AudioBuffer<float> loudThenQuiet (int channels, int loud, int quiet)
    {
        juce::AudioBuffer<float> b (channels, loud + quiet);

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < b.getNumSamples(); ++i)
                b.setSample (c, i, (i < loud ? 0.5f : 0.005f) * (float) std::sin (juce::MathConstants<double>::twoPi * 200.0 * i / 44100.0));

        return b;
    }

    /** Passed through but for the dither: within one ulp, or for an exact zero (which the
        denormal guard replaces) within the dither's tiny level. */
    bool untouched (float in, float out)
    {
        if (std::abs (in) < 1.18e-23f)
            return std::abs (out) < 1.0e-7f;

        return std::abs (out - in) <= ulp (in);
    }

    /** Index of the first sample from `from` on that is not passed through untouched. */
    int firstChanged (const juce::AudioBuffer<float>& in, const juce::AudioBuffer<float>& out, int channel, int from)
    {
        for (int i = from; i < in.getNumSamples(); ++i)
            if (! untouched (in.getSample (channel, i), out.getSample (channel, i)))
                return i;

        return -1;
    }
}

TEST (Denoiser, QuietThresholdIsAbout28dBBelowFullScale)
{
    // Just above 0.7^9 passes untouched; just below, held long enough, gets reconstructed.
    const auto threshold = (float) std::pow (0.7, 9.0);
    EXPECT_NEAR (20.0 * std::log10 (threshold), -27.9, 0.05);

    for (auto [level, expectTouched] : { std::pair { threshold * 1.02f, false }, std::pair { threshold * 0.9f, true } })
    {
        auto d = preparedDenoiser();
        juce::AudioBuffer<float> in (1, 8000);

        for (int i = 0; i < in.getNumSamples(); ++i)
            in.setSample (0, i, level * (float) std::sin (juce::MathConstants<double>::twoPi * 200.0 * i / 44100.0));

        juce::AudioBuffer<float> out;
        out.makeCopyOf (in);
        d.process (out);
        EXPECT_EQ (firstChanged (in, out, 0, 0) >= 0, expectTouched) << level;
    }
}

TEST (Denoiser, LoudSignalPassesWithDitherBelowOneUlp)
{
    auto d = preparedDenoiser();

    // Exceeds the threshold at least once every 1000 samples (every 200 Hz half cycle).
    juce::AudioBuffer<float> in (2, 20000);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < in.getNumSamples(); ++i)
            in.setSample (c, i, (c == 0 ? 0.3f : 0.9f) * (float) std::sin (juce::MathConstants<double>::twoPi * 200.0 * i / 44100.0 + c));

    juce::AudioBuffer<float> out;
    out.makeCopyOf (in);
    d.process (out);

    int differing = 0;

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < in.getNumSamples(); ++i)
        {
            const auto x = in.getSample (c, i), y = out.getSample (c, i);
            ASSERT_TRUE (untouched (x, y)) << c << ":" << i << " " << x << " -> " << y;
            differing += juce::exactlyEqual (x, y) ? 0 : 1;
        }

    // The dither is there: some samples move by their last bit.
    EXPECT_GT (differing, 0);
}

TEST (Denoiser, QuietInputBlendsIntoReconstructionAfterHoldTime)
{
    auto d = preparedDenoiser();
    constexpr int loud = 4410;
    auto in = loudThenQuiet (1, loud, 6000);
    auto out = juce::AudioBuffer<float>();
    out.makeCopyOf (in);

    // Feed in uneven blocks: the state carries across them.
    for (int start = 0, n = 37; start < in.getNumSamples(); start += n, n = n * 7 % 500 + 1)
    {
        juce::AudioBuffer<float> part (out.getArrayOfWritePointers(), 1, start, juce::jmin (n, in.getNumSamples() - start));
        d.process (part);
    }

    // The last loud sample: the last one above the threshold.
    const auto threshold = std::pow (0.7, 9.0);
    int lastLoud = 0;

    for (int i = 0; i < in.getNumSamples(); ++i)
        if (std::abs (in.getSample (0, i)) > threshold)
            lastLoud = i;

    ASSERT_GT (lastLoud, loud - 200);

    // Untouched (but for the dither) for the first 1000 samples after it; the blend starts then.
    const auto changed = firstChanged (in, out, 0, 0);
    EXPECT_GE (changed, lastLoud + 1000);
    EXPECT_LE (changed, lastLoud + 1005);

    // Across the next 1000 samples the output leaves the input more and more: the share of the
    // reconstruction grows linearly to 1.
    auto meanDeviation = [&] (int from, int to) {
        double sum = 0.0;

        for (int i = from; i < to; ++i)
            sum += std::abs (out.getSample (0, i) - in.getSample (0, i));

        return sum / (to - from);
    };

    const auto early = meanDeviation (lastLoud + 1000, lastLoud + 1250);
    const auto late = meanDeviation (lastLoud + 1750, lastLoud + 2000);
    const auto full = meanDeviation (lastLoud + 2000, lastLoud + 3000);
    EXPECT_GT (late, 2.0 * early);
    EXPECT_GT (full, late);
    EXPECT_GT (full, 4.0 * early);
    std::printf ("mean deviation from the input: %.3g early in the blend, %.3g late, %.3g fully reconstructed\n", early, late, full);
}

TEST (Denoiser, OneLoudSampleRestoresTheInputAtOnce)
{
    auto d = preparedDenoiser();
    auto in = loudThenQuiet (1, 4410, 6000);
    const auto spike = 4410 + 3000; // well inside full reconstruction
    in.setSample (0, spike, 0.8f);

    juce::AudioBuffer<float> out;
    out.makeCopyOf (in);
    d.process (out);

    EXPECT_LT (firstChanged (in, out, 0, 0), spike);
    EXPECT_GE (firstChanged (in, out, 0, spike), spike + 1000);
}

TEST (Denoiser, SilenceBecomesTinyNoiseAndMonoUsesChannelZeroOnly)
{
    auto d = preparedDenoiser();
    const auto secondSeed = d.ditherState[1];
    const auto secondHold = d.hold[1];

    juce::AudioBuffer<float> zeros (1, 4096);
    zeros.clear();

    {
        AllocationCounter allocations;
        d.process (zeros);
        EXPECT_EQ (allocations.count(), 0u);
    }

    EXPECT_FALSE (zeros.hasBeenCleared());
    EXPECT_GT (zeros.getMagnitude (0, 4096), 0.0f);
    EXPECT_LT (zeros.getMagnitude (0, 4096), 1.0e-6f);

    EXPECT_EQ (d.ditherState[1], secondSeed);
    EXPECT_EQ (d.hold[1], secondHold);
    EXPECT_NE (d.hold[0], 2.0);
}

TEST (Denoiser, ResetDrawsNonZeroSeedsAndRestartsTheHold)
{
    Denoiser d;

    for (int round = 0; round < 200; ++round)
    {
        d.hold[0] = d.envelope[1] = 0.0;
        d.differences[1][3] = 1.0;
        d.reset();

        for (int c = 0; c < 2; ++c)
        {
            ASSERT_GE (d.ditherState[c], 16386u);
            EXPECT_EQ (d.hold[c], 2.0);
            EXPECT_EQ (d.envelope[c], 1.0);
            EXPECT_EQ (d.samples[c].current, 0.0);
        }

        EXPECT_EQ (d.differences[1][3], 0.0);
    }
}
