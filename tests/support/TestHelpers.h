#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <cmath>
#include <memory>

namespace testhelpers
{
    /** Runs the message loop for a while. Only for checks that something does NOT happen;
        to wait for something, use pumpMessagesUntil or deliverPostedMessages. */
    inline void pumpMessages (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    /** How long a wait for an event may take before the test counts it as never coming. Only a
        failing test waits this long: every wait ends as soon as its event has happened. */
    constexpr int eventCapMs = 60000;

    /** Runs the message loop until condition() holds; false when it still does not after
        eventCapMs. */
    template <typename Condition>
    bool pumpMessagesUntil (Condition&& condition, int capMs = eventCapMs)
    {
        const auto end = juce::Time::getMillisecondCounterHiRes() + capMs;

        while (! condition())
        {
            if (juce::Time::getMillisecondCounterHiRes() > end)
                return false;

            juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
        }

        return true;
    }

    /** Runs the message loop until every message posted before the call (asynchronous calls,
        asynchronous updates) has been delivered: the queue is first in, first out. */
    inline bool deliverPostedMessages()
    {
        auto delivered = std::make_shared<std::atomic<bool>> (false);
        juce::MessageManager::callAsync ([delivered] { delivered->store (true); });
        return pumpMessagesUntil ([&delivered] { return delivered->load(); });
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
