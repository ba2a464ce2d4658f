#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include "processor/VanticBuffer.h"

/** Decodes WAV bytes into dest, resampled to targetSampleRate (0 counts as 44100).
    maxSamples of 0 reads the whole file, a positive value cuts it before resampling.
    Bytes that are not a readable WAV, or a file with an implausible rate, length or
    channel count, leave dest as it was and give false. */
bool loadDataToBuffer (const void* data, size_t size, VanticBuffer& dest, double targetSampleRate,
                       juce::WavAudioFormat& wav, int maxSamples);

/** dest receives source resampled by the speed ratio (source samples per output sample)
    with five-point Lagrange interpolation. */
void resampleBuffer (VanticBuffer& source, VanticBuffer& dest, double ratio);
