#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <tuple>
#include <cmath>

/** Level followers and filters of the dynamics stages, written to run inline over a block.

    They compute what juce::dsp::BallisticsFilter, juce::dsp::Compressor and the high-pass of
    juce::dsp::StateVariableTPTFilter compute, operation for operation, so the output is the
    same to the bit; JUCE's versions make an out-of-line call per sample and reach their state
    through a vector, which costs more than the arithmetic itself on blocks of a hundred
    samples. Up to two channels; nothing allocates. The coefficients follow from the rate given
    to prepare (44.1 kHz until then).
*/
namespace Dynamics
{
    /** The smoothing coefficient of a ballistic time: 0 below a microsecond, as JUCE has it. */
    template <typename SampleType>
    SampleType ballisticCoefficient (double sampleRate, SampleType timeMs) noexcept
    {
        const auto expFactor = -2.0 * juce::MathConstants<double>::pi * 1000.0 / sampleRate;
        return timeMs < SampleType (1.0e-3) ? SampleType (0) : (SampleType) std::exp (expFactor / timeMs);
    }

    enum class Level { peak,
                       rms };

    /** A level follower with separate attack and release, per channel: on |x| (peak), or on
        x squared giving the square root (RMS). */
    template <typename SampleType, Level level>
    class Follower
    {
    public:
        static constexpr int maxChannels = 2;

        void prepare (double newSampleRate) noexcept
        {
            sampleRate = newSampleRate;
            setAttackTime (attackMs);
            setReleaseTime (releaseMs);
            reset();
        }

        void reset() noexcept { previous = {}; }

        void setAttackTime (SampleType milliseconds) noexcept
        {
            attackMs = milliseconds;
            attack = ballisticCoefficient (sampleRate, milliseconds);
        }

        void setReleaseTime (SampleType milliseconds) noexcept
        {
            releaseMs = milliseconds;
            release = ballisticCoefficient (sampleRate, milliseconds);
        }

        SampleType processSample (int channel, SampleType input) noexcept
        {
            return step (previous[(size_t) channel], input);
        }

        /** One sample on a channel's memory that a block loop holds in a local. */
        SampleType step (SampleType& memory, SampleType input) const noexcept
        {
            const auto value = level == Level::rms ? input * input : std::abs (input);
            const auto coefficient = value > memory ? attack : release;
            memory = value + coefficient * (memory - value);
            return level == Level::rms ? std::sqrt (memory) : memory;
        }

        SampleType& memoryOf (int channel) noexcept { return previous[(size_t) channel]; }

        /** False once a memory has overflowed or taken in a value that is no number. */
        bool hasFiniteState() const noexcept { return std::isfinite (previous[0]) && std::isfinite (previous[1]); }

    private:
        double sampleRate = 44100.0;
        SampleType attackMs = 1, releaseMs = 100, attack = 0, release = 0;
        std::array<SampleType, maxChannels> previous {};
    };

    /** A feed-forward peak compressor: ballistic detector on |x|, hard knee. */
    class PeakCompressor
    {
    public:
        static constexpr int maxChannels = 2;

        void prepare (double sampleRate) noexcept
        {
            envelope.prepare (sampleRate);
            update();
        }

        void reset() noexcept { envelope.reset(); }

        void setThreshold (float decibels) noexcept
        {
            thresholdDb = decibels;
            update();
        }
        void setRatio (float newRatio) noexcept
        {
            ratio = newRatio;
            update();
        }
        void setAttack (float milliseconds) noexcept
        {
            attackMs = milliseconds;
            update();
        }
        void setRelease (float milliseconds) noexcept
        {
            releaseMs = milliseconds;
            update();
        }

        float getThreshold() const noexcept { return thresholdDb; }

        /** False once the detector's memory has overflowed (a finite but huge input can drive it
            to infinity, where it would hold the gain at 0) or taken in a value that is no number. */
        bool hasFiniteState() const noexcept { return envelope.hasFiniteState(); }

