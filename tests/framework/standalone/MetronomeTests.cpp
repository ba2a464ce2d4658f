#include <gtest/gtest.h>

#include "tests/support/AllocationCounter.h"
#include "tests/framework/standalone/StandaloneTestSupport.h"
#include "framework/standalone/Metronome.h"

using namespace standalonetest;

namespace
{
    /** Drives a metronome block by block and collects where its clicks start (channel 0). */
    struct Driver
    {
        Metronome& metronome;
        ClickFinder finder;
        int numChannels = 2;
        juce::int64 position = 0;
        std::vector<juce::int64> starts;
        juce::AudioBuffer<float> block { 2, 8192 };

        Driver (Metronome& m, double rate) : metronome (m), finder (rate) {}

        /** Runs one block; returns the clicks that start in it. */
        std::vector<juce::int64> run (int numSamples)
        {
            juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), numChannels, numSamples);
            view.clear();
            metronome.process (view);

            auto found = finder.find (view.getReadPointer (0), numSamples, position);
            starts.insert (starts.end(), found.begin(), found.end());
            position += numSamples;
            return found;
        }

        void runFor (juce::int64 numSamples, int blockSize)
        {
            for (juce::int64 done = 0; done < numSamples; done += blockSize)
                run (blockSize);
        }
    };

    /** A playing metronome at this rate and tempo with no accent, so every click is the same voice. */
    void startPlain (Metronome& m, double rate, int bpm, int subdivision = 0)
    {
        m.setup (rate, 4096);
        m.setBpm (bpm);

        for (int i = 0; i < subdivision; ++i)
            m.switchNotesValue();

        m.switchDotAccent (0);
        m.startPlaying();
    }

    juce::int64 sum (const std::vector<juce::int64>& values, size_t from, size_t count)
    {
        juce::int64 total = 0;
        for (size_t i = from; i < from + count; ++i)
            total += values[i];
        return total;
    }
}

TEST (Metronome, TheClickFinderCanBeTrusted)
{
    for (auto rate : { 44100.0, 48000.0 })
    {
        ClickFinder finder (rate);
        EXPECT_TRUE (finder.isUsable()) << rate;
        EXPECT_EQ (finder.length(), (int) (3007 * rate / 44100.0)) << rate;
    }
}

TEST (Metronome, ClicksAreSampleExactForAnyBlockSize)
{
    // period: the number of spacings after which the pattern repeats, periodSamples: their sum.
    struct Case
    {
        double rate;
        int bpm;
        int subdivision;
        int period;
        juce::int64 periodSamples;
    };

    const Case cases[] = {
        { 48000.0, 120, 0, 1, 24000 },   // quarter notes, whole spacing
        { 44100.0, 130, 0, 13, 264600 }, // 20353 11/13: 11 of every 13 spacings are 20354
        { 44100.0, 240, 2, 4, 11025 },   // sixteenths: several clicks in one long block
        { 48000.0, 100, 3, 1, 9600 },    // triplets
        { 44100.0, 97, 1, 97, 1323000 }, // eighths, 13639 17/97
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, " << c.bpm << " BPM, subdivision " << c.subdivision);

        Metronome metronome;
        startPlain (metronome, c.rate, c.bpm, c.subdivision);

        Driver driver (metronome, c.rate);
        RandomBlockSizes sizes (4096, (unsigned) c.bpm);

        const auto firstBlock = sizes.next();
        driver.run (firstBlock);

        const auto shortSpacing = c.periodSamples / c.period;
        const auto wanted = (juce::int64) (3 * c.period + 20);

        while ((juce::int64) driver.starts.size() < wanted && driver.position < 40'000'000)
            driver.run (sizes.next());

        ASSERT_EQ ((juce::int64) driver.starts.size(), wanted);
        EXPECT_EQ (driver.starts.front(), firstBlock - 1) << "the first click sounds on the last sample of the first block";

        const auto gaps = spacings (driver.starts);

        for (size_t i = 0; i < gaps.size(); ++i)
            ASSERT_TRUE (gaps[i] == shortSpacing || (c.period > 1 && gaps[i] == shortSpacing + 1))
                << "spacing " << i << " is " << gaps[i];

        // Click k sounds exactly floor (k * spacing) samples after the first: no drift, ever.
        for (size_t k = 0; k < driver.starts.size(); ++k)
            ASSERT_EQ (driver.starts[k] - driver.starts[0], (juce::int64) k * c.periodSamples / c.period) << "click " << k;

        // So any run of one period of spacings adds up to the period (11 of 13 long ones at 130 BPM).
        for (size_t i = 0; i + (size_t) c.period <= gaps.size(); ++i)
            ASSERT_EQ (sum (gaps, i, (size_t) c.period), c.periodSamples) << "window from spacing " << i;
    }
}

