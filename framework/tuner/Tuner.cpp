#include "framework/tuner/Tuner.h"

Tuner::Tuner()
{
    designLowPass (44100.0);
    analysisBuffer.clear();
}

Tuner::~Tuner() = default;

void Tuner::designLowPass (double hostSampleRate)
{
    // Low-passing ahead of the 2:1 decimation keeps harmonics above the new Nyquist from
    // folding back (at 44.1 kHz the filter is down over 110 dB at a quarter of the rate).
    // The corner sits well above the highest fundamental the tuner shows (about 1.3 kHz)
    // but keeps the window free of the upper harmonics of a fresh pluck: with them, the
    // detector's correlation peaks get narrower than a lag step, its peak picking misses
    // the true period and takes the octave below.
    if (! (hostSampleRate > 0.0) || ! std::isfinite (hostSampleRate))
        return;

    const auto corner = juce::jmin (lowPassCornerHz, (float) (0.2 * hostSampleRate));
    const auto sections = juce::dsp::FilterDesign<float>::designIIRLowpassHighOrderButterworthMethod (
        corner, hostSampleRate, lowPassOrder);

    jassert ((size_t) sections.size() == lowPass.size());

    for (size_t i = 0; i < lowPass.size() && (int) i < sections.size(); ++i)
    {
        lowPass[i].coefficients = sections[(int) i];
        lowPass[i].reset();
    }

    warmUpLength = (int) std::ceil (warmUpSeconds * hostSampleRate);
}

void Tuner::setSampleRate (double hostSampleRate)
{
    pitchDetector.setSampleRate ((float) std::trunc (hostSampleRate));
    designLowPass (hostSampleRate);
    feedGeneration.fetch_add (1, std::memory_order_acq_rel);
}

void Tuner::setEnabled (bool shouldBeOn) noexcept
{
    if (shouldBeOn && ! enabled.load())
        feedGeneration.fetch_add (1, std::memory_order_acq_rel);

    enabled.store (shouldBeOn);
}

std::optional<float> Tuner::analysePendingWindow()
{
    std::optional<float> pitch;
    takeAnalysisWindow ([this, &pitch] (const float* window, int) { pitch = pitchDetector.getPitch (window); });
    return pitch;
}

void Tuner::restartCollection() noexcept
{
    // The low-pass starts from rest; its first outputs would fade the window in and pull
    // the period estimate of a low note by a cent or more. Collection begins once the
    // filter has settled on fresh input.
    for (auto& section : lowPass)
        section.reset();

    warmUpRemaining = warmUpLength;
    writeIndex = 0;
}

void Tuner::handOverCollection() noexcept
{
    // The message thread owns the analysis buffer while the flag is set; a collection that
    // finds it still taken is dropped.
    if (! analysisReady.load (std::memory_order_acquire))
    {
        // Without its mean: a DC offset from the input (or a string's own slow drift)
        // would lift the detector's correlation curve until it no longer dips below zero
        // between periods, and its peak picking would skip the true period.
        auto sum = 0.0;

        for (const auto x : accumulator)
            sum += (double) x;

        analysisBuffer.copyFrom (0, 0, accumulator.data(), analysisLength);
        juce::FloatVectorOperations::add (analysisBuffer.getWritePointer (0), (float) (-sum / analysisLength), analysisLength);
        windowGeneration = collectionGeneration;
        analysisReady.store (true, std::memory_order_release);
    }

    writeIndex = 0;
}

void Tuner::addDataToTuner (juce::AudioBuffer<float>& buffer) noexcept
{
    if (! enabled.load())
        return;

    const auto numChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();

    auto silent = buffer.hasBeenCleared() || numChannels <= 0;

    if (! silent)
    {
        auto peak = 0.0f;

        for (int channel = 0; channel < numChannels; ++channel)
        {
            const auto range = buffer.findMinMax (channel, 0, numSamples);
            peak = juce::jmax (peak, range.getEnd(), -range.getStart());
        }

        silent = ! (peak > silenceThreshold);
    }

    inputSilent.store (silent);

    if (! silent)
    {
        const auto generation = feedGeneration.load (std::memory_order_acquire);

        if (generation != collectionGeneration)
        {
            collectionGeneration = generation;
            restartCollection();
        }

        const auto* left = buffer.getReadPointer (0);
        const auto* right = numChannels >= 2 ? buffer.getReadPointer (1) : nullptr;

        for (int i = 0; i < numSamples; ++i)
        {
            auto sample = right != nullptr ? left[i] + right[i] : left[i];

            for (auto& section : lowPass)
                sample = section.processSample (sample);

            // A sample that is not a number would stay in the filter for good: start over.
            if (! std::isfinite (sample))
            {
                restartCollection();
                continue;
            }

            if (warmUpRemaining > 0)
            {
                --warmUpRemaining;
                continue;
            }

            if (writeIndex % decimationFactor == 0)
                accumulator[(size_t) (writeIndex / decimationFactor)] = sample;

            if (++writeIndex == collectionLength)
                handOverCollection();
        }
    }

    // MUTE silences every block while the feed is on, quiet ones included: hiss left
    // through would be amplified by the amp stage.
    if (muteOutput.load())
        buffer.clear();
}
