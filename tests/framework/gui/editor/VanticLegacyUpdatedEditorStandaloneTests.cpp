// The framework editor's stand-alone tools, driven through the editor: the recorder, the
// recording popups, the metronome, the studio toggle, the settings window, their keys and
// their places, in the stand-alone app's wrapper and in a plug-in's.

#include "tests/framework/gui/editor/EditorShellSupport.h"

#include "framework/processor/ParameterIds.h"

#include <algorithm>
#include <ctime>

using namespace editortest;
using namespace guitest;

namespace
{
    constexpr double sampleRate = 44100.0;
    /** 10 ms blocks: 50 of them are the half second between two beats at 120 BPM. */
    constexpr int blockSize = 441;

    /** 14:07 on 5 March 2024, local time: the save popup proposes "2024_03_05_02-07PM". */
    std::time_t takeTime()
    {
        std::tm t {};
        t.tm_year = 2024 - 1900;
        t.tm_mon = 2;
        t.tm_mday = 5;
        t.tm_hour = 14;
        t.tm_min = 7;
        t.tm_isdst = -1;
        return std::mktime (&t);
    }

    /** The stand-alone app's processor, prepared as a device would, with the test editor
        open. The metronome manager's timer is stopped: the tests tick it. */
    struct StandaloneEditor
    {
        explicit StandaloneEditor (juce::AudioProcessor::WrapperType type = juce::AudioProcessor::wrapperType_Standalone)
            : processor (makeProcessor (type))
        {
            processor->prepareToPlay (sampleRate, blockSize);
            editor = openEditor (*processor);
            editor->setVisible (true);
            editor->metronomeManager.stopTimer();
            editor->recordingPopup.currentTime = [] { return takeTime(); };

            recordings().deleteRecursively();
            recordings().createDirectory();
            temporaryFile().deleteFile();
            drainMessages();
        }

        void runBlocks (int count)
        {
            juce::AudioBuffer<float> block (2, blockSize);
            juce::MidiBuffer midi;

            for (int i = 0; i < count; ++i)
            {
                for (int ch = 0; ch < 2; ++ch)
                    for (int n = 0; n < blockSize; ++n)
                        block.setSample (ch, n, 0.3f * (float) std::sin (0.0314 * (double) (samplesRun + n)));

                processor->processBlock (block, midi);
                samplesRun += blockSize;
            }
        }

        void runThenTick (int blocks)
        {
            runBlocks (blocks);
            editor->metronomeManager.timerCallback();
        }

        void clickOn (juce::Component& c)
        {
            click (c, leftButton);
            drainMessages(); // a click may post
        }

        bool key (const juce::KeyPress& k)
        {
            const auto used = editor->keyPressed (k);
            drainMessages(); // a triggered click arrives as a message
            return used;
        }

        juce::File recordings() const { return editor->recordingManager.recordingsFolder; }
        juce::File temporaryFile() const { return editor->recordingManager.temporaryFile; }

        std::vector<std::string> savedTakes() const
        {
            std::vector<std::string> names;

            for (const auto& f : recordings().findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
                names.push_back (f.getFileName().toStdString());

            std::sort (names.begin(), names.end());
            return names;
        }

        juce::Colour recordingDotColour()
        {
            const auto image = snapshot (editor->recordingIndicator);
            return image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2);
        }

        juce::Colour beatDotColour()
        {
            const auto image = snapshot (editor->metronomeIndicator);
            return image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2);
        }

