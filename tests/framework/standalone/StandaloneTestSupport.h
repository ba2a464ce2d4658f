#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include "BinaryData.h"
#include "framework/dsp/ImpulseResponseLoading.h"
#include "product/PluginProcessor.h"
#include "tests/support/WrapperTypes.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace standalonetest
{
    /** Builds processors as the given plug-in client would (testhelpers::makeProcessorFor). */
    inline std::unique_ptr<Processor> makeProcessor (juce::AudioProcessor::WrapperType type)
    {
        return testhelpers::makeProcessorFor<Processor> (type);
    }

    /** A sample read back from a 16-bit file lies within this of the float that was written. */
    constexpr float sixteenBitStep = 1.0f / 32767.0f;

    struct WavContent
    {
        int numChannels = 0;
        int bitsPerSample = 0;
        double sampleRate = 0.0;
        juce::AudioBuffer<float> samples;
    };

    /** A reader of a WAV file; null when it is not a readable WAV file. */
    inline std::unique_ptr<juce::AudioFormatReader> openWav (const juce::File& file)
    {
        auto stream = file.createInputStream();

        if (stream == nullptr)
            return {};

        juce::WavAudioFormat wav;
        return std::unique_ptr<juce::AudioFormatReader> (wav.createReaderFor (stream.release(), true));
    }

    /** Reads a whole WAV file; numChannels stays 0 when it is not a readable WAV file. */
    inline WavContent readWav (const juce::File& file)
    {
        WavContent content;
        const auto reader = openWav (file);

        if (reader == nullptr)
            return content;

        content.numChannels = (int) reader->numChannels;
        content.bitsPerSample = (int) reader->bitsPerSample;
        content.sampleRate = reader->sampleRate;
        content.samples.setSize (content.numChannels, (int) reader->lengthInSamples);
        reader->read (&content.samples, 0, (int) reader->lengthInSamples, 0, true, true);
        return content;
    }

    /** The size of a take's header: the file a mono 16-bit WAV writer leaves without samples. */
    inline juce::int64 wavHeaderBytes()
    {
        auto stream = std::make_unique<juce::MemoryOutputStream>();
        auto* data = stream.get();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.release(), 48000.0, 1, 16, {}, 0));
        writer->flush();
        return (juce::int64) data->getDataSize();
    }

    /** A take's file as a WAV reader sees it, its samples left unread (a take may be large):
        the samples its header states (length -1 when it is no readable WAV file) and the
        bytes the file holds. */
    struct TakeOnDisk
    {
        double sampleRate = 0.0;
        int numChannels = 0, bitsPerSample = 0;
        juce::int64 length = -1, bytes = 0;
    };

    inline TakeOnDisk readTake (const juce::File& file)
    {
        TakeOnDisk take;
        take.bytes = file.getSize();

        if (const auto reader = openWav (file))
        {
            take.sampleRate = reader->sampleRate;
            take.numChannels = (int) reader->numChannels;
            take.bitsPerSample = (int) reader->bitsPerSample;
            take.length = reader->lengthInSamples;
        }

        return take;
    }

    /** A whole take as the recorder leaves it: mono, 16 bits, with samples, and a header that
        states exactly the samples the file holds. */
    inline testing::AssertionResult isCompleteTake (const juce::File& file)
    {
        const auto take = readTake (file);

        if (take.numChannels != 1 || take.bitsPerSample != 16 || take.length <= 0 || take.bytes != wavHeaderBytes() + 2 * take.length)
            return testing::AssertionFailure() << file.getFileName() << ": " << take.numChannels << " channel(s), " << take.bitsPerSample
                                               << " bits, " << take.length << " samples stated, " << take.bytes << " bytes";

        return testing::AssertionSuccess();
    }

    /** Block lengths from 1 to maxLength, reproducible. */
    class RandomBlockSizes
    {
    public:
        explicit RandomBlockSizes (int maxLength, unsigned seed = 7) : generator (seed), sizes (1, maxLength) {}
        int next() { return sizes (generator); }

    private:
        std::mt19937 generator;
        std::uniform_int_distribution<int> sizes;
    };

    /** Finds where clicks start in a signal made of unscaled clicks (gain 0 dB). The click's
        largest sample is unique within it, so a sample exactly equal to it marks a click that
        started a known number of samples earlier. */
    class ClickFinder
    {
    public:
        explicit ClickFinder (double sampleRate)
        {
            juce::WavAudioFormat wav;
            loadDataToBuffer (BinaryData::metronome_click_wav, (size_t) BinaryData::metronome_click_wavSize,
                              click, sampleRate, wav, 0);

            const auto* data = click.getReadPointer (0);

            for (int i = 0; i < click.getNumSamples(); ++i)
                if (std::abs (data[i]) > std::abs (peakValue))
                {
                    peakValue = data[i];
                    peakIndex = i;
                }

            for (int i = 0; i < click.getNumSamples(); ++i)
                if (juce::exactlyEqual (data[i], peakValue))
                    ++peakCount;
        }

        /** True when the click's peak occurs once, so the finder can be trusted. */
        bool isUsable() const { return peakCount == 1 && click.getNumSamples() > 0; }

        int length() const { return click.getNumSamples(); }
        const juce::AudioBuffer<float>& sample() const { return click; }

        /** Start positions of the clicks in samples [0, length) of the channel. */
        std::vector<juce::int64> find (const float* channel, int length, juce::int64 firstSampleIndex) const
        {
            std::vector<juce::int64> starts;

            for (int i = 0; i < length; ++i)
                if (juce::exactlyEqual (channel[i], peakValue))
                    starts.push_back (firstSampleIndex + i - peakIndex);

            return starts;
        }

    private:
        VanticBuffer click;
        float peakValue = 0.0f;
        int peakIndex = 0;
        int peakCount = 0;
    };

    inline std::vector<juce::int64> spacings (const std::vector<juce::int64>& starts)
    {
        std::vector<juce::int64> result;

        for (size_t i = 1; i < starts.size(); ++i)
            result.push_back (starts[i] - starts[i - 1]);

        return result;
    }
}
