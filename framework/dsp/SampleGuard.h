#pragma once

#include <juce_dsp/juce_dsp.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

/** Keeps bad samples out of recursive state.

    One NaN or infinity taken into a filter, a follower or a network stays there and poisons
    everything after it until the state is cleared. So the processor cleans the host's input
    once, where the block first reaches it (inputCeiling), and every stage with state checks
    its own output once per block: a stage whose output or state has gone bad anyway (a finite
    but extreme value can overflow) clears its state and repairs its output for that block.

    The check is one pass without branches over each channel (the bit patterns compared as
    integers, which the compiler vectorises); only a channel found bad is rewritten. Nothing
    here allocates or locks.
*/
namespace SampleGuard
{
    /** Input beyond this magnitude (+60 dBFS) is no audio: a fault upstream. The processor
        treats it like a sample that is not a number. */
    constexpr float inputCeiling = 1000.0f;

    constexpr float largestFinite = std::numeric_limits<float>::max();

    /** True when every sample is a number no larger in magnitude than ceiling (ceiling >= 0). */
    inline bool isWithin (const float* samples, int numSamples, float ceiling = largestFinite) noexcept
    {
        // As integers, the magnitude's bits order like the magnitudes, and every infinity or
        // NaN lies above the largest finite value: limit - bits is negative exactly for the
        // samples out of bounds, and an OR over the block keeps that sign.
        const auto limit = (std::int32_t) std::bit_cast<std::uint32_t> (ceiling);
        std::int32_t outside = 0;

        for (int i = 0; i < numSamples; ++i)
            outside |= limit - (std::int32_t) (std::bit_cast<std::uint32_t> (samples[i]) & 0x7fffffffu);

        return outside >= 0;
    }

    /** Sets every sample that is not a number within ceiling to 0; true when one was. */
    inline bool repair (float* samples, int numSamples, float ceiling = largestFinite) noexcept
    {
        if (isWithin (samples, numSamples, ceiling))
            return false;

        for (int i = 0; i < numSamples; ++i)
            if (! (std::abs (samples[i]) <= ceiling))
                samples[i] = 0.0f;

        return true;
    }

    /** repair on each of the channels; true when any sample was replaced. */
    inline bool repair (float* const* channels, int numChannels, int numSamples, float ceiling = largestFinite) noexcept
    {
        auto repaired = false;

        for (int channel = 0; channel < numChannels; ++channel)
            repaired = repair (channels[channel], numSamples, ceiling) || repaired;

        return repaired;
    }

    inline bool repair (juce::AudioBuffer<float>& buffer, float ceiling = largestFinite) noexcept
    {
        if (buffer.hasBeenCleared())
            return false;

        return repair (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), buffer.getNumSamples(), ceiling);
    }

    inline bool repair (const juce::dsp::AudioBlock<float>& block, float ceiling = largestFinite) noexcept
    {
        auto repaired = false;

        for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
            repaired = repair (block.getChannelPointer (channel), (int) block.getNumSamples(), ceiling) || repaired;

        return repaired;
    }

    /** True when every value is finite: for the few state variables a stage keeps. */
    template <typename... Values>
    bool areFinite (Values... values) noexcept
    {
        return (std::isfinite (values) && ...);
    }
}