        std::unique_ptr<TestProcessor> processor;
        OpenEditor editor;
        juce::int64 samplesRun = 0;
    };

    /** One row of the recorder's table, with what the editor shows around it. */
    struct RecorderRow
    {
        const char* name;
        bool recordVisible, recordEnabled, stopVisible, stopEnabled, dotBlinking, folderEnabled, savePopup, veil;
    };

    constexpr RecorderRow idle { "idle", true, true, false, false, false, true, false, false };
    constexpr RecorderRow recording { "recording", false, false, true, true, true, false, false, false };
    constexpr RecorderRow saving { "saving", true, false, false, false, false, true, true, true };

    testing::AssertionResult isInRow (StandaloneEditor& s, const RecorderRow& row)
    {
        auto& e = *s.editor;
        const RecorderRow actual { row.name,
                                   e.startRecordingButton.isVisible(), e.startRecordingButton.isEnabled(),
                                   e.stopRecordingButton.isVisible(), e.stopRecordingButton.isEnabled(),
                                   e.recordingIndicator.isVisible() && e.recordingIndicator.isTimerRunning(),
                                   e.recordingFolderButton.isEnabled(), e.recordingPopup.isVisible(), e.veil.isVisible() };

        const auto flags = [] (const RecorderRow& r)
        {
            return juce::String (r.recordVisible ? "R" : "r") + (r.recordEnabled ? "E" : "e") + (r.stopVisible ? " S" : " s")
                 + (r.stopEnabled ? "E" : "e") + (r.dotBlinking ? " D" : " d") + (r.folderEnabled ? " F" : " f")
                 + (r.savePopup ? " P" : " p") + (r.veil ? " V" : " v");
        };

        if (flags (actual) != flags (row))
            return testing::AssertionFailure() << flags (actual) << " instead of " << flags (row) << " (" << row.name << ")";

        if (e.recordingManager.isRecording() != (&row == &recording))
            return testing::AssertionFailure() << "the recorder is " << (e.recordingManager.isRecording() ? "on" : "off")
                                               << " (" << row.name << ")";

        return testing::AssertionSuccess();
    }
}

//==============================================================================
TEST (VanticLegacyUpdatedEditor, StandaloneRecorderWalksItsTableByClicksAndSavesThroughThePopup)
{
    StandaloneEditor s;
    auto& e = *s.editor;
    EXPECT_TRUE (isInRow (s, idle));

    s.clickOn (e.startRecordingButton);
    EXPECT_TRUE (isInRow (s, recording));
    EXPECT_EQ (e.recordingIndicator.getTimerInterval(), 800);
    s.runBlocks (30);

    // The dot blinks red and dark red; its timer is ticked here, every 800 ms in the app.
    for (int i = 0; i < 2; ++i)
    {
        const auto wasOn = e.recordingIndicator.blinkOn;
        EXPECT_TRUE (rgbNear (s.recordingDotColour(), wasOn ? juce::Colours::red : juce::Colours::darkred));
        e.recordingIndicator.timerCallback();
        EXPECT_NE (e.recordingIndicator.blinkOn, wasOn);
        EXPECT_TRUE (rgbNear (s.recordingDotColour(), wasOn ? juce::Colours::darkred : juce::Colours::red));
    }

    // A click on the blinking dot reaches the transparent stop button beneath it.
    const auto dotCentre = e.recordingIndicator.getBounds().getCentre();
    ASSERT_EQ (e.getComponentAt (dotCentre), &e.stopRecordingButton);
    s.clickOn (*e.getComponentAt (dotCentre));

    // The save popup opens over the veil, proposing the time of the take.
    EXPECT_TRUE (isInRow (s, saving));
    EXPECT_EQ (e.recordingPopup.fileNameEditor.getText(), "2024_03_05_02-07PM");

    s.clickOn (e.recordingPopup.saveButton);
    EXPECT_TRUE (isInRow (s, idle));

    const auto saved = s.recordings().getChildFile ("2024_03_05_02-07PM.wav");
    EXPECT_EQ (s.savedTakes(), (std::vector<std::string> { "2024_03_05_02-07PM.wav" }));
    EXPECT_TRUE (saved.hasIdenticalContentTo (s.temporaryFile()));

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (saved.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, 30 * blockSize);

    // The same name again keeps both takes.
    s.clickOn (e.startRecordingButton);
    s.runBlocks (5);
    s.clickOn (e.stopRecordingButton);
    s.clickOn (e.recordingPopup.saveButton);
    EXPECT_EQ (s.savedTakes(), (std::vector<std::string> { "2024_03_05_02-07PM.wav", "2024_03_05_02-07PM_1.wav" }));
}

