#pragma once

#include <cmath>

// Without JUCE, so that the hosts' tests, which load the plug-in like a DAW, use it too.
namespace testhelpers
{
    /** A guitar-like test signal at DI level: plucked notes (E2, A2, D3, G3 in turn, 1.5 s each)
        with a sharp attack and harmonics that decay faster the higher they are. A frequency
        ratio other than 1 plays every note that much higher (the ideal of a pitch shift). */
    inline float guitarLikeSample (double rate, long long index, double frequencyRatio = 1.0)
    {
        constexpr double noteLength = 1.5;
        constexpr double notes[] = { 82.41, 110.0, 146.83, 196.0 };

        const auto t = (double) index / rate;
        const auto local = std::fmod (t, noteLength);
        const auto f = frequencyRatio * notes[(long long) (t / noteLength) % 4];
        double value = 0.0;

        for (int harmonic = 1; harmonic <= 8; ++harmonic)
            value += std::sin (2.0 * M_PI * f * harmonic * local)
                     * std::exp (-local * (1.5 + harmonic)) / harmonic;

        return (float) (0.3 * value);
    }
}
