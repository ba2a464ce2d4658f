/*
 * Computes one gain per channel and sample for a downward expander whose detector hears only a
 * high-passed, then low-passed copy of the input. The gains go into a buffer that applyGains later
 * multiplies into the audio. Each setter stores its value and calls update, which recomputes the
 * threshold gain, the envelope times and the shared biquad coefficients. prepare must run before
 * processing: it sizes the gains, gives the followers the rate, and then calls update,
 * updateSmoothingCoefficient and reset. The block pass measures fast/slow RMS variability first so
 * it can set the adaptive release once, then turns the filtered band into gains; if any detector
 * memory is no longer finite, the detector restarts.
 */
#include "framework/dsp/FilteredNoiseGate.h"

#include "framework/dsp/SampleGuard.h"

template <typename SampleType>
FilteredNoiseGate<SampleType>::FilteredNoiseGate()
{
    for (int channel = 1; channel < maxChannels; ++channel)
    {
        // The loop starts at 1 and copies channel 0's coefficient pointer into every other
        // channel, so update only has to write channel 0's set.
        highPassFilters[channel].coefficients = highPassFilters[0].coefficients;
        lowPassFilters[channel].coefficients = lowPassFilters[0].coefficients;
    }

    envelopeFilter.setAttackTime (attackMs);
    envelopeFilter.setReleaseTime (releaseMs);

    // Until prepare runs, update designs the filters for the default rate of 44100.
    update();

    // update never touches the three RMS followers, so the times set here are their only ones.
    rmsFilter.setAttackTime (0);
    rmsFilter.setReleaseTime (50);

    fastRmsFilter.setAttackTime (fastRmsMs);
    fastRmsFilter.setReleaseTime (fastRmsMs);

    slowRmsFilter.setAttackTime (slowRmsMs);
    slowRmsFilter.setReleaseTime (slowRmsMs);
}

template <typename SampleType>
template <typename Value>
void FilteredNoiseGate<SampleType>::store (Value& setting, Value value)
{
    // Every setter goes through here, so each change recomputes all derived values at once.
    setting = value;
    update();
}

template <typename SampleType>
void FilteredNoiseGate<SampleType>::setThreshold (SampleType decibels)
{
    store (thresholdDb, decibels);
}

template <typename SampleType>
void FilteredNoiseGate<SampleType>::setRatio (SampleType newRatio)
{
    store (ratio, newRatio);
}

template <typename SampleType>
void FilteredNoiseGate<SampleType>::setAttack (SampleType milliseconds)
{
    store (attackMs, milliseconds);
}

template <typename SampleType>
void FilteredNoiseGate<SampleType>::setRelease (SampleType milliseconds)
{
    store (releaseMs, milliseconds);
}

template <typename SampleType>
void FilteredNoiseGate<SampleType>::setHighPassFrequency (SampleType hertz)
{
    store (highPassFrequency, hertz);
}

template <typename SampleType>
void FilteredNoiseGate<SampleType>::setLowPassFrequency (SampleType hertz)
{
    store (lowPassFrequency, hertz);
}

template <typename SampleType>
void FilteredNoiseGate<SampleType>::setAdaptiveReleaseOn (bool shouldBeOn)
{
    store (adaptiveReleaseOn, shouldBeOn);
}