TEST (VanticLegacyUpdatedEditor, StandaloneRecorderByRRefusesBadNamesAndDiscardsKeepingTheTake)
{
    StandaloneEditor s;
    auto& e = *s.editor;

    EXPECT_TRUE (s.key (juce::KeyPress ('r')));
    EXPECT_TRUE (isInRow (s, recording));
    s.runBlocks (20);
    EXPECT_TRUE (s.key (juce::KeyPress ('r')));
    EXPECT_TRUE (isInRow (s, saving));

    // R while the save popup is open does nothing: the record button is shown but disabled.
    EXPECT_TRUE (s.key (juce::KeyPress ('r')));
    EXPECT_TRUE (isInRow (s, saving));
    EXPECT_FALSE (e.recordingManager.isRecording());

    // A name that cannot be a file name writes nothing and keeps the popup open.
    for (const auto* name : { "../take", "a/b", ".hidden" })
    {
        e.recordingPopup.fileNameEditor.setText (name, true);
        s.clickOn (e.recordingPopup.saveButton);
        EXPECT_TRUE (isInRow (s, saving)) << name;
    }

    EXPECT_TRUE (s.savedTakes().empty());

    // CANCEL asks; DELETE closes both and keeps the take where it was.
    s.clickOn (e.recordingPopup.cancelButton);
    EXPECT_TRUE (e.deleteRecordingPopup.isVisible());
    EXPECT_EQ (e.deleteRecordingPopup.getBounds(), e.recordingPopup.getBounds());
    s.clickOn (e.deleteRecordingPopup.deleteButton);

    EXPECT_TRUE (isInRow (s, idle));
    EXPECT_FALSE (e.deleteRecordingPopup.isVisible());
    EXPECT_TRUE (s.temporaryFile().existsAsFile());
    EXPECT_EQ (s.temporaryFile().getFileName(), "TmpRec.wav");
    EXPECT_TRUE (s.savedTakes().empty());

    // A press on the veil closes the confirmation and the save popup: nothing is saved.
    s.key (juce::KeyPress ('r'));
    s.key (juce::KeyPress ('r'));
    s.clickOn (e.recordingPopup.cancelButton);
    ASSERT_TRUE (e.deleteRecordingPopup.isVisible());
    s.clickOn (e.veil);

    EXPECT_TRUE (isInRow (s, idle));
    EXPECT_FALSE (e.deleteRecordingPopup.isVisible());
    EXPECT_TRUE (s.savedTakes().empty());
}

TEST (VanticLegacyUpdatedEditor, StandaloneEditorClosedMidRecordingLeavesNoWriterOnADeletedFile)
{
    StandaloneEditor s;
    s.key (juce::KeyPress ('r'));
    s.runBlocks (10);
    const auto take = s.temporaryFile();
    ASSERT_TRUE (s.processor->recorder.isRecording());
    ASSERT_TRUE (take.existsAsFile());

    s.editor.reset();

    EXPECT_FALSE (s.processor->recorder.isRecording());
    EXPECT_FALSE (take.exists());

    // The device goes on playing; nothing writes a take any more.
    s.runBlocks (10);
    EXPECT_FALSE (take.exists());
}

