#include <gtest/gtest.h>

#include "tests/support/AllocationCounter.h"
#include "tests/framework/standalone/StandaloneTestSupport.h"
#include "tests/support/TestHelpers.h"

#include <algorithm>
#include <numeric>

using namespace standalonetest;

namespace
{
    using Wrapper = juce::AudioProcessor::WrapperType;

    void setParameter (Processor& p, const juce::String& id, float plainValue)
    {
        auto* parameter = p.apvts.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    /** Runs blocks of the given sizes through the processor; returns the output's channels. */
    std::vector<std::vector<float>> runBlocks (Processor& p, const std::vector<int>& sizes, bool withSignal)
    {
        std::vector<std::vector<float>> out (2);
        juce::AudioBuffer<float> block (2, 8192);
        juce::MidiBuffer midi;
        juce::int64 position = 0;

        for (auto n : sizes)
        {
            juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), 2, n);
            view.clear();

            if (withSignal)
                testhelpers::fillSine (view, 330.0, 48000.0, 0.4f, (int) position);

            p.processBlock (view, midi);

            for (int ch = 0; ch < 2; ++ch)
                out[(size_t) ch].insert (out[(size_t) ch].end(), view.getReadPointer (ch), view.getReadPointer (ch) + n);

            position += n;
        }

        return out;
    }

    /** A stand-alone processor at 48 kHz, blocks of 512, recording, with the metronome playing
        unaccented clicks at 240 BPM (12000 samples apart). */
    std::unique_ptr<Processor> makeRecordingWithClicks()
    {
        auto p = makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
        p->prepareToPlay (48000.0, 512);
        p->metronome.switchDotAccent (0);
        p->metronome.setBpm (240);
        p->metronome.startPlaying();
        p->recorder.startRecording (Recorder::getTemporaryRecordingFile(), true);
        return p;
    }

    /** Sample i of clicks every 12000 samples, the first starting at firstClick. */
    float clickSampleAt (const juce::AudioBuffer<float>& click, size_t i, int firstClick)
    {
        const auto sinceClick = (juce::int64) i - firstClick;
        const auto clickIndex = sinceClick >= 0 ? (int) (sinceClick % 12000) : -1;
        return clickIndex >= 0 && clickIndex < click.getNumSamples() ? click.getSample (0, clickIndex) : 0.0f;
    }

    std::vector<int> randomSizes (int count, int maxLength)
    {
        RandomBlockSizes sizes (maxLength, 11);
        std::vector<int> result;
        for (int i = 0; i < count; ++i)
            result.push_back (sizes.next());
        return result;
    }
}

TEST (StandaloneRoad, StudioEnvironmentParameterExistsOnlyInTheStandaloneApp)
{
    const struct
    {
        Wrapper type;
        bool hasStudioEnv;
    } cases[] = {
        { juce::AudioProcessor::wrapperType_Standalone, true },
        { juce::AudioProcessor::wrapperType_VST3, false },
        { juce::AudioProcessor::wrapperType_Undefined, false },
    };

    for (const auto& c : cases)
    {
        const auto p = makeProcessor (c.type);
        EXPECT_EQ (p->wrapperType, c.type);
        EXPECT_EQ (p->apvts.getParameter (STUDIO_ENV_ID) != nullptr, c.hasStudioEnv) << p->getWrapperTypeDescription (c.type);
        EXPECT_EQ (p->getParameters().size(), c.hasStudioEnv ? 19 : 18);
    }

    EXPECT_EQ (juce::PluginHostType::jucePlugInClientCurrentWrapperType, juce::AudioProcessor::wrapperType_Undefined);
}

TEST (StandaloneRoad, TheRecordingThreadRunsOnlyWhileATakeRuns)
{
    for (auto type : { juce::AudioProcessor::wrapperType_VST3, juce::AudioProcessor::wrapperType_Standalone })
    {
        const auto p = makeProcessor (type);
        p->prepareToPlay (48000.0, 256);
        EXPECT_FALSE (p->recorder.isWriterThreadRunning()) << juce::AudioProcessor::getWrapperTypeDescription (type);
        EXPECT_FALSE (p->recorder.isRecording());
    }

    const auto p = makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    p->prepareToPlay (48000.0, 256);
    const auto file = Recorder::getTemporaryRecordingFile();

    p->recorder.startRecording (file, true);
    EXPECT_TRUE (p->recorder.isRecording());
    EXPECT_TRUE (p->recorder.isWriterThreadRunning());

    p->recorder.stopRecording();
    EXPECT_FALSE (p->recorder.isWriterThreadRunning());
    file.deleteFile();
}

