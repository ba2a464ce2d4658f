/*
 * Tests the Tuner's input path, where addDataToTuner takes audio blocks, mutes them when asked,
 * records whether the input is silent, and gathers summed, low-passed, decimated samples into
 * windows that takeAnalysisWindow or analysePendingWindow then consume. Most tests build a fresh
 * Tuner through switchOn at 48 kHz and feed it signals from the tunertest helpers, in blocks of
 * chosen sizes. A window is expected only after the warm-up length plus Tuner::collectionLength
 * loud samples, and switching on again or changing the rate discards what was gathered. centsOff
 * and windowPeak turn a result into one number that the expectations can compare.
 */
#include <gtest/gtest.h>

#include "tests/support/AllocationCounter.h"
#include "tests/framework/tuner/TunerTestSupport.h"

namespace
{
    // The rate every test here uses; the warm-up length and the filter cases below are derived
    // from it, so changing it moves those numbers too.
    constexpr double rate = 48000.0;

    // Every channel holds the same value, so one getSample call stands for the whole block; with
    // numChannels 0 the loop writes nothing.
    juce::AudioBuffer<float> constantBlock (int numChannels, int numSamples, float value)
    {
        juce::AudioBuffer<float> block (numChannels, numSamples);
        for (int channel = 0; channel < numChannels; ++channel)
            juce::FloatVectorOperations::fill (block.getWritePointer (channel), value, numSamples);
        return block;
    }

    // The rate is set before switching on, so the warm-up length read afterwards is the one for 48
    // kHz.
    void switchOn (Tuner& tuner)
    {
        tuner.setSampleRate (rate);
        tuner.setEnabled (true);
    }

    /** Cents between half the detector's result and the played frequency; huge when the
        analysis gave nothing or no pitch. */
    double centsOff (std::optional<float> pitch, double played)
    {
        // Halving undoes the detector reporting twice the played frequency. The 1e9 result for no
        // window or no pitch makes any EXPECT_LT on its absolute value fail rather than pass by
        // accident.
        return pitch.has_value() && *pitch > 0.0f ? tunertest::cents (*pitch / 2.0, played) : 1.0e9;
    }

    float windowPeak (Tuner& tuner)
    {
        // Stays -1 unless the callback runs, which tells a missing window apart from a window of
        // zeros, whose peak is 0.
        float peak = -1.0f;
        tuner.takeAnalysisWindow ([&] (const float* window, int length) {
            peak = juce::FloatVectorOperations::findMaximum (window, length);
            // The largest absolute sample: a window spanning -0.4 to 0.3 gives 0.4.
            peak = juce::jmax (peak, -juce::FloatVectorOperations::findMinimum (window, length));
        });
        return peak;
    }
}

TEST (TunerFeed, SwitchedOffItLeavesBlocksAloneAndCollectsNothing)
{
    Tuner tuner;
    tuner.setSampleRate (rate);
    // Mute is set while the tuner was never switched on, so the block must come out unchanged.
    tuner.setMuteOutput (true);

    auto block = constantBlock (2, 5000, 0.3f);
    tuner.addDataToTuner (block);

    EXPECT_FALSE (block.hasBeenCleared());
    EXPECT_EQ (block.getSample (0, 4999), 0.3f);
    EXPECT_EQ (block.getSample (1, 0), 0.3f);
    EXPECT_FALSE (tuner.isAnalysisReady());
    // Nothing is collected while off, so the flag keeps its value from construction.
    EXPECT_TRUE (tuner.isInputSilent()); // untouched since construction
}

TEST (TunerFeed, MuteSilencesEveryBlockWhileOn)
{
    // Quiet blocks are muted as well: hiss below the silence test would otherwise reach
    // a high-gain amp.
    const float levels[] = { 0.8f, 1.0e-3f, 1.0e-4f, 5.0e-5f, 0.0f };

    // A new tuner for each level keeps the mute flag and the silence state from carrying over
    // between levels.
    for (const auto level : levels)
    {
        Tuner tuner;
        switchOn (tuner);

        auto passed = constantBlock (2, 64, level);
        tuner.addDataToTuner (passed);
        EXPECT_EQ (passed.getSample (1, 63), level) << "mute off, level " << level;

        tuner.setMuteOutput (true);
        auto muted = constantBlock (2, 64, level);
        tuner.addDataToTuner (muted);
        // Even the 0.8 block must come out as exact zeros once mute is on.
        EXPECT_EQ (muted.getMagnitude (0, 64), 0.0f) << "level " << level;
        EXPECT_TRUE (muted.hasBeenCleared()) << "level " << level;

        // Switched off, the stored MUTE no longer acts.
        tuner.setEnabled (false);
        auto closed = constantBlock (2, 64, level);
        tuner.addDataToTuner (closed);
        EXPECT_EQ (closed.getSample (0, 0), level) << "feed off, level " << level;
        // The block passed unmuted although the flag still reads on: the flag is kept, and only
        // the switched-off feed ignores it.
        EXPECT_TRUE (tuner.isMuteOutputOn());
    }
}