TEST (VanticLegacyUpdatedEditor, StandaloneMetronomeByKeysFlipsTheBeatDotAndTapsSetTheTempo)
{
    StandaloneEditor s;
    auto& e = *s.editor;
    auto& metronome = s.processor->metronome;
    EXPECT_EQ (e.bpmSlider.getValue(), 120.0);

    EXPECT_TRUE (s.key (juce::KeyPress ('m')));
    EXPECT_TRUE (metronome.getIsPlaying());
    EXPECT_TRUE (e.metronomeIndicator.isVisible());
    EXPECT_TRUE (rgbNear (s.beatDotColour(), juce::Colours::darkblue));

    // 120 BPM: a click ends the first block, then one every 50 blocks of 10 ms.
    for (const auto& [blocks, colour] : { std::pair { 1, juce::Colours::skyblue }, { 1, juce::Colours::skyblue },
                                         { 49, juce::Colours::darkblue }, { 50, juce::Colours::skyblue } })
    {
        s.runThenTick (blocks);
        EXPECT_TRUE (rgbNear (s.beatDotColour(), colour));
    }

    // Two taps half a second of audio apart: the field reads 120 at the next tick.
    e.bpmSlider.setValue (90.0, juce::sendNotificationSync);
    ASSERT_EQ (metronome.getBpm(), 90);
    EXPECT_TRUE (s.key (juce::KeyPress ('t')));
    s.runThenTick (50);
    EXPECT_EQ (e.bpmSlider.getValue(), 90.0);
    EXPECT_TRUE (s.key (juce::KeyPress ('t')));
    s.runThenTick (1);
    EXPECT_EQ (e.bpmSlider.getValue(), 120.0);
    EXPECT_EQ (metronome.getBpm(), 120);

    EXPECT_TRUE (s.key (juce::KeyPress ('m')));
    EXPECT_FALSE (metronome.getIsPlaying());
    EXPECT_FALSE (e.metronomeIndicator.isVisible());

    // With a modifier the letters are other keys.
    using M = juce::ModifierKeys;
    for (const auto mods : { M::shiftModifier, M::ctrlModifier, M::altModifier, M::commandModifier })
        for (const auto letter : { 'r', 'm', 't' })
        {
            EXPECT_FALSE (s.key (juce::KeyPress (letter, mods, 0))) << letter << " " << mods;
            EXPECT_FALSE (metronome.getIsPlaying());
            EXPECT_FALSE (e.recordingManager.isRecording());
        }
}

TEST (VanticLegacyUpdatedEditor, StandaloneToolsAreChildrenOnlyInTheStandaloneApp)
{
    {
        SCOPED_TRACE ("plug-in");
        StandaloneEditor s (juce::AudioProcessor::wrapperType_VST3);
        auto& e = *s.editor;

        for (auto* c : standaloneOnly (e))
            EXPECT_EQ (c->getParentComponent(), nullptr) << c->getName();

        EXPECT_FALSE (e.bottomSection.studioLabel.isVisible());
        EXPECT_EQ (e.studioEnvAttachment, nullptr);
        EXPECT_EQ (e.recordingManager.recorder, nullptr);

        // R, M and T are left to the host; the settings window does not open.
        for (const auto letter : { 'r', 'm', 't' })
            EXPECT_FALSE (s.key (juce::KeyPress (letter))) << letter;

        EXPECT_FALSE (s.processor->recorder.isRecording());
        EXPECT_FALSE (s.processor->metronome.getIsPlaying());

        e.openStandaloneSettings();
        EXPECT_FALSE (e.settingsWindow.isVisible());
        EXPECT_FALSE (e.veil.isVisible());
    }

    {
        SCOPED_TRACE ("stand-alone");
        StandaloneEditor s;
        auto& e = *s.editor;

        for (auto* c : standaloneOnly (e))
            EXPECT_EQ (c->getParentComponent(), s.editor.get()) << c->getName();

        // The popups lie above the veil.
        const auto veilAt = e.getIndexOfChildComponent (&e.veil);
        for (auto* popup : std::initializer_list<juce::Component*> { &e.recordingPopup, &e.deleteRecordingPopup, &e.settingsWindow })
            EXPECT_GT (e.getIndexOfChildComponent (popup), veilAt) << popup->getName();

        EXPECT_TRUE (e.bottomSection.studioLabel.isVisible());
        EXPECT_EQ (e.bottomSection.studioLabel.getText(), "STUDIO");

        // The folder button opens the recordings folder through the manager's opener.
        std::vector<juce::File> opened;
        e.recordingManager.openFolder = [&] (const juce::File& f) { opened.push_back (f); };
        s.clickOn (e.recordingFolderButton);
        EXPECT_EQ (opened, std::vector<juce::File> { s.recordings() });

        // The studio toggle switches "studioEnv".
        auto& studioEnv = *s.processor->apvts.getRawParameterValue (STUDIO_ENV_ID);
        s.clickOn (e.studioEnvButton);
        EXPECT_EQ (studioEnv.load(), 1.0f);
        s.clickOn (e.studioEnvButton);
        EXPECT_EQ (studioEnv.load(), 0.0f);
    }
}

