// Pictures of the framework editor in the stand-alone app's shell window, on the X display it
// runs on (a private Xvfb screen of 1920 × 1080 under tests/support/with-xvfb.sh), for people
// to look at: the tools' controls at two sizes, the settings window and the save popup.
//
// Usage: editor_standalone_screenshots OUTPUT_FOLDER

#include "tests/framework/gui/editor/EditorShellSupport.h"
#include "tests/support/ScreenPictures.h"

using namespace editortest;
using namespace shelltest;

int main (int argc, char** argv)
{
    const auto folder = pictureFolderFromArguments (argc, argv);

    if (! folder.has_value())
        return 2;

    const PictureSession session;

    bool ok = true;

    {
        TestShellWindow shell;

        if (! guitest::runUntil ([&] { return shell.window->isShowing(); }))
        {
            std::fprintf (stderr, "the window did not show\n");
            return 1;
        }

        auto& editor = shell.editor();
        auto& processor = shell.processor();
        editor.standaloneTools.metronomeManager.stopTimer();

        // The test display has no sound card: the processor is driven here as a device would.
        processor.prepareToPlay (44100.0, 441);
        const auto runBlocks = [&processor] (int count) {
            juce::AudioBuffer<float> block (2, 441);
            juce::MidiBuffer midi;

            for (int i = 0; i < count; ++i)
            {
                block.clear();
                processor.processBlock (block, midi);
            }
        };

        const auto shoot = [&] (const juce::String& name) { ok = shootScreen (*shell.window, *folder, name) && ok; };

        // 1250 × 706: recording (the dot lit), the metronome playing (the beat dot sky blue),
        // the studio environment on, the tap-tempo tooltip shown.
        guitest::click (editor.standaloneTools.startRecordingButton, guitest::leftButton);
        guitest::click (editor.standaloneTools.metronomeButton, guitest::leftButton);
        guitest::click (editor.standaloneTools.studioEnvButton, guitest::leftButton);
        runBlocks (1);
        editor.standaloneTools.metronomeManager.timerCallback();
        editor.standaloneTools.tapTempoButton.timerCallback();
        shoot ("editor_standalone_1250x706.png");

        // 1600 × 904: idle again, the metronome stopped, the gain slider's tooltip shown.
        editor.standaloneTools.tapTempoButton.hideTooltip();
        guitest::click (editor.standaloneTools.metronomeButton, guitest::leftButton);
        editor.setSize (1600, 904);
        guitest::click (editor.standaloneTools.stopRecordingButton, guitest::leftButton); // the save popup opens
        editor.standaloneTools.recordingPopup.closeWindow();
        editor.standaloneTools.metronomeGainSlider.timerCallback();
        shoot ("editor_standalone_1600x904.png");

        // The save popup after a take, at the same size.
        editor.standaloneTools.metronomeGainSlider.hideTooltip();
        guitest::click (editor.standaloneTools.startRecordingButton, guitest::leftButton);
        runBlocks (20);
        guitest::click (editor.standaloneTools.stopRecordingButton, guitest::leftButton);
        shoot ("editor_standalone_save_1600x904.png");

        // The settings window over the veil at 1250 × 706, opened by its button.
        editor.standaloneTools.recordingPopup.closeWindow();
        editor.setSize (1250, 706);
        guitest::click (editor.settingsButton, guitest::leftButton);
        shoot ("editor_standalone_settings_1250x706.png");
    }

    return ok ? 0 : 1;
}