TEST (Metronome, EveryClickOfALongBlockIsPlayedInFull)
{
    // 240 BPM sixteenths at 44.1 kHz: 2756.25 samples apart, so 4096-sample blocks hold one or
    // two clicks, and each click is cut by the next one before its 3007 samples are over.
    Metronome metronome;
    startPlain (metronome, 44100.0, 240, 2);

    Driver driver (metronome, 44100.0);
    juce::AudioBuffer<float> all (2, 4096 * 20);
    all.clear();

    for (int b = 0; b < 20; ++b)
    {
        driver.run (4096);
        for (int ch = 0; ch < 2; ++ch)
            all.copyFrom (ch, b * 4096, driver.block, ch, 0, 4096);
    }

    ASSERT_GE (driver.starts.size(), 28u);

    // Between two starts the output is exactly the click from its beginning, on both channels.
    const auto& click = driver.finder.sample();

    for (size_t k = 0; k + 1 < driver.starts.size(); ++k)
    {
        const auto start = (int) driver.starts[k];
        const auto length = (int) (driver.starts[k + 1] - driver.starts[k]);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < length; ++i)
                ASSERT_EQ (all.getSample (ch, start + i), click.getSample (ch, i)) << "click " << k << " sample " << i;
    }
}

TEST (Metronome, MainClicksReportTheirBeatAndAccent)
{
    Metronome metronome;
    metronome.setup (48000.0, 480);
    metronome.switchDotAccent (2); // accents on beats 0 and 2
    metronome.startPlaying();
    ASSERT_TRUE (metronome.getIsPlaying());

    Driver driver (metronome, 48000.0);
    std::vector<std::pair<int, bool>> reported; // beat, accented

    for (int b = 0; b < 50 * 8; ++b) // 120 BPM: a click every 50 blocks of 480
    {
        driver.run (480);
        const auto plain = metronome.getIsCurrentlyClicking();
        const auto accented = metronome.getIsCurrentlyClickingAccent();
        EXPECT_FALSE (plain && accented);

        if (plain || accented)
            reported.emplace_back (metronome.getCurrentBeat(), accented);
    }

    const std::vector<std::pair<int, bool>> expected {
        { 0, true },
        { 1, false },
        { 2, true },
        { 3, false },
        { 0, true },
        { 1, false },
        { 2, true },
        { 3, false },
    };
    EXPECT_EQ (reported, expected);
    EXPECT_EQ (driver.starts.size(), 8u);
}

TEST (Metronome, TripletClicksStayOnTheirBeat)
{
    Metronome metronome;
    metronome.setup (48000.0, 400);
    metronome.setNumberOfBeats (4);
    for (int i = 0; i < 3; ++i)
        metronome.switchNotesValue();
    ASSERT_EQ (metronome.getNotesValue(), 3);
    metronome.startPlaying();

    Driver driver (metronome, 48000.0);
    std::vector<int> beats;
    std::vector<bool> mainClicks;

    while (driver.starts.size() < 15)
        if (! driver.run (400).empty())
        {
            beats.push_back (metronome.getCurrentBeat());
            mainClicks.push_back (metronome.getIsCurrentlyClicking() || metronome.getIsCurrentlyClickingAccent());
        }

    EXPECT_EQ (beats, (std::vector<int> { 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 0, 0, 0 }));
    EXPECT_EQ (mainClicks, (std::vector<bool> { true, false, false, true, false, false, true, false, false,
                                                true, false, false, true, false, false }));

    for (auto gap : spacings (driver.starts))
        EXPECT_EQ (gap, 8000); // 120 BPM, three clicks a beat
}