TEST (VanticLegacyUpdatedEditor, StandaloneControlsAndPopupsArePlacedByTheirTables)
{
    StandaloneEditor app;
    auto& e = *app.editor;

    // Without the app's shell the settings window opens with no device panel, and its mute
    // switch is bound to nothing: it flips only itself.
    e.openStandaloneSettings();
    ASSERT_TRUE (e.settingsWindow.isVisible());
    EXPECT_EQ (e.settingsWindow.deviceSelector, nullptr);
    const auto muted = e.settingsWindow.muteToggle.getToggleState();
    app.clickOn (e.settingsWindow.muteToggle);
    EXPECT_NE (e.settingsWindow.muteToggle.getToggleState(), muted);

    for (const auto& [width, height] : { std::pair { 1250, 706 }, { 1000, 565 } })
    {
        e.setSize (width, height);
        ASSERT_EQ (e.getHeight(), height);
        SCOPED_TRACE (juce::String (width) + " x " + juce::String (height));

        const auto W = (float) width, H = (float) height;
        const auto s = 0.029f * H, top = 0.017f * H, cy = top + 0.5f * s, u = 0.85f * s, ty = cy - u + 0.05f * s;
        const auto R = 0.19f * W, M = 0.72f * W, Xb = M + 0.875f * s, Xt = Xb + 1.475f * s, Xg = Xt + 1.3f * s;
        const auto b = 0.0544f * H, folderW = 1.307f * 0.65f * s;

        struct Row { juce::Component* c; FloatPrecision* f; juce::Rectangle<float> expected; };
        const Row rows[] = {
            { &e.startRecordingButton, &e.startRecordingButton, { R, top, s, s } },
            { &e.stopRecordingButton, &e.stopRecordingButton, { R, top, s, s } },
            { &e.recordingIndicator, &e.recordingIndicator, { R + 0.31f * s, top + 0.31f * s, 0.38f * s, 0.38f * s } },
            { &e.recordingFolderButton, &e.recordingFolderButton, { R + 1.1f * s, cy - 0.345f * s, folderW, 0.65f * s } },
            { &e.recordingTooltip, &e.recordingTooltip, { R + 0.75f * s, ty, 10.5f * u, u } },
            { &e.recordingFolderTooltip, &e.recordingFolderTooltip, { R + 1.1f * s + 0.75f * folderW, ty, 10.5f * u, u } },
            { &e.metronomeButton, &e.metronomeButton, { M, top, s, s } },
            { &e.metronomeIndicator, &e.metronomeIndicator, { M - 0.42f * s, cy - 0.15f * s, 0.3f * s, 0.3f * s } },
            { &e.bpmSlider, &e.bpmSlider, { Xb, top, 1.5f * s, s } },
            { &e.tapTempoButton, &e.tapTempoButton, { Xt, cy - 0.45f * s, 0.9f * s, 0.9f * s } },
            { &e.metronomeGainSlider, &e.metronomeGainSlider, { Xg, cy - 0.35f * s, 2.45f * s, 0.7f * s } },
            { &e.metronomeTooltip, &e.metronomeTooltip, { M + 0.75f * s, ty, 11.0f * u, u } },
            { &e.metronomeTempoTooltip, &e.metronomeTempoTooltip, { Xb + 1.125f * s, ty, 5.7f * u, u } },
            { &e.tapTempoTooltip, &e.tapTempoTooltip, { Xt + 0.675f * s, ty, 5.9f * u, u } },
            { &e.metronomeGainTooltip, &e.metronomeGainTooltip, { Xg + 1.8375f * s, ty, 7.5f * u, u } },
            { &e.studioEnvButton, &e.studioEnvButton, { 0.9f * W - 0.5f * b, 0.93f * H - 0.5f * b, b, b } },
            { &e.studioEnvTooltip, &e.studioEnvTooltip, { 0.9f * W - 0.1f * b - 9.0f * u, 0.93f * H - u - 0.2f * b, 9.0f * u, u } },
            { &e.recordingPopup, &e.recordingPopup, { 0.5f * (W - 0.595f * H), 0.325f * H, 0.595f * H, 0.35f * H } },
            { &e.deleteRecordingPopup, &e.deleteRecordingPopup, { 0.5f * (W - 0.595f * H), 0.325f * H, 0.595f * H, 0.35f * H } },
            { &e.settingsWindow, &e.settingsWindow, { 0.5f * (W - 0.95f * H), 0.075f * H, 0.95f * H, 0.85f * H } },
        };

        for (const auto& row : rows)
            EXPECT_TRUE (rectNear (floatBoundsInParent (*row.c, *row.f), row.expected, 0.02f)) << row.c->getName();
    }

    struct Caption { VanticTooltipPopup* tooltip; const char* text; };
    for (const auto& c : { Caption { &e.recordingTooltip, "START/STOP RECORDING [R]" },
                           Caption { &e.recordingFolderTooltip, "OPEN RECORDING FOLDER" },
                           Caption { &e.metronomeTooltip, "START/STOP METRONOME [M]" },
                           Caption { &e.metronomeTempoTooltip, "TEMPO (BPM)" },
                           Caption { &e.tapTempoTooltip, "TAP TEMPO [T]" },
                           Caption { &e.metronomeGainTooltip, "METRONOME GAIN" },
                           Caption { &e.studioEnvTooltip, "STUDIO ENVIRONMENT" } })
        EXPECT_EQ (c.tooltip->caption, c.text);

    // A press on the veil closes the settings window.
    app.clickOn (e.veil);
    EXPECT_FALSE (e.settingsWindow.isVisible());
    EXPECT_FALSE (e.veil.isVisible());
}

