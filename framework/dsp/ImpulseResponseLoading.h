#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include "framework/processor/VanticBuffer.h"

/** Decodes WAV bytes into dest, resampled to targetSampleRate (0 counts as 44100).
    maxSamples of 0 reads the whole file, a positive value cuts it before resampling.
    Bytes that are not a readable WAV, or a file with an implausible rate, length or
    channel count, leave dest as it was and give false. */
bool loadDataToBuffer (const void* data, size_t size, VanticBuffer& dest, double targetSampleRate,
                       juce::WavAudioFormat& wav, int maxSamples);

/** dest receives source resampled by the speed ratio (source samples per output sample)
    with five-point Lagrange interpolation. */
void resampleBuffer (VanticBuffer& source, VanticBuffer& dest, double ratio);

/** Decodes a WAV response and brings it to rate exactly as juce::dsp::Convolution does with a
    response it loads from memory without normalising it: at most two channels, resampled with
    JUCE's ResamplingAudioSource and scaled by the file's rate / rate. Lets a convolution split
    a response into parts and still play the very response JUCE would. Empty when the bytes
    are not a readable WAV. Allocates: not for the audio thread. */
juce::AudioBuffer<float> loadResponseAsConvolutionDoes (const void* data, size_t size, double rate);