TEST (Metronome, ATempoChangeKeepsTheBeatWhereItIs)
{
    // 120 -> 240 BPM at 48 kHz: the next click comes 12000 samples after the last one, or at
    // the start of the next block when that moment has already passed.
    for (int samplesAfterClick : { 4800, 19200 })
    {
        Metronome metronome;
        startPlain (metronome, 48000.0, 120);
        Driver driver (metronome, 48000.0);

        driver.run (480);
        driver.run (480);
        ASSERT_EQ (driver.starts.size(), 1u);
        const auto lastClick = driver.starts.back();

        while (driver.position < lastClick + samplesAfterClick)
            driver.run (480);

        const auto changedAt = driver.position;
        metronome.setBpm (240);

        while (driver.starts.size() < 3)
            driver.run (480);

        const auto expectedGap = juce::jmax ((juce::int64) 12000, changedAt - lastClick);
        EXPECT_EQ (driver.starts[1] - driver.starts[0], expectedGap) << samplesAfterClick;
        EXPECT_EQ (driver.starts[2] - driver.starts[1], 12000) << samplesAfterClick;
    }
}

TEST (Metronome, SpeedTrainerRaisesTheTempoEveryBarUpTo240)
{
    Metronome metronome;
    startPlain (metronome, 48000.0, 200);
    metronome.setTrainerJumpValue (10);
    metronome.setTrainerIntervalValue (1);
    metronome.setTrainerIsOn (true);

    Driver driver (metronome, 48000.0);
    std::vector<int> tempoAfterClick;

    while (driver.starts.size() < 26)
        if (! driver.run (256).empty())
            tempoAfterClick.push_back (metronome.getBpm());

    // Four beats a bar: the first bar stays at 200, every later bar starts 10 BPM faster.
    std::vector<int> expected;
    for (int click = 0; click < 26; ++click)
        expected.push_back (juce::jmin (240, 200 + 10 * (click / 4)));

    EXPECT_EQ (tempoAfterClick, expected);
    EXPECT_TRUE (metronome.getNeedsBpmUpdate());
    EXPECT_FALSE (metronome.getNeedsBpmUpdate());

    // The clicks follow the tempo of their bar: 60 * 48000 / bpm samples apart.
    const auto gaps = spacings (driver.starts);
    for (size_t i = 0; i < gaps.size(); ++i)
    {
        const auto bpm = expected[i];
        const auto exact = 2880000.0 / bpm;
        EXPECT_TRUE (gaps[i] == (juce::int64) exact || gaps[i] == (juce::int64) exact + 1) << i << ": " << gaps[i];
    }
}