TEST (TunerFeed, SilenceTest)
{
    struct Case
    {
        const char* what;
        int channels;
        float left, right;
        bool cleared;
        bool silent;
    };
    // The threshold is inclusive: ±1e-4 counts as silent, while 1.5e-4 on a single channel does
    // not. A loud right channel alone is enough, and a block with no channels counts as silent.
    const Case cases[] = {
        { "zeros", 2, 0.0f, 0.0f, false, true },
        { "at the threshold", 2, 1.0e-4f, -1.0e-4f, false, true },
        { "just above it", 1, 1.5e-4f, 0.0f, false, false },
        { "loud only on the right", 2, 0.0f, -2.0e-4f, false, false },
        { "marked cleared", 2, 0.0f, 0.0f, true, true },
        { "no channels", 0, 0.0f, 0.0f, false, true },
    };

    for (const auto& c : cases)
    {
        Tuner tuner;
        switchOn (tuner);

        // A loud block first, so every case has to set the flag itself.
        auto loud = constantBlock (1, 32, 0.5f);
        // Each case starts from a non-silent flag, so a silent result has to come from the block
        // under test.
        tuner.addDataToTuner (loud);
        ASSERT_FALSE (tuner.isInputSilent());

        juce::AudioBuffer<float> block (c.channels, 32);
        // clear marks the buffer as cleared, and writing through getWritePointer removes that
        // mark, so only the "marked cleared" case reaches the tuner still flagged.
        block.clear();
        if (! c.cleared && c.channels > 0)
        {
            juce::FloatVectorOperations::fill (block.getWritePointer (0), c.left, 32);
            if (c.channels > 1)
                juce::FloatVectorOperations::fill (block.getWritePointer (1), c.right, 32);
        }

        tuner.addDataToTuner (block);
        EXPECT_EQ (tuner.isInputSilent(), c.silent) << c.what;
    }
}

TEST (TunerFeed, WindowsAreOfferedEvery4096LoudSamples)
{
    // After switching on, the low-pass first settles on fresh input for the warm-up length;
    // from then on every 4096 loud input samples make one window. Silent blocks add nothing.
    const int blockSizes[] = { 1, 64, 100, 4095, 4096, 5000 };

    for (const auto blockSize : blockSizes)
    {
        SCOPED_TRACE (testing::Message() << "block size " << blockSize);
        Tuner tuner;
        switchOn (tuner);
        const auto warmUp = tuner.getWarmUpLength();
        ASSERT_EQ (warmUp, (int) std::ceil (Tuner::warmUpSeconds * rate));

        // Offset so that no single sample is quiet enough to count as a silent block.
        auto signal = tunertest::sine (440.0, rate, warmUp + 2 * Tuner::collectionLength, 0.2f);
        // A 0.2 sine plus 0.3 keeps every sample between 0.1 and 0.5, well above the silence
        // threshold.
        for (auto& x : signal)
            x += 0.3f;

        const auto firstWindowEnd = signal.begin() + warmUp + Tuner::collectionLength;
        // All but the last sample of the first window are fed. The ten quiet blocks that follow
        // are at 1e-5, below the threshold, and must add nothing, so one sample is still missing.
        tunertest::feed (tuner, std::vector<float> (signal.begin(), firstWindowEnd - 1), blockSize);

        for (int i = 0; i < 10; ++i)
        {
            auto quiet = constantBlock (2, 512, 1.0e-5f);
            tuner.addDataToTuner (quiet);
        }

        EXPECT_FALSE (tuner.isAnalysisReady());
        tunertest::feed (tuner, { *(firstWindowEnd - 1) }, 1);
        EXPECT_TRUE (tuner.takeAnalysisWindow ([] (const float*, int) {}));

        // The second window needs exactly collectionLength more samples, whatever the block size,
        // including sizes of 1 and 5000.
        tunertest::feed (tuner, std::vector<float> (firstWindowEnd, signal.end() - 1), blockSize);
        EXPECT_FALSE (tuner.isAnalysisReady());
        tunertest::feed (tuner, { signal.back() }, 1);
        EXPECT_TRUE (tuner.isAnalysisReady());
    }
}