TEST (VanticLegacyUpdatedEditor, StandaloneDarkModeRefreshesTheSettingsWindowsLook)
{
    StandaloneEditor s;
    auto& e = *s.editor;
    const auto& look = e.settingsWindow.lookAndFeel;

    struct Id { int colourId; int slot; };
    const Id ids[] = { { juce::ResizableWindow::backgroundColourId, 0 }, { juce::Label::textColourId, 9 },
                       { juce::ListBox::backgroundColourId, 60 }, { juce::ScrollBar::thumbColourId, 81 },
                       { juce::PopupMenu::backgroundColourId, 2 } };

    VanticColors dark, light;
    light.setDarkMode (false);
    ASSERT_TRUE (std::any_of (std::begin (ids), std::end (ids),
                              [&] (const Id& id) { return light.slot (id.slot) != dark.slot (id.slot); }));

    // Light, then dark again, as the shared palette started.
    for (const auto* palette : { &light, &dark })
    {
        e.setDarkModeForLegacyComponents (palette == &dark);

        for (const auto& id : ids)
            EXPECT_EQ (look.findColour (id.colourId), palette->slot (id.slot)) << (palette == &dark) << " " << id.slot;
    }
}

//==============================================================================
TEST (VanticLegacyUpdatedEditor, StandaloneSettingsButtonInTheShellOpensTheDevicePanelOnTheShellsMute)
{
    TestShellWindow shell;
    ASSERT_TRUE (runUntil ([&] { return shell.window->isShowing(); }));
    auto& e = shell.editor();
    auto& holder = shell.holder();
    ASSERT_TRUE (e.isStandalone);
    ASSERT_EQ (e.getParentComponent(), shell.window->getContentComponent());

    click (e.settingsButton, leftButton);
    drainMessages();

    ASSERT_TRUE (e.settingsWindow.isVisible());
    EXPECT_TRUE (e.veil.isVisible());
    ASSERT_NE (e.settingsWindow.deviceSelector, nullptr);
    EXPECT_EQ (&e.settingsWindow.deviceSelector->deviceManager, &holder.deviceManager);
    EXPECT_TRUE (rectNear (floatBounds (e.settingsWindow),
                           VanticStandaloneSettingsWindow::getBoundsInEditor ((float) e.getWidth(), (float) e.getHeight(), true)));
    EXPECT_FALSE (e.settingsWindow.deviceSelector->getBounds().isEmpty());

    // The mute switch sets the shell's input mute and follows it back.
    auto& mute = holder.getMuteInputValue();
    const auto initially = (bool) mute.getValue();
    EXPECT_EQ (e.settingsWindow.muteToggle.getToggleState(), initially);

    click (e.settingsWindow.muteToggle, leftButton);
    EXPECT_EQ ((bool) mute.getValue(), ! initially);

    mute = initially;
    EXPECT_TRUE (runUntil ([&] { return e.settingsWindow.muteToggle.getToggleState() == initially; }));

    // Closed by the veil, opened again: a fresh panel on the device manager's current state.
    juce::Component::SafePointer<VanticDeviceSelector> first (e.settingsWindow.deviceSelector.get());
    click (e.veil, leftButton);
    EXPECT_FALSE (e.settingsWindow.isVisible());
    EXPECT_FALSE (e.veil.isVisible());

    click (e.settingsButton, leftButton);
    EXPECT_TRUE (e.settingsWindow.isVisible());
    EXPECT_EQ (first.getComponent(), nullptr);
    EXPECT_NE (e.settingsWindow.deviceSelector, nullptr);
}

