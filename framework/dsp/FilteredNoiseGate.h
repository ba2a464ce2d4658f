#pragma once

#include "framework/dsp/Dynamics.h"

#include <juce_dsp/juce_dsp.h>

#include <atomic>

/** A downward-expander noise gate whose level detector hears only a band-limited copy
    of the signal, with a release time that adapts to how steady the input is.

    The gate never touches the audio it analyses: processEnvelope() computes one gain per
    channel and sample into getGains(), and the owner applies them later in its chain
    (applyGains()). Detector state is kept for at most two channels.

    All buffers are sized in prepare(); the block pass does not allocate.
*/
template <typename SampleType>
class FilteredNoiseGate
{
public:
    static constexpr int maxChannels = 2;

    FilteredNoiseGate();

    void setThreshold (SampleType decibels);
    void setRatio (SampleType newRatio);
    void setAttack (SampleType milliseconds);
    /** With adaptive release on, the value is only stored; the adaptive rule drives the release. */
    void setRelease (SampleType milliseconds);
    void setHighPassFrequency (SampleType hertz);
    void setLowPassFrequency (SampleType hertz);
    void setAdaptiveReleaseOn (bool shouldBeOn);

    /** Recomputes the derived values: threshold gain, envelope times, detector filters. */
    void update();

    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Clears the detector state, the variability memory and the gains. */
    void reset();

    /** Computes the block's gains. The context's audio is only read. A block longer than the
        prepared maximum gets gains for its first maximumBlockSize samples only; the owner feeds
        the gate in slices no longer than that. */
    void processEnvelope (const juce::dsp::ProcessContextReplacing<SampleType>& context);

    /** The gain for one sample of one channel: band-limit, RMS, ballistics, expander law. */
    SampleType processEnvelope (int channel, SampleType sample);

    /** Advances the fast/slow RMS comparison for one unfiltered sample and, with adaptive
        release on, the release time. */
    void updateSignalVariability (int channel, SampleType sample);

    /** variability * shortReleaseMs + (1 - variability) * longReleaseMs */
    float calculateAdaptiveRelease (float variability) const noexcept;

    void updateSmoothingCoefficient();

    /** Multiplies channel c, sample k of the buffer by the gain computed for channel c, sample k
        by the last processEnvelope(). */
    void applyGains (juce::AudioBuffer<SampleType>& buffer);

    const juce::AudioBuffer<SampleType>& getGains() const noexcept { return gains; }
    float getCurrentReleaseMs() const noexcept { return currentReleaseMs.load(); }
    SampleType getSignalVariability (int channel) const noexcept { return signalVariability[channel]; }

private:
    using Filter = juce::dsp::IIR::Filter<SampleType>;

    /** RMS, ballistics and expander law for one sample of the detector band. */
    SampleType gainForBandSample (int channel, SampleType filtered) noexcept;

    /** The fast/slow RMS comparison for one sample, without touching the release. */
    void advanceVariability (int channel, SampleType sample) noexcept;

    /** False once a detector memory has overflowed (the RMS of a huge but finite sample) or
        taken in a value that is no number; such a state would stay bad. */
    bool detectorIsFinite (int channels) noexcept;

    /** reset(), and the release back to what a fresh detector has. */
    void restartDetector();

    /** The adaptive release from the variabilities after an update of channel. */
    void applyAdaptiveRelease (int channel);

    /** Every setting is stored and the derived values recomputed. */
    template <typename Value>
    void store (Value& setting, Value value);

    SampleType thresholdGain = 0, thresholdInverse = 1, currentRatio = 10;

    using PeakFollower = Dynamics::Follower<SampleType, Dynamics::Level::peak>;
    using RmsFollower = Dynamics::Follower<SampleType, Dynamics::Level::rms>;

    /** The expander law on the detector envelope. */
    SampleType expanderGain (SampleType envelope) const noexcept
    {
        return envelope > thresholdGain ? SampleType (1) : std::pow (envelope * thresholdInverse, currentRatio - SampleType (1));
    }

    /** The next smoothed variability from the fast and slow RMS and the previous value. */
    SampleType nextVariability (SampleType fast, SampleType slow, SampleType previous) const noexcept;

    PeakFollower envelopeFilter;
    RmsFollower rmsFilter;
    Filter highPassFilters[maxChannels], lowPassFilters[maxChannels];

    SampleType highPassFrequency = 20, lowPassFrequency = 20000;
    double sampleRate = 44100.0;
    SampleType thresholdDb = -100, ratio = 10, attackMs = 1, releaseMs = 100;
    bool adaptiveReleaseOn = false;

    juce::AudioBuffer<SampleType> gains;

    float shortReleaseMs = 150.0f, longReleaseMs = 5000.0f;
    std::atomic<float> currentReleaseMs { 100.0f };

    SampleType signalVariability[maxChannels] {};
    SampleType smoothedVariability[maxChannels] {};
    SampleType variabilitySmoothingMs = 4000;
    SampleType variabilitySmoothingCoefficient = 0;
    SampleType fastRmsMs = 50, slowRmsMs = 500;
    RmsFollower fastRmsFilter, slowRmsFilter;

    int numChannels = 0;

    // Channels of the block being processed; the adaptive release blends the channels that
    // are actually present, so a mono block into a gate prepared for stereo still adapts.
    int blockChannels = 1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilteredNoiseGate)
};

extern template class FilteredNoiseGate<float>;
extern template class FilteredNoiseGate<double>;
