#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Gains held in decibels: above -100 dB the factor is 10^(dB/20), at or below it silence. */
namespace DecibelGain
{
    constexpr float silenceDb = -100.0f;

    inline float toFactor (float decibels) noexcept
    {
        return decibels > silenceDb ? std::pow (10.0f, decibels * 0.05f) : 0.0f;
    }

    /** Ramps the buffer linearly across its length from the gain in lastDb to the
        gain in currentDb (sample i of n gets g0 + i * (g1 - g0) / n), then remembers
        currentDb in lastDb. */
    inline void applyRamp (juce::AudioBuffer<float>& buffer, float& lastDb, float currentDb) noexcept
    {
        if (buffer.getNumChannels() > 0 && buffer.getNumSamples() > 0 && ! buffer.hasBeenCleared())
            buffer.applyGainRamp (0, buffer.getNumSamples(), toFactor (lastDb), toFactor (currentDb));

        if (! juce::exactlyEqual (lastDb, currentDb))
            lastDb = currentDb;
    }
}
