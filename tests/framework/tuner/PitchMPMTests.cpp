#include <gtest/gtest.h>

#include "tests/support/AllocationCounter.h"
#include "tests/framework/tuner/TunerTestSupport.h"

namespace
{
    constexpr int windowSize = 2048;

    std::vector<float> periodic (double period, int length = windowSize)
    {
        return tunertest::sine (1.0, period, length);
    }
}

TEST (PitchMPM, WindowOfZerosHasNoPitch)
{
    PitchMPM detector (windowSize, 44100.0f);
    const std::vector<float> zeros ((size_t) windowSize, 0.0f);
    EXPECT_EQ (detector.getPitch (zeros.data()), PitchMPM::noPitch);
}

TEST (PitchMPM, SineOfPeriodPGivesRateOverP)
{
    const double periods[] = { 20.0, 33.3, 50.5, 137.25, 400.0, 682.9, 1000.7 };

    for (const auto period : periods)
    {
        PitchMPM detector (windowSize, 48000.0f);
        const auto window = periodic (period);
        const auto pitch = detector.getPitch (window.data());
        EXPECT_NEAR (tunertest::cents (pitch, 48000.0 / period), 0.0, 0.2) << "period " << period;
    }
}

TEST (PitchMPM, RateChangesTheResult)
{
    PitchMPM detector (windowSize, 44100.0f);
    const auto window = periodic (100.0);
    EXPECT_NEAR (detector.getPitch (window.data()), 441.0f, 0.01f);

    detector.setSampleRate (96000.0f);
    EXPECT_EQ (detector.getSampleRate(), 96000.0f);
    EXPECT_NEAR (detector.getPitch (window.data()), 960.0f, 0.01f);
}

TEST (PitchMPM, KeyMaximaAtOrBelowHalfGiveNoPitch)
{
    // A sine in the first half of the window, zeros after: the key maximum at one period
    // reaches only 2 (1024 - P) / (2048 - P), about 0.36 for P = 800 and 0.59 for P = 600.
    struct Case
    {
        double period;
        bool pitched;
    };
    const Case cases[] = { { 800.0, false }, { 600.0, true } };

    for (const auto& c : cases)
    {
        auto window = periodic (c.period);
        std::fill (window.begin() + windowSize / 2, window.end(), 0.0f);

        PitchMPM detector (windowSize, 44100.0f);
        const auto pitch = detector.getPitch (window.data());

        // The truncated sine pulls the peak to a shorter lag; it is the same period all the same.
        if (c.pitched)
            EXPECT_NEAR (tunertest::cents (pitch, 44100.0 / c.period), 0.0, 100.0) << c.period;
        else
            EXPECT_EQ (pitch, PitchMPM::noPitch) << c.period;
    }
}

TEST (PitchMPM, ResultsAtOrBelow42HzAreNoPitch)
{
    const auto window = periodic (1000.0);
    struct Case
    {
        float rate;
        float expected;
    };
    const Case cases[] = { { 41990.0f, PitchMPM::noPitch }, { 42000.0f * 0.9999f, PitchMPM::noPitch }, { 42010.0f, 42.01f } };

    for (const auto& c : cases)
    {
        PitchMPM detector (windowSize, c.rate);
        EXPECT_NEAR (detector.getPitch (window.data()), c.expected, 0.001f) << c.rate;
    }
}

TEST (PitchMPM, FirstEstimateWithin93PercentOfTheHighestIsChosen)
{
    // A sine of period 100 over one of period 200 with relative level a. At lag 100 the
    // slower sine is inverted, so the key maximum there is about (1 - a²) / (1 + a²):
    // 0.98 for a = 0.1 (close enough to the full period's 1: the shorter lag wins), 0.6
    // for a = 0.5 (too low: the full period of 200 is chosen).
    struct Case
    {
        float level;
        double expectedPeriod;
    };
    const Case cases[] = { { 0.1f, 100.0 }, { 0.5f, 200.0 } };

    for (const auto& c : cases)
    {
        auto window = periodic (100.0);
        const auto slow = periodic (200.0);
        for (size_t i = 0; i < window.size(); ++i)
            window[i] += c.level * slow[i];

        PitchMPM detector (windowSize, 44100.0f);
        EXPECT_NEAR (tunertest::cents (detector.getPitch (window.data()), 44100.0 / c.expectedPeriod), 0.0, 1.0)
            << "level " << c.level;
    }
}

TEST (PitchMPM, AnalysisDoesNotAllocate)
{
    PitchMPM detector (windowSize, 44100.0f);
    juce::Random random (7);
    std::vector<float> noise ((size_t) windowSize);
    for (auto& x : noise)
        x = random.nextFloat() * 2.0f - 1.0f;

    // Noise has a key maximum in almost every positive region, the most any window has.
    const std::vector<std::vector<float>> windows { periodic (37.5), noise, periodic (900.0), noise };

    AllocationCounter allocations;
    for (const auto& window : windows)
        detector.getPitch (window.data());

    EXPECT_EQ (allocations.count(), 0u);
}
