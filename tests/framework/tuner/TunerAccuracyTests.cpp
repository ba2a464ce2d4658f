#include <gtest/gtest.h>

#include "tests/framework/tuner/TunerTestSupport.h"

// The detector reports its rate over the period in decimated samples, i.e. twice the
// played frequency; the tuner shows note and cents, which the octave does not change.
// Every comparison below therefore halves the detector's result.

namespace
{
    const double sampleRates[] = { 44100.0, 48000.0, 96000.0 };

    struct Worst
    {
        double cents = 0.0;
        double frequency = 0.0;

        void take (double error, double f)
        {
            if (std::abs (error) > std::abs (cents))
            {
                cents = error;
                frequency = f;
            }
        }
    };
}

TEST (TunerAccuracy, SinesFrom41HzTo1300HzWithinHalfACent)
{
    // 61 frequencies spaced evenly on a log scale from 41 Hz to 1.3 kHz, with a start
    // phase that changes from one to the next.
    constexpr int steps = 60;
    constexpr int windows = 3;

    for (const auto rate : sampleRates)
    {
        Worst worst;

        for (int step = 0; step <= steps; ++step)
        {
            const auto frequency = 41.0 * std::pow (1300.0 / 41.0, (double) step / steps);
            SCOPED_TRACE (testing::Message() << rate << " Hz rate, " << frequency << " Hz");

            Tuner tuner;
            tuner.setSampleRate (rate);
            tuner.setEnabled (true);

            const auto signal = tunertest::sine (frequency, rate, (windows + 1) * Tuner::collectionLength, 0.5f, 0.37 * step);
            const auto pitches = tunertest::feedAndAnalyse (tuner, signal, 256);
            ASSERT_EQ (pitches.size(), (size_t) windows);

            for (const auto pitch : pitches)
            {
                ASSERT_GT (pitch, 0.0f);
                const auto error = tunertest::cents (pitch / 2.0, frequency);
                EXPECT_LE (std::abs (error), 0.5);
                worst.take (error, frequency);
            }
        }

        std::printf ("sines at %.0f Hz: worst error %+.4f cents (at %.2f Hz)\n", rate, worst.cents, worst.frequency);
    }
}

TEST (TunerAccuracy, PluckedStringsWithinThreeCentsWithoutOctaveErrors)
{
    struct String
    {
        const char* name;
        double frequency;
    };
    const String strings[] = {
        { "E2", 82.4069 },
        { "A2", 110.0 },
        { "D3", 146.832 },
        { "G3", 195.998 },
        { "B3", 246.942 },
        { "E4", 329.628 },
    };

    // Plucked in the middle (even harmonics weak), at a fifth and at a tenth of the string
    // (a weak fundamental under strong upper harmonics, as near the bridge).
    const double pluckPositions[] = { 0.5, 0.2, 0.1 };

    for (const auto rate : sampleRates)
    {
        Worst worst;
        int seed = 1;

        for (const auto& string : strings)
            for (const auto position : pluckPositions)
            {
                SCOPED_TRACE (testing::Message() << rate << " Hz rate, " << string.name << ", pluck at " << position);

                double trueFrequency = 0.0;
                auto signal = tunertest::pluckedString (string.frequency, rate, 2.0, position, seed, trueFrequency);
                ASSERT_NEAR (tunertest::cents (trueFrequency, string.frequency), 0.0, 1.0);

                // A pickup's hiss about 70 dB below the pluck's peak, and a moment of silence
                // before the string is struck.
                juce::Random hiss (seed++);
                for (auto& x : signal)
                    x += 3.0e-4f * (hiss.nextFloat() * 2.0f - 1.0f);

                signal.insert (signal.begin(), (size_t) (0.1 * rate), 0.0f);

                Tuner tuner;
                tuner.setSampleRate (rate);
                tuner.setEnabled (true);
                const auto pitches = tunertest::feedAndAnalyse (tuner, signal, 512);
                ASSERT_GE (pitches.size(), (size_t) (2.0 * rate / Tuner::collectionLength) - 1);

                for (size_t i = 0; i < pitches.size(); ++i)
                {
                    ASSERT_GT (pitches[i], 0.0f) << "window " << i;
                    const auto error = tunertest::cents (pitches[i] / 2.0, trueFrequency);
                    EXPECT_LE (std::abs (error), 3.0) << "window " << i << (std::abs (error) > 500.0 ? " (octave error)" : "");
                    worst.take (error, string.frequency);
                }
            }

        std::printf ("plucked strings at %.0f Hz: worst error %+.4f cents (%.2f Hz string)\n", rate, worst.cents, worst.frequency);
    }
}
