/*
 * Per-sample hiss reduction for up to two channels. process raises the threshold parameter to the
 * ninth power once per block and runs processChannel on each channel. State kept per channel
 * across blocks: the last samples, a difference history, an envelope, a hold counter and an
 * xorshift dither state. reset seeds the dither; clearChannel restores a channel after a bad block
 * and keeps its dither.
 */
#include "product/input/Denoiser.h"

#include "framework/dsp/SampleGuard.h"

#include <bit>
#include <cmath>
#include <cstdlib>

namespace
{
    constexpr double denormalLimit = 1.18e-23;
    constexpr double denormalReplacementScale = 1.18e-17;
    constexpr double holdStart = 2.0;
    constexpr double holdStep = 0.001;
    constexpr double envelopeDecay = 0.999;
    constexpr double envelopeRise = 0.001;

    /** What std::frexp gives as the exponent of a float, read from its bits where the float is
        normal (nearly always, and without a library call per sample). */
    int binaryExponent (float value) noexcept
    {
        // For a normal float with biased exponent field f, the value is 0.5 to 1 times 2^(f −
        // 126). So 1.0f, with field 127, gives 1, as frexp does; zero, subnormals, infinities and
        // NaNs take the library path.
        const auto field = (int) ((std::bit_cast<std::uint32_t> (value) >> 23) & 0xffu);

        if (field == 0 || field == 0xff)
        {
            int exponent = 0;
            std::frexp (value, &exponent);
            return exponent;
        }

        return field - 126;
    }

    /** 2 to the power, exact, for powers a double holds (the dither scale's range). */
    long double powerOfTwo (int power) noexcept
    {
        jassert (power > -1023 && power < 1024);
        // A double with exponent field power + 1023 and a zero mantissa is exactly 2^power: power
        // 0 gives field 1023, so 1.0.
        return (long double) std::bit_cast<double> ((std::uint64_t) (power + 1023) << 52);
    }
}

std::uint32_t Denoiser::drawDitherSeed()
{
    std::uint32_t seed;

    do
        seed = (std::uint32_t) (std::uint64_t (1) << 32) - (std::uint32_t) std::rand();
    while (seed < 16386u);

    return seed;
}

void Denoiser::clearChannel (int channel) noexcept
{
    samples[channel] = {};

    for (auto& difference : differences[channel])
        difference = 0.0;

    // A cleared channel starts fully open with the hold at its start, so input passes untouched
    // until the hold runs down.
    envelope[channel] = 1.0;
    hold[channel] = holdStart;
}

void Denoiser::reset()
{
    for (int channel = 0; channel < maxChannels; ++channel)
    {
        clearChannel (channel);
        ditherState[channel] = drawDitherSeed();
    }
}

void Denoiser::process (juce::AudioBuffer<float>& buffer)
{
    const auto channels = juce::jmin (buffer.getNumChannels(), maxChannels);

    if (buffer.getNumChannels() > 0)
        buffer.setNotClear();

    const auto threshold = std::pow ((double) thresholdParameter, 9.0);

    for (int channel = 0; channel < channels; ++channel)
    {
        auto* data = buffer.getWritePointer (channel);
        processChannel (channel, data, buffer.getNumSamples(), threshold);

        // A state gone bad (a sample that is no number taken in) would stay bad: cleared here.
        if (SampleGuard::repair (data, buffer.getNumSamples()))
            clearChannel (channel);
    }
}

void Denoiser::processChannel (int channel, float* data, int numSamples, double threshold)
{
    auto& state = samples[channel];
    auto* d = differences[channel];
    auto& env = envelope[channel];
    auto& holdCounter = hold[channel];
    auto& dither = ditherState[channel];

    double previousSlope = 0.0;

    for (int i = 0; i < numSamples; ++i)
    {
        double x = data[i];

        // Tiny samples are replaced by the positive dither state scaled down.
        if (std::abs (x) < denormalLimit)
            x = (double) dither * denormalReplacementScale;

        const auto before = state.current;
        state.previous = before;
        // before may be a reconstructed value from the last sample, so differences follow the
        // reconstruction rather than the raw input.
        state.current = x;

        // Averaged first differences over two to six samples.
        const auto difference = x - before;
        const auto sum2 = difference + d[0];
        const auto sum3 = sum2 + d[1];
        const auto sum4 = sum3 + d[2];
        const auto sum5 = sum4 + d[3];
        const auto sum6 = sum5 + d[4];
        const double means[] { sum6 / 6.0, sum5 / 5.0, sum4 / 4.0, sum3 / 3.0, sum2 / 2.0 };

        for (int k = 5; k > 0; --k)
            d[k] = d[k - 1];

        d[0] = difference;

        // The smallest-magnitude slope, averaged with the one it displaced last.
        auto smallest = difference, displaced = difference;

        for (auto mean : means)
        {
            // For example, with a difference of 0.4 and means 0.1 then 0.3, the 0.1 displaces 0.4
            // and the 0.3 is not smaller. The slope is then (0.4 + 0.1) / 2 = 0.25.
            if (std::abs (mean) < std::abs (smallest))
            {
                displaced = smallest;
                smallest = mean;
            }
        }

        const auto slope = (displaced + smallest) * 0.5;

        if (holdCounter > 0.0)
            holdCounter -= holdStep;

        double weight;

        if (std::abs (x) > threshold)
        {
            env = 1.0;
            holdCounter = holdStart;
            weight = 1.0;
        }
        else
        {
            // A steady level of |x| = T/2 settles where e = 0.999e + 0.0005, so at an envelope of
            // 0.5.
            env *= envelopeDecay;

            if (threshold > 0.0)
                env += (std::abs (x) / threshold) * envelopeRise;

            weight = env;
        }

        // previousSlope starts at 0 in each block, so the first sample of a block checks only its
        // own slope.
        if (std::abs (slope) <= threshold && std::abs (previousSlope) <= threshold)
            state.current = weight * slope + state.previous;

        const auto blend = holdCounter;

        // The hold counter doubles as the mix. At 0.5, about 1500 samples after the last loud one,
        // the output is half input and half reconstruction.
        if (blend < 1.0)
            x = x * blend + (1.0 - blend) * state.current;

        // Dither below one unit in the last place of the float result.
        const auto exponent = binaryExponent ((float) x);

        dither ^= dither << 13;
        dither ^= dither >> 17;
        dither ^= dither << 5;

        // The offset scales with 2^exponent, so doubling a sample doubles its dither.
        const auto offset = ((long double) dither - 2147483647.0L) * 5.5e-36L * powerOfTwo (exponent + 62);
        data[i] = (float) (double) ((long double) x + offset);

        previousSlope = slope;
    }
}
