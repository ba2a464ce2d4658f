#include "framework/tuner/PitchMPM.h"

PitchMPM::PitchMPM (int windowSize, float initialSampleRate)
    : bufferSize (juce::jmax (1, windowSize)), sampleRate (initialSampleRate)
{
    nsdf.insertMultiple (0, 0.0f, bufferSize);

    // There is at most one key maximum per two lags, so once these hold that many entries
    // no window ever makes them grow: the analysis does not touch the allocator.
    const auto mostMaxima = bufferSize / 2 + 1;
    maxPositions.ensureStorageAllocated (mostMaxima);
    periodEstimates.ensureStorageAllocated (mostMaxima);
    ampEstimates.ensureStorageAllocated (mostMaxima);
}

float PitchMPM::getPitch (const float* window)
{
    maxPositions.clearQuick();
    periodEstimates.clearQuick();
    ampEstimates.clearQuick();

    if (window == nullptr)
        return noPitch;

    computeNsdf (window);
    peakPicking();

    auto highest = std::numeric_limits<float>::lowest();

    for (const auto tau : maxPositions)
    {
        highest = juce::jmax (highest, nsdf[tau]);

        if (nsdf[tau] > smallCutoff)
        {
            parabolicInterpolation (tau);
            ampEstimates.add (turningPointY);
            periodEstimates.add (turningPointX);
            highest = juce::jmax (highest, turningPointY);
        }
    }

    if (periodEstimates.isEmpty())
        return noPitch;

    const auto cutoff = (float) (cutoffFactor * (double) highest);
    auto period = periodEstimates.getFirst();

    for (int i = 0; i < ampEstimates.size(); ++i)
    {
        if (ampEstimates[i] >= cutoff)
        {
            period = periodEstimates[i];
            break;
        }
    }

    const auto pitch = sampleRate.load() / period;
    return pitch > lowerLimit ? pitch : noPitch;
}

void PitchMPM::computeNsdf (const float* x) noexcept
{
    auto* out = nsdf.getRawDataPointer();

    // Direct form: both sums of every lag run in order of increasing j. A window of zeros
    // gives 0 / 0 at every lag, which no later step takes for a maximum.
    for (int tau = 0; tau < bufferSize; ++tau)
    {
        float acf = 0.0f, energy = 0.0f;

        for (int j = 0; j < bufferSize - tau; ++j)
        {
            const auto a = x[j], b = x[j + tau];
            acf += a * b;
            energy += a * a + b * b;
        }

        out[tau] = 2.0f * acf / energy;
    }
}

void PitchMPM::peakPicking()
{
    const auto n = bufferSize;
    const auto* v = nsdf.getRawDataPointer();
    int pos = 0;

    // Skip the positive lobe around lag 0 (never further than a third of the window),
    // then the first region at or below zero.
    if (n >= 4)
        while (pos < (n - 1) / 3 && v[pos] > 0.0f)
            ++pos;

    while (pos < n - 1 && v[pos] <= 0.0f)
        ++pos;

    if (pos == 0)
        pos = 1;

    if (pos >= n - 1)
        return;

    // One key maximum per positive region: its highest local maximum, the first of equal heights.
    int curMax = 0;

    while (pos < n - 1)
    {
        if (v[pos] > v[pos - 1] && v[pos] >= v[pos + 1] && (curMax == 0 || v[pos] > v[curMax]))
            curMax = pos;

        ++pos;

        if (pos < n - 1 && v[pos] <= 0.0f)
        {
            if (curMax > 0)
                maxPositions.add (curMax);

            curMax = 0;

            while (pos < n - 1 && v[pos] <= 0.0f)
                ++pos;
        }
    }

    if (curMax > 0)
        maxPositions.add (curMax);
}

void PitchMPM::parabolicInterpolation (int tau) noexcept
{
    const auto l = nsdf[tau - 1], c = nsdf[tau], r = nsdf[tau + 1];
    const auto d = l + r - 2.0f * c;

    if (juce::exactlyEqual (d, 0.0f))
    {
        turningPointX = (float) tau;
        turningPointY = c;
        return;
    }

    const auto slope = l - r;
    turningPointX = (float) tau + slope / (2.0f * d);
    turningPointY = c - slope * slope / (8.0f * d);
}
