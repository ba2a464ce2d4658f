#include <gtest/gtest.h>

#include "product/input/RateReducer.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/SignalMeasures.h"

#include <cmath>
#include <vector>

namespace
{
    struct RateCase
    {
        double rate;
        int stages;
    };

    // 44.1 and 48 kHz halve once, 88.2 and 96 kHz twice, 176.4 and 192 kHz three times.
    const RateCase rates[] { { 44100.0, 1 }, { 48000.0, 1 }, { 96000.0, 2 } };
    const RateCase allRates[] { { 44100.0, 1 }, { 88200.0, 2 }, { 96000.0, 2 }, { 192000.0, 3 } };

    // Prepared maximum block sizes that are not multiples of the reduction factor.
    const int oddBlockSizes[] { 1, 2, 5, 441, 1001 };

    std::vector<float> sines (double sampleRate, int length, std::initializer_list<double> frequencies, float amplitude)
    {
        std::vector<float> x ((size_t) length, 0.0f);

        for (auto f : frequencies)
            for (int i = 0; i < length; ++i)
                x[(size_t) i] += amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * f * i / sampleRate);

        return x;
    }

    double decibels (double ratio) { return 20.0 * std::log10 (ratio); }

    /** Down and back up in blocks of the given sizes (cycled); also returns the reduced signal. */
    std::vector<float> downAndUp (RateReducer& reducer, const std::vector<float>& in, const std::vector<int>& blockSizes,
                                  std::vector<float>* reducedOut = nullptr)
    {
        std::vector<float> out (in.size()), reduced ((size_t) reducer.getMaximumReducedBlockSize());
        size_t k = 0;

        for (int start = 0; start < (int) in.size();)
        {
            const auto n = juce::jmin (blockSizes[k++ % blockSizes.size()], (int) in.size() - start);
            const auto m = reducer.reduce (in.data() + start, n, reduced.data());
            EXPECT_LE (m, reducer.getMaximumReducedBlockSize());

            if (reducedOut != nullptr)
                reducedOut->insert (reducedOut->end(), reduced.begin(), reduced.begin() + m);

            reducer.restore (reduced.data(), m, out.data() + start, n);
            start += n;
        }

        return out;
    }
}

TEST (RateReducer, ChoosesTheHalvingsForTheHostRate)
{
    struct Case
    {
        double rate;
        int stages;
    };

    for (auto c : { Case { 22050.0, 0 }, Case { 32000.0, 0 }, Case { 44100.0, 1 }, Case { 48000.0, 1 },
                    Case { 88200.0, 2 }, Case { 96000.0, 2 }, Case { 192000.0, 3 } })
        EXPECT_EQ (RateReducer::stagesFor (c.rate), c.stages) << c.rate;
}

TEST (RateReducer, TheBandBelowTheCutComesBackAsAnExactlyDelayedCopy)
{
    // Tones across the pass band, in blocks of odd and changing sizes: the output is the input
    // delayed by the reported latency, and the block sizes make no difference at all.
    for (auto c : rates)
    {
        const auto in = sines (c.rate, (int) (0.5 * c.rate), { 82.0, 1000.0, 5000.0, 9000.0 }, 0.2f);
        std::vector<float> first;

        for (const auto& sizes : std::vector<std::vector<int>> { { 512 }, { 1, 3, 128, 77, 500 }, { 1 }, { 2, 5, 4 } })
        {
            RateReducer reducer;
            reducer.prepare (c.stages, 512);
            EXPECT_EQ (reducer.getFactor(), 1 << c.stages);
            const auto latency = reducer.getLatencySamples();
            const auto out = downAndUp (reducer, in, sizes);

            float largestError = 0.0f;

            for (auto i = (size_t) (2 * latency); i < in.size(); ++i)
                largestError = juce::jmax (largestError, std::abs (out[i] - in[i - (size_t) latency]));

            EXPECT_LT (largestError, 1.0e-3f) << c.rate;

            if (first.empty())
            {
                first = out;
                std::printf ("%.0f Hz: down to 1/%d and up, latency %d samples, largest error %.1f dB below the peak\n",
                             c.rate, 1 << c.stages, latency, -decibels (largestError / 0.8));
            }
            else
            {
                EXPECT_EQ (out, first) << c.rate;
            }
        }
    }
}

TEST (RateReducer, OddMaximumBlockSizesAtEveryRate)
{
    // Prepared for a block size that is not a multiple of the factor, the way up hands the
    // earlier stages more samples than half of what they took on the way down. Blocks of the
    // prepared size and shorter ones: the output is the same delayed copy as with a large
    // prepared block (and an address-checking build sees every store stay in bounds).
    for (auto c : allRates)
    {
        const auto in = sines (c.rate, (int) (0.1 * c.rate), { 82.0, 1000.0, 5000.0 }, 0.2f);

        RateReducer reference;
        reference.prepare (c.stages, 4096);
        const auto expected = downAndUp (reference, in, { 4096 });

        for (auto maximum : oddBlockSizes)
        {
            for (const auto& sizes : std::vector<std::vector<int>> { { maximum }, { maximum, 1, juce::jmax (1, maximum / 2) } })
            {
                RateReducer reducer;
                reducer.prepare (c.stages, maximum);
                EXPECT_EQ (reducer.getMaximumReducedBlockSize(), (maximum + reducer.getFactor() - 1) / reducer.getFactor());
                EXPECT_EQ (reducer.getLatencySamples(), reference.getLatencySamples());

                // Prepared twice, as a host does when it restarts, so a damaged heap shows.
                reducer.prepare (c.stages, maximum);
                EXPECT_EQ (downAndUp (reducer, in, sizes), expected) << c.rate << " Hz, prepared for " << maximum;
            }
        }
    }
}

