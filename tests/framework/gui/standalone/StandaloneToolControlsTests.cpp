#include "tests/support/GuiTestSupport.h"
#include "tests/framework/standalone/ToolsTestSupport.h"

#include "framework/gui/standalone/StandaloneToolControls.h"

using namespace toolstest;

namespace
{
    /** Stands in for the editor: owns the tool widgets and managers as the editor does, on a
        stand-alone device, and adds the groups at 1250 x 706. The managers' own timers are
        stopped: the tests tick them. */
    struct ToolsEditor : juce::Component
    {
        ToolsEditor()
        {
            setBounds (0, 0, 1250, 706);
            setVisible (true);

            recordingManager.setup (&device.processor->recorder);
            recordingManager.openFolder = [this] (const juce::File& f) { openedFolders.push_back (f); };
            clearRecordings (recordingManager.recordingsFolder, recordingManager.temporaryFile);

            metronomeManager.setup (&device.processor->metronome);
            metronomeManager.stopTimer();

            recorderControls.openSavePopup = [this] { ++savePopupOpenings; };
            recorderControls.addTo (*this);
            metronomeControls.addTo (*this);
            studioEnvControls.addTo (*this);

            recorderControls.place (1250.0f, 706.0f);
            metronomeControls.place (1250.0f, 706.0f);
            studioEnvControls.place (1250.0f, 706.0f);

            guitest::drainMessages();
        }

        /** Audio blocks, then one tick of the metronome manager. */
        void runThenTick (int blocks)
        {
            device.runBlocks (blocks);
            metronomeManager.timerCallback();
        }

        juce::Colour beatDotColour()
        {
            const auto image = guitest::snapshot (metronomeIndicator);
            return image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2);
        }

        bool key (const juce::KeyPress& k)
        {
            const auto consumed = recorderControls.keyPressed (k) || metronomeControls.keyPressed (k);
            guitest::drainMessages(); // a triggered click arrives as a message
            return consumed;
        }

        StandaloneDevice device;

        RecordingManager recordingManager;
        RecordingIndicator recordingIndicator;
        VanticTolveTopIconButton startRecordingButton { "start_recording" };
        VanticTolveTooltipButton stopRecordingButton { "stop_recording", "REC" };
        RecordingFolderButton recordingFolderButton;
        VanticTooltipPopup recordingTooltip { "recording tooltip" };
        VanticTooltipPopup recordingFolderTooltip { "recording folder tooltip" };

        MetronomeManager metronomeManager;
        MetronomeIndicator metronomeIndicator;
        VanticTolveTopToggleIconButton metronomeButton { "metronome" };
        MetronomeBPMSlider bpmSlider;
        MetronomeTapTempoButton tapTempoButton;
        MetronomeGainSlider metronomeGainSlider;
        VanticTooltipPopup metronomeTooltip { "metronome tooltip" };
        VanticTooltipPopup metronomeTempoTooltip { "metronome tempo tooltip" };
        VanticTooltipPopup tapTempoTooltip { "metronome tap tempo tooltip" };
        VanticTooltipPopup metronomeGainTooltip { "metronome gain tooltip" };

        StudioEnvButton2 studioEnvButton;
        VanticTooltipPopup studioEnvTooltip { "studio environment tooltip" };

        RecorderControls recorderControls { recordingManager, startRecordingButton, stopRecordingButton, recordingIndicator,
                                            recordingFolderButton, recordingTooltip, recordingFolderTooltip };
        MetronomeControls metronomeControls { metronomeManager, metronomeIndicator, metronomeButton, bpmSlider,
                                              tapTempoButton, metronomeGainSlider, metronomeTooltip,
                                              metronomeTempoTooltip, tapTempoTooltip, metronomeGainTooltip };
        StudioEnvControls studioEnvControls { studioEnvButton, studioEnvTooltip };

