// The framework editor's stand-alone tools, driven through the editor: the recorder, the
// recording popups, the metronome, the studio toggle, the settings window, their keys and
// their places, in the stand-alone app's wrapper and in a plug-in's.

#include "tests/framework/gui/editor/EditorShellSupport.h"
#include "tests/framework/standalone/StandaloneTestSupport.h"
#include "tests/framework/gui/standalone/FakeAudioDevices.h"
#include "framework/gui/standalone/AudioDeviceSettingsPanel.h"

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
            editor->standaloneTools.metronomeManager.stopTimer();
            editor->standaloneTools.recordingPopup.currentTime = [] { return takeTime(); };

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
            editor->standaloneTools.metronomeManager.timerCallback();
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

        juce::File recordings() const { return editor->standaloneTools.recordingManager.recordingsFolder; }
        juce::File temporaryFile() const { return editor->standaloneTools.recordingManager.temporaryFile; }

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
            const auto image = snapshot (editor->standaloneTools.recordingIndicator);
            return image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2);
        }

        juce::Colour beatDotColour()
        {
            const auto image = snapshot (editor->standaloneTools.metronomeIndicator);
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
                                   e.standaloneTools.startRecordingButton.isVisible(), e.standaloneTools.startRecordingButton.isEnabled(),
                                   e.standaloneTools.stopRecordingButton.isVisible(), e.standaloneTools.stopRecordingButton.isEnabled(),
                                   e.standaloneTools.recordingIndicator.isVisible() && e.standaloneTools.recordingIndicator.isTimerRunning(),
                                   e.standaloneTools.recordingFolderButton.isEnabled(), e.standaloneTools.recordingPopup.isVisible(),
                                   e.standaloneTools.recordingPopupControls.veil.isVisible() };

        const auto flags = [] (const RecorderRow& r) {
            return juce::String (r.recordVisible ? "R" : "r") + (r.recordEnabled ? "E" : "e") + (r.stopVisible ? " S" : " s")
                   + (r.stopEnabled ? "E" : "e") + (r.dotBlinking ? " D" : " d") + (r.folderEnabled ? " F" : " f")
                   + (r.savePopup ? " P" : " p") + (r.veil ? " V" : " v");
        };

        if (flags (actual) != flags (row))
            return testing::AssertionFailure() << flags (actual) << " instead of " << flags (row) << " (" << row.name << ")";

        if (e.standaloneTools.recordingManager.isRecording() != (&row == &recording))
            return testing::AssertionFailure() << "the recorder is " << (e.standaloneTools.recordingManager.isRecording() ? "on" : "off")
                                               << " (" << row.name << ")";

        return testing::AssertionSuccess();
    }
}

//==============================================================================
TEST (VanticLegacyUpdatedEditor, StandaloneRecorderWalksItsTableByClicksAndSavesThroughThePopup)
{
    // The fixture opens the editor in the stand-alone wrapper with an empty recordings folder, and
    // every take below is counted in blocks of 441 samples.
    StandaloneEditor s;
    auto& e = *s.editor;
    EXPECT_TRUE (isInRow (s, idle));

    // clickOn drains the message queue after the click, so the recorder has started by the time
    // the row is checked.
    s.clickOn (e.standaloneTools.startRecordingButton);
    EXPECT_TRUE (isInRow (s, recording));
    // The indicator's timer runs only while recording, at 800 ms, which is what makes isInRow
    // count the dot as blinking.
    EXPECT_EQ (e.standaloneTools.recordingIndicator.getTimerInterval(), 800);
    // 30 blocks of 441 samples are 13230 samples, the length the saved file must have further
    // down.
    s.runBlocks (30);

    // The dot blinks red and dark red; its timer is ticked here, every 800 ms in the app.
    for (int i = 0; i < 2; ++i)
    {
        // The blink state is read before rendering, so the expected colour follows whichever phase
        // the dot starts in, and two rounds cover both transitions.
        const auto wasOn = e.standaloneTools.recordingIndicator.blinkOn;
        EXPECT_TRUE (rgbNear (s.recordingDotColour(), wasOn ? juce::Colours::red : juce::Colours::darkred));
        e.standaloneTools.recordingIndicator.timerCallback();
        EXPECT_NE (e.standaloneTools.recordingIndicator.blinkOn, wasOn);
        EXPECT_TRUE (rgbNear (s.recordingDotColour(), wasOn ? juce::Colours::darkred : juce::Colours::red));
    }

    // A click on the blinking dot reaches the transparent stop button beneath it.
    const auto dotCentre = e.standaloneTools.recordingIndicator.getBounds().getCentre();
    // The hit test at the dot's centre returns the stop button, so the indicator does not take the
    // click there.
    ASSERT_EQ (e.getComponentAt (dotCentre), &e.standaloneTools.stopRecordingButton);
    s.clickOn (*e.getComponentAt (dotCentre));

    // The save popup opens over the veil, proposing the time of the take.
    EXPECT_TRUE (isInRow (s, saving));
    // The proposed name comes from the currentTime hook set in StandaloneEditor, not from the real
    // clock, so it is the same on every run.
    EXPECT_EQ (e.standaloneTools.recordingPopup.fileNameEditor.getText(), "2024_03_05_02-07PM");

    // Saving returns every control to the idle row, including the veil, which is hidden again.
    s.clickOn (e.standaloneTools.recordingPopup.saveButton);
    EXPECT_TRUE (isInRow (s, idle));

    const auto saved = s.recordings().getChildFile ("2024_03_05_02-07PM.wav");
    EXPECT_EQ (s.savedTakes(), (std::vector<std::string> { "2024_03_05_02-07PM.wav" }));
    // After a save the temporary take no longer exists, so a later take cannot pick up its
    // samples.
    EXPECT_FALSE (s.temporaryFile().exists());

    juce::WavAudioFormat wav;
    // The stream is released to the reader, and passing true has the reader delete it if opening
    // fails, so no path leaks it.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (saved.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    // 30 × 441 = 13230: every sample fed while recording was written, none dropped and none added.
    EXPECT_EQ (reader->lengthInSamples, 30 * blockSize);

    // The same name again keeps both takes.
    s.clickOn (e.standaloneTools.startRecordingButton);
    // A second take of 5 blocks; the clock hook gives the same proposed name, so the save has to
    // avoid the existing file.
    s.runBlocks (5);
    s.clickOn (e.standaloneTools.stopRecordingButton);
    s.clickOn (e.standaloneTools.recordingPopup.saveButton);
    // The second file gets "_1" before the extension instead of overwriting the first; the sorting
    // in savedTakes puts the plain name first.
    EXPECT_EQ (s.savedTakes(), (std::vector<std::string> { "2024_03_05_02-07PM.wav", "2024_03_05_02-07PM_1.wav" }));
}

