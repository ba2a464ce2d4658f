#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

/** Writes the buffer's first channel into dest (replacing its content) as a mono 16-bit WAV
    file at sampleRate, without metadata. An empty buffer writes nothing. */
void saveBufferToMemoryBlock (juce::AudioBuffer<float>& buffer, juce::MemoryBlock& dest, double sampleRate,
                              juce::WavAudioFormat& wav);

/** Reads the text form of juce::MemoryBlock::toBase64Encoding ("<byte count>.<characters>"),
    refusing a byte count that the characters cannot hold (so stored text can never ask for
    more memory than it carries). */
bool decodeStoredBase64 (const juce::String& text, juce::MemoryBlock& dest);
