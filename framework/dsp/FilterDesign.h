#pragma once

#include <juce_dsp/juce_dsp.h>

/** Biquads that follow knobs while audio runs.

    Every filter of the chain is a ProcessorDuplicator whose channel instances share one
    coefficient object. A knob move writes the new coefficients into that object in place:
    the filters keep their state (no click from a cleared memory) and nothing is allocated,
    so the update may run on the audio thread.
*/
namespace FilterDesign
{
    using Duplicator = juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>, juce::dsp::IIR::Coefficients<float>>;
    using Design = juce::dsp::IIR::ArrayCoefficients<float>;

    /** Below this rate no filter is designed; the coefficients stay as they were. */
    constexpr double minimumSampleRate = 1000.0;

    /** The lowest frequency a design is given, whatever the rate. */
    constexpr float lowestFrequency = 2.0f;

    inline bool canDesignAt (double sampleRate) noexcept { return sampleRate >= minimumSampleRate; }

    /** Keeps a design frequency 1000 Hz below half the rate, and above 0 for rates where
        that cap would be 0 or less, so no rate gives a design outside the valid band. */
    inline float limitFrequency (double sampleRate, float frequency) noexcept
    {
        const auto cap = (float) (0.5 * sampleRate) - 1000.0f;
        return juce::jmax (lowestFrequency, juce::jmin (frequency, cap));
    }

    /** A biquad that passes its input unchanged: what a filter holds before its first design. */
    inline std::array<float, 6> passThrough() noexcept { return { 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f }; }

    /** Copies a design into the filter's shared coefficient object, keeping the filter state. */
    inline void assign (Duplicator& filter, const std::array<float, 6>& design)
    {
        *filter.state = design;
    }
}
