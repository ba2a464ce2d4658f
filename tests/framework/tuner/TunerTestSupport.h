#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <complex>
#include <vector>

#include "framework/tuner/Tuner.h"

namespace tunertest
{
    inline double cents (double measured, double reference)
    {
        return 1200.0 * std::log2 (measured / reference);
    }

    inline std::vector<float> sine (double frequency, double sampleRate, int length, float amplitude = 0.5f,
                                    double phase = 0.0)
    {
        std::vector<float> out ((size_t) length);

        for (int i = 0; i < length; ++i)
            out[(size_t) i] = amplitude * (float) std::sin (phase + juce::MathConstants<double>::twoPi * frequency * i / sampleRate);

        return out;
    }

    /** Feeds a mono signal to the tuner in blocks of blockSize, as the audio thread would,
        calling afterBlock() after each block. */
    template <typename AfterBlock>
    void feed (Tuner& tuner, const std::vector<float>& signal, int blockSize, AfterBlock&& afterBlock)
    {
        juce::ScopedNoDenormals noDenormals;
        juce::AudioBuffer<float> block (1, blockSize);

        for (size_t start = 0; start < signal.size(); start += (size_t) blockSize)
        {
            const auto n = (int) juce::jmin ((size_t) blockSize, signal.size() - start);
            block.setSize (1, n, false, false, true);
            block.copyFrom (0, 0, signal.data() + start, n);
            tuner.addDataToTuner (block);
            afterBlock();
        }
    }

    inline void feed (Tuner& tuner, const std::vector<float>& signal, int blockSize = 128)
    {
        feed (tuner, signal, blockSize, [] {});
    }

    /** Feeds like feed() and after every block does what the editor's poll does: analyses
        a waiting window. Returns the detector's results in order. */
    inline std::vector<float> feedAndAnalyse (Tuner& tuner, const std::vector<float>& signal, int blockSize)
    {
        std::vector<float> results;

        feed (tuner, signal, blockSize, [&] {
            if (auto pitch = tuner.analysePendingWindow())
                results.push_back (*pitch);
        });

        return results;
    }

    /** A plucked string (Karplus-Strong): a delay line fed back through a two-point average,
        a first-order all-pass that tunes the fractional part of the loop delay, and a loss
        factor that gives the fundamental about decaySeconds to fall by 60 dB. The string
        starts from a burst of noise shaped by the plucking position (a fraction of the
        string's length from the bridge). The burst is not free of DC, so neither is the
        string: an offset that dies away with the note. Returns the signal, normalised to a
        peak of 0.5, and in trueFrequency the exact fundamental of the loop. */
    inline std::vector<float> pluckedString (double frequency, double sampleRate, double seconds, double pluckPosition,
                                             int seed, double& trueFrequency, double decaySeconds = 3.0)
    {
        const auto loopDelay = sampleRate / frequency;
        const auto delayLength = (int) std::floor (loopDelay - 0.5 - 0.1);
        const auto fraction = loopDelay - 0.5 - delayLength; // 0.1 to 1.1, kept by the all-pass
        const auto c = (1.0 - fraction) / (1.0 + fraction);

        // The all-pass's phase delay depends a little on frequency: find the frequency at which
        // the whole loop delays by exactly one period.
        auto omega = juce::MathConstants<double>::twoPi / loopDelay;

        for (int i = 0; i < 50; ++i)
        {
            const auto z = std::polar (1.0, -omega);
            const auto allPass = (c + z) / (1.0 + c * z);
            const auto allPassDelay = -std::arg (allPass) / omega;
            omega = juce::MathConstants<double>::twoPi / (delayLength + 0.5 + allPassDelay);
        }

        trueFrequency = omega * sampleRate / juce::MathConstants<double>::twoPi;

        const auto loss = std::pow (10.0, -3.0 / (frequency * decaySeconds));
        const auto total = (int) (seconds * sampleRate);
        juce::Random random (seed);

        // Excitation: one period of noise, minus itself delayed by the plucking position.
        std::vector<double> noise ((size_t) delayLength);
        for (auto& x : noise)
            x = random.nextDouble() * 2.0 - 1.0;

        const auto pluckOffset = juce::jmax (1, (int) std::lround (pluckPosition * delayLength));
        std::vector<double> excitation ((size_t) total, 0.0);
        for (int i = 0; i < delayLength && i < total; ++i)
            excitation[(size_t) i] = noise[(size_t) i] - (i >= pluckOffset ? noise[(size_t) (i - pluckOffset)] : 0.0);

        std::vector<double> line ((size_t) delayLength, 0.0);
        std::vector<double> out ((size_t) total);
        double previous = 0.0, allPassIn = 0.0, allPassOut = 0.0;
        int position = 0;

        for (int n = 0; n < total; ++n)
        {
            const auto delayed = line[(size_t) position];
            const auto averaged = 0.5 * (delayed + previous);
            previous = delayed;

            const auto tuned = c * averaged + allPassIn - c * allPassOut;
            allPassIn = averaged;
            allPassOut = tuned;

            const auto value = excitation[(size_t) n] + loss * tuned;
            line[(size_t) position] = value;
            position = (position + 1) % delayLength;
            out[(size_t) n] = value;
        }

        auto peak = 0.0;
        for (auto x : out)
            peak = juce::jmax (peak, std::abs (x));

        std::vector<float> result ((size_t) total);
        for (int n = 0; n < total; ++n)
            result[(size_t) n] = (float) (0.5 * out[(size_t) n] / peak);

        return result;
    }
}
