#include <gtest/gtest.h>

#include "product/input/FractionalResampler.h"
#include "tests/support/AllocationCounter.h"

#include <cmath>
#include <random>
#include <vector>

namespace
{
    // The conversions the pitch shifter makes: down to the stretcher's rate, and back up from
    // its output at an octave down, a fifth up and an octave up.
    struct Case
    {
        double inputRate, outputRate, passHz, stopHz;
    };

    const Case cases[] {
        { 48000.0, 28000.0, 9440.0, 14000.0 },
        { 44100.0, 28000.0, 5000.0, 14000.0 },
        { 14000.0, 48000.0, 4900.0, 7000.0 },
        { 41946.0, 48000.0, 10000.0, 20973.0 },
        { 56000.0, 48000.0, 10000.0, 38000.0 },
    };

    std::vector<float> sine (double sampleRate, int length, double frequency)
    {
        std::vector<float> x ((size_t) length);

        for (int i = 0; i < length; ++i)
            x[(size_t) i] = 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate);

        return x;
    }

    /** Runs `in` through a resampler in blocks of the given sizes (cycled). */
    std::vector<float> convert (const FractionalResampler::Design& design, const std::vector<float>& in, const std::vector<int>& blockSizes)
    {
        constexpr int maximumBlock = 512;
        FractionalResampler resampler;
        resampler.prepare (design.rowLength, maximumBlock);
        resampler.use (design);

        std::vector<float> out, block ((size_t) design.maximumOutput (maximumBlock));
        size_t k = 0;

        for (int start = 0; start < (int) in.size();)
        {
            const auto n = juce::jmin (blockSizes[k++ % blockSizes.size()], (int) in.size() - start);
            const auto made = resampler.process (in.data() + start, n, block.data());
            EXPECT_LE (made, design.maximumOutput (n));
            out.insert (out.end(), block.begin(), block.begin() + made);
            start += n;
        }

        return out;
    }
}

TEST (FractionalResampler, KeepsThePassBandExactlyInTimeAndRemovesTheStopBand)
{
    // Output sample j stands for the input at time j / outputRate: a tone in the pass band
    // comes out as the same tone sampled at the new rate, within -70 dB (so also without
    // images, going up); going down, a tone just past the stop edge comes out at least 85 dB
    // down. Block sizes change nothing.
    for (const auto& c : cases)
    {
        const FractionalResampler::Design design (c.inputRate, c.outputRate, c.passHz, c.stopHz);
        const auto length = (int) (0.5 * c.inputRate);

        for (auto frequency : { 0.1 * c.passHz, 0.95 * c.passHz })
        {
            const auto out = convert (design, sine (c.inputRate, length, frequency), { 512 });
            const auto skip = 4 * (design.half + 2);
            const auto expectedCount = (double) length * c.outputRate / c.inputRate - design.half * c.outputRate / c.inputRate;
            EXPECT_NEAR ((double) out.size(), expectedCount, 2.0 + c.outputRate / c.inputRate);

            float largestError = 0.0f;

            for (size_t j = (size_t) skip; j < out.size(); ++j)
            {
                const auto ideal = 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * (double) j / c.outputRate);
                largestError = juce::jmax (largestError, std::abs (out[j] - ideal));
            }

            EXPECT_LT (largestError, 0.5f * 3.2e-4f) << c.inputRate << " -> " << c.outputRate << " at " << frequency << " Hz";
        }

        if (1.05 * c.stopHz < 0.5 * c.inputRate)
        {
            const auto above = convert (design, sine (c.inputRate, length, 1.05 * c.stopHz), { 512 });
            float peak = 0.0f;

            for (size_t j = (size_t) (4 * design.half); j < above.size(); ++j)
                peak = juce::jmax (peak, std::abs (above[j]));

            EXPECT_LT (20.0f * std::log10 (peak / 0.5f + 1.0e-12f), -85.0f) << c.inputRate << " -> " << c.outputRate;
        }

        std::mt19937 random (7);
        std::vector<int> sizes (200);

        for (auto& n : sizes)
            n = std::uniform_int_distribution<int> (1, 512) (random);

        const auto tone = sine (c.inputRate, length, 0.5 * c.passHz);
        EXPECT_EQ (convert (design, tone, sizes), convert (design, tone, { 1 })) << c.inputRate << " -> " << c.outputRate;
    }
}

TEST (FractionalResampler, SwitchesDesignWithoutAllocating)
{
    const FractionalResampler::Design down (48000.0, 28000.0, 9440.0, 14000.0), up (14000.0, 48000.0, 4900.0, 7000.0);
    FractionalResampler resampler;
    resampler.prepare (juce::jmax (down.rowLength, up.rowLength), 256);
    std::vector<float> in (256, 0.25f), out ((size_t) up.maximumOutput (256));

    AllocationCounter allocations;

    for (int i = 0; i < 20; ++i)
    {
        resampler.use (i % 2 == 0 ? down : up);
        resampler.process (in.data(), 256, out.data());
    }

    EXPECT_EQ (allocations.count(), 0u);
}
