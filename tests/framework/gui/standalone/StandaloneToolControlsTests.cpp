/*
 * Tests of the stand-alone app's tool controls (recorder, metronome and studio environment) as
 * they run inside an editor-sized component over a real processor. ToolsEditor owns the device and
 * the tools, links them, and swaps the folder-opening and save-popup hooks for recorders. The
 * tests drive everything through clicks, keys, audio blocks and timer callbacks called by hand,
 * then read back the widgets' visibility, pixels, files on disk and the processor's parameters.
 * The recorder's states are checked against a three-row table of which buttons are visible and
 * enabled.
 */
#include "tests/support/GuiTestSupport.h"
#include "tests/framework/standalone/ToolsTestSupport.h"
#include "tests/support/FileSizeLimit.h"

#include "framework/gui/standalone/StandaloneTools.h"

#include <functional>
#include <optional>

using namespace toolstest;

namespace
{
    /** Stands in for the editor: the tools as the editor owns them, linked to a stand-alone
        device and their groups added and placed as the editor adds and places them, at
        1250 x 706. The metronome manager's own timer is stopped: the tests tick it. */
    struct ToolsEditor : juce::Component
    {
        // The steps run in this order. The tools are linked to the processor before any hook is
        // replaced. Old takes are cleared so each test starts with an empty folder and no
        // temporary file. Groups are added before they are placed. Pending messages are drained
        // last, so nothing queued during setup lands mid-test.
        ToolsEditor()
        {
            // The same 1250 x 706 is passed to each place call below, so the layout matches these
            // bounds.
            setBounds (0, 0, 1250, 706);
            setVisible (true);

            tools.link (device.processor->recorder, device.processor->metronome, device.processor->apvts);
            // Opening a folder only records which folder was asked for, so the tests can count the
            // requests.
            tools.recordingManager.openFolder = [this] (const juce::File& f) { openedFolders.push_back (f); };
            clearRecordings (tools.recordingManager.recordingsFolder, tools.recordingManager.temporaryFile);
            tools.metronomeManager.stopTimer();

            // Opening the save popup only counts, so no popup exists. Tests close it by calling
            // savingFinished themselves.
            tools.recorderControls.openSavePopup = [this] { ++savePopupOpenings; };
            tools.recorderControls.addTo (*this);
            tools.metronomeControls.addTo (*this);
            tools.studioEnvControls.addTo (*this);

            tools.recorderControls.place (1250.0f, 706.0f);
            tools.metronomeControls.place (1250.0f, 706.0f);
            tools.studioEnvControls.place (1250.0f, 706.0f);

            guitest::drainMessages();
        }

        /** Audio blocks, then one tick of the metronome manager. */
        void runThenTick (int blocks)
        {
            // Blocks are processed before the tick, so the manager sees the beats those blocks
            // produced.
            device.runBlocks (blocks);
            tools.metronomeManager.timerCallback();
        }

        // Snapshots the indicator and reads its centre pixel, at half its width and height in
        // integer pixels.
        juce::Colour beatDotColour()
        {
            const auto image = guitest::snapshot (tools.metronomeIndicator);
            return image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2);
        }

        /** A key as the editor hands it to the tools. */
        bool key (const juce::KeyPress& k)
        {
            // Returns whether the tools consumed the key, which is false for keys they do not
            // handle.
            const auto consumed = tools.keyPressed (k);
            guitest::drainMessages(); // a triggered click arrives as a message
            return consumed;
        }

        // Declared before tools, so the tools are destroyed first and never outlive the device
        // they are linked to.
        StandaloneDevice device;
        StandaloneTools tools;

