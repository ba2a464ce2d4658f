#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** Converts one channel from one sample rate to another at any fixed ratio, streaming, with a
    band-limiting low-pass: a Kaiser-windowed sinc kernel, 90 dB down in its stop band,
    tabulated at a number of fractional positions and interpolated linearly between them.

    Everything up to `passHz` is kept (within 0.01 dB); from `stopHz` on everything is at least
    90 dB down. Choose the stop edge so that nothing the pass band must keep folds back: at most
    the lower of the two rates less the pass edge.

    Output sample j stands for the input at time j / outputRate; it is written as soon as the
    input reaches that time plus half the kernel, getDelaySeconds(). process() takes any number
    of samples and carries its state from call to call, so the result does not depend on how
    the input is cut into blocks.

    The kernel (a Design) is made once and may serve many resamplers; a resampler can switch
    to another design without allocating. Making a design and prepare() allocate; use(),
    reset() and process() do not.
*/
class FractionalResampler
{
public:
    static constexpr int numPhases = 128;

    /** The kernel for one pair of rates and band edges. */
    struct Design
    {
        Design (double inputRate, double outputRate, double passHz, double stopHz);

        /** The most output samples a call with `numInput` samples can write. */
        int maximumOutput (int numInput) const noexcept;

        double step;               // input samples per output sample
        int half;                  // taps on each side of the output's position
        int rowLength;             // taps per row, padded with zeros to a multiple of 8
        double delaySeconds;       // how far an output sample trails the input it needs
        std::vector<float> kernel; // numPhases + 1 rows
    };

    /** Sizes the history for designs of up to `maximumRowLength` taps and calls of up to
        `maximumInput` samples. */
    void prepare (int maximumRowLength, int maximumInput);

    /** Switches to `design` (which must outlive its use and fit the prepared size) and
        resets. */
    void use (const Design& design) noexcept;

    /** Clears the history: the input before the next sample counts as silence. */
    void reset() noexcept;

    /** Takes `numInput` samples (at most the prepared maximum) and writes the output samples
        they complete to `output`; returns how many (at most the design's maximumOutput()). */
    int process (const float* input, int numInput, float* output) noexcept;

private:
    const Design* design = nullptr;

    // Where the next output sample stands: at input index `position` (counted from the start
    // of `history`) plus `fraction` of a sample.
    long long position = 0;
    double fraction = 0.0;

    std::vector<float> history;
    int historyFill = 0;
    int maxInput = 0;

    JUCE_LEAK_DETECTOR (FractionalResampler)
};