        int savePopupOpenings = 0;
        std::vector<juce::File> openedFolders;
    };

    /** One row of the recorder's table. */
    struct RecorderRow
    {
        RecorderControls::State state;
        bool recordVisible, recordEnabled, stopVisible, stopEnabled, dotVisible, folderEnabled;
    };

    constexpr RecorderRow idle { RecorderControls::State::idle, true, true, false, false, false, true };
    constexpr RecorderRow recording { RecorderControls::State::recording, false, false, true, true, true, false };
    constexpr RecorderRow saving { RecorderControls::State::saving, true, false, false, false, false, true };

    testing::AssertionResult isInRow (ToolsEditor& e, const RecorderRow& row)
    {
        const auto actual = RecorderRow { e.recorderControls.getState(),
                                          e.startRecordingButton.isVisible(), e.startRecordingButton.isEnabled(),
                                          e.stopRecordingButton.isVisible(), e.stopRecordingButton.isEnabled(),
                                          e.recordingIndicator.isVisible(), e.recordingFolderButton.isEnabled() };

        const auto flags = [] (const RecorderRow& r)
        {
            return std::to_string ((int) r.state) + " record " + std::to_string (r.recordVisible) + std::to_string (r.recordEnabled)
                 + " stop " + std::to_string (r.stopVisible) + std::to_string (r.stopEnabled) + " dot "
                 + std::to_string (r.dotVisible) + " folder " + std::to_string (r.folderEnabled);
        };

        if (flags (actual) != flags (row))
            return testing::AssertionFailure() << flags (actual) << " instead of " << flags (row);

        // Blinking exactly while shown; the stop button is never seen.
        if (e.recordingIndicator.isTimerRunning() != row.dotVisible || ! juce::exactlyEqual (e.stopRecordingButton.getAlpha(), 0.0f))
            return testing::AssertionFailure() << "blinking or stop button alpha wrong";

        if (e.recordingManager.isRecording() != (row.state == RecorderControls::State::recording))
            return testing::AssertionFailure() << "recorder " << (e.recordingManager.isRecording() ? "on" : "off");

        return testing::AssertionSuccess();
    }
}

TEST (RecorderControls, ClicksWalkTheTableAndADiscardKeepsTheTake)
{
    ToolsEditor e;
    EXPECT_TRUE (isInRow (e, idle));

    guitest::click (e.startRecordingButton, guitest::leftButton);
    EXPECT_TRUE (isInRow (e, recording));
    EXPECT_EQ (e.recordingIndicator.getTimerInterval(), 800);
    e.device.runBlocks (30);

    // The dot blinks; ticked here, every 800 ms in the app.
    const auto dotColour = [&] { return guitest::pixel (guitest::snapshot (e.recordingIndicator), 3.5f, 3.5f); };
    EXPECT_TRUE (guitest::rgbNear (dotColour(), juce::Colours::red));
    e.recordingIndicator.timerCallback();
    EXPECT_TRUE (guitest::rgbNear (dotColour(), juce::Colours::darkred));
    e.recordingIndicator.timerCallback();
    EXPECT_TRUE (guitest::rgbNear (dotColour(), juce::Colours::red));

    // A click on the dot lands on the transparent stop button beneath it.
    const auto dotCentre = e.recordingIndicator.getBounds().getCentre();
    ASSERT_EQ (e.getComponentAt (dotCentre), &e.stopRecordingButton);
    guitest::click (e.stopRecordingButton, guitest::leftButton);

    EXPECT_TRUE (isInRow (e, saving));
    EXPECT_EQ (e.savePopupOpenings, 1);
    EXPECT_EQ (standalonetest::readWav (e.recordingManager.temporaryFile).samples.getNumSamples(), 30 * blockSize);

    // The record button does nothing until the save popup has closed.
    guitest::click (e.startRecordingButton, guitest::leftButton);
    EXPECT_TRUE (isInRow (e, saving));

    // Discarded: the popup closes without saving; the take stays for the next one to replace.
    e.recorderControls.savingFinished();
    EXPECT_TRUE (isInRow (e, idle));
    EXPECT_TRUE (e.recordingManager.temporaryFile.existsAsFile());
    EXPECT_TRUE (fileNames (e.recordingManager.recordingsFolder).empty());

    // The next take replaces it.
    guitest::click (e.startRecordingButton, guitest::leftButton);
    e.device.runBlocks (12);
    guitest::click (e.stopRecordingButton, guitest::leftButton);
    EXPECT_EQ (standalonetest::readWav (e.recordingManager.temporaryFile).samples.getNumSamples(), 12 * blockSize);
}