        int savePopupOpenings = 0;
        std::vector<juce::File> openedFolders;
    };

    /** One row of the recorder's table. */
    struct RecorderRow
    {
        // The recorder's state, then the record and stop buttons' visibility and enabled flags,
        // the dot's visibility and whether the folder button is enabled.
        RecorderControls::State state;
        bool recordVisible, recordEnabled, stopVisible, stopEnabled, dotVisible, folderEnabled;
    };

    // Idle shows an enabled record button and an enabled folder, with no stop button and no dot.
    // Recording swaps record for an enabled stop, shows the dot and disables the folder. Saving
    // shows record disabled and the folder enabled.
    constexpr RecorderRow idle { RecorderControls::State::idle, true, true, false, false, false, true };
    constexpr RecorderRow recording { RecorderControls::State::recording, false, false, true, true, true, false };
    constexpr RecorderRow saving { RecorderControls::State::saving, true, false, false, false, false, true };

    // Builds the row the widgets actually show and compares it with the expected row as text, so a
    // failure prints both. The text is the state as an integer, then each pair of flags as 0/1
    // digits.
    testing::AssertionResult isInRow (ToolsEditor& e, const RecorderRow& row)
    {
        const auto actual = RecorderRow { e.tools.recorderControls.getState(),
                                          e.tools.startRecordingButton.isVisible(), e.tools.startRecordingButton.isEnabled(),
                                          e.tools.stopRecordingButton.isVisible(), e.tools.stopRecordingButton.isEnabled(),
                                          e.tools.recordingIndicator.isVisible(), e.tools.recordingFolderButton.isEnabled() };

        const auto flags = [] (const RecorderRow& r) {
            return std::to_string ((int) r.state) + " record " + std::to_string (r.recordVisible) + std::to_string (r.recordEnabled)
                   + " stop " + std::to_string (r.stopVisible) + std::to_string (r.stopEnabled) + " dot "
                   + std::to_string (r.dotVisible) + " folder " + std::to_string (r.folderEnabled);
        };

        if (flags (actual) != flags (row))
            return testing::AssertionFailure() << flags (actual) << " instead of " << flags (row);

        // Blinking exactly while shown; the stop button is never seen.
        if (e.tools.recordingIndicator.isTimerRunning() != row.dotVisible || ! juce::exactlyEqual (e.tools.stopRecordingButton.getAlpha(), 0.0f))
            return testing::AssertionFailure() << "blinking or stop button alpha wrong";

        // The recorder itself must be running exactly when the row is the recording row, not
        // merely showing the widgets for it.
        if (e.tools.recordingManager.isRecording() != (row.state == RecorderControls::State::recording))
            return testing::AssertionFailure() << "recorder " << (e.tools.recordingManager.isRecording() ? "on" : "off");

        return testing::AssertionSuccess();
    }
}