TEST (Metronome, TapTempo)
{
    // Blocks of 441 samples at 44.1 kHz; a tap made before block b is seen by block b.
    struct Case
    {
        const char* name;
        std::vector<int> tapBlocks;
        std::vector<int> tempoAfterTap; // getBpm() after the block that sees each tap
    };

    const Case cases[] = {
        { "half a second apart", { 0, 50, 100, 150, 200, 250, 300 }, { 90, 120, 120, 120, 120, 120, 120 } },
        { "the mean of the newest intervals", { 0, 50, 100, 125 }, { 90, 120, 120, 144 } },
        { "at most five intervals", { 0, 100, 150, 200, 250, 300, 350 }, { 90, 60, 80, 90, 96, 100, 120 } },
        { "gaps over two seconds count as two seconds", { 0, 250 }, { 90, 60 } },
        { "faster than 240 is 240", { 0, 10 }, { 90, 240 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Metronome metronome; // stopped: tap tempo works without playing
        metronome.setup (44100.0, 441);
        metronome.setBpm (90);

        juce::AudioBuffer<float> block (2, 441);
        block.clear();
        std::vector<int> tempos;

        for (int b = 0; b <= c.tapBlocks.back(); ++b)
        {
            const auto tapped = std::find (c.tapBlocks.begin(), c.tapBlocks.end(), b) != c.tapBlocks.end();

            if (tapped)
            {
                metronome.clickTapTempo();
                EXPECT_TRUE (metronome.getIsTappingTempo());
            }

            metronome.process (block);

            if (tapped)
                tempos.push_back (metronome.getBpm());
        }

        EXPECT_EQ (tempos, c.tempoAfterTap);
        EXPECT_EQ (block.getMagnitude (0, 441), 0.0f) << "a stopped metronome plays nothing";
    }
}

TEST (Metronome, TapTempoEdgeCases)
{
    Metronome metronome;
    metronome.setup (44100.0, 441);
    metronome.setBpm (90);
    juce::AudioBuffer<float> block (2, 441);

    // Two taps within one block are one tap event; as the first two taps they measure 0 -> 60.
    metronome.clickTapTempo();
    metronome.clickTapTempo();
    metronome.process (block);
    EXPECT_EQ (metronome.getBpm(), 60);
    EXPECT_TRUE (metronome.getNeedsBpmUpdate());

    // After the series ends, the next tap starts a new measurement and sets nothing.
    metronome.stopTapTempo();
    EXPECT_FALSE (metronome.getIsTappingTempo());
    metronome.setBpm (100);

    for (int b = 0; b < 30; ++b)
        metronome.process (block);

    metronome.clickTapTempo();
    metronome.process (block);
    EXPECT_EQ (metronome.getBpm(), 100);
    EXPECT_FALSE (metronome.getNeedsBpmUpdate());

    for (int b = 0; b < 49; ++b)
        metronome.process (block);

    metronome.clickTapTempo();
    metronome.process (block);
    EXPECT_EQ (metronome.getBpm(), 120);
}

TEST (Metronome, GainChangesRampOverOneBlockAndMinus100Silences)
{
    // Two metronomes driven alike; the second one's gain changes before block 1, which holds
    // the first click (it starts on the last sample of block 0).
    for (auto targetDb : { -12.0f, -100.0f })
    {
        SCOPED_TRACE (targetDb);
        Metronome reference, changed;
        const int n = 2048;

        for (auto* m : { &reference, &changed })
        {
            m->setup (48000.0, n);
            m->startPlaying();
        }

        juce::AudioBuffer<float> a (2, n), b (2, n);

        for (int blockIndex = 0; blockIndex < 3; ++blockIndex)
        {
            if (blockIndex == 1)
                changed.setGainValue (targetDb);

            a.clear();
            b.clear();
            reference.process (a);
            changed.process (b);

            const auto target = targetDb > -100.0f ? std::pow (10.0f, targetDb / 20.0f) : 0.0f;
            if (blockIndex > 0)
            {
                ASSERT_GT (a.getMagnitude (0, n), 0.0f);
            }

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                {
                    const auto gain = blockIndex == 0   ? 1.0f
                                      : blockIndex == 1 ? 1.0f + (float) i * (target - 1.0f) / (float) n
                                                        : target;
                    ASSERT_NEAR (b.getSample (ch, i), a.getSample (ch, i) * gain, 1e-6f) << blockIndex << ":" << i;
                }
        }

        EXPECT_EQ (changed.getGainValue(), targetDb);
    }
}

TEST (Metronome, StoppingSilencesAndStartingBeginsAfresh)
{
    Metronome metronome;
    startPlain (metronome, 48000.0, 120);
    Driver driver (metronome, 48000.0);

    driver.runFor (30000, 500);
    ASSERT_EQ (driver.starts.size(), 2u);

    metronome.stopPlaying();
    EXPECT_FALSE (metronome.getIsPlaying());
    driver.run (500); // the second click (at 24499) would still be sounding
    EXPECT_EQ (driver.block.getMagnitude (0, 500), 0.0f);

    metronome.startPlaying();
    driver.run (300);
    const auto firstBlockEnd = driver.position;
    driver.run (300);
    ASSERT_EQ (driver.starts.size(), 3u);
    EXPECT_EQ (driver.starts.back(), firstBlockEnd - 1);
}

TEST (Metronome, ClicksGoToTheFirstTwoChannelsOnly)
{
    for (int channels : { 1, 2, 3 })
    {
        Metronome metronome;
        metronome.setup (44100.0, 512);
        metronome.startPlaying();

        juce::AudioBuffer<float> block (channels, 512);
        block.clear();
        metronome.process (block);
        block.clear();
        metronome.process (block); // the first click, in full

        EXPECT_GT (block.getMagnitude (0, 0, 512), 0.0f) << channels;
        if (channels >= 2)
        {
            EXPECT_EQ (block.getMagnitude (1, 0, 512), block.getMagnitude (0, 0, 512)) << channels;
        }
        if (channels >= 3)
        {
            EXPECT_EQ (block.getMagnitude (2, 0, 512), 0.0f);
        }
    }
}

TEST (Metronome, TheBarHoldsTwoToThirteenBeatsAndOnlyItsOwnBeatsTakeAccents)
{
    // Asked for one beat the bar plays two, asked for forty it plays thirteen; accents asked
    // for outside the thirteen are ignored (never written past the end), the thirteenth takes
    // one. Each click reports its beat and whether it was accented.
    struct Case
    {
        int beatsAsked;
        std::vector<int> accentSwitches;
        std::vector<std::pair<int, bool>> expected;
    };

    const Case cases[] = {
        { 1, {}, { { 0, true }, { 1, false }, { 0, true }, { 1, false }, { 0, true } } },
        { 40, { 13, -1, 12 }, { { 0, true }, { 1, false }, { 2, false }, { 3, false }, { 4, false }, { 5, false }, { 6, false }, { 7, false }, { 8, false }, { 9, false }, { 10, false }, { 11, false }, { 12, true }, { 0, true }, { 1, false } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.beatsAsked);
        Metronome metronome;
        metronome.setup (48000.0, 480);
        metronome.setBpm (240);
        metronome.setNumberOfBeats (c.beatsAsked);
        for (auto beat : c.accentSwitches)
            metronome.switchDotAccent (beat);
        metronome.startPlaying();

        Driver driver (metronome, 48000.0);
        std::vector<std::pair<int, bool>> reported;

        while (reported.size() < c.expected.size())
            if (! driver.run (480).empty())
                reported.emplace_back (metronome.getCurrentBeat(), metronome.getIsCurrentlyClickingAccent());

        EXPECT_EQ (reported, c.expected);
    }
}

TEST (Metronome, SubdivisionsCycleBackToQuarterNotes)
{
    // Each switch goes one subdivision further: eighths, sixteenths, triplets, then quarters again.
    const std::pair<int, juce::int64> cases[] = { { 1, 12000 }, { 2, 6000 }, { 3, 8000 }, { 4, 24000 }, { 5, 12000 } };

    for (const auto& [switches, spacing] : cases)
    {
        SCOPED_TRACE (switches);
        Metronome metronome;
        startPlain (metronome, 48000.0, 120, switches);

        Driver driver (metronome, 48000.0);
        while (driver.starts.size() < 4)
            driver.run (500);

        for (auto gap : spacings (driver.starts))
            EXPECT_EQ (gap, spacing);
    }
}

TEST (Metronome, ShorteningTheBarRestartsItsCount)
{
    Metronome metronome;
    metronome.setup (48000.0, 480);
    metronome.setNumberOfBeats (6);
    metronome.startPlaying();

    Driver driver (metronome, 48000.0);
    std::vector<int> beats;

    while (driver.starts.size() < 10)
    {
        if (driver.starts.size() == 5)
            metronome.setNumberOfBeats (3);

        if (! driver.run (480).empty())
            beats.push_back (metronome.getCurrentBeat());
    }

    EXPECT_EQ (beats, (std::vector<int> { 0, 1, 2, 3, 4, 0, 1, 2, 0, 1 }));
}

TEST (Metronome, TheAudioThreadNeverAllocates)
{
    Metronome metronome;
    metronome.setup (44100.0, 4096);
    juce::AudioBuffer<float> block (2, 4096);
    RandomBlockSizes sizes (4096);

    AllocationCounter allocations;

    metronome.startPlaying();
    for (int b = 0; b < 400; ++b)
    {
        if (b % 40 == 0)
            metronome.setBpm (60 + b / 2);
        if (b % 70 == 0)
            metronome.switchNotesValue();
        if (b % 90 == 0)
            metronome.switchChosenSound();
        if (b % 25 == 0)
            metronome.clickTapTempo();
        if (b == 200)
            metronome.setTrainerIsOn (true);
        if (b == 300)
        {
            metronome.stopPlaying();
            metronome.startPlaying();
        }

        juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), 2, sizes.next());
        metronome.process (view);
    }

    EXPECT_EQ (allocations.count(), 0u);
}
