#pragma once

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/framework/standalone/StandaloneTestSupport.h"
#include "tests/support/TestHelpers.h"

namespace toolstest
{
    constexpr double sampleRate = 44100.0;
    /** 10 ms blocks: 50 of them make the half second between two taps at 120 BPM. */
    constexpr int blockSize = 441;

    /** A processor built as the stand-alone app builds it, prepared at 44.1 kHz, with the
        block road the device would drive. */
    struct StandaloneDevice
    {
        StandaloneDevice()
        {
            processor->prepareToPlay (sampleRate, blockSize);
        }

        /** Runs count blocks of a guitar-like tone through processBlock. */
        void runBlocks (int count)
        {
            juce::MidiBuffer midi;

            for (int i = 0; i < count; ++i)
            {
                block.clear();
                testhelpers::fillSine (block, 220.0, sampleRate, 0.3f, (int) (samplesRun % 44100));
                processor->processBlock (block, midi);
                samplesRun += blockSize;
            }
        }

        std::unique_ptr<Processor> processor = standalonetest::makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
        juce::AudioBuffer<float> block { 2, blockSize };
        juce::int64 samplesRun = 0;
    };

    /** The names of the files directly in a folder, sorted. */
    inline std::vector<std::string> fileNames (const juce::File& folder)
    {
        std::vector<std::string> names;

        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            names.push_back (f.getFileName().toStdString());

        std::sort (names.begin(), names.end());
        return names;
    }

    /** Removes what earlier tests left in the recordings folder and the temporary take. */
    inline void clearRecordings (const juce::File& recordingsFolder, const juce::File& temporaryFile)
    {
        recordingsFolder.deleteRecursively();
        recordingsFolder.createDirectory();
        temporaryFile.deleteFile();
    }
}