        /** Compresses up to two channels in place. Both go through one loop, so the two
            detector recursions overlap instead of running one after the other. */
        void process (float* const* channels, int numChannels, int numSamples) noexcept
        {
            if (numChannels >= 2)
                run<2> (channels, numSamples);
            else if (numChannels == 1)
                run<1> (channels, numSamples);
        }

    private:
        template <int numChannels>
        void run (float* const* channels, int numSamples) noexcept
        {
            std::array<float, (size_t) numChannels> memory;

            for (int c = 0; c < numChannels; ++c)
                memory[(size_t) c] = envelope.memoryOf (c);

            for (int i = 0; i < numSamples; ++i)
            {
                for (int c = 0; c < numChannels; ++c)
                {
                    const auto input = channels[c][i];
                    const auto level = envelope.step (memory[(size_t) c], input);
                    const auto gain = level < threshold ? 1.0f : std::pow (level * thresholdInverse, ratioInverse - 1.0f);
                    channels[c][i] = gain * input;
                }
            }

            for (int c = 0; c < numChannels; ++c)
                envelope.memoryOf (c) = memory[(size_t) c];
        }

        void update() noexcept
        {
            threshold = juce::Decibels::decibelsToGain (thresholdDb, -200.0f);
            thresholdInverse = 1.0f / threshold;
            ratioInverse = 1.0f / ratio;
            envelope.setAttackTime (attackMs);
            envelope.setReleaseTime (releaseMs);
        }

        float thresholdDb = 0.0f, ratio = 1.0f, attackMs = 1.0f, releaseMs = 100.0f;
        float threshold = 1.0f, thresholdInverse = 1.0f, ratioInverse = 1.0f;
        Follower<float, Level::peak> envelope;
    };

    /** The high-pass output of a topology-preserving state-variable filter at Q = 1/sqrt 2. */
    class StateVariableHighPass
    {
    public:
        static constexpr int maxChannels = 2;

        void prepare (double sampleRate, float cutoffHz) noexcept
        {
            g = (float) std::tan (juce::MathConstants<double>::pi * cutoffHz / sampleRate);
            r2 = (float) (1.0 / resonance);
            h = (float) (1.0 / (1.0 + r2 * g + g * g));
            reset();
        }

        void reset() noexcept { state = {}; }

        /** Filters up to two channels in place, both in one loop (see PeakCompressor::process). */
        void process (float* const* channels, int numChannels, int numSamples) noexcept
        {
            if (numChannels >= 2)
                run<2> (channels, numSamples);
            else if (numChannels == 1)
                run<1> (channels, numSamples);
        }

        /** Flushes vanishing state to zero; called once per block, after every channel. */
        void snapToZero() noexcept
        {
            for (auto& [s1, s2] : state)
            {
                juce::dsp::util::snapToZero (s1);
                juce::dsp::util::snapToZero (s2);
            }
        }

    private:
        template <int numChannels>
        void run (float* const* channels, int numSamples) noexcept
        {
            std::array<float, (size_t) numChannels> s1, s2;

            for (size_t c = 0; c < (size_t) numChannels; ++c)
                std::tie (s1[c], s2[c]) = state[c];

            for (int i = 0; i < numSamples; ++i)
            {
                for (size_t c = 0; c < (size_t) numChannels; ++c)
                {
                    const auto high = h * (channels[c][i] - s1[c] * (g + r2) - s2[c]);
                    const auto band = high * g + s1[c];
                    s1[c] = high * g + band;
                    const auto low = band * g + s2[c];
                    s2[c] = band * g + low;
                    channels[c][i] = high;
                }
            }

            for (size_t c = 0; c < (size_t) numChannels; ++c)
                state[c] = { s1[c], s2[c] };
        }

        static constexpr float resonance = (float) 0.70710678118654752440; // JUCE's default, 1 / sqrt 2
        float g = 0.0f, h = 1.0f, r2 = 0.0f;
        std::array<std::pair<float, float>, maxChannels> state {};
    };
}