template <typename SampleType>
void FilteredNoiseGate<SampleType>::update()
{
    // A threshold at or below -200 dB gives a gain of 0. For example, -40 dB gives 10^(-40/20) =
    // 0.01.
    thresholdGain = thresholdDb > SampleType (-200) ? std::pow (SampleType (10), thresholdDb / SampleType (20)) : SampleType (0);
    thresholdInverse = SampleType (1) / thresholdGain;
    // expanderGain reads currentRatio. With a ratio of 10 the exponent is 9, so an envelope at
    // half the threshold gets 0.5^9, about 0.002.
    currentRatio = ratio;

    envelopeFilter.setAttackTime (attackMs);

    // With adaptive release on, releaseMs is only kept; applyAdaptiveRelease or restartDetector
    // sets the follower's release instead.
    if (! adaptiveReleaseOn)
    {
        currentReleaseMs.store ((float) releaseMs);
        envelopeFilter.setReleaseTime (releaseMs);
    }

    // The detector band is capped at half the rate; a cut-off exactly at the Nyquist frequency
    // has no stable biquad, so the cap stays a hair below it.
    const auto nyquist = (float) (0.5 * sampleRate);
    // At 48000 Hz the cap is 23976 Hz, so a low-pass set to 30000 Hz is designed at 23976 Hz.
    const auto highCut = (SampleType) juce::jmin ((float) highPassFrequency, nyquist * 0.999f);
    const auto lowCut = (SampleType) juce::jmin ((float) lowPassFrequency, nyquist * 0.999f);

    // Both channel instances share one coefficient set per filter kind (see the constructor);
    // assigning into it keeps the filter states and does not allocate.
    *highPassFilters[0].coefficients = juce::dsp::IIR::ArrayCoefficients<SampleType>::makeHighPass (sampleRate, highCut);
    *lowPassFilters[0].coefficients = juce::dsp::IIR::ArrayCoefficients<SampleType>::makeLowPass (sampleRate, lowCut);
}

template <typename SampleType>
void FilteredNoiseGate<SampleType>::prepare (const juce::dsp::ProcessSpec& spec)
{
    numChannels = (int) spec.numChannels;
    sampleRate = spec.sampleRate;

    // The detector channel count is clamped to 1..maxChannels. A six-channel spec gets two gain
    // channels, and a spec with no channels still gets one.
    const juce::dsp::ProcessSpec detectorSpec { spec.sampleRate, spec.maximumBlockSize,
                                                (juce::uint32) juce::jlimit (1, maxChannels, numChannels) };
    // The followers learn the rate before update and updateSmoothingCoefficient run, because both
    // of those depend on sampleRate.
    envelopeFilter.prepare (sampleRate);
    rmsFilter.prepare (sampleRate);
    fastRmsFilter.prepare (sampleRate);
    slowRmsFilter.prepare (sampleRate);

    // This is the only place the gains are sized, and that caps every later block's length and
    // channel count.
    gains.setSize ((int) detectorSpec.numChannels, (int) spec.maximumBlockSize);
    gains.clear();

    // All maxChannels filters are reset, not just numChannels, so a later block with more channels
    // starts from clear state.
    for (int channel = 0; channel < maxChannels; ++channel)
    {
        highPassFilters[channel].reset();
        lowPassFilters[channel].reset();
    }

    update();
    updateSmoothingCoefficient();
    // reset comes last, so the followers start empty with the times just set.
    reset();
}

template <typename SampleType>
void FilteredNoiseGate<SampleType>::reset()
{
    envelopeFilter.reset();
    rmsFilter.reset();
    fastRmsFilter.reset();
    slowRmsFilter.reset();
    gains.clear();

    for (int channel = 0; channel < maxChannels; ++channel)
    {
        highPassFilters[channel].reset();
        lowPassFilters[channel].reset();
        signalVariability[channel] = {};
        smoothedVariability[channel] = {};
    }
}

template <typename SampleType>
void FilteredNoiseGate<SampleType>::updateSmoothingCoefficient()
{
    // The factor is a per-sample one-pole coefficient. At 4000 ms and 44100 Hz it is exp(-1000 /
    // 176400000), about 0.9999943. Until prepare calls this it stays 0, and variability is then
    // not smoothed at all.
    variabilitySmoothingCoefficient = (SampleType) std::exp (-1000.0 / ((double) variabilitySmoothingMs * sampleRate));
}

template <typename SampleType>
float FilteredNoiseGate<SampleType>::calculateAdaptiveRelease (float variability) const noexcept
{
    // Variability 0 gives 5000 ms, 1 gives 150 ms, and 0.5 gives 75 + 2500 = 2575 ms with the
    // defaults.
    return variability * shortReleaseMs + (1.0f - variability) * longReleaseMs;
}

template <typename SampleType>
void FilteredNoiseGate<SampleType>::updateSignalVariability (int channel, SampleType sample)
{
    // The per-sample path advances the variability before applying the release, so the release
    // uses this sample's value.
    advanceVariability (channel, sample);
    applyAdaptiveRelease (channel);
}