// Walks idle to recording to saving by clicks. A take whose popup closes with no choice stays in
// the temporary file and is moved into the recordings folder when the next take starts.
TEST (RecorderControls, ClicksWalkTheTableAndADiscardKeepsTheTake)
{
    ToolsEditor e;
    EXPECT_TRUE (isInRow (e, idle));

    guitest::click (e.tools.startRecordingButton, guitest::leftButton);
    EXPECT_TRUE (isInRow (e, recording));
    // The dot's timer runs every 800 ms. The test calls the timer callback itself instead of
    // waiting.
    EXPECT_EQ (e.tools.recordingIndicator.getTimerInterval(), 800);
    e.device.runBlocks (30);

    // The dot blinks; ticked here, every 800 ms in the app.
    const auto dotColour = [&] { return guitest::pixel (guitest::snapshot (e.tools.recordingIndicator), 3.5f, 3.5f); };
    EXPECT_TRUE (guitest::rgbNear (dotColour(), juce::Colours::red));
    e.tools.recordingIndicator.timerCallback();
    EXPECT_TRUE (guitest::rgbNear (dotColour(), juce::Colours::darkred));
    e.tools.recordingIndicator.timerCallback();
    EXPECT_TRUE (guitest::rgbNear (dotColour(), juce::Colours::red));

    // A click on the dot lands on the transparent stop button beneath it.
    const auto dotCentre = e.tools.recordingIndicator.getBounds().getCentre();
    // The dot does not take the click: hit-testing at its centre finds the stop button, which
    // isInRow requires to be fully transparent.
    ASSERT_EQ (e.getComponentAt (dotCentre), &e.tools.stopRecordingButton);
    guitest::click (e.tools.stopRecordingButton, guitest::leftButton);

    EXPECT_TRUE (isInRow (e, saving));
    EXPECT_EQ (e.savePopupOpenings, 1);
    // The temporary file holds exactly the 30 blocks run while recording.
    EXPECT_EQ (standalonetest::readWav (e.tools.recordingManager.temporaryFile).samples.getNumSamples(), 30 * blockSize);

    // The record button does nothing until the save popup has closed.
    guitest::click (e.tools.startRecordingButton, guitest::leftButton);
    EXPECT_TRUE (isInRow (e, saving));

    // The popup closes, the take neither saved nor discarded: it stays.
    e.tools.recorderControls.savingFinished();
    EXPECT_TRUE (isInRow (e, idle));
    EXPECT_TRUE (e.tools.recordingManager.temporaryFile.existsAsFile());
    EXPECT_TRUE (fileNames (e.tools.recordingManager.recordingsFolder).empty());

    // The next take first keeps it in the recordings folder, then takes its place.
    guitest::click (e.tools.startRecordingButton, guitest::leftButton);
    const auto kept = fileNames (e.tools.recordingManager.recordingsFolder);
    ASSERT_EQ (kept.size(), 1u);
    EXPECT_EQ (standalonetest::readWav (e.tools.recordingManager.recordingsFolder.getChildFile (kept[0])).samples.getNumSamples(),
               30 * blockSize);

    e.device.runBlocks (12);
    guitest::click (e.tools.stopRecordingButton, guitest::leftButton);
    EXPECT_EQ (standalonetest::readWav (e.tools.recordingManager.temporaryFile).samples.getNumSamples(), 12 * blockSize);
}

TEST (RecorderControls, SavingThroughTheManagerWritesTheTake)
{
    ToolsEditor e;

    // The first save of "riff" writes riff.wav. The second finds it taken and writes riff_1.wav.
    // Each save empties the temporary file and returns the file written.
    for (const auto* expected : { "riff.wav", "riff_1.wav" })
    {
        guitest::click (e.tools.startRecordingButton, guitest::leftButton);
        e.device.runBlocks (10);
        guitest::click (e.tools.stopRecordingButton, guitest::leftButton);

        // What the save popup does with the name typed.
        const auto written = e.tools.recordingManager.saveToFile ("riff");
        e.tools.recorderControls.savingFinished();

        EXPECT_EQ (written, e.tools.recordingManager.recordingsFolder.getChildFile (expected));
        EXPECT_EQ (standalonetest::readWav (written).samples.getNumSamples(), 10 * blockSize);
        EXPECT_FALSE (e.tools.recordingManager.temporaryFile.exists());
        EXPECT_TRUE (isInRow (e, idle));
    }

    // A refused name leaves the folder as it was; the popup closes all the same.
    guitest::click (e.tools.startRecordingButton, guitest::leftButton);
    guitest::click (e.tools.stopRecordingButton, guitest::leftButton);
    // A name that climbs out of the folder gets an empty File back, and the folder still holds
    // only the two earlier takes.
    EXPECT_EQ (e.tools.recordingManager.saveToFile ("../riff"), juce::File());
    e.tools.recorderControls.savingFinished();
    EXPECT_EQ (fileNames (e.tools.recordingManager.recordingsFolder), (std::vector<std::string> { "riff.wav", "riff_1.wav" }));
}

