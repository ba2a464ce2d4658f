#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

/** Takes one channel down to a lower sample rate and back up again, by a power of two, with
    cascaded linear-phase half-band FIR filters (polyphase: each filter only computes the
    samples that are kept, and skips its zero taps).

    Going down, every stage low-passes and keeps every second sample. The pass band reaches
    0.84 of the reduced rate's Nyquist frequency (10.1 kHz from 48 kHz to 24 kHz), and from 1.16
    of it on (13.9 kHz) everything is at least 90 dB down, so content above the cut is removed
    rather than folded back; only what lies in the narrow band from 1 to 1.16 of it (12 to 13.9
    kHz) folds, attenuated, onto 0.84 to 1 of it (10.1 to 12 kHz). Coming up, each stage puts a
    zero between the samples and filters the images away with the same response.

    reduce() and restore() take any number of samples and carry their state and phase from
    call to call, so the result does not depend on how the signal was cut into blocks. Down
    and back up delays the signal by exactly getLatencySamples() host samples.

    prepare() allocates; reduce(), restore() and reset() do not.
*/
class RateReducer
{
public:
    /** How many halvings bring a host rate down to between 22 and 44 kHz (none below 44 kHz). */
    static int stagesFor (double sampleRate) noexcept;

    /** Sets up `numStages` halvings (0 passes the signal through) for host blocks of at most
        `maximumBlockSize` samples, and resets. */
    void prepare (int numStages, int maximumBlockSize);

    /** Clears the filters and starts the phase afresh. */
    void reset() noexcept;

    int getFactor() const noexcept { return 1 << numStages; }

    /** The most reduced-rate samples one reduce() call of a maximum-size block can give. */
    int getMaximumReducedBlockSize() const noexcept { return maxReducedBlock; }

    /** Delay of the way down and back up, in host samples. */
    int getLatencySamples() const noexcept { return latency; }

    /** Takes `numSamples` host samples (at most the prepared maximum) and writes the
        reduced-rate samples they complete to `reduced`; returns how many. */
    int reduce (const float* input, int numSamples, float* reduced) noexcept;

    /** Takes the `numReduced` samples that the last reduce() gave (processed in any way that
        keeps their count) and writes the `numSamples` host samples of the same span. */
    void restore (const float* reduced, int numReduced, float* output, int numSamples) noexcept;

private:
    /** One halving: a half-band filter of 4 n + 3 taps whose centre tap is 1/2 and whose other
        odd-offset taps are zero; `sideTaps` holds the n + 1 non-zero taps of one half. */
    struct Stage
    {
        /** Sizes the histories for the largest input each direction can get. */
        void prepare (const std::vector<float>& taps, int maximumDownInput, int maximumUpInput);
        void reset() noexcept;
        int decimate (const float* input, int numInput, float* output) noexcept;
        void interpolate (const float* input, int numInput, float* output) noexcept;
        int delay() const noexcept { return 2 * (int) sideTaps.size() - 1; }

        std::vector<float> sideTaps;
        std::vector<float> downHistory, upHistory;
        int downKept = 0, upKept = 0;
        int parity = 0;
    };

    std::vector<Stage> stages;
    int numStages = 0;
    int maxReducedBlock = 0;
    int latency = 0;

    // Work space between the stages, and the host samples restored ahead of their block.
    std::vector<float> workA, workB;
    std::vector<float> ahead;
    int aheadCount = 0;

    JUCE_LEAK_DETECTOR (RateReducer)
};