TEST (VanticLegacyUpdatedEditor, StandaloneRecorderByRRefusesBadNamesDiscardsOnDeleteAndKeepsOnAVeilPress)
{
    StandaloneEditor s;
    auto& e = *s.editor;

    // A plain R returns true, meaning the editor used the key, and it starts the recorder as the
    // record button's click would.
    EXPECT_TRUE (s.key (juce::KeyPress ('r')));
    EXPECT_TRUE (isInRow (s, recording));
    s.runBlocks (20);
    // A second R stops the take and opens the save popup, as the stop button does.
    EXPECT_TRUE (s.key (juce::KeyPress ('r')));
    EXPECT_TRUE (isInRow (s, saving));

    // R while the save popup is open does nothing: the record button is shown but disabled.
    EXPECT_TRUE (s.key (juce::KeyPress ('r')));
    EXPECT_TRUE (isInRow (s, saving));
    EXPECT_FALSE (e.standaloneTools.recordingManager.isRecording());

    // A name that cannot be a file name writes nothing and keeps the popup open.
    for (const auto* name : { "../take", "a/b", ".hidden" })
    {
        // setText with true sends a change notification, so the popup sees the name as if it had
        // been typed.
        e.standaloneTools.recordingPopup.fileNameEditor.setText (name, true);
        s.clickOn (e.standaloneTools.recordingPopup.saveButton);
        // Each refused name leaves the editor in the saving row; the name is streamed so that a
        // failure shows which one got through.
        EXPECT_TRUE (isInRow (s, saving)) << name;
    }

    // None of the three names wrote a file anywhere in the recordings folder.
    EXPECT_TRUE (s.savedTakes().empty());

    // CANCEL asks; DELETE closes both and deletes the take, as the user chose.
    s.clickOn (e.standaloneTools.recordingPopup.cancelButton);
    // CANCEL does not discard by itself: it opens a confirmation at the save popup's bounds, and
    // the take's temporary file is still there.
    EXPECT_TRUE (e.standaloneTools.deleteRecordingPopup.isVisible());
    EXPECT_EQ (e.standaloneTools.deleteRecordingPopup.getBounds(), e.standaloneTools.recordingPopup.getBounds());
    EXPECT_TRUE (s.temporaryFile().existsAsFile());
    s.clickOn (e.standaloneTools.deleteRecordingPopup.deleteButton);

    // After DELETE the recorder is idle, the temporary file is gone and nothing was saved.
    EXPECT_TRUE (isInRow (s, idle));
    EXPECT_FALSE (e.standaloneTools.deleteRecordingPopup.isVisible());
    EXPECT_FALSE (s.temporaryFile().exists());
    EXPECT_TRUE (s.savedTakes().empty());

    // A press on the veil closes the confirmation and the save popup, which is no choice to
    // discard: the take is kept under the name proposed.
    s.key (juce::KeyPress ('r'));
    s.runBlocks (7);
    s.key (juce::KeyPress ('r'));
    s.clickOn (e.standaloneTools.recordingPopup.cancelButton);
    ASSERT_TRUE (e.standaloneTools.deleteRecordingPopup.isVisible());
    s.clickOn (e.standaloneTools.recordingPopupControls.veil);

    EXPECT_TRUE (isInRow (s, idle));
    EXPECT_FALSE (e.standaloneTools.deleteRecordingPopup.isVisible());
    // ASSERT rather than EXPECT, because the next line reads this file.
    ASSERT_EQ (s.savedTakes(), (std::vector<std::string> { "2024_03_05_02-07PM.wav" }));
    // 7 × 441 = 3087 samples: the whole take, as recorded.
    EXPECT_EQ (standalonetest::readWav (s.recordings().getChildFile ("2024_03_05_02-07PM.wav")).samples.getNumSamples(), 7 * blockSize);
    EXPECT_FALSE (s.temporaryFile().exists());
}