// R starts a take, then stops it and opens the save popup. While saving, R is still consumed but
// neither records nor opens a second popup.
TEST (RecorderControls, RWalksTheTableAndDoesNothingWhileSaving)
{
    ToolsEditor e;

    EXPECT_TRUE (e.key (juce::KeyPress ('r')));
    EXPECT_TRUE (isInRow (e, recording));
    EXPECT_TRUE (e.key (juce::KeyPress ('r')));
    EXPECT_TRUE (isInRow (e, saving));
    EXPECT_EQ (e.savePopupOpenings, 1);

    EXPECT_TRUE (e.key (juce::KeyPress ('r')));
    EXPECT_TRUE (isInRow (e, saving));
    EXPECT_EQ (e.savePopupOpenings, 1);

    e.tools.recorderControls.savingFinished();

    // Only the bare letter: with a modifier it is another key.
    using M = juce::ModifierKeys;
    // R with any one modifier is not consumed and leaves the recorder idle. An unhandled letter is
    // not consumed either.
    for (const auto mods : { M::shiftModifier, M::ctrlModifier, M::altModifier, M::commandModifier })
    {
        EXPECT_FALSE (e.key (juce::KeyPress ('r', mods, 0))) << mods;
        EXPECT_TRUE (isInRow (e, idle)) << mods;
    }

    EXPECT_FALSE (e.key (juce::KeyPress ('x')));
    EXPECT_TRUE (isInRow (e, idle));
}

TEST (RecorderControls, ATakeThatEndsByItselfGoesToSavingAsIfStopped)
{
    // The device is prepared again (at another rate), or the disk fills up: at the next tick
    // of the editor's timer the take stops as if the user had stopped it, the save popup
    // opens and the manager says why. The take holds what came before, whole, at its own rate.
    const auto header = standalonetest::wavHeaderBytes();

    struct Case
    {
        const char* name;
        const char* line;
        // The limit, when set, leaves room for the header plus 20 blocks of 2-byte samples plus
        // one byte. That is fewer than the 30 blocks run, so writing fails partway through.
        juce::int64 diskRoom; // 0: no limit
    };

    for (const auto& c : { Case { "the device starts again at 96 kHz", "The device changed: the recording was stopped", 0 },
                           Case { "the disk fills up", "The disk is full: the recording was stopped", header + 2 * 20 * blockSize + 1 } })
    {
        SCOPED_TRACE (c.name);
        ToolsEditor e;
        const auto& take = e.tools.recordingManager.temporaryFile;
        // The limit applies only while the optional holds it. It is reset before the checks, so
        // reading the take back is not limited.
        std::optional<testsupport::FileSizeLimit> fullDisk;

        if (c.diskRoom > 0)
            fullDisk.emplace ((rlim_t) c.diskRoom);

        EXPECT_TRUE (e.key (juce::KeyPress ('r')));
        e.device.runBlocks (30);

        if (c.diskRoom == 0)
        {
            ASSERT_TRUE (isInRow (e, recording));
            // Preparing again at another rate ends the take. The 10 blocks run afterwards must not
            // reach it, so it keeps exactly 30 blocks.
            e.device.processor->prepareToPlay (96000.0, blockSize);
            e.device.runBlocks (10);
        }

        // The writer thread notices a full disk on its own time: the timer ticks until then.
        const auto end = juce::Time::getMillisecondCounterHiRes() + testhelpers::eventCapMs;

        // takeEndedStep does what the editor's timer tick does. It is called until the state
        // leaves recording, sleeping 1 ms between calls, and fails once testhelpers::eventCapMs
        // has passed.
        for (e.tools.recorderControls.takeEndedStep(); e.tools.recorderControls.getState() == RecorderControls::State::recording;
             e.tools.recorderControls.takeEndedStep())
        {
            ASSERT_LT (juce::Time::getMillisecondCounterHiRes(), end) << "the take never ended";
            juce::Thread::sleep (1);
        }

        fullDisk.reset();
        EXPECT_TRUE (isInRow (e, saving));
        EXPECT_EQ (e.savePopupOpenings, 1);
        EXPECT_EQ (e.tools.recordingManager.getTakeEnding(), c.line);

        const auto content = standalonetest::readWav (take);
        ASSERT_EQ (content.numChannels, 1);
        EXPECT_EQ (content.sampleRate, sampleRate);
        const auto length = (juce::int64) content.samples.getNumSamples();
        // Mono with 2 bytes per sample: the file is the header plus twice the sample count.
        EXPECT_EQ (take.getSize(), header + 2 * length);

        if (c.diskRoom > 0)
            EXPECT_TRUE (length > 0 && header + 2 * length < c.diskRoom) << length;
        else
            EXPECT_EQ (length, 30 * blockSize);

        // A take the user stops has nothing to say.
        e.tools.recorderControls.savingFinished();
        // A take started by R and stopped by R passes a tick still recording, because nothing
        // ended it. Its ending text is then empty.
        EXPECT_TRUE (e.key (juce::KeyPress ('r')));
        e.device.runBlocks (5);
        e.tools.recorderControls.takeEndedStep();
        EXPECT_TRUE (isInRow (e, recording));
        EXPECT_TRUE (e.key (juce::KeyPress ('r')));
        EXPECT_TRUE (isInRow (e, saving));
        EXPECT_EQ (e.tools.recordingManager.getTakeEnding(), "");
    }
}

