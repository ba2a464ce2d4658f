#include "tests/framework/standalone/ToolsTestSupport.h"

#include "tests/support/GuiTestSupport.h"
#include "framework/standalone/MetronomeManager.h"

using namespace toolstest;

namespace
{
    /** A metronome at 44.1 kHz driven block by block, with a manager that records its reports. */
    struct ReportingManager
    {
        ReportingManager()
        {
            metronome.setup (sampleRate, blockSize);
            manager.setup (&metronome);
            manager.onMetronomeClick = [this] (int beat) { reports.push_back ("click " + std::to_string (beat)); };
            manager.onMetronomeClickAccent = [this] (int beat) { reports.push_back ("accent " + std::to_string (beat)); };
            manager.onBpmUpdate = [this] (int bpm) { reports.push_back ("bpm " + std::to_string (bpm)); };
        }

        void runBlocks (int count)
        {
            for (int i = 0; i < count; ++i)
            {
                block.clear();
                metronome.process (block);
            }
        }

        /** Blocks of audio, then one tick of the manager; returns what that tick reported. */
        std::vector<std::string> runThenTick (int blocks)
        {
            reports.clear();
            runBlocks (blocks);
            manager.timerCallback();
            return reports;
        }

        Metronome metronome;
        MetronomeManager manager;
        juce::AudioBuffer<float> block { 2, blockSize };
        std::vector<std::string> reports;
    };

    using Reports = std::vector<std::string>;
}

TEST (MetronomeManager, WithoutAMetronomeForwardsNothingAndGivesTheDefaults)
{
    MetronomeManager manager;
    int calls = 0;
    manager.onMetronomeClick = manager.onMetronomeClickAccent = manager.onBpmUpdate = [&] (int) { ++calls; };

    manager.startMetronome();
    manager.setBpm (200);
    manager.setGainValue (-6.0f);
    manager.clickTapTempo();
    manager.timerCallback();

    // Unlinked there is never anything to report, so the timer never runs.
    EXPECT_FALSE (manager.isTimerRunning());

    EXPECT_FALSE (manager.getIsMetronomePlaying());
    EXPECT_EQ (manager.getBpm(), 120);
    EXPECT_EQ (manager.getGainValue(), 0.0f);
    EXPECT_EQ (calls, 0);
}

TEST (MetronomeManager, ForwardsTheControlsToTheMetronome)
{
    Metronome metronome;
    MetronomeManager manager;
    manager.setup (&metronome);

    manager.setBpm (97);
    manager.setGainValue (-7.5f);
    EXPECT_EQ (metronome.getBpm(), 97);
    EXPECT_EQ (manager.getBpm(), 97);
    EXPECT_EQ (manager.getGainValue(), -7.5f);

    manager.startMetronome();
    EXPECT_TRUE (metronome.getIsPlaying());
    EXPECT_TRUE (manager.getIsMetronomePlaying());
    manager.stopMetronome();
    EXPECT_FALSE (manager.getIsMetronomePlaying());

    manager.clickTapTempo();
    EXPECT_TRUE (metronome.getIsTappingTempo());
}

TEST (MetronomeManager, ReportsEachClickAndAccentWithItsBeatAtTheNextTick)
{
    ReportingManager r;
    r.metronome.setBpm (120); // 22050 samples apart, 50 blocks of 441
    r.manager.startMetronome();

    // The first click sounds at the end of the first block: beat 0, accented by default.
    EXPECT_EQ (r.runThenTick (1), (Reports { "accent 0" }));
    EXPECT_EQ (r.runThenTick (1), Reports {});
    EXPECT_EQ (r.runThenTick (49), (Reports { "click 1" }));
    EXPECT_EQ (r.runThenTick (50), (Reports { "click 2" }));
    EXPECT_EQ (r.runThenTick (50), (Reports { "click 3" }));
    EXPECT_EQ (r.runThenTick (50), (Reports { "accent 0" }));

    // Several clicks between two ticks make one report.
    r.metronome.setBpm (240);
    EXPECT_EQ (r.runThenTick (200).size(), 1u);

    // A stopped metronome reports no click.
    r.manager.stopMetronome();
    EXPECT_EQ (r.runThenTick (100), Reports {});
}