TEST (VanticLegacyUpdatedEditor, StandaloneEditorClosedMidRecordingKeepsTheWholeTakeAndLeavesNoWriter)
{
    StandaloneEditor s;
    s.key (juce::KeyPress ('r'));
    s.runBlocks (10);
    // Both file handles are copied now because the fixture's getters read them through the editor,
    // which is destroyed next.
    const auto take = s.temporaryFile();
    const auto recordings = s.recordings();
    ASSERT_TRUE (s.processor->recorder.isRecording());
    ASSERT_TRUE (take.existsAsFile());

    // The editor is destroyed while the recorder is still running.
    s.editor.reset();

    // The take ended, then went into the recordings folder under its default name.
    EXPECT_FALSE (s.processor->recorder.isRecording());
    EXPECT_FALSE (take.exists());
    const auto kept = recordings.findChildFiles (juce::File::findFiles, false, "*.wav");
    ASSERT_EQ (kept.size(), 1);
    // 10 × 441 = 4410 samples: every block fed before closing is in the kept take.
    EXPECT_EQ (standalonetest::readWav (kept[0]).samples.getNumSamples(), 10 * blockSize);

    // The device goes on playing; nothing writes a take any more.
    s.runBlocks (10);
    EXPECT_FALSE (take.exists());
    // The size is unchanged after ten more blocks, so nothing appends to the kept file once the
    // editor is gone.
    EXPECT_EQ (kept[0].getSize(), recordings.findChildFiles (juce::File::findFiles, false, "*.wav")[0].getSize());
}

TEST (VanticLegacyUpdatedEditor, StandaloneMetronomeByKeysFlipsTheBeatDotAndTapsSetTheTempo)
{
    StandaloneEditor s;
    auto& e = *s.editor;
    auto& metronome = s.processor->metronome;
    // The tempo field starts at 120 BPM, the tempo the beat timing below is counted at.
    EXPECT_EQ (e.standaloneTools.bpmSlider.getValue(), 120.0);

    // M starts the metronome and shows the beat dot, dark blue before any click has sounded.
    EXPECT_TRUE (s.key (juce::KeyPress ('m')));
    EXPECT_TRUE (metronome.getIsPlaying());
    EXPECT_TRUE (e.standaloneTools.metronomeIndicator.isVisible());
    EXPECT_TRUE (rgbNear (s.beatDotColour(), juce::Colours::darkblue));

    // 120 BPM: a click ends the first block, then one every 50 blocks of 10 ms.
    for (const auto& [blocks, colour] : { std::pair { 1, juce::Colours::skyblue }, { 1, juce::Colours::skyblue }, { 49, juce::Colours::darkblue }, { 50, juce::Colours::skyblue } })
    {
        // The runs add up to 1, 2, 51 and 101 blocks, which hold one, one, two and three clicks;
        // the dot flips at each click, so it reads sky, sky, dark, sky.
        s.runThenTick (blocks);
        EXPECT_TRUE (rgbNear (s.beatDotColour(), colour));
    }

    // Two taps half a second of audio apart: the field reads 120 at the next tick.
    e.standaloneTools.bpmSlider.setValue (90.0, juce::sendNotificationSync);
    ASSERT_EQ (metronome.getBpm(), 90);
    // The first tap alone measures no interval, so after 50 blocks and a tick the field still
    // reads 90.
    EXPECT_TRUE (s.key (juce::KeyPress ('t')));
    s.runThenTick (50);
    EXPECT_EQ (e.standaloneTools.bpmSlider.getValue(), 90.0);
    // The taps are 50 blocks apart, 22050 samples or 0.5 s at 44.1 kHz, and 60 / 0.5 gives 120
    // BPM.
    EXPECT_TRUE (s.key (juce::KeyPress ('t')));
    s.runThenTick (1);
    EXPECT_EQ (e.standaloneTools.bpmSlider.getValue(), 120.0);
    // The tapped tempo reaches the metronome as well as the field.
    EXPECT_EQ (metronome.getBpm(), 120);

    // A second M stops the metronome and hides the beat dot.
    EXPECT_TRUE (s.key (juce::KeyPress ('m')));
    EXPECT_FALSE (metronome.getIsPlaying());
    EXPECT_FALSE (e.standaloneTools.metronomeIndicator.isVisible());

    // With a modifier the letters are other keys.
    using M = juce::ModifierKeys;
    // Each modifier alone, with each of the three letters: the editor refuses the key and neither
    // the metronome nor the recorder starts.
    for (const auto mods : { M::shiftModifier, M::ctrlModifier, M::altModifier, M::commandModifier })
        for (const auto letter : { 'r', 'm', 't' })
        {
            EXPECT_FALSE (s.key (juce::KeyPress (letter, mods, 0))) << letter << " " << mods;
            EXPECT_FALSE (metronome.getIsPlaying());
            EXPECT_FALSE (e.standaloneTools.recordingManager.isRecording());
        }
}