TEST (RecorderControls, ARecordButtonThatStartsNoTakeStaysIdleAndTheLineSaysWhy)
{
    // No device runs (it stopped), or the disk has no room even for the take's header: R
    // starts nothing, the dot stays off, no save popup opens, no file is left, and the line
    // under the group says why. Once mended, R records and the line goes; the line that says
    // there is no device goes as soon as one runs, at the editor's next timer tick.
    std::optional<testsupport::FileSizeLimit> fullDisk;

    struct Case
    {
        const char* name;
        const char* line;
        std::function<void (ToolsEditor&)> breakIt, mendIt;
        bool goesWhenMended;
    };

    const std::vector<Case> cases {
        { "no audio device", RecordingManager::noAudioDeviceRefusal,
          [] (ToolsEditor& e) { e.device.processor->releaseResources(); },
          [] (ToolsEditor& e) { e.device.processor->prepareToPlay (sampleRate, blockSize); }, true },
        { "no room for the header", RecordingManager::diskFullRefusal,
          [&] (ToolsEditor&) { ASSERT_TRUE (fullDisk.emplace ((rlim_t) standalonetest::wavHeaderBytes() / 2).applied); },
          [&] (ToolsEditor&) { fullDisk.reset(); }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ToolsEditor e;
        auto& line = e.tools.recordingRefusalLine;
        EXPECT_FALSE (line.isVisible());
        // ASSERT_NO_FATAL_FAILURE reports an assertion that fails inside breakIt, such as a limit
        // that was not applied.
        ASSERT_NO_FATAL_FAILURE (c.breakIt (e));

        // Pressed twice, so a refused R neither toggles into another state nor piles up popups or
        // files.
        for (int press = 0; press < 2; ++press)
        {
            EXPECT_TRUE (e.key (juce::KeyPress ('r')));
            e.device.runBlocks (3);
            e.tools.recorderControls.takeEndedStep();

            EXPECT_TRUE (isInRow (e, idle)) << press;
            EXPECT_EQ (e.savePopupOpenings, 0);
            EXPECT_TRUE (line.isVisible());
            EXPECT_EQ (line.getText(), c.line);
            EXPECT_FALSE (e.tools.recordingManager.temporaryFile.exists());
            EXPECT_FALSE (e.tools.recordingManager.hasUnsavedTake());
        }

        // After mending, one tick hides the no-device line. The disk line stays until R next
        // starts a take.
        ASSERT_NO_FATAL_FAILURE (c.mendIt (e));
        e.tools.recorderControls.takeEndedStep();
        EXPECT_EQ (line.isVisible(), ! c.goesWhenMended);

        // Once mended, R records and hides the line. Four blocks later R stops, and the take holds
        // 4 blocks.
        EXPECT_TRUE (e.key (juce::KeyPress ('r')));
        EXPECT_TRUE (isInRow (e, recording));
        EXPECT_FALSE (line.isVisible());
        e.device.runBlocks (4);
        EXPECT_TRUE (e.key (juce::KeyPress ('r')));
        EXPECT_EQ (standalonetest::readWav (e.tools.recordingManager.temporaryFile).samples.getNumSamples(), 4 * blockSize);
    }
}

TEST (RecorderControls, EveryReasonRStartedNothingFitsTheLineWhole)
{
    // The line shrinks nothing: a reason wider than the line would lose its end. At the
    // editor's smallest size and its first.
    ToolsEditor e;
    auto& line = e.tools.recordingRefusalLine;

    // Checked at 1000 x 565 and 1250 x 706. The room is the line's width after its border. Each
    // refusal text's width in the line's font must not exceed it.
    for (const auto& [width, height] : { std::pair { 1000.0f, 565.0f }, std::pair { 1250.0f, 706.0f } })
    {
        e.tools.recorderControls.place (width, height);

        for (const auto* reason : { RecordingManager::noAudioDeviceRefusal, RecordingManager::diskFullRefusal,
                                    RecordingManager::notWrittenRefusal })
        {
            line.showRefusal (reason);
            const auto room = line.getBorderSize().subtractedFrom (line.getLocalBounds()).getWidth();
            EXPECT_LE (juce::GlyphArrangement::getStringWidth (line.getFont(), reason), (float) room)
                << reason << " in a " << width << " x " << height << " editor";
        }
    }
}

TEST (RecorderControls, TheFolderButtonOpensTheRecordingsFolderWhenItIsEnabled)
{
    ToolsEditor e;

    // A click while idle asks to open the recordings folder. While recording the button is
    // disabled, so a second click asks for nothing.
    guitest::click (e.tools.recordingFolderButton, guitest::leftButton);
    ASSERT_EQ (e.openedFolders.size(), 1u);
    EXPECT_EQ (e.openedFolders[0], e.tools.recordingManager.recordingsFolder);

    guitest::click (e.tools.startRecordingButton, guitest::leftButton);
    guitest::click (e.tools.recordingFolderButton, guitest::leftButton);
    EXPECT_EQ (e.openedFolders.size(), 1u);
}

TEST (StandaloneToolControls, EveryControlCarriesItsTooltip)
{
    ToolsEditor e;

    struct Case
    {
        TooltipConnection* carrier;
        VanticTooltipPopup* tooltip;
        const char* caption;
    };

    // For each control: its tooltip pointer, the tooltip's caption, the tooltip's parent being the
    // editor, and the tooltip hidden at start. The start and stop buttons share one tooltip.
    for (const auto& c : { Case { &e.tools.startRecordingButton, &e.tools.recordingTooltip, "START/STOP RECORDING [R]" },
                           Case { &e.tools.stopRecordingButton, &e.tools.recordingTooltip, "START/STOP RECORDING [R]" },
                           Case { &e.tools.recordingFolderButton, &e.tools.recordingFolderTooltip, "OPEN RECORDING FOLDER" },
                           Case { &e.tools.metronomeButton, &e.tools.metronomeTooltip, "START/STOP METRONOME [M]" },
                           Case { &e.tools.bpmSlider, &e.tools.metronomeTempoTooltip, "TEMPO (BPM)" },
                           Case { &e.tools.tapTempoButton, &e.tools.tapTempoTooltip, "TAP TEMPO [T]" },
                           Case { &e.tools.metronomeGainSlider, &e.tools.metronomeGainTooltip, "METRONOME GAIN" },
                           Case { &e.tools.studioEnvButton, &e.tools.studioEnvTooltip, "STUDIO ENVIRONMENT" } })
    {
        EXPECT_EQ (c.carrier->tooltipPopup, c.tooltip) << c.caption;
        EXPECT_EQ (c.tooltip->caption, c.caption);
        EXPECT_EQ (c.tooltip->getParentComponent(), &e) << c.caption;
        EXPECT_FALSE (c.tooltip->isVisible()) << c.caption;
    }

    // The controls that are shown from the start, and those that are not.
    for (juce::Component* shown : { (juce::Component*) &e.tools.startRecordingButton, (juce::Component*) &e.tools.recordingFolderButton,
                                    (juce::Component*) &e.tools.metronomeButton, (juce::Component*) &e.tools.bpmSlider,
                                    (juce::Component*) &e.tools.tapTempoButton, (juce::Component*) &e.tools.metronomeGainSlider,
                                    (juce::Component*) &e.tools.studioEnvButton })
        EXPECT_TRUE (shown->isVisible() && shown->getParentComponent() == &e) << shown->getName();

    // Stop button and both indicators are children of the editor but hidden until their states
    // show them.
    for (juce::Component* hidden : { (juce::Component*) &e.tools.stopRecordingButton, (juce::Component*) &e.tools.recordingIndicator,
                                     (juce::Component*) &e.tools.metronomeIndicator })
        EXPECT_TRUE (! hidden->isVisible() && hidden->getParentComponent() == &e) << hidden->getName();
}

TEST (MetronomeControls, StartClicksFlipTheBeatDotAndStopHidesIt)
{
    ToolsEditor e;
    auto& metronome = e.device.processor->metronome;

    EXPECT_FALSE (e.tools.metronomeIndicator.isVisible());

    guitest::click (e.tools.metronomeButton, guitest::leftButton);
    EXPECT_TRUE (metronome.getIsPlaying());
    EXPECT_TRUE (e.tools.metronomeIndicator.isVisible());
    EXPECT_TRUE (guitest::rgbNear (e.beatDotColour(), juce::Colours::darkblue));

    // 120 BPM: the first click ends the first block, then one every 50 blocks of 10 ms.
    for (const auto& [blocks, colour] : { std::pair { 1, juce::Colours::skyblue }, { 1, juce::Colours::skyblue }, { 49, juce::Colours::darkblue }, { 50, juce::Colours::skyblue }, { 50, juce::Colours::darkblue }, { 50, juce::Colours::skyblue } })
    {
        e.runThenTick (blocks);
        EXPECT_TRUE (guitest::rgbNear (e.beatDotColour(), colour));
    }

    guitest::click (e.tools.metronomeButton, guitest::leftButton);
    EXPECT_FALSE (metronome.getIsPlaying());
    EXPECT_FALSE (e.tools.metronomeIndicator.isVisible());
    // Ticking while stopped leaves the dot hidden. The next start resets it to dark blue, whatever
    // colour it last showed.
    e.runThenTick (100);

    // The next start begins with dark blue again.
    guitest::click (e.tools.metronomeButton, guitest::leftButton);
    EXPECT_TRUE (e.tools.metronomeIndicator.isVisible());
    EXPECT_TRUE (guitest::rgbNear (e.beatDotColour(), juce::Colours::darkblue));
    e.runThenTick (1);
    EXPECT_TRUE (guitest::rgbNear (e.beatDotColour(), juce::Colours::skyblue));
}

TEST (MetronomeControls, TheFieldsStartFromTheMetronomeAndSetIt)
{
    // A metronome already set up, as the stand-alone app's when its editor opens again.
    Metronome metronome;
    metronome.setBpm (150);
    metronome.setGainValue (-6.5f);

    MetronomeManager manager;
    manager.stopTimer();
    // The manager's timer is stopped before setup, so only this test drives it.
    manager.setup (&metronome);

    juce::Component editor;
    MetronomeIndicator indicator;
    VanticTolveTopToggleIconButton toggle ("metronome");
    MetronomeBPMSlider field;
    MetronomeTapTempoButton tap;
    MetronomeGainSlider gain;
    VanticTooltipPopup t1 ("a"), t2 ("b"), t3 ("c"), t4 ("d");
    MetronomeControls controls (manager, indicator, toggle, field, tap, gain, t1, t2, t3, t4);
    controls.addTo (editor);
    guitest::drainMessages();

    // The fields read 150 and -6.5 from the metronome when added. Adding them does not change the
    // metronome.
    EXPECT_EQ (field.getValue(), 150.0);
    EXPECT_EQ (gain.getValue(), -6.5);
    EXPECT_EQ (metronome.getBpm(), 150);
    EXPECT_FLOAT_EQ (metronome.getGainValue(), -6.5f);

    // Synchronous notifications, so the metronome holds 61 and 3.2 as soon as the calls return.
    field.setValue (61.0, juce::sendNotificationSync);
    gain.setValue (3.2, juce::sendNotificationSync);
    EXPECT_EQ (metronome.getBpm(), 61);
    EXPECT_FLOAT_EQ (metronome.getGainValue(), 3.2f);
}

TEST (MetronomeControls, TapsHalfASecondApartSetTheTempoFieldWithinATick)
{
    ToolsEditor e;
    auto& metronome = e.device.processor->metronome;

    e.tools.bpmSlider.setValue (90.0, juce::sendNotificationSync);
    ASSERT_EQ (metronome.getBpm(), 90);

    // Two taps 50 blocks apart, which is half a second of audio: the first alone keeps 90, and
    // after the second one tick sets 60 / 0.5 = 120 BPM.
    guitest::click (e.tools.tapTempoButton, guitest::leftButton);
    e.runThenTick (50);
    EXPECT_EQ (e.tools.bpmSlider.getValue(), 90.0);

    guitest::click (e.tools.tapTempoButton, guitest::leftButton);
    e.runThenTick (1);
    EXPECT_EQ (e.tools.bpmSlider.getValue(), 120.0);
    EXPECT_EQ (e.tools.bpmSlider.getDisplayText(), "120");

    // The field's own notification sends the same tempo back.
    guitest::drainMessages();
    EXPECT_EQ (metronome.getBpm(), 120);
}

TEST (MetronomeControls, MTogglesAndTTapsOnlyAsBareLetters)
{
    ToolsEditor e;
    auto& metronome = e.device.processor->metronome;

    // M starts the metronome and shows its dot. T starts tapping.
    EXPECT_TRUE (e.key (juce::KeyPress ('m')));
    EXPECT_TRUE (metronome.getIsPlaying());
    EXPECT_TRUE (e.tools.metronomeIndicator.isVisible());

    EXPECT_TRUE (e.key (juce::KeyPress ('t')));
    EXPECT_TRUE (metronome.getIsTappingTempo());

    using M = juce::ModifierKeys;
    // With any modifier, M and T are not consumed, and the metronome keeps playing.
    for (const auto mods : { M::shiftModifier, M::ctrlModifier, M::altModifier, M::commandModifier })
    {
        EXPECT_FALSE (e.key (juce::KeyPress ('m', mods, 0))) << mods;
        EXPECT_FALSE (e.key (juce::KeyPress ('t', mods, 0))) << mods;
    }

    EXPECT_TRUE (metronome.getIsPlaying());

    EXPECT_TRUE (e.key (juce::KeyPress ('m')));
    EXPECT_FALSE (metronome.getIsPlaying());
    EXPECT_FALSE (e.tools.metronomeIndicator.isVisible());
}

TEST (StudioEnvControls, TheToggleSwitchesTheStudioEnvironment)
{
    ToolsEditor e;
    auto& apvts = e.device.processor->apvts;

    // Each click flips the "studioEnv" parameter, from 0 to 1 and back to 0.
    guitest::click (e.tools.studioEnvButton, guitest::leftButton);
    EXPECT_EQ (apvts.getRawParameterValue ("studioEnv")->load(), 1.0f);
    guitest::click (e.tools.studioEnvButton, guitest::leftButton);
    EXPECT_EQ (apvts.getRawParameterValue ("studioEnv")->load(), 0.0f);
}
