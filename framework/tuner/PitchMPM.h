#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

/** Fundamental-frequency estimate of one analysis window by the McLeod pitch method:
    normalised square difference function (NSDF) over all lags, one key maximum per
    positive region, parabolic interpolation of the strong ones, and the first of them
    that comes close to the highest.

    Runs on the message thread; only the sample rate is shared with other threads. */
class PitchMPM
{
public:
    static constexpr float noPitch = -1.0f;

    /** A key maximum must be higher than this to become an estimate. */
    static constexpr float smallCutoff = 0.5f;

    /** The period is the first estimate whose height is at least this share of the highest. */
    static constexpr double cutoffFactor = 0.93;

    /** Results at or below this are reported as no pitch. */
    static constexpr float lowerLimit = 42.0f;

    PitchMPM (int windowSize, float initialSampleRate);

    /** The sample rate divided by the period (in samples of the window) of the bufferSize
        samples at window, or noPitch when the window has no usable periodicity. */
    float getPitch (const float* window);

    void setSampleRate (float newRate) noexcept { sampleRate.store (newRate); }
    float getSampleRate() const noexcept { return sampleRate.load(); }
    int getBufferSize() const noexcept { return bufferSize; }

private:
    void computeNsdf (const float* x) noexcept;
    void peakPicking();
    void parabolicInterpolation (int tau) noexcept;

    const int bufferSize;
    std::atomic<float> sampleRate;

    float turningPointX = 0.0f, turningPointY = 0.0f;

    juce::Array<float> nsdf;
    juce::Array<int> maxPositions;
    juce::Array<float> periodEstimates;
    juce::Array<float> ampEstimates;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PitchMPM)
};