TEST (VanticLegacyUpdatedEditor, StandaloneKeysFromTheShellWindowReachTheEditorWhichKeepsTheFocus)
{
    TestShellWindow shell;
    ASSERT_TRUE (runUntil ([&] { return shell.window->isShowing(); }));
    auto& e = shell.editor();
    e.metronomeManager.stopTimer();
    auto* peer = shell.window->getPeer();
    ASSERT_NE (peer, nullptr);

    // Keys as the keyboard delivers them: to the focused component, then up its parents.
    const auto press = [&] (const juce::KeyPress& key)
    {
        const auto used = peer->handleKeyPress (key);
        drainMessages(); // triggered clicks and the field's Return arrive as messages
        return used;
    };

    // The editor itself holds the focus, so that no button of it takes Return or space.
    ASSERT_TRUE (runUntil ([&] { e.grabKeyboardFocus(); return e.hasKeyboardFocus (false); }));

    EXPECT_TRUE (press (juce::KeyPress ('r')));
    EXPECT_TRUE (e.stopRecordingButton.isVisible());
    EXPECT_TRUE (press (juce::KeyPress ('r')));
    ASSERT_TRUE (e.recordingPopup.isVisible());
    EXPECT_TRUE (e.recordingPopup.fileNameEditor.hasKeyboardFocus (false));

    // Return saves under the proposed name; the focus goes back to the editor.
    press (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_FALSE (e.recordingPopup.isVisible());
    EXPECT_TRUE (e.startRecordingButton.isEnabled());
    EXPECT_TRUE (e.hasKeyboardFocus (false));

    EXPECT_TRUE (press (juce::KeyPress ('m')));
    EXPECT_TRUE (shell.processor().metronome.getIsPlaying());
    EXPECT_TRUE (press (juce::KeyPress ('m')));
    EXPECT_FALSE (shell.processor().metronome.getIsPlaying());
}

TEST (VanticLegacyUpdatedEditor, MuteNotificationHeightReachesTheShellWindowOnlyFromTheStandaloneApp)
{
    TestShellWindow shell;
    ASSERT_TRUE (runUntil ([&] { return shell.window->isShowing(); }));

    StandaloneEditor plugin (juce::AudioProcessor::wrapperType_VST3);
    plugin.editor->setStandaloneMuteNotificationHeightMultiplier (2.5f);
    EXPECT_EQ (shell.window->getMuteNotificationHeightMultiplier(), 1.0f);

    shell.editor().setStandaloneMuteNotificationHeightMultiplier (1.5f);
    EXPECT_EQ (shell.window->getMuteNotificationHeightMultiplier(), 1.5f);
}