TEST (RecorderControls, SavingThroughTheManagerWritesTheTake)
{
    ToolsEditor e;

    for (const auto* expected : { "riff.wav", "riff_1.wav" })
    {
        guitest::click (e.startRecordingButton, guitest::leftButton);
        e.device.runBlocks (10);
        guitest::click (e.stopRecordingButton, guitest::leftButton);

        // What the save popup does with the name typed.
        const auto written = e.recordingManager.saveToFile ("riff");
        e.recorderControls.savingFinished();

        EXPECT_EQ (written, e.recordingManager.recordingsFolder.getChildFile (expected));
        EXPECT_TRUE (written.hasIdenticalContentTo (e.recordingManager.temporaryFile));
        EXPECT_TRUE (isInRow (e, idle));
    }

    // A refused name leaves the folder as it was; the popup closes all the same.
    guitest::click (e.startRecordingButton, guitest::leftButton);
    guitest::click (e.stopRecordingButton, guitest::leftButton);
    EXPECT_EQ (e.recordingManager.saveToFile ("../riff"), juce::File());
    e.recorderControls.savingFinished();
    EXPECT_EQ (fileNames (e.recordingManager.recordingsFolder), (std::vector<std::string> { "riff.wav", "riff_1.wav" }));
}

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

    e.recorderControls.savingFinished();

    // Only the bare letter: with a modifier it is another key.
    using M = juce::ModifierKeys;
    for (const auto mods : { M::shiftModifier, M::ctrlModifier, M::altModifier, M::commandModifier })
    {
        EXPECT_FALSE (e.key (juce::KeyPress ('r', mods, 0))) << mods;
        EXPECT_TRUE (isInRow (e, idle)) << mods;
    }

    EXPECT_FALSE (e.key (juce::KeyPress ('x')));
    EXPECT_TRUE (isInRow (e, idle));
}

TEST (RecorderControls, TheFolderButtonOpensTheRecordingsFolderWhenItIsEnabled)
{
    ToolsEditor e;

    guitest::click (e.recordingFolderButton, guitest::leftButton);
    ASSERT_EQ (e.openedFolders.size(), 1u);
    EXPECT_EQ (e.openedFolders[0], e.recordingManager.recordingsFolder);

    guitest::click (e.startRecordingButton, guitest::leftButton);
    guitest::click (e.recordingFolderButton, guitest::leftButton);
    EXPECT_EQ (e.openedFolders.size(), 1u);
}

TEST (StandaloneToolControls, EveryControlCarriesItsTooltip)
{
    ToolsEditor e;

    struct Case { TooltipConnection* carrier; VanticTooltipPopup* tooltip; const char* caption; };

    for (const auto& c : { Case { &e.startRecordingButton, &e.recordingTooltip, "START/STOP RECORDING [R]" },
                           Case { &e.stopRecordingButton, &e.recordingTooltip, "START/STOP RECORDING [R]" },
                           Case { &e.recordingFolderButton, &e.recordingFolderTooltip, "OPEN RECORDING FOLDER" },
                           Case { &e.metronomeButton, &e.metronomeTooltip, "START/STOP METRONOME [M]" },
                           Case { &e.bpmSlider, &e.metronomeTempoTooltip, "TEMPO (BPM)" },
                           Case { &e.tapTempoButton, &e.tapTempoTooltip, "TAP TEMPO [T]" },
                           Case { &e.metronomeGainSlider, &e.metronomeGainTooltip, "METRONOME GAIN" },
                           Case { &e.studioEnvButton, &e.studioEnvTooltip, "STUDIO ENVIRONMENT" } })
    {
        EXPECT_EQ (c.carrier->tooltipPopup, c.tooltip) << c.caption;
        EXPECT_EQ (c.tooltip->caption, c.caption);
        EXPECT_EQ (c.tooltip->getParentComponent(), &e) << c.caption;
        EXPECT_FALSE (c.tooltip->isVisible()) << c.caption;
    }

    // The controls that are shown from the start, and those that are not.
    for (juce::Component* shown : { (juce::Component*) &e.startRecordingButton, (juce::Component*) &e.recordingFolderButton,
                                    (juce::Component*) &e.metronomeButton, (juce::Component*) &e.bpmSlider,
                                    (juce::Component*) &e.tapTempoButton, (juce::Component*) &e.metronomeGainSlider,
                                    (juce::Component*) &e.studioEnvButton })
        EXPECT_TRUE (shown->isVisible() && shown->getParentComponent() == &e) << shown->getName();

    for (juce::Component* hidden : { (juce::Component*) &e.stopRecordingButton, (juce::Component*) &e.recordingIndicator,
                                     (juce::Component*) &e.metronomeIndicator })
        EXPECT_TRUE (! hidden->isVisible() && hidden->getParentComponent() == &e) << hidden->getName();
}