TEST (TunerFeed, AWindowNotTakenInTimeMakesTheNextCollectionBeDropped)
{
    Tuner tuner;
    switchOn (tuner);
    constexpr int n = Tuner::collectionLength;

    // The 110 Hz window is offered and left untaken, so the whole 220 Hz collection that follows
    // is dropped.
    tunertest::feed (tuner, tunertest::sine (110.0, rate, tuner.getWarmUpLength() + n)); // window offered
    tunertest::feed (tuner, tunertest::sine (220.0, rate, n));                           // window still waiting: dropped
    EXPECT_LT (std::abs (centsOff (tuner.analysePendingWindow(), 110.0)), 5.0);
    // Analysing consumes the window, so a second call finds nothing.
    EXPECT_FALSE (tuner.analysePendingWindow().has_value());

    // Had the collection not restarted at 0, this window would mix 220 Hz and 330 Hz.
    tunertest::feed (tuner, tunertest::sine (330.0, rate, n)); // collection restarted at 0
    EXPECT_LT (std::abs (centsOff (tuner.analysePendingWindow(), 330.0)), 5.0);
}

TEST (TunerFeed, StereoIsSummedSoCancellingChannelsGiveAWindowOfZeros)
{
    Tuner tuner;
    switchOn (tuner);

    const auto length = tuner.getWarmUpLength() + Tuner::collectionLength;
    const auto left = tunertest::sine (200.0, rate, length);
    juce::AudioBuffer<float> block (2, length);
    block.copyFrom (0, 0, left.data(), length);
    // The right channel is the left inverted, so their sum is zero. The input still counts as
    // loud, because each channel alone exceeds the threshold.
    block.copyFrom (1, 0, left.data(), length, -1.0f);

    tuner.addDataToTuner (block);
    EXPECT_FALSE (tuner.isInputSilent());
    ASSERT_TRUE (tuner.isAnalysisReady());
    EXPECT_EQ (windowPeak (tuner), 0.0f);

    // In phase, the two channels make one louder signal of the same pitch.
    block.copyFrom (1, 0, left.data(), length);
    // The window of zeros was taken by windowPeak, so this block starts a new collection.
    tuner.addDataToTuner (block);
    EXPECT_LT (std::abs (centsOff (tuner.analysePendingWindow(), 200.0)), 5.0);
}

TEST (TunerFeed, SwitchingOnStartsAFreshCollection)
{
    Tuner tuner;
    switchOn (tuner);
    const auto fresh = tuner.getWarmUpLength() + Tuner::collectionLength;

    // A partial collection from before is thrown away: a whole fresh one is needed.
    tunertest::feed (tuner, tunertest::sine (150.0, rate, fresh - 1000));
    tuner.setEnabled (false);
    tuner.setEnabled (true);
    const auto played = tunertest::sine (250.0, rate, fresh);
    // Being one sample short here shows that switching on restarts the warm-up as well as the
    // collection.
    tunertest::feed (tuner, std::vector<float> (played.begin(), played.end() - 1));
    EXPECT_FALSE (tuner.isAnalysisReady());
    tunertest::feed (tuner, { played.back() }, 1);
    EXPECT_LT (std::abs (centsOff (tuner.analysePendingWindow(), 250.0)), 0.5);

    // A window left waiting from before is not analysed.
    tunertest::feed (tuner, tunertest::sine (150.0, rate, Tuner::collectionLength));
    ASSERT_TRUE (tuner.isAnalysisReady());
    // The off and on drops the window that was ready.
    tuner.setEnabled (false);
    tuner.setEnabled (true);
    EXPECT_FALSE (tuner.analysePendingWindow().has_value());
    EXPECT_FALSE (tuner.isAnalysisReady());

    tunertest::feed (tuner, tunertest::sine (250.0, rate, fresh));
    EXPECT_LT (std::abs (centsOff (tuner.analysePendingWindow(), 250.0)), 0.5);

    // Switching on while already on changes nothing.
    tunertest::feed (tuner, tunertest::sine (250.0, rate, 3000));
    tuner.setEnabled (true);
    tunertest::feed (tuner, tunertest::sine (250.0, rate, Tuner::collectionLength - 3000));
    EXPECT_TRUE (tuner.isAnalysisReady());
}

TEST (TunerFeed, ANewSampleRateDropsWhatWasCollectedAtTheOldOne)
{
    Tuner tuner;
    switchOn (tuner);

    tunertest::feed (tuner, tunertest::sine (196.0, rate, tuner.getWarmUpLength() + Tuner::collectionLength));
    ASSERT_TRUE (tuner.isAnalysisReady());
    // The detector receives the rate with its fraction dropped (96000.7 becomes 96000), and the
    // window gathered at 48 kHz is dropped.
    tuner.setSampleRate (96000.7);
    EXPECT_EQ (tuner.getPitchDetector().getSampleRate(), 96000.0f);
    EXPECT_FALSE (tuner.analysePendingWindow().has_value());

    tunertest::feed (tuner, tunertest::sine (196.0, 96000.0, tuner.getWarmUpLength() + Tuner::collectionLength));
    EXPECT_LT (std::abs (centsOff (tuner.analysePendingWindow(), 196.0)), 0.5);
}

