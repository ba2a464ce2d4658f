#include <gtest/gtest.h>

#include "tests/support/AllocationCounter.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/framework/standalone/StandaloneTestSupport.h"
#include "tests/support/TestHelpers.h"
#include "framework/standalone/Recorder.h"

#include <optional>
#include <thread>

using namespace standalonetest;

namespace
{
    /** Below the test program's private HOME, so parallel runs never share a file. */
    juce::File scratchFile (const juce::String& name)
    {
        return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("recorder-tests").getChildFile (name);
    }

    /** Left and right carry different signals, so a recording shows which one it took. */
    void fillStereo (juce::AudioBuffer<float>& block, juce::int64 start)
    {
        for (int i = 0; i < block.getNumSamples(); ++i)
        {
            const auto t = (double) (start + i);
            block.setSample (0, i, 0.6f * (float) std::sin (0.013 * t));
            block.setSample (1, i, -0.3f * (float) std::cos (0.071 * t));
        }
    }

    /** Hands the recorder a block of the test signal that goes on from the samples in left,
        and adds its first channel to left. */
    void handOver (Recorder& recorder, juce::AudioBuffer<float>& block, std::vector<float>& left)
    {
        fillStereo (block, (juce::int64) left.size());
        recorder.addSamples (block.getArrayOfReadPointers(), block.getNumSamples());
        left.insert (left.end(), block.getReadPointer (0), block.getReadPointer (0) + block.getNumSamples());
    }

    void expectRecordingOf (const juce::File& file, const std::vector<float>& left, double rate)
    {
        const auto content = readWav (file);
        ASSERT_EQ (content.numChannels, 1);
        EXPECT_EQ (content.bitsPerSample, 16);
        EXPECT_EQ (content.sampleRate, rate);
        ASSERT_EQ (content.samples.getNumSamples(), (int) left.size()) << "every sample handed over is in the file";

        for (size_t i = 0; i < left.size(); ++i)
            ASSERT_NEAR (content.samples.getSample (0, (int) i), left[i], sixteenBitStep) << i;
    }
}

TEST (Recorder, WritesTheFirstChannelAndFlushesEverythingOnStop)
{
    // Less than the writer's buffer, so nothing can be dropped whatever the disk thread does.
    Recorder recorder;
    recorder.setSampleRate (48000.0);
    const auto file = scratchFile ("flush.wav");

    recorder.startRecording (file, true);
    ASSERT_TRUE (recorder.isRecording());

    RandomBlockSizes sizes (4096);
    std::vector<float> left;
    juce::AudioBuffer<float> block (2, 4096);

    while (left.size() < 28000)
    {
        const auto n = juce::jmin (sizes.next(), 28000 - (int) left.size());
        juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), 2, n);
        handOver (recorder, view, left);
    }

    recorder.stopRecording();
    EXPECT_FALSE (recorder.isRecording());
    expectRecordingOf (file, left, 48000.0);
}

TEST (Recorder, TheRecordingThreadWritesWhileATakeRuns)
{
    // Three times the writer's buffer in one take. Before each handful of blocks the test waits
    // until the file on disk shows that the recording thread has taken enough out of the buffer
    // to make room for them: only a thread that writes during the take lets the take go on, and
    // no block is handed over without room, so a slow machine changes the pace, not the result.
    Recorder recorder;
    recorder.setSampleRate (44100.0);
    const auto file = scratchFile ("long.wav");
    recorder.startRecording (file, true);

    // What the file shows is behind what the thread took by at most the slice it is writing
    // (a quarter of its buffer) and the header, counted generously here.
    constexpr int headerBytes = 512;
    constexpr int lagSamples = Recorder::writerBufferSamples / 4 + headerBytes / 2;
    constexpr int blocksPerRound = 20;
    auto samplesShownOnDisk = [&file] { return (int) juce::jmax ((juce::int64) 0, (file.getSize() - headerBytes) / 2); };

    std::vector<float> left;
    juce::AudioBuffer<float> block (2, 441);
    static_assert (lagSamples + blocksPerRound * 441 < Recorder::writerBufferSamples);

    while (left.size() < 3 * (size_t) Recorder::writerBufferSamples)
    {
        const auto end = juce::Time::getMillisecondCounterHiRes() + testhelpers::eventCapMs;

        while ((int) left.size() - samplesShownOnDisk() > lagSamples)
        {
            ASSERT_LT (juce::Time::getMillisecondCounterHiRes(), end) << "the recording thread wrote nothing during the take";
            juce::Thread::sleep (1);
        }

        for (int b = 0; b < blocksPerRound; ++b)
            handOver (recorder, block, left);
    }

    recorder.stopRecording();
    expectRecordingOf (file, left, 44100.0);
}