TEST (MetronomeControls, StartClicksFlipTheBeatDotAndStopHidesIt)
{
    ToolsEditor e;
    auto& metronome = e.device.processor->metronome;

    EXPECT_FALSE (e.metronomeIndicator.isVisible());

    guitest::click (e.metronomeButton, guitest::leftButton);
    EXPECT_TRUE (metronome.getIsPlaying());
    EXPECT_TRUE (e.metronomeIndicator.isVisible());
    EXPECT_TRUE (guitest::rgbNear (e.beatDotColour(), juce::Colours::darkblue));

    // 120 BPM: the first click ends the first block, then one every 50 blocks of 10 ms.
    for (const auto& [blocks, colour] : { std::pair { 1, juce::Colours::skyblue }, { 1, juce::Colours::skyblue },
                                         { 49, juce::Colours::darkblue }, { 50, juce::Colours::skyblue },
                                         { 50, juce::Colours::darkblue }, { 50, juce::Colours::skyblue } })
    {
        e.runThenTick (blocks);
        EXPECT_TRUE (guitest::rgbNear (e.beatDotColour(), colour));
    }

    guitest::click (e.metronomeButton, guitest::leftButton);
    EXPECT_FALSE (metronome.getIsPlaying());
    EXPECT_FALSE (e.metronomeIndicator.isVisible());
    e.runThenTick (100);

    // The next start begins with dark blue again.
    guitest::click (e.metronomeButton, guitest::leftButton);
    EXPECT_TRUE (e.metronomeIndicator.isVisible());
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

    EXPECT_EQ (field.getValue(), 150.0);
    EXPECT_EQ (gain.getValue(), -6.5);
    EXPECT_EQ (metronome.getBpm(), 150);
    EXPECT_FLOAT_EQ (metronome.getGainValue(), -6.5f);

    field.setValue (61.0, juce::sendNotificationSync);
    gain.setValue (3.2, juce::sendNotificationSync);
    EXPECT_EQ (metronome.getBpm(), 61);
    EXPECT_FLOAT_EQ (metronome.getGainValue(), 3.2f);
}

TEST (MetronomeControls, TapsHalfASecondApartSetTheTempoFieldWithinATick)
{
    ToolsEditor e;
    auto& metronome = e.device.processor->metronome;

    e.bpmSlider.setValue (90.0, juce::sendNotificationSync);
    ASSERT_EQ (metronome.getBpm(), 90);

    guitest::click (e.tapTempoButton, guitest::leftButton);
    e.runThenTick (50);
    EXPECT_EQ (e.bpmSlider.getValue(), 90.0);

    guitest::click (e.tapTempoButton, guitest::leftButton);
    e.runThenTick (1);
    EXPECT_EQ (e.bpmSlider.getValue(), 120.0);
    EXPECT_EQ (e.bpmSlider.getDisplayText(), "120");

    // The field's own notification sends the same tempo back.
    guitest::drainMessages();
    EXPECT_EQ (metronome.getBpm(), 120);
}

TEST (MetronomeControls, MTogglesAndTTapsOnlyAsBareLetters)
{
    ToolsEditor e;
    auto& metronome = e.device.processor->metronome;

    EXPECT_TRUE (e.key (juce::KeyPress ('m')));
    EXPECT_TRUE (metronome.getIsPlaying());
    EXPECT_TRUE (e.metronomeIndicator.isVisible());

    EXPECT_TRUE (e.key (juce::KeyPress ('t')));
    EXPECT_TRUE (metronome.getIsTappingTempo());

    using M = juce::ModifierKeys;
    for (const auto mods : { M::shiftModifier, M::ctrlModifier, M::altModifier, M::commandModifier })
    {
        EXPECT_FALSE (e.key (juce::KeyPress ('m', mods, 0))) << mods;
        EXPECT_FALSE (e.key (juce::KeyPress ('t', mods, 0))) << mods;
    }

    EXPECT_TRUE (metronome.getIsPlaying());

    EXPECT_TRUE (e.key (juce::KeyPress ('m')));
    EXPECT_FALSE (metronome.getIsPlaying());
    EXPECT_FALSE (e.metronomeIndicator.isVisible());
}

TEST (StudioEnvControls, TheToggleSwitchesTheStudioEnvironment)
{
    ToolsEditor e;
    auto& apvts = e.device.processor->apvts;
    juce::AudioProcessorValueTreeState::ButtonAttachment attachment (apvts, "studioEnv", e.studioEnvButton);

    guitest::click (e.studioEnvButton, guitest::leftButton);
    EXPECT_EQ (apvts.getRawParameterValue ("studioEnv")->load(), 1.0f);
    guitest::click (e.studioEnvButton, guitest::leftButton);
    EXPECT_EQ (apvts.getRawParameterValue ("studioEnv")->load(), 0.0f);
}