TEST (TunerFeed, NotANumberInTheInputDoesNotStopTheTuner)
{
    Tuner tuner;
    switchOn (tuner);

    auto signal = tunertest::sine (196.0, rate, 3000);
    // NaN in the middle of the first 3000 samples; the clean signal that follows must still
    // produce a pitch within 0.5 cents on its last window.
    signal[1234] = std::numeric_limits<float>::quiet_NaN();
    tunertest::feed (tuner, signal);

    const auto pitches = tunertest::feedAndAnalyse (
        tuner, tunertest::sine (196.0, rate, tuner.getWarmUpLength() + 2 * Tuner::collectionLength), 128);
    ASSERT_FALSE (pitches.empty());
    EXPECT_LT (std::abs (tunertest::cents (pitches.back() / 2.0, 196.0)), 0.5);
}

TEST (TunerFeed, ADcOffsetDoesNotHideThePitch)
{
    // An input with a DC offset larger than the note itself, as from an interface with an
    // offset and a string ringing out.
    const double played[] = { 41.2, 82.4, 329.6, 1200.0 };

    for (const auto frequency : played)
    {
        Tuner tuner;
        switchOn (tuner);
        auto signal = tunertest::sine (frequency, rate, tuner.getWarmUpLength() + Tuner::collectionLength, 0.01f);
        // A 0.05 offset is five times the 0.01 amplitude of the note.
        for (auto& x : signal)
            x += 0.05f;

        tunertest::feed (tuner, signal);
        EXPECT_LT (std::abs (centsOff (tuner.analysePendingWindow(), frequency)), 0.5) << frequency;
    }
}

TEST (TunerFeed, TheDecimationIsLowPassedSoHarmonicsDoNotAlias)
{
    // Peak of a 0.5 sine after the low-pass and the decimation, on a window collected once
    // the filter has settled. Fundamentals pass; everything above a quarter of the rate,
    // which would fold back into the window, is gone.
    struct Case
    {
        double frequency;
        double minDb, maxDb;
    };
    // Up to 1300 Hz the peak must stay within ±0.05 dB. From 0.26 of the rate (about 12.5 kHz) up,
    // it must be at least 100 dB down; -500 is the floor that gainToDecibels gives for silence.
    const Case cases[] = {
        { 82.4, -0.05, 0.05 },
        { 330.0, -0.05, 0.05 },
        { 1300.0, -0.05, 0.05 },
        { 0.26 * rate, -500.0, -100.0 },
        { 0.33 * rate, -500.0, -100.0 },
        { 0.41 * rate, -500.0, -100.0 },
        { 0.49 * rate, -500.0, -100.0 },
    };

    for (const auto& c : cases)
    {
        Tuner tuner;
        switchOn (tuner);
        tunertest::feed (tuner, tunertest::sine (c.frequency, rate, tuner.getWarmUpLength() + Tuner::collectionLength, 0.5f, 0.3), 256);
        ASSERT_TRUE (tuner.isAnalysisReady());

        // The peak is divided by the 0.5 amplitude, so an unchanged peak reads 0 dB and a window
        // of exact zeros reads -500 dB, which is still inside the bounds.
        const auto db = juce::Decibels::gainToDecibels ((double) windowPeak (tuner) / 0.5, -500.0);
        EXPECT_GE (db, c.minDb) << c.frequency;
        EXPECT_LE (db, c.maxDb) << c.frequency;
    }
}

TEST (TunerFeed, TheFeedNeverAllocates)
{
    Tuner tuner;
    tuner.setSampleRate (rate);
    const auto signal = tunertest::sine (82.4, rate, 6 * Tuner::collectionLength);
    juce::AudioBuffer<float> block (2, 333);
    juce::AudioBuffer<float> quiet (2, 333);
    quiet.clear();

    // The counter starts before setEnabled, so switching on is counted too. It then covers blocks
    // of 333 samples, a mute toggled every third round, a cleared block after each one, and the
    // off and on at round 40.
    AllocationCounter allocations;
    tuner.setEnabled (true);

    for (int start = 0, round = 0; start + 333 <= (int) signal.size(); start += 333, ++round)
    {
        block.copyFrom (0, 0, signal.data() + start, 333);
        block.copyFrom (1, 0, signal.data() + start, 333);
        tuner.setMuteOutput (round % 3 == 0);
        tuner.addDataToTuner (block);
        tuner.addDataToTuner (quiet);

        if (round == 40)
        {
            tuner.setEnabled (false);
            tuner.setEnabled (true);
        }
    }

    EXPECT_EQ (allocations.count(), 0u);
}