TEST (RateReducer, ContentAboveTheCutIsRemovedNotFoldedBack)
{
    // From 1.16 times the reduced Nyquist frequency on (13.9 kHz at 48 kHz) nothing passes: not
    // at the reduced rate, where it would fold onto the guitar's band, nor back at the host rate.
    for (auto c : rates)
    {
        const auto reducedNyquist = c.rate / (double) (2 << c.stages);

        for (auto relative : { 1.17, 1.5, 1.95, 3.0, 3.9 })
        {
            const auto frequency = relative * reducedNyquist;

            if (frequency >= 0.49 * c.rate)
                continue;

            RateReducer reducer;
            reducer.prepare (c.stages, 256);
            const auto in = sines (c.rate, (int) (0.5 * c.rate), { frequency }, 0.5f);
            std::vector<float> reduced;
            const auto out = downAndUp (reducer, in, { 256 }, &reduced);

            const auto reducedLevel = decibels (signalmeasures::rms (reduced, reduced.size() / 4, reduced.size()) / signalmeasures::rms (in, 0, in.size()));
            const auto outLevel = decibels (signalmeasures::rms (out, out.size() / 4, out.size()) / signalmeasures::rms (in, 0, in.size()));
            EXPECT_LT (reducedLevel, -85.0) << c.rate << " Hz, tone at " << frequency;
            EXPECT_LT (outLevel, -85.0) << c.rate << " Hz, tone at " << frequency;
            std::printf ("%.0f Hz, tone at %.0f Hz: %.1f dB at the reduced rate, %.1f dB back up\n", c.rate, frequency, reducedLevel, outLevel);
        }
    }
}

TEST (RateReducer, BringingUpLeavesNoImages)
{
    // A tone made at the reduced rate, brought up: the result is that tone at the host rate,
    // delayed by half the latency, with its mirror images above the reduced Nyquist frequency
    // filtered away (what is left over is the images and the pass-band ripple).
    for (auto c : rates)
    {
        const auto factor = 1 << c.stages;
        const auto reducedRate = c.rate / factor;

        for (auto frequency : { 1000.0, 9000.0 })
        {
            RateReducer reducer;
            reducer.prepare (c.stages, 128);
            const auto delay = reducer.getLatencySamples() / 2;
            const auto numReduced = (int) reducedRate;
            const auto tone = sines (reducedRate, numReduced, { frequency }, 0.5f);

            std::vector<float> out, block (128), reduced ((size_t) reducer.getMaximumReducedBlockSize());
            int used = 0;

            while (used + reducer.getMaximumReducedBlockSize() <= numReduced)
            {
                // reduce() only provides the count; the tone replaces what it gave.
                const auto m = reducer.reduce (block.data(), 128, reduced.data());
                reducer.restore (tone.data() + used, m, block.data(), 128);
                out.insert (out.end(), block.begin(), block.end());
                used += m;
            }

            const auto expected = sines (c.rate, (int) out.size() + delay, { frequency }, 0.5f);
            double errorSum = 0.0;

            for (auto i = (size_t) (4 * delay); i < out.size(); ++i)
                errorSum += std::pow ((double) out[i] - expected[i - (size_t) delay], 2.0);

            const auto errorDb = decibels (std::sqrt (errorSum / (double) (out.size() - 4 * (size_t) delay)) / signalmeasures::rms (expected, 0, expected.size()));
            EXPECT_LT (errorDb, -80.0) << c.rate << " Hz, tone at " << frequency;
            std::printf ("%.0f Hz, tone at %.0f Hz brought up: images and error %.1f dB below the tone\n", c.rate, frequency, errorDb);
        }
    }
}

TEST (RateReducer, ResetForgetsEverythingAndNothingAllocates)
{
    RateReducer reducer;
    reducer.prepare (2, 256);

    const auto tone = sines (96000.0, 256, { 440.0 }, 0.5f);
    std::vector<float> block (256), reduced ((size_t) reducer.getMaximumReducedBlockSize());
    const std::vector<float> silence (256, 0.0f);

    AllocationCounter allocations;

    for (int b = 0; b < 10; ++b)
    {
        const auto m = reducer.reduce (tone.data(), b % 2 == 0 ? 255 : 1, reduced.data());
        reducer.restore (reduced.data(), m, block.data(), b % 2 == 0 ? 255 : 1);
    }

    reducer.reset();

    for (int b = 0; b < 4; ++b)
    {
        const auto m = reducer.reduce (silence.data(), 256, reduced.data());
        reducer.restore (reduced.data(), m, block.data(), 256);
        EXPECT_EQ (block, silence);
    }

    EXPECT_EQ (allocations.count(), 0u);
}