TEST (VanticLegacyUpdatedEditor, StandaloneToolsAreChildrenOnlyInTheStandaloneApp)
{
    {
        SCOPED_TRACE ("plug-in");
        // The same fixture, prepared and opened the same way, but in a VST3 wrapper.
        StandaloneEditor s (juce::AudioProcessor::wrapperType_VST3);
        auto& e = *s.editor;

        // Every component that standaloneOnly returns stays out of the component tree in the
        // plug-in.
        for (auto* c : standaloneOnly (e))
            EXPECT_EQ (c->getParentComponent(), nullptr) << c->getName();

        // In the plug-in there is no studio label, no attachment for the studio toggle and no
        // recorder bound to the recording manager.
        EXPECT_FALSE (e.bottomSection.studioLabel.isVisible());
        EXPECT_EQ (e.standaloneTools.studioEnvAttachment, nullptr);
        EXPECT_EQ (e.standaloneTools.recordingManager.recorder, nullptr);

        // R, M and T are left to the host; the settings window does not open.
        for (const auto letter : { 'r', 'm', 't' })
            EXPECT_FALSE (s.key (juce::KeyPress (letter))) << letter;

        EXPECT_FALSE (s.processor->recorder.isRecording());
        EXPECT_FALSE (s.processor->metronome.getIsPlaying());

        // openStandaloneSettings does nothing in the plug-in: neither the window nor the veil
        // shows.
        e.openStandaloneSettings();
        EXPECT_FALSE (e.settingsWindow.isVisible());
        EXPECT_FALSE (e.veil.isVisible());
    }

    {
        SCOPED_TRACE ("stand-alone");
        StandaloneEditor s;
        auto& e = *s.editor;

        // In the stand-alone app the same components are direct children of the editor.
        for (auto* c : standaloneOnly (e))
            EXPECT_EQ (c->getParentComponent(), s.editor.get()) << c->getName();

        // The popups lie above the veil.
        const auto veilAt = e.getIndexOfChildComponent (&e.veil);
        for (auto* popup : std::initializer_list<juce::Component*> { &e.standaloneTools.recordingPopup, &e.standaloneTools.deleteRecordingPopup, &e.settingsWindow })
            EXPECT_GT (e.getIndexOfChildComponent (popup), veilAt) << popup->getName();

        EXPECT_TRUE (e.bottomSection.studioLabel.isVisible());
        EXPECT_EQ (e.bottomSection.studioLabel.getText(), "STUDIO");

        // The folder button opens the recordings folder through the manager's opener.
        std::vector<juce::File> opened;
        // The opener is swapped for a recorder of calls, so the click opens nothing on the
        // desktop.
        e.standaloneTools.recordingManager.openFolder = [&] (const juce::File& f) { opened.push_back (f); };
        s.clickOn (e.standaloneTools.recordingFolderButton);
        EXPECT_EQ (opened, std::vector<juce::File> { s.recordings() });

        // The studio toggle switches "studioEnv".
        auto& studioEnv = *s.processor->apvts.getRawParameterValue (STUDIO_ENV_ID);
        s.clickOn (e.standaloneTools.studioEnvButton);
        EXPECT_EQ (studioEnv.load(), 1.0f);
        s.clickOn (e.standaloneTools.studioEnvButton);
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
    // The mute toggle starts in whichever state and must flip on a click even though it is bound
    // to no value.
    const auto muted = e.settingsWindow.muteToggle.getToggleState();
    app.clickOn (e.settingsWindow.muteToggle);
    EXPECT_NE (e.settingsWindow.muteToggle.getToggleState(), muted);

    // Both sizes lie on the ratio: 1250 × 0.565 rounds to 706 and 1000 × 0.565 is 565.
    for (const auto& [width, height] : { std::pair { 1250, 706 }, { 1000, 565 } })
    {
        e.setSize (width, height);
        // The editor keeps the requested height, so the expected rectangles, which are all derived
        // from H, hold.
        ASSERT_EQ (e.getHeight(), height);
        SCOPED_TRACE (juce::String (width) + " x " + juce::String (height));

        const auto W = (float) width, H = (float) height;
        // s is the button side, top its y, cy the bar's centre line, u the tooltip height and ty
        // the tooltips' top; at 706, s ≈ 20.47, top ≈ 12.0, cy ≈ 22.24 and u ≈ 17.40.
        const auto s = 0.029f * H, top = 0.017f * H, cy = top + 0.5f * s, u = 0.85f * s, ty = cy - u + 0.05f * s;
        // R and M anchor the recorder and metronome groups at 0.19 W and 0.72 W (237.5 and 900 at
        // 1250); the tempo field, tap button and gain slider then follow M in steps measured in s.
        const auto R = 0.19f * W, M = 0.72f * W, Xb = M + 0.875f * s, Xt = Xb + 1.475f * s, Xg = Xt + 1.3f * s;
        // b is the studio toggle's side; the folder button is 1.307 times as wide as its 0.65 s
        // height.
        const auto b = 0.0544f * H, folderW = 1.307f * 0.65f * s;

        // Each control is given twice, as a Component for its name and as a FloatPrecision, the
        // form floatBoundsInParent takes.
        struct Row
        {
            juce::Component* c;
            FloatPrecision* f;
            juce::Rectangle<float> expected;
        };
        // The save popup and the delete confirmation share one rectangle; at 706 it is about 420 ×
        // 247 at (415, 229). The settings window is 0.95 H by 0.85 H, centred across the width.
        const Row rows[] = {
            { &e.standaloneTools.startRecordingButton, &e.standaloneTools.startRecordingButton, { R, top, s, s } },
            { &e.standaloneTools.stopRecordingButton, &e.standaloneTools.stopRecordingButton, { R, top, s, s } },
            { &e.standaloneTools.recordingIndicator, &e.standaloneTools.recordingIndicator, { R + 0.31f * s, top + 0.31f * s, 0.38f * s, 0.38f * s } },
            { &e.standaloneTools.recordingFolderButton, &e.standaloneTools.recordingFolderButton, { R + 1.1f * s, cy - 0.345f * s, folderW, 0.65f * s } },
            { &e.standaloneTools.recordingTooltip, &e.standaloneTools.recordingTooltip, { R + 0.75f * s, ty, 10.5f * u, u } },
            { &e.standaloneTools.recordingFolderTooltip, &e.standaloneTools.recordingFolderTooltip, { R + 1.1f * s + 0.75f * folderW, ty, 10.5f * u, u } },
            { &e.standaloneTools.metronomeButton, &e.standaloneTools.metronomeButton, { M, top, s, s } },
            { &e.standaloneTools.metronomeIndicator, &e.standaloneTools.metronomeIndicator, { M - 0.42f * s, cy - 0.15f * s, 0.3f * s, 0.3f * s } },
            { &e.standaloneTools.bpmSlider, &e.standaloneTools.bpmSlider, { Xb, top, 1.5f * s, s } },
            { &e.standaloneTools.tapTempoButton, &e.standaloneTools.tapTempoButton, { Xt, cy - 0.45f * s, 0.9f * s, 0.9f * s } },
            { &e.standaloneTools.metronomeGainSlider, &e.standaloneTools.metronomeGainSlider, { Xg, cy - 0.35f * s, 2.45f * s, 0.7f * s } },
            { &e.standaloneTools.metronomeTooltip, &e.standaloneTools.metronomeTooltip, { M + 0.75f * s, ty, 11.0f * u, u } },
            { &e.standaloneTools.metronomeTempoTooltip, &e.standaloneTools.metronomeTempoTooltip, { Xb + 1.125f * s, ty, 5.7f * u, u } },
            { &e.standaloneTools.tapTempoTooltip, &e.standaloneTools.tapTempoTooltip, { Xt + 0.675f * s, ty, 5.9f * u, u } },
            { &e.standaloneTools.metronomeGainTooltip, &e.standaloneTools.metronomeGainTooltip, { Xg + 1.8375f * s, ty, 7.5f * u, u } },
            { &e.standaloneTools.studioEnvButton, &e.standaloneTools.studioEnvButton, { 0.9f * W - 0.5f * b, 0.93f * H - 0.5f * b, b, b } },
            { &e.standaloneTools.studioEnvTooltip, &e.standaloneTools.studioEnvTooltip, { 0.9f * W - 0.1f * b - 9.0f * u, 0.93f * H - u - 0.2f * b, 9.0f * u, u } },
            { &e.standaloneTools.recordingPopup, &e.standaloneTools.recordingPopup, { 0.5f * (W - 0.595f * H), 0.325f * H, 0.595f * H, 0.35f * H } },
            { &e.standaloneTools.deleteRecordingPopup, &e.standaloneTools.deleteRecordingPopup, { 0.5f * (W - 0.595f * H), 0.325f * H, 0.595f * H, 0.35f * H } },
            { &e.settingsWindow, &e.settingsWindow, { 0.5f * (W - 0.95f * H), 0.075f * H, 0.95f * H, 0.85f * H } },
        };

        // Every row is checked at both sizes, and a failure names the control.
        for (const auto& row : rows)
            EXPECT_TRUE (rectNear (floatBoundsInParent (*row.c, *row.f), row.expected, 0.02f)) << row.c->getName();
    }

    // Each tooltip is paired with its exact caption; the letters in brackets are the keys the
    // other tests press.
    struct Caption
    {
        VanticTooltipPopup* tooltip;
        const char* text;
    };
    for (const auto& c : { Caption { &e.standaloneTools.recordingTooltip, "START/STOP RECORDING [R]" },
                           Caption { &e.standaloneTools.recordingFolderTooltip, "OPEN RECORDING FOLDER" },
                           Caption { &e.standaloneTools.metronomeTooltip, "START/STOP METRONOME [M]" },
                           Caption { &e.standaloneTools.metronomeTempoTooltip, "TEMPO (BPM)" },
                           Caption { &e.standaloneTools.tapTempoTooltip, "TAP TEMPO [T]" },
                           Caption { &e.standaloneTools.metronomeGainTooltip, "METRONOME GAIN" },
                           Caption { &e.standaloneTools.studioEnvTooltip, "STUDIO ENVIRONMENT" } })
        EXPECT_EQ (c.tooltip->caption, c.text);

    // A press on the veil closes the settings window.
    app.clickOn (e.veil);
    // Closing by the veil hides the window and the veil together.
    EXPECT_FALSE (e.settingsWindow.isVisible());
    EXPECT_FALSE (e.veil.isVisible());
}

TEST (VanticLegacyUpdatedEditor, StandaloneDarkModeRefreshesTheSettingsWindowsLook)
{
    StandaloneEditor s;
    auto& e = *s.editor;
    // Only a reference is kept, so findColour reads the look as it stands after each switch.
    const auto& look = e.settingsWindow.lookAndFeel;

    struct Id
    {
        int colourId;
        int slot;
    };
    // Each entry pairs a JUCE colour id with the VanticColors slot whose colour the look must hold
    // for it.
    const Id ids[] = { { juce::ResizableWindow::backgroundColourId, 0 }, { juce::Label::textColourId, 9 }, { juce::ListBox::backgroundColourId, 60 }, { juce::ScrollBar::thumbColourId, 81 }, { juce::PopupMenu::backgroundColourId, 2 } };

    // dark keeps the palette's starting mode; light is switched off dark mode.
    VanticColors dark, light;
    light.setDarkMode (false);
    // At least one slot has to differ between the palettes, otherwise the loop could not tell
    // whether the look was refreshed.
    ASSERT_TRUE (std::any_of (std::begin (ids), std::end (ids),
                              [&] (const Id& id) { return light.slot (id.slot) != dark.slot (id.slot); }));

    // Light, then dark again, as the shared palette started.
    for (const auto* palette : { &light, &dark })
    {
        // true is passed only for the dark palette, so the look goes light and then back to dark.
        e.setDarkModeForLegacyComponents (palette == &dark);

        for (const auto& id : ids)
            EXPECT_EQ (look.findColour (id.colourId), palette->slot (id.slot)) << (palette == &dark) << " " << id.slot;
    }
}

//==============================================================================
TEST (VanticLegacyUpdatedEditor, StandaloneSettingsButtonInTheShellOpensTheDevicePanelOnTheShellsMute)
{
    // The shell builds the app's window, device holder and editor; runUntil pumps messages until
    // the window shows.
    TestShellWindow shell;
    ASSERT_TRUE (runUntil ([&] { return shell.window->isShowing(); }));
    auto& e = shell.editor();
    auto& holder = shell.holder();
    // The editor is the stand-alone one and sits directly in the window's content, as the app
    // places it.
    ASSERT_TRUE (e.isStandalone);
    ASSERT_EQ (e.getParentComponent(), shell.window->getContentComponent());

    click (e.settingsButton, leftButton);
    drainMessages();

    ASSERT_TRUE (e.settingsWindow.isVisible());
    EXPECT_TRUE (e.veil.isVisible());
    ASSERT_NE (e.settingsWindow.deviceSelector, nullptr);
    // Compared by address: the panel works on the holder's own device manager, not on a copy.
    EXPECT_EQ (&e.settingsWindow.deviceSelector->deviceManager, &holder.deviceManager);
    // The window's bounds are the ones its own static rule gives for the editor's current size.
    EXPECT_TRUE (rectNear (floatBounds (e.settingsWindow),
                           VanticStandaloneSettingsWindow::getBoundsInEditor ((float) e.getWidth(), (float) e.getHeight(), true)));
    EXPECT_FALSE (e.settingsWindow.deviceSelector->getBounds().isEmpty());

    // The mute switch sets the shell's input mute and follows it back.
    auto& mute = holder.getMuteInputValue();
    // The starting mute state is read, so the test holds whichever state the shell starts in.
    const auto initially = (bool) mute.getValue();
    EXPECT_EQ (e.settingsWindow.muteToggle.getToggleState(), initially);

    // No drain here: the click sets the shell's Value straight away.
    click (e.settingsWindow.muteToggle, leftButton);
    EXPECT_EQ ((bool) mute.getValue(), ! initially);

    // Set from outside, the Value reaches the toggle only through the message loop, hence
    // runUntil.
    mute = initially;
    EXPECT_TRUE (runUntil ([&] { return e.settingsWindow.muteToggle.getToggleState() == initially; }));

    // Closed by the veil, opened again: a fresh panel on the device manager's current state.
    juce::Component::SafePointer<VanticDeviceSelector> first (e.settingsWindow.deviceSelector.get());
    click (e.veil, leftButton);
    EXPECT_FALSE (e.settingsWindow.isVisible());
    EXPECT_FALSE (e.veil.isVisible());

    click (e.settingsButton, leftButton);
    EXPECT_TRUE (e.settingsWindow.isVisible());
    // The first panel is gone after the reopen, and a new one has been built in its place.
    EXPECT_EQ (first.getComponent(), nullptr);
    EXPECT_NE (e.settingsWindow.deviceSelector, nullptr);
}

TEST (VanticLegacyUpdatedEditor, StandaloneKeysFromTheShellWindowReachTheEditorWhichKeepsTheFocus)
{
    TestShellWindow shell;
    ASSERT_TRUE (runUntil ([&] { return shell.window->isShowing(); }));
    auto& e = shell.editor();
    // The metronome manager's timer is stopped, so no tick touches the state during the key
    // presses.
    e.standaloneTools.metronomeManager.stopTimer();
    // handleKeyPress on the peer delivers a key as the platform would, starting at the focused
    // component.
    auto* peer = shell.window->getPeer();
    ASSERT_NE (peer, nullptr);

    // A card runs, so R records.
    fakeaudio::DeviceLog log;
    fakeaudio::DeviceSpec card;
    card.name = "Card";
    ASSERT_EQ (fakeaudio::openCard (shell.holder().deviceManager, log, card), "");

    // Keys as the keyboard delivers them: to the focused component, then up its parents.
    const auto press = [&] (const juce::KeyPress& key) {
        const auto used = peer->handleKeyPress (key);
        drainMessages(); // triggered clicks and the field's Return arrive as messages
        return used;
    };

    // The editor itself holds the focus, so that no button of it takes Return or space.
    ASSERT_TRUE (runUntil ([&] { e.grabKeyboardFocus(); return e.hasKeyboardFocus (false); }));

    EXPECT_TRUE (press (juce::KeyPress ('r')));
    EXPECT_TRUE (e.standaloneTools.stopRecordingButton.isVisible());
    EXPECT_TRUE (press (juce::KeyPress ('r')));
    ASSERT_TRUE (e.standaloneTools.recordingPopup.isVisible());
    // The save popup puts the focus in its name field, so the Return below goes to the field.
    EXPECT_TRUE (e.standaloneTools.recordingPopup.fileNameEditor.hasKeyboardFocus (false));

    // Return saves under the proposed name; the focus goes back to the editor.
    press (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_FALSE (e.standaloneTools.recordingPopup.isVisible());
    EXPECT_TRUE (e.standaloneTools.startRecordingButton.isEnabled());
    EXPECT_TRUE (e.hasKeyboardFocus (false));

    // With the focus back on the editor, M through the peer reaches its key handling.
    EXPECT_TRUE (press (juce::KeyPress ('m')));
    EXPECT_TRUE (shell.processor().metronome.getIsPlaying());
    EXPECT_TRUE (press (juce::KeyPress ('m')));
    EXPECT_FALSE (shell.processor().metronome.getIsPlaying());
}

TEST (VanticLegacyUpdatedEditor, StandaloneRateChangeInTheSettingsEndsTheTakeAndTheSavePopupSaysWhy)
{
    // The app's shell on a card of two rates. A take runs at 44.1 kHz; the user picks 96 kHz
    // in the settings window; the editor's timer ticks.
    TestShellWindow shell;
    ASSERT_TRUE (runUntil ([&] { return shell.window->isShowing(); }));
    auto& e = shell.editor();
    auto& holder = shell.holder();
    // The metronome manager's timer is stopped here as well, so only the explicit call below does
    // the timer work.
    e.standaloneTools.metronomeManager.stopTimer();

    fakeaudio::DeviceLog log;
    fakeaudio::DeviceSpec card;
    card.name = "Card";
    // Two rates, so the settings window can move the running device from one to the other.
    card.rates = { 44100.0, 96000.0 };
    ASSERT_EQ (fakeaudio::openCard (holder.deviceManager, log, card), "");

    auto& tools = e.standaloneTools;
    // The folder is emptied, so exactly one file can appear in it.
    const auto recordings = tools.recordingManager.recordingsFolder;
    recordings.deleteRecursively();
    recordings.createDirectory();

    ASSERT_TRUE (e.keyPressed (juce::KeyPress ('r')));
    drainMessages();
    ASSERT_TRUE (tools.recordingManager.isRecording());

    // The device's blocks, as its callback would bring them.
    juce::AudioBuffer<float> block (2, 256);
    juce::MidiBuffer midi;
    const auto runBlocks = [&] (int count) {
        for (int i = 0; i < count; ++i)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int n = 0; n < 256; ++n)
                    block.setSample (ch, n, 0.3f * std::sin (0.0314f * (float) n));

            shell.processor().processBlock (block, midi);
        }
    };

    // 20 × 256 = 5120 samples recorded at 44.1 kHz.
    runBlocks (20);

    click (e.settingsButton, leftButton);
    drainMessages();
    ASSERT_TRUE (e.settingsWindow.isVisible());
    ASSERT_NE (e.settingsWindow.deviceSelector, nullptr);
    // Both the panel and its rate box are checked before use, because the box is reached through
    // two pointers.
    auto* panel = e.settingsWindow.deviceSelector->settingsPanel.get();
    ASSERT_TRUE (panel != nullptr && panel->sampleRateBox != nullptr);
    // A synchronous notification, so the device has switched before the assertion reads its rate.
    panel->sampleRateBox->setSelectedId (96000, juce::sendNotificationSync);
    ASSERT_EQ (holder.deviceManager.getCurrentAudioDevice()->getCurrentSampleRate(), 96000.0);
    // Ten more blocks at the new rate, which must not end up in the take.
    runBlocks (10);

    // The editor's timer work, run by hand here, is what ends the take and opens the popup.
    e.baseTimerCallbacks();
    drainMessages();

    // Stopped as by the user: the dot is off, and the save popup lies over the settings
    // window and says why.
    EXPECT_FALSE (tools.recordingManager.isRecording());
    EXPECT_FALSE (tools.recordingIndicator.isVisible());
    ASSERT_TRUE (tools.recordingPopup.isVisible());
    EXPECT_TRUE (tools.recordingPopup.refusalLine.isShowing());
    EXPECT_EQ (tools.recordingPopup.refusalLine.getText(), RecordingManager::deviceChangedEnding);
    EXPECT_TRUE (e.settingsWindow.isVisible());
    // The popup lies in front of the settings window in child order, not only in front of the
    // veil.
    EXPECT_GT (e.getIndexOfChildComponent (&tools.recordingPopup), e.getIndexOfChildComponent (&e.settingsWindow));

    // Return saves the take under the proposed name, whole at 44.1 kHz; the settings window
    // stays over its veil.
    auto* peer = shell.window->getPeer();
    ASSERT_NE (peer, nullptr);
    ASSERT_TRUE (tools.recordingPopup.fileNameEditor.hasKeyboardFocus (false));
    // Return in the focused name field saves under the proposed name.
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    drainMessages();

    EXPECT_FALSE (tools.recordingPopup.isVisible());
    EXPECT_TRUE (e.settingsWindow.isVisible());
    EXPECT_TRUE (e.veil.isVisible());

    const auto saved = recordings.findChildFiles (juce::File::findFiles, false, "*.wav");
    ASSERT_EQ (saved.size(), 1);
    const auto content = standalonetest::readWav (saved[0]);
    // The file keeps the take's rate and exactly 5120 samples: none of the 10 blocks played after
    // the switch are in it.
    EXPECT_EQ (content.sampleRate, 44100.0);
    EXPECT_EQ (content.samples.getNumSamples(), 20 * 256);
}

TEST (VanticLegacyUpdatedEditor, MuteNotificationHeightReachesTheShellWindowOnlyFromTheStandaloneApp)
{
    TestShellWindow shell;
    ASSERT_TRUE (runUntil ([&] { return shell.window->isShowing(); }));

    // A plug-in editor's multiplier does not reach the shell's window, which keeps 1.0.
    StandaloneEditor plugin (juce::AudioProcessor::wrapperType_VST3);
    plugin.editor->setStandaloneMuteNotificationHeightMultiplier (2.5f);
    EXPECT_EQ (shell.window->getMuteNotificationHeightMultiplier(), 1.0f);

    // The shell's own stand-alone editor forwards its multiplier to the window.
    shell.editor().setStandaloneMuteNotificationHeightMultiplier (1.5f);
    EXPECT_EQ (shell.window->getMuteNotificationHeightMultiplier(), 1.5f);
}