template <typename SampleType>
void FilteredNoiseGate<SampleType>::advanceVariability (int channel, SampleType sample) noexcept
{
    const auto fast = fastRmsFilter.processSample (channel, sample);
    const auto slow = slowRmsFilter.processSample (channel, sample);
    const auto variability = nextVariability (fast, slow, smoothedVariability[channel]);
    smoothedVariability[channel] = variability;
    signalVariability[channel] = variability;
}

template <typename SampleType>
SampleType FilteredNoiseGate<SampleType>::nextVariability (SampleType fast, SampleType slow, SampleType previous) const noexcept
{
    // Fast 0.05 over slow 0.1 gives |0.5 - 1| = 0.5. Fast 0.3 over slow 0.1 gives 2, which is
    // clamped to 1. A slow RMS of 0 gives 0 instead of a division.
    auto variability = slow > SampleType (0) ? std::abs (fast / slow - SampleType (1)) : SampleType (0);
    variability = juce::jmin (variability, SampleType (1));

    // Rises at once, falls slowly.
    if (previous > variability)
        variability = variability * (SampleType (1) - variabilitySmoothingCoefficient) + previous * variabilitySmoothingCoefficient;

    return variability;
}

template <typename SampleType>
void FilteredNoiseGate<SampleType>::applyAdaptiveRelease (int channel)
{
    if (! adaptiveReleaseOn)
        return;

    SampleType blend;

    // Mono uses channel 0 directly. Stereo changes the release only when channel 1 is updated,
    // averaging both channels after each has advanced. Any other call returns without a change.
    // The per-sample path never sets blockChannels, so it follows the last block, or 1 before any
    // block.
    if (blockChannels == 1)
        blend = signalVariability[0];
    else if (blockChannels == 2 && channel == 1)
        blend = (signalVariability[0] + signalVariability[1]) * SampleType (0.5);
    else
        return;

    const auto release = calculateAdaptiveRelease ((float) blend);
    envelopeFilter.setReleaseTime ((SampleType) release);
    currentReleaseMs.store (release);
}

template <typename SampleType>
SampleType FilteredNoiseGate<SampleType>::processEnvelope (int channel, SampleType sample)
{
    // This is the same chain as the block pass: high-pass, low-pass, RMS, envelope follower,
    // expander law.
    return gainForBandSample (channel, lowPassFilters[channel].processSample (highPassFilters[channel].processSample (sample)));
}

template <typename SampleType>
SampleType FilteredNoiseGate<SampleType>::gainForBandSample (int channel, SampleType filtered) noexcept
{
    const auto rms = rmsFilter.processSample (channel, filtered);
    return expanderGain (envelopeFilter.processSample (channel, rms));
}

