#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

/** A sample-level hiss reducer for the input stage.

    While the input stays below a fixed quiet threshold T = thresholdParameter^9 (0.7 gives
    about -27.9 dBFS), it fades, after a hold of 1000 samples, into a reconstruction that
    follows the waveform's smallest averaged slope, fully reconstructed after 2000 samples;
    one sample above T restores the untouched input at once. Every output sample gets a
    dither below one unit in the last place of the float output.

    A plain structure: the owner sets sampleRate and thresholdParameter and calls reset() in
    its prepare. Serves at most two channels; allocates nothing.
*/
struct Denoiser
{
    static constexpr int maxChannels = 2;

    double sampleRate = 44100.0;

    struct SamplePair
    {
        double current = 0.0, previous = 0.0;
    };

    SamplePair samples[maxChannels];
    double differences[maxChannels][6] {};
    double envelope[maxChannels] { 1.0, 1.0 };
    double hold[maxChannels] { 2.0, 2.0 };
    std::uint32_t ditherState[maxChannels] { 1u, 1u };
    float thresholdParameter = 0.0f;

    /** Clears the per-channel state and draws new non-zero dither seeds. */
    void reset();

    /** Processes every channel (up to two) of the buffer in place. */
    void process (juce::AudioBuffer<float>& buffer);

private:
    static std::uint32_t drawDitherSeed();

    /** Clears a channel's state, keeping its dither sequence (drawing a seed takes a lock). */
    void clearChannel (int channel) noexcept;

    void processChannel (int channel, float* data, int numSamples, double threshold);
};