TEST (StandaloneRoad, TheRecorderTakesTheFinishedOutputsFirstChannel)
{
    auto p = makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    setParameter (*p, PLUGIN_MONO_ID, 0.0f); // left and right stay apart
    p->prepareToPlay (48000.0, 1024);

    // The take goes to this process's "TmpRec-....wav" in the application-data folder, which
    // for the tests lies in their private HOME.
    const auto file = Recorder::getTemporaryRecordingFile();
    ASSERT_TRUE (file.isAChildOf (juce::File::getSpecialLocation (juce::File::userHomeDirectory))
                 && file.getFullPathName().startsWith ("/tmp/morvalden-test-home-"))
        << file.getFullPathName();
    EXPECT_TRUE (file.getFileName().startsWith ("TmpRec-") && file.hasFileExtension ("wav")) << file.getFileName();
    EXPECT_TRUE (file.isAChildOf (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)));

    p->recorder.startRecording (file, true);
    ASSERT_TRUE (p->recorder.isRecording());

    const auto out = runBlocks (*p, randomSizes (20, 1024), true);
    p->recorder.stopRecording();

    const auto content = readWav (file);
    ASSERT_EQ (content.numChannels, 1);
    EXPECT_EQ (content.sampleRate, 48000.0);
    ASSERT_EQ ((size_t) content.samples.getNumSamples(), out[0].size());

    for (size_t i = 0; i < out[0].size(); ++i)
    {
        if (std::abs (out[0][i]) < 1.0f) // a 16-bit file clips what the float output does not
        {
            ASSERT_NEAR (content.samples.getSample (0, (int) i), out[0][i], sixteenBitStep) << i;
        }
    }
}

TEST (StandaloneRoad, TheMetronomeClicksAfterTheRecorderAndTheMeters)
{
    auto p = makeRecordingWithClicks();

    // Host blocks up to 4096 samples: those longer than the prepared 512 run in slices, so the
    // first click sounds on the last sample of the first slice. Less than the recorder's buffer
    // in all, as the blocks come much faster than real time.
    const auto sizes = randomSizes (16, 4096);
    ASSERT_LT (std::accumulate (sizes.begin(), sizes.end(), 0), Recorder::writerBufferSamples);
    const auto out = runBlocks (*p, sizes, true);
    p->recorder.stopRecording();

    const auto recorded = readWav (Recorder::getTemporaryRecordingFile());
    ASSERT_EQ ((size_t) recorded.samples.getNumSamples(), out[0].size());

    // The recording holds the output without the clicks: the difference is the clicks alone,
    // 12000 samples apart at 240 BPM.
    ClickFinder finder (48000.0);
    const auto& click = finder.sample();
    const auto firstClick = juce::jmin (sizes.front(), 512) - 1;

    for (size_t i = 0; i < out[0].size(); ++i)
    {
        const auto recordedSample = recorded.samples.getSample (0, (int) i);

        if (std::abs (recordedSample) < 0.99f)
        {
            ASSERT_NEAR (out[0][i] - recordedSample, clickSampleAt (click, i, firstClick), 2.0f * sixteenBitStep) << i;
        }
    }

    EXPECT_GE (out[0].size(), (size_t) firstClick + 12000 + (size_t) click.getNumSamples()) << "two whole clicks at least";

    // The meters measure the block before the tools (here both channels carry the same signal).
    EXPECT_NEAR (p->getOutputPeak(), recorded.samples.getMagnitude (0, 0, recorded.samples.getNumSamples()), sixteenBitStep);
}

TEST (StandaloneRoad, TheStudioRoomTakesTheRecordedOutputAndTheClicksStayDry)
{
    auto p = makeRecordingWithClicks();
    setParameter (*p, STUDIO_ENV_ID, 1.0f);

    const std::vector<int> sizes (40, 512);
    const auto out = runBlocks (*p, sizes, true);
    p->recorder.stopRecording();

    const auto recorded = readWav (Recorder::getTemporaryRecordingFile());
    ASSERT_EQ ((size_t) recorded.samples.getNumSamples(), out[0].size());

    // A room of its own, fed what the recorder took: the output is that room plus dry clicks.
    StudioEnv room;
    room.prepareWithVanticSpec ({ 48000.0, 512, 2 });
    juce::AudioBuffer<float> roomed (2, recorded.samples.getNumSamples());

    for (int ch = 0; ch < 2; ++ch)
        roomed.copyFrom (ch, 0, recorded.samples, 0, 0, roomed.getNumSamples());

    for (int start = 0; start < roomed.getNumSamples(); start += 512)
    {
        juce::AudioBuffer<float> view (roomed.getArrayOfWritePointers(), 2, start, 512);
        room.processBuffer (view);
    }

    ClickFinder finder (48000.0);
    const auto& click = finder.sample();
    auto largestRoomEffect = 0.0f;

    for (size_t i = 0; i < out[0].size(); ++i)
    {
        ASSERT_NEAR (out[0][i], roomed.getSample (0, (int) i) + clickSampleAt (click, i, 511), 1.0e-3f) << i;
        largestRoomEffect = juce::jmax (largestRoomEffect, std::abs (roomed.getSample (0, (int) i) - recorded.samples.getSample (0, (int) i)));
    }

    EXPECT_GT (largestRoomEffect, 0.01f) << "the room changes the sound";
}