TEST (Recorder, WhileATakeRunsItsHeaderStatesTheSamplesWrittenSoFar)
{
    // Three seconds at 8 kHz, handed over at once: they fit into the writer's buffer. The
    // recording thread writes them and brings the header up to date at least every half
    // second of audio, so with the take still running the file soon reads back all but the
    // last half second at most, as a crash would leave it.
    Recorder recorder;
    constexpr double rate = 8000.0;
    constexpr int total = 24000, latestUpdate = (int) (rate * Recorder::headerUpdateSeconds);
    static_assert (total < Recorder::writerBufferSamples);

    recorder.setSampleRate (rate);
    const auto file = scratchFile ("running.wav");
    recorder.startRecording (file, true);
    ASSERT_TRUE (recorder.isRecording());

    std::vector<float> left;
    juce::AudioBuffer<float> block (2, 400);

    while (left.size() < (size_t) total)
        handOver (recorder, block, left);

    const auto end = juce::Time::getMillisecondCounterHiRes() + testhelpers::eventCapMs;
    auto content = readWav (file);

    while (content.samples.getNumSamples() < total - latestUpdate)
    {
        ASSERT_LT (juce::Time::getMillisecondCounterHiRes(), end)
            << "the running take's header states " << content.samples.getNumSamples() << " of " << total << " samples";
        juce::Thread::sleep (1);
        content = readWav (file);
    }

    ASSERT_TRUE (recorder.isRecording());
    EXPECT_EQ (content.numChannels, 1);
    EXPECT_EQ (content.sampleRate, rate);
    ASSERT_LE (content.samples.getNumSamples(), total);

    for (int i = 0; i < content.samples.getNumSamples(); ++i)
        ASSERT_NEAR (content.samples.getSample (0, i), left[(size_t) i], sixteenBitStep) << i;

    recorder.stopRecording();
    expectRecordingOf (file, left, rate);
}

TEST (Recorder, NothingIsRecordedBeforeASampleRateIsKnown)
{
    Recorder recorder;
    const auto file = scratchFile ("unprepared.wav");
    file.deleteFile();

    recorder.startRecording (file, true);
    EXPECT_FALSE (recorder.isRecording());
    EXPECT_FALSE (file.exists());

    juce::AudioBuffer<float> block (1, 64);
    block.clear();
    recorder.addSamples (block.getArrayOfReadPointers(), 64); // no take: nothing happens
}

TEST (Recorder, ANewTakeReplacesTheOldFileAndMakesItsFolder)
{
    Recorder recorder;
    recorder.setSampleRate (44100.0);

    const auto folder = scratchFile ("missing-folder");
    folder.deleteRecursively();
    const auto file = folder.getChildFile ("TmpRec.wav");

    juce::AudioBuffer<float> block (2, 100);
    fillStereo (block, 0);

    // A long take left running, then a new one of a single block into the same file: starting
    // stops the first take and the file holds only the second.
    recorder.startRecording (file, true);
    ASSERT_TRUE (recorder.isRecording());
    for (int b = 0; b < 200; ++b)
        recorder.addSamples (block.getArrayOfReadPointers(), 100);

    recorder.startRecording (file, true);
    ASSERT_TRUE (recorder.isRecording());
    recorder.addSamples (block.getArrayOfReadPointers(), 100);
    recorder.stopRecording();

    expectRecordingOf (file, std::vector<float> (block.getReadPointer (0), block.getReadPointer (0) + 100), 44100.0);
}

TEST (Recorder, APathThatCannotBeReplacedRecordsNothing)
{
    Recorder recorder;
    recorder.setSampleRate (44100.0);

    const auto folder = scratchFile ("a-folder.wav");
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (folder.getChildFile ("keep.txt").replaceWithText ("kept"));

    recorder.startRecording (folder, true);
    EXPECT_FALSE (recorder.isRecording());
    EXPECT_EQ (folder.getChildFile ("keep.txt").loadFileAsString(), "kept");
}

