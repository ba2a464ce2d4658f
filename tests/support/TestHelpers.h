#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <cmath>

namespace testhelpers
{
    /** Runs the message loop for a while, so posted calls and timers get their turn. */
    inline void pumpMessages (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    /** True when every sample is finite and no sample is subnormal. */
    inline bool allNormalOrZero (const juce::AudioBuffer<float>& buffer)
    {
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const auto x = buffer.getSample (channel, i);

                if (! std::isfinite (x) || std::fpclassify (x) == FP_SUBNORMAL)
                    return false;
            }

        return true;
    }

    inline void fillSine (juce::AudioBuffer<float>& buffer, double frequency, double sampleRate,
                          float amplitude = 0.5f, int startSample = 0)
    {
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (channel, i, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency
                                                                            * (double) (startSample + i) / sampleRate));
    }
}