TEST (MetronomeManager, TapTempoEndsAtTheHundredTwentiethTickWithoutATap)
{
    Metronome metronome;
    MetronomeManager manager;
    manager.setup (&metronome);

    const auto ticks = [&] (int n) {
        for (int i = 0; i < n; ++i)
            manager.timerCallback();
    };

    manager.clickTapTempo();
    ticks (119);
    EXPECT_TRUE (metronome.getIsTappingTempo());

    // A tap at 1.98 s keeps the measurement alive for another two seconds.
    manager.clickTapTempo();
    ticks (119);
    EXPECT_TRUE (metronome.getIsTappingTempo());
    ticks (1);
    EXPECT_FALSE (metronome.getIsTappingTempo());

    // The next series counts from its own first tap.
    manager.clickTapTempo();
    ticks (119);
    EXPECT_TRUE (metronome.getIsTappingTempo());
    ticks (1);
    EXPECT_FALSE (metronome.getIsTappingTempo());
}

TEST (MetronomeManager, ATappedTempoReachesTheEditorWithinOneTick)
{
    ReportingManager r;
    r.manager.setBpm (90);

    // Taps half a second of audio apart: the second sets 120 BPM.
    r.manager.clickTapTempo();
    EXPECT_EQ (r.runThenTick (50), Reports {});
    r.manager.clickTapTempo();
    EXPECT_EQ (r.runThenTick (1), (Reports { "bpm 120" }));
    EXPECT_EQ (r.manager.getBpm(), 120);

    // Reported once.
    EXPECT_EQ (r.runThenTick (1), Reports {});
}

TEST (MetronomeManager, ItsTimerRunsOnlyWhileTheMetronomePlaysOrMeasuresTaps)
{
    ReportingManager r;
    auto& manager = r.manager;
    const auto ticks = [&] (int n) {
        for (int i = 0; i < n; ++i)
            manager.timerCallback();
    };

    EXPECT_FALSE (manager.isTimerRunning());

    // Playing: ticks at 60 Hz, and the clicks keep coming at the ticks.
    manager.startMetronome();
    EXPECT_TRUE (manager.isTimerRunning());
    EXPECT_EQ (manager.getTimerInterval(), 1000 / MetronomeManager::timerHz);
    EXPECT_EQ (r.runThenTick (1), (Reports { "accent 0" }));
    ticks (500);
    EXPECT_TRUE (manager.isTimerRunning());

    // Stopped: a few ticks more for a block that was under way, then quiet.
    manager.stopMetronome();
    ticks (MetronomeManager::idleTicksBeforeStop - 1);
    EXPECT_TRUE (manager.isTimerRunning());
    ticks (1);
    EXPECT_FALSE (manager.isTimerRunning());

    // A tap starts it; the measurement's end two seconds later lets it stop again.
    manager.clickTapTempo();
    EXPECT_TRUE (manager.isTimerRunning());
    ticks (MetronomeManager::tapTimeoutTickCount);
    EXPECT_FALSE (r.metronome.getIsTappingTempo());
    ticks (MetronomeManager::idleTicksBeforeStop);
    EXPECT_FALSE (manager.isTimerRunning());

    // A metronome that already plays when the manager is linked is reported at once.
    MetronomeManager late;
    late.setup (&r.metronome);
    EXPECT_FALSE (late.isTimerRunning());
    r.metronome.startPlaying();
    MetronomeManager linkedWhilePlaying;
    linkedWhilePlaying.setup (&r.metronome);
    EXPECT_TRUE (linkedWhilePlaying.isTimerRunning());
    r.metronome.stopPlaying();
}

TEST (MetronomeManager, ItsOwnTimerDeliversClicksAndEndsTapTempo)
{
    ReportingManager r;
    r.manager.startMetronome();

    // The audio side plays while the message loop runs: the timer reports on its own.
    EXPECT_TRUE (guitest::runUntil ([&] {
        r.runBlocks (1);
        return ! r.reports.empty();
    }));

    // Stopped, then one tap: the timer ends the measurement by itself and then stops.
    r.manager.stopMetronome();
    r.manager.clickTapTempo();
    EXPECT_TRUE (guitest::runUntil ([&] { return ! r.metronome.getIsTappingTempo(); }));
    EXPECT_TRUE (guitest::runUntil ([&] { return ! r.manager.isTimerRunning(); }));
}
