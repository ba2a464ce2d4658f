#pragma once

#include <juce_dsp/juce_dsp.h>

/** Biquads that follow knobs while audio runs.

    Every filter of the chain is a SharedBiquad: one coefficient object that all channels run.
    A knob move writes the new coefficients into that object in place: the filters keep their
    state (no click from a cleared memory) and nothing is allocated, so the update may run on
    the audio thread. The filters of a stage run together in a BiquadCascade.
*/
namespace FilterDesign
{
    using Design = juce::dsp::IIR::ArrayCoefficients<float>;
    using Coefficients = juce::dsp::IIR::Coefficients<float>;

    /** One biquad design shared by every channel that runs it. */
    struct SharedBiquad
    {
        Coefficients::Ptr state { new Coefficients (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f) };
    };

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
    inline void assign (SharedBiquad& filter, const std::array<float, 6>& design)
    {
        *filter.state = design;
    }

    /** Biquads in series, run over a block in one pass (both channels of a stereo block in it).

        Each biquad's recursion waits only on its own last output, so with the filters of a
        sample computed together the processor overlaps them; filter after filter, each pass
        over the block is one long chain of dependent steps. The arithmetic is that of
        juce::dsp::IIR::Filter (transposed direct form II, state snapped to zero at the end of
        the block), step for step, so the output is the same to the bit. Up to two channels,
        each with its own state; no allocation.
    */
    template <size_t NumFilters>
    class BiquadCascade
    {
    public:
        static constexpr int maxChannels = 2;

        explicit BiquadCascade (std::array<SharedBiquad*, NumFilters> filtersInOrder) : filters (filtersInOrder) {}

        void reset() noexcept
        {
            for (auto& channel : state)
                for (auto& filter : channel)
                    filter = { 0.0f, 0.0f };
        }

        void process (const juce::dsp::AudioBlock<float>& block) noexcept
        {
            float coefficients[NumFilters][5];

            for (size_t f = 0; f < NumFilters; ++f)
                std::copy_n (filters[f]->state->getRawCoefficients(), 5, coefficients[f]);

            const auto numChannels = juce::jmin ((size_t) maxChannels, block.getNumChannels());

            if (numChannels == 2)
                run<2> (block, coefficients);
            else if (numChannels == 1)
                run<1> (block, coefficients);
        }

    private:
        /** Both channels of a stereo block go through one loop, so their recursions overlap too. */
        template <size_t numChannels>
        void run (const juce::dsp::AudioBlock<float>& block, const float (&coefficients)[NumFilters][5]) noexcept
        {
            std::array<float*, numChannels> data;
            std::array<std::array<std::pair<float, float>, NumFilters>, numChannels> channelState;

            for (size_t channel = 0; channel < numChannels; ++channel)
            {
                data[channel] = block.getChannelPointer (channel);
                channelState[channel] = state[channel];
            }

            for (size_t i = 0; i < block.getNumSamples(); ++i)
            {
                for (size_t channel = 0; channel < numChannels; ++channel)
                {
                    auto input = data[channel][i];

                    for (size_t f = 0; f < NumFilters; ++f)
                    {
                        const auto* c = coefficients[f];
                        auto& [lv1, lv2] = channelState[channel][f];
                        const auto output = (input * c[0]) + lv1;
                        lv1 = (input * c[1]) - (output * c[3]) + lv2;
                        lv2 = (input * c[2]) - (output * c[4]);
                        input = output;
                    }

                    data[channel][i] = input;
                }
            }

            for (size_t channel = 0; channel < numChannels; ++channel)
            {
                for (auto& [lv1, lv2] : channelState[channel])
                {
                    juce::dsp::util::snapToZero (lv1);
                    juce::dsp::util::snapToZero (lv2);
                }

                state[channel] = channelState[channel];
            }
        }

        std::array<SharedBiquad*, NumFilters> filters;
        std::array<std::array<std::pair<float, float>, NumFilters>, maxChannels> state {};
    };
}
