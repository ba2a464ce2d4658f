#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace testhelpers
{
    /** -6 dB as a gain (10^-0.3): what the mono input's sum of two channels is scaled by. */
    inline const float minus6dB = std::pow (10.0f, -0.3f);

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
                buffer.setSample (channel, i, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * (double) (startSample + i) / sampleRate));
    }

    /** Plays numSamples of a sine on two channels through a processor's block road, in blocks
        of blockSize without MIDI, going on from sample position (which it advances). Returns
        the loudest output sample. */
    template <typename AudioProcessorType>
    float playSine (AudioProcessorType& processor, double frequency, float amplitude, double sampleRate, int numSamples,
                    int blockSize, int& position)
    {
        juce::AudioBuffer<float> audio (2, blockSize);
        juce::MidiBuffer midi;
        auto loudest = 0.0f;

        for (int done = 0; done < numSamples; done += blockSize)
        {
            fillSine (audio, frequency, sampleRate, amplitude, position);
            position += blockSize;
            processor.processBlock (audio, midi);
            loudest = juce::jmax (loudest, audio.getMagnitude (0, blockSize));
        }

        return loudest;
    }

    /** Uniform white noise in [-level, level], the same for the same seed. */
    inline juce::AudioBuffer<float> whiteNoise (int channels, int length, unsigned seed, float level)
    {
        std::mt19937 random (seed);
        std::uniform_real_distribution<float> value (-level, level);
        juce::AudioBuffer<float> result (channels, length);

        for (int channel = 0; channel < channels; ++channel)
            for (int i = 0; i < length; ++i)
                result.setSample (channel, i, value (random));

        return result;
    }

    /** The plain convolution of x with the taps of h from firstTap on, in double precision:
        what a partitioned convolution must reproduce. */
    inline std::vector<double> directConvolution (const float* x, int length, const float* h, int responseLength, int firstTap = 0)
    {
        std::vector<double> y ((size_t) length, 0.0);

        for (int n = 0; n < length; ++n)
            for (int k = firstTap; k < responseLength && k <= n; ++k)
                y[(size_t) n] += (double) h[k] * x[n - k];

        return y;
    }
}