TEST (StandaloneRoad, SwitchingTheStudioRoomOffRemovesItAtOnce)
{
    auto p = makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    p->prepareToPlay (48000.0, 512);
    setParameter (*p, STUDIO_ENV_ID, 1.0f);
    runBlocks (*p, std::vector<int> (20, 512), true);

    // Off: no tail, the output is the chain's own from the first sample.
    setParameter (*p, STUDIO_ENV_ID, 0.0f);
    p->recorder.startRecording (Recorder::getTemporaryRecordingFile(), true);
    const auto out = runBlocks (*p, std::vector<int> (20, 512), true);
    p->recorder.stopRecording();

    const auto recorded = readWav (Recorder::getTemporaryRecordingFile());
    ASSERT_EQ ((size_t) recorded.samples.getNumSamples(), out[0].size());

    for (size_t i = 0; i < out[0].size(); ++i)
        ASSERT_NEAR (out[0][i], recorded.samples.getSample (0, (int) i), sixteenBitStep) << i;
}

TEST (StandaloneRoad, SwitchingTheStudioRoomBackOnReplaysNothingOfBefore)
{
    // The room is not fed while it is off. Switched on again it starts empty: what it held
    // from before it was switched off must not come back (it did, louder than the live room).
    auto p = makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    p->prepareToPlay (48000.0, 512);
    setParameter (*p, STUDIO_ENV_ID, 1.0f);
    const auto withRoom = runBlocks (*p, std::vector<int> (94, 512), true); // 1 s of the tone
    ASSERT_GT (*std::max_element (withRoom[0].begin(), withRoom[0].end()), 0.1f) << "the room plays the tone";

    // Off while the chain's own tail dies away.
    setParameter (*p, STUDIO_ENV_ID, 0.0f);
    runBlocks (*p, std::vector<int> (47, 512), false);

    setParameter (*p, STUDIO_ENV_ID, 1.0f);
    const auto out = runBlocks (*p, randomSizes (200, 512), false);

    auto peak = 0.0f;
    for (const auto& channel : out)
        for (auto x : channel)
            peak = juce::jmax (peak, std::abs (x));

    EXPECT_LT (peak, juce::Decibels::decibelsToGain (-60.0f));
}

TEST (StandaloneRoad, TheProcessorFollowsTheMetronomesTempo)
{
    auto p = makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    p->metronome.setBpm (150);
    p->prepareToPlay (44100.0, 441);
    EXPECT_EQ (p->bpm, 150);

    // Tap tempo changes the tempo on the audio side; the next block reports it.
    p->metronome.clickTapTempo();
    runBlocks (*p, std::vector<int> (50, 441), false);
    p->metronome.clickTapTempo();
    runBlocks (*p, { 441 }, false);

    EXPECT_EQ (p->metronome.getBpm(), 120);
    EXPECT_EQ (p->bpm, 120);
}

TEST (StandaloneRoad, InThePluginTheToolsNeverTouchTheAudio)
{
    // Two plug-in processors fed alike, the tools of one engaged as an editor could engage them.
    auto engaged = makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    auto untouched = makeProcessor (juce::AudioProcessor::wrapperType_VST3);

    for (auto* p : { engaged.get(), untouched.get() })
        p->prepareToPlay (48000.0, 512);

    engaged->metronome.startPlaying();
    engaged->recorder.setSampleRate (48000.0); // the plug-in's prepare never does this
    const auto file = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("plugin-take.wav");
    engaged->recorder.startRecording (file, true);
    ASSERT_TRUE (engaged->recorder.isRecording());

    const auto sizes = randomSizes (40, 512);
    const auto withTools = runBlocks (*engaged, sizes, true);
    const auto without = runBlocks (*untouched, sizes, true);
    engaged->recorder.stopRecording();

    ASSERT_EQ (withTools[0].size(), without[0].size());
    for (size_t ch = 0; ch < 2; ++ch)
        for (size_t i = 0; i < without[ch].size(); ++i)
            ASSERT_NEAR (withTools[ch][i], without[ch][i], 1.0e-4f) << "no click in the plug-in, channel " << ch << " sample " << i;

    const auto recorded = readWav (file);
    EXPECT_EQ (recorded.numChannels, 1);
    EXPECT_EQ (recorded.samples.getNumSamples(), 0) << "the plug-in hands nothing to the recorder";
    EXPECT_EQ (engaged->bpm, 120);

    // Without that help the recorder of a plug-in never learns a rate and does not start at all.
    untouched->recorder.startRecording (file, true);
    EXPECT_FALSE (untouched->recorder.isRecording());
}

TEST (StandaloneRoad, TheStandaloneBlockRoadNeverAllocates)
{
    auto p = makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    p->prepareToPlay (48000.0, 512);
    setParameter (*p, STUDIO_ENV_ID, 1.0f);
    p->metronome.startPlaying();
    p->recorder.startRecording (Recorder::getTemporaryRecordingFile(), true);

    const auto sizes = randomSizes (30, 512);
    runBlocks (*p, sizes, true); // the first blocks settle the working buffers' shapes

    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    AllocationCounter allocations;

    for (auto n : sizes)
    {
        juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), 2, n);
        testhelpers::fillSine (view, 220.0, 48000.0);
        p->processBlock (view, midi);
    }

    EXPECT_EQ (allocations.count(), 0u);
    p->recorder.stopRecording();
}