TEST (Recorder, HandingOverABlockNeverAllocates)
{
    Recorder recorder;
    recorder.setSampleRate (48000.0);
    recorder.startRecording (scratchFile ("rt.wav"), true);
    ASSERT_TRUE (recorder.isRecording());

    juce::AudioBuffer<float> block (2, 512);
    fillStereo (block, 0);

    {
        AllocationCounter allocations;
        for (int b = 0; b < 50; ++b)
            recorder.addSamples (block.getArrayOfReadPointers(), 512);
        EXPECT_EQ (allocations.count(), 0u);
    }

    recorder.stopRecording();
}

TEST (Recorder, TakesStartAndStopWhileTheAudioThreadHandsOverBlocks)
{
    Recorder recorder;
    recorder.setSampleRate (48000.0);
    std::atomic<bool> running { true };
    std::atomic<int> blocksHandedOver { 0 };

    // The audio thread hands over blocks that each hold one value of a running count 1..100.
    std::thread audio ([&] {
        juce::AudioBuffer<float> block (2, 256);
        int blockNumber = 0;

        while (running.load())
        {
            const auto value = (float) (blockNumber++ % 100 + 1) / 128.0f;
            for (int ch = 0; ch < 2; ++ch)
                juce::FloatVectorOperations::fill (block.getWritePointer (ch), value, 256);
            recorder.addSamples (block.getArrayOfReadPointers(), 256);
            ++blocksHandedOver;
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    });

    for (int take = 0; take < 12; ++take)
    {
        SCOPED_TRACE (take);
        const auto file = scratchFile ("race-" + juce::String (take) + ".wav");
        recorder.startRecording (file, true);

        // At least one whole block falls inside the take (the one being handed over while the
        // take starts may be skipped), then the stop lands at a varying moment.
        const auto startedAt = blocksHandedOver.load();
        while (blocksHandedOver.load() < startedAt + 2)
            std::this_thread::yield();

        juce::Thread::sleep (5 * (take % 4));
        recorder.stopRecording();

        // Every take is a valid file of whole, consecutive blocks: nothing torn, lost or repeated.
        const auto content = readWav (file);
        ASSERT_EQ (content.numChannels, 1);
        const auto length = content.samples.getNumSamples();
        ASSERT_EQ (length % 256, 0);
        EXPECT_GE (length, 256);

        int previous = 0;

        for (int i = 0; i < length; i += 256)
        {
            const auto first = content.samples.getSample (0, i);
            for (int k = 1; k < 256; ++k)
                ASSERT_EQ (content.samples.getSample (0, i + k), first) << i + k;

            const auto count = juce::roundToInt (first * 128.0f);
            if (previous != 0)
            {
                ASSERT_EQ (count, previous % 100 + 1) << "block at " << i;
            }
            previous = count;
        }
    }

    running.store (false);
    audio.join();
}

TEST (Recorder, ADiskThatFillsUpEndsTheTakeWithAHeaderThatStatesWhatIsOnDisk)
{
    // The take's folder can hold fewer bytes than the take needs: a file size limit on this
    // process stands in for a full disk. An odd limit cuts a write inside a sample.
    constexpr double rate = 8000.0;
    constexpr int handedOver = 30000;
    static_assert (handedOver < Recorder::writerBufferSamples);

    const auto header = wavHeaderBytes();
    const juce::int64 limit = header + 2 * 10000 + 1;

    Recorder recorder;
    recorder.setSampleRate (rate);
    const auto file = scratchFile ("full.wav");
    std::vector<float> left;

    // The file ends at a whole sample and its header states every sample it holds, no more:
    // the samples handed over first, up to the last write that found room (a writer's write
    // is at most 4096 samples).
    const auto expectExactTake = [&] (const char* when) {
        SCOPED_TRACE (when);
        const auto content = readWav (file);
        ASSERT_EQ (content.numChannels, 1) << "no readable take: " << file.getSize() << " bytes";
        EXPECT_EQ (content.sampleRate, rate);
        const auto stated = (juce::int64) content.samples.getNumSamples();
        EXPECT_EQ (file.getSize(), header + 2 * stated) << stated << " samples stated";
        EXPECT_GT (stated, (limit - header) / 2 - 4096);

        for (int i = 0; i < (int) stated; ++i)
            ASSERT_NEAR (content.samples.getSample (0, i), left[(size_t) i], sixteenBitStep) << i;
    };

    {
        std::optional<testsupport::FileSizeLimit> full;
        full.emplace ((rlim_t) limit);
        ASSERT_TRUE (full->applied);

        recorder.startRecording (file, true);
        ASSERT_TRUE (recorder.isRecording());

        juce::AudioBuffer<float> block (2, 500);

        while (left.size() < (size_t) handedOver)
            handOver (recorder, block, left);

        // The writer thread notices, and says why, while the take is still open; the file is
        // whole at once, so a crash now would leave it so.
        const auto end = juce::Time::getMillisecondCounterHiRes() + testhelpers::eventCapMs;

        while (recorder.getEnding() == Recorder::Ending::none)
        {
            ASSERT_LT (juce::Time::getMillisecondCounterHiRes(), end) << "the full disk went unnoticed";
            juce::Thread::sleep (1);
        }

        EXPECT_EQ (recorder.getEnding(), Recorder::Ending::diskFull);
        EXPECT_TRUE (recorder.isRecording());
        ASSERT_NO_FATAL_FAILURE (expectExactTake ("ended, still open"));

        // It takes no more samples, even once the disk has room again.
        const auto size = file.getSize();
        full.reset();

        for (int b = 0; b < 10; ++b)
            recorder.addSamples (block.getArrayOfReadPointers(), block.getNumSamples());

        recorder.stopRecording();
        EXPECT_EQ (file.getSize(), size);
    }

    EXPECT_FALSE (recorder.isRecording());
    EXPECT_EQ (recorder.getEnding(), Recorder::Ending::diskFull) << "the reason outlasts the stop";
    expectExactTake ("stopped");

    // The next take starts afresh.
    recorder.startRecording (file, true);
    EXPECT_EQ (recorder.getEnding(), Recorder::Ending::none);
    recorder.stopRecording();
}

TEST (Recorder, ADiskWithoutRoomForTheHeaderLeavesNoTake)
{
    Recorder recorder;
    recorder.setSampleRate (48000.0);
    const auto file = scratchFile ("no-room.wav");

    {
        testsupport::FileSizeLimit full ((rlim_t) wavHeaderBytes() / 2);
        ASSERT_TRUE (full.applied);
        recorder.startRecording (file, true);
    }

    EXPECT_FALSE (recorder.isRecording());
    EXPECT_FALSE (file.exists());
    EXPECT_EQ (recorder.getEnding(), Recorder::Ending::diskFull);
}

TEST (Recorder, TheDeviceStartingAgainEndsTheRunningTakeWholeAtItsOwnRate)
{
    // The device is prepared again in the middle of a take, at another rate or at the same
    // one (another device or block size): what came before stays, at its rate, and nothing
    // after joins it.
    for (const auto newRate : { 96000.0, 44100.0 })
    {
        SCOPED_TRACE (newRate);
        Recorder recorder;
        recorder.setSampleRate (44100.0);
        const auto file = scratchFile ("rate-change.wav");
        recorder.startRecording (file, true);
        ASSERT_TRUE (recorder.isRecording());

        juce::AudioBuffer<float> block (2, 441);
        std::vector<float> before;

        for (int b = 0; b < 20; ++b)
            handOver (recorder, block, before);

        EXPECT_EQ (recorder.getEnding(), Recorder::Ending::none);
        recorder.setSampleRate (newRate);
        EXPECT_EQ (recorder.getEnding(), Recorder::Ending::audioRestarted);
        EXPECT_TRUE (recorder.isRecording()) << "open until stopped";

        for (int b = 0; b < 20; ++b)
            recorder.addSamples (block.getArrayOfReadPointers(), 441);

        recorder.stopRecording();
        expectRecordingOf (file, before, 44100.0);
        EXPECT_EQ (recorder.getEnding(), Recorder::Ending::audioRestarted);

        // Without a take a new rate ends nothing; the next take runs at it.
        recorder.setSampleRate (newRate);
        recorder.startRecording (file, true);
        EXPECT_EQ (recorder.getEnding(), Recorder::Ending::none);
        recorder.addSamples (block.getArrayOfReadPointers(), 441);
        recorder.stopRecording();
        expectRecordingOf (file, std::vector<float> (block.getReadPointer (0), block.getReadPointer (0) + 441), newRate);
    }
}