template <typename SampleType>
void FilteredNoiseGate<SampleType>::processEnvelope (const juce::dsp::ProcessContextReplacing<SampleType>& context)
{
    // This clears JUCE's all-zero flag before any early return, so a reader that tests
    // hasBeenCleared takes the buffer's values as data.
    gains.setNotClear();

    // A bypassed block leaves the previous gains and all detector state untouched.
    if (context.isBypassed)
        return;

    const auto& block = context.getInputBlock();
    // Channels and length are capped by the gains' size, so a too-large block is handled only in
    // part; the asserts flag it in debug builds.
    const auto channels = juce::jmin ((int) block.getNumChannels(), gains.getNumChannels());
    const auto length = juce::jmin ((int) block.getNumSamples(), gains.getNumSamples());
    jassert ((int) block.getNumSamples() <= gains.getNumSamples());
    jassert ((int) block.getNumChannels() <= maxChannels);

    // No channels means blockChannels and every state stay as they were.
    if (channels <= 0)
        return;

    blockChannels = channels;

    // The envelope follower only runs in the second pass, so of the release times the first
    // pass would set sample by sample only its last one counts: it is set once, from the same
    // values, at the end. The followers' memories stay in locals over the block.
    for (int channel = 0; channel < channels && length > 0; ++channel)
    {
        const auto* samples = block.getChannelPointer ((size_t) channel);
        auto fastMemory = fastRmsFilter.memoryOf (channel);
        auto slowMemory = slowRmsFilter.memoryOf (channel);
        auto variability = smoothedVariability[channel];

        // This is advanceVariability's recurrence without the per-sample release updates.
        for (int i = 0; i < length; ++i)
            variability = nextVariability (fastRmsFilter.step (fastMemory, samples[i]), slowRmsFilter.step (slowMemory, samples[i]),
                                           variability);

        fastRmsFilter.memoryOf (channel) = fastMemory;
        slowRmsFilter.memoryOf (channel) = slowMemory;
        smoothedVariability[channel] = variability;
        signalVariability[channel] = variability;
    }

    // Passing channels - 1 makes a stereo block take the averaged branch (channel 1) and a mono
    // block take channel 0.
    if (length > 0)
        applyAdaptiveRelease (channels - 1);

    for (int channel = 0; channel < channels; ++channel)
    {
        // The gains buffer is used as the work area: the band is filtered into it and then
        // overwritten in place by the gains.
        auto* channelGains = gains.getWritePointer (channel);

        // The detector band over the whole block first (the same filtering processEnvelope
        // does sample by sample), into the gains, which then become the gains.
        juce::dsp::AudioBlock<SampleType> band (&channelGains, 1, (size_t) length);
        // The input is cut to length so the filters never write past the gains.
        const auto input = block.getSingleChannelBlock ((size_t) channel).getSubBlock (0, (size_t) length);
        // The non-replacing context reads the input and writes the band, leaving the audio
        // untouched; the low-pass then runs in place.
        highPassFilters[channel].process (juce::dsp::ProcessContextNonReplacing<SampleType> (input, band));
        lowPassFilters[channel].process (juce::dsp::ProcessContextReplacing<SampleType> (band));

        auto rmsMemory = rmsFilter.memoryOf (channel);
        auto envelopeMemory = envelopeFilter.memoryOf (channel);

        // Every sample of the block uses the release that was set once above.
        for (int i = 0; i < length; ++i)
            channelGains[i] = expanderGain (envelopeFilter.step (envelopeMemory, rmsFilter.step (rmsMemory, channelGains[i])));

        rmsFilter.memoryOf (channel) = rmsMemory;
        envelopeFilter.memoryOf (channel) = envelopeMemory;
    }

    // The band filters feed the RMS memories, so these few values tell whether any state has
    // gone bad; then the detector starts afresh and this block's gains are 0.
    if (! detectorIsFinite (channels))
        restartDetector();
}

template <typename SampleType>
bool FilteredNoiseGate<SampleType>::detectorIsFinite (int channels) noexcept
{
    // Only the channels this block used are checked. The variability is included because a
    // non-finite variability would feed a non-finite release.
    for (int channel = 0; channel < channels; ++channel)
        if (! SampleGuard::areFinite (rmsFilter.memoryOf (channel), envelopeFilter.memoryOf (channel), fastRmsFilter.memoryOf (channel),
                                      slowRmsFilter.memoryOf (channel), smoothedVariability[channel]))
            return false;

    return true;
}

template <typename SampleType>
void FilteredNoiseGate<SampleType>::restartDetector()
{
    // reset clears the gains too, so this block's gains are all 0.
    reset();

    // The release may have been made from a variability that was no number.
    const auto release = adaptiveReleaseOn ? calculateAdaptiveRelease (0.0f) : (float) releaseMs;
    envelopeFilter.setReleaseTime ((SampleType) release);
    currentReleaseMs.store (release);
}

template <typename SampleType>
void FilteredNoiseGate<SampleType>::applyGains (juce::AudioBuffer<SampleType>& buffer)
{
    gains.setNotClear();

    // Buffer channels beyond the gains' channel count, and samples beyond the gains' length, are
    // left as they are.
    const auto channels = juce::jmin (buffer.getNumChannels(), gains.getNumChannels());
    const auto length = juce::jmin (buffer.getNumSamples(), gains.getNumSamples());

    for (int channel = 0; channel < channels; ++channel)
        juce::FloatVectorOperations::multiply (buffer.getWritePointer (channel, 0), gains.getReadPointer (channel), length);
}

// These explicit instantiations match the header's extern declarations, so the member bodies are
// compiled only here.
template class FilteredNoiseGate<float>;
template class FilteredNoiseGate<double>;
