// Pictures of the framework editor on the X display it runs on (a private Xvfb screen of
// 1920 × 1080 under tests/support/with-xvfb.sh), for people to look at: the whole screen is
// read back from the X server, so they show what a user would see.
//
// Usage: editor_screenshots OUTPUT_FOLDER

#include "EditorTestSupport.h"
#include "ScreenPictures.h"

using namespace editortest;
using namespace shelltest;

int main (int argc, char** argv)
{
    const auto folder = pictureFolderFromArguments (argc, argv);

    if (! folder.has_value())
        return 2;

    const PictureSession session;

    auto processor = makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    processor->prepareToPlay (48000.0, 256); // two inputs: the mono/stereo button shows
    auto editor = openEditor (*processor);

    juce::DocumentWindow window ("Morvalden", juce::Colours::black, juce::DocumentWindow::closeButton);
    window.setUsingNativeTitleBar (false);
    window.setContentNonOwned (editor.get(), true);
    window.setTopLeftPosition (40, 40);
    window.setVisible (true);

    if (! guitest::runUntil ([&] { return window.isShowing(); }))
    {
        std::fprintf (stderr, "the window did not show\n");
        return 1;
    }

    bool ok = true;
    const auto shoot = [&] (const juce::String& name) { ok = shootScreen (window, *folder, name) && ok; };

    // 1250 × 706 with both meters lit: the input near full scale, the output lower.
    for (int i = 0; i < 3; ++i)
        editor->tick (0.7f, 0.25f);

    shoot ("editor_1250x706.png");

    // 1600 × 904 with the gate knob's MIDI menu open and the input meter clipping.
    editor->setSize (1600, 904);
    editor->tick (1.0f, 0.4f);
    guitest::click (editor->bottomSection.gateKnob, guitest::rightButton);
    shoot ("editor_1600x904.png");

    // The About window over the veil.
    editor->bottomSection.gateMidiMenu.setVisible (false);
    editor->setSize (1250, 706);
    editor->openAbout();
    shoot ("editor_about_1250x706.png");

    window.clearContentComponent();
    editor.reset();
    return ok ? 0 : 1;
}
