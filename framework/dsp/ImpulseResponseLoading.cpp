/*
 * Turns WAV bytes in memory into response buffers in two ways. loadDataToBuffer checks rate,
 * channel count and length against fixed limits before allocating, reads into a temporary buffer,
 * and only then copies or resamples into dest. loadResponseAsConvolutionDoes follows JUCE's
 * convolution loader instead: at most two channels, ResamplingAudioSource, and a gain of the rate
 * ratio.
 */
#include "framework/dsp/ImpulseResponseLoading.h"

namespace
{
    // What an impulse response, click or room response can sensibly be. Anything outside is
    // refused before a single sample is allocated for it.
    constexpr double lowestRate = 1000.0;
    constexpr double highestRate = 768000.0;
    constexpr int mostChannels = 8;
    // 1 << 24 is 16,777,216 samples, about 349.5 s at 48 kHz.
    constexpr juce::int64 longestFile = 1 << 24;         // samples per channel as stored
    constexpr double longestResult = (double) (1 << 24); // samples per channel after resampling
}

bool loadDataToBuffer (const void* data, size_t size, VanticBuffer& dest, double targetSampleRate,
                       juce::WavAudioFormat& wav, int maxSamples)
{
    if (data == nullptr || size == 0)
        return false;

    // With true, the stream keeps its own copy of the bytes, and the reader takes ownership of the
    // stream.
    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (new juce::MemoryInputStream (data, size, true), true));

    if (reader == nullptr)
        return false;

    const auto fileRate = reader->sampleRate;
    const auto targetRate = juce::exactlyEqual (targetSampleRate, 0.0) ? 44100.0 : targetSampleRate;
    const auto channels = (int) reader->numChannels;
    auto length = reader->lengthInSamples;

    // The negated comparisons also reject a NaN rate.
    if (! (fileRate >= lowestRate && fileRate <= highestRate)
        || ! (targetRate >= lowestRate && targetRate <= highestRate)
        || channels < 1 || channels > mostChannels
        || length < 1 || length > longestFile)
        return false;

    // A 100000-sample file with maxSamples 48000 reads 48000 samples; a maxSamples of 0 or less
    // reads the whole file.
    if (maxSamples > 0 && maxSamples < length)
        length = maxSamples;

    // A 96000 Hz file loaded for 48000 Hz gives a ratio of 2, so 48000 stored samples become
    // 24000.
    const auto ratio = fileRate / targetRate;

    if ((double) length / ratio > longestResult)
        return false;

    VanticBuffer temporary (channels, (int) length);

    // A failed read returns before dest is touched.
    if (! reader->read (&temporary, 0, (int) length, 0, true, true))
        return false;

    dest.clear();

    if (juce::exactlyEqual (ratio, 1.0))
        dest.makeCopyOf (temporary);
    else
        resampleBuffer (temporary, dest, ratio);

    return true;
}

void resampleBuffer (VanticBuffer& source, VanticBuffer& dest, double ratio)
{
    dest.clear();
    dest.loadResampled (ratio, source);
}

juce::AudioBuffer<float> loadResponseAsConvolutionDoes (const void* data, size_t size, double rate)
{
    if (data == nullptr || size == 0 || ! (rate > 0.0))
        return {};

    juce::WavAudioFormat wav;
    // With false, the stream reads the caller's bytes in place, so they must stay valid while the
    // reader lives here.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::MemoryInputStream (data, size, false), true));

    // Only the length is checked here: no rate or channel-count limits apply.
    if (reader == nullptr || reader->lengthInSamples < 1 || reader->lengthInSamples > longestFile)
        return {};

    // The channel count is clamped to 1..2, so a six-channel file yields only its first two
    // channels.
    juce::AudioBuffer<float> file (juce::jlimit (1, 2, (int) reader->numChannels), (int) reader->lengthInSamples);
    reader->read (file.getArrayOfWritePointers(), file.getNumChannels(), 0, file.getNumSamples());

    const auto fileRate = reader->sampleRate;

    if (juce::approximatelyEqual (fileRate, rate))
        return file;

    // The steps of JUCE's own loader, so the samples are the same as there.
    const auto factorReading = fileRate / rate;
    juce::MemoryAudioSource memorySource (file, false);
    juce::ResamplingAudioSource resamplingSource (&memorySource, false, file.getNumChannels());

    // A 44100-sample file at 44100 Hz loaded for 48000 Hz has a factor of 0.91875, giving 48000
    // samples. jmax keeps at least one sample.
    const auto finalSize = juce::roundToInt (juce::jmax (1.0, file.getNumSamples() / factorReading));
    resamplingSource.setResamplingRatio (factorReading);
    // The block size equals finalSize, so the single getNextAudioBlock call fills the whole
    // result.
    resamplingSource.prepareToPlay (finalSize, fileRate);

    juce::AudioBuffer<float> result (file.getNumChannels(), finalSize);
    resamplingSource.getNextAudioBlock ({ &result, 0, result.getNumSamples() });
    // For 44100 Hz to 48000 Hz the response is scaled by 0.91875.
    result.applyGain ((float) (fileRate / rate));
    return result;
}
