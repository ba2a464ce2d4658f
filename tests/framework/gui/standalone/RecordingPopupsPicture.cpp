// Renders the stand-alone app's recording popups into a PNG, for people to look at: the save
// popup with its proposed name and the discard confirmation over it, each over its veil in a
// landscape editor of 1250 x 706 and a portrait one of 600 x 900.

#include <juce_gui_basics/juce_gui_basics.h>

#include "framework/gui/standalone/RecordingPopupControls.h"
#include "tests/support/PrivateHome.h"

#include <vector>

namespace
{
    // Plain component painted as the popups' backdrop: palette slot 0 fills it and "editor" is
    // written in slot 12 across its top 40 px, so the veil laid over it shows in the picture.
    struct Editor : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            g.fillAll (colors->slot (0));
            g.setColour (colors->slot (12));
            g.drawText ("editor", getLocalBounds().removeFromTop (40), juce::Justification::centred);
        }

        // A SharedResourcePointer gives every holder alive at the same time one shared
        // VanticColors, so both editors and the popups use a single palette.
        juce::SharedResourcePointer<VanticColors> colors;
    };

    // Builds the whole recorder group and both popups on the stack for each picture, so no state
    // carries over from one render to the next.
    juce::Image render (int width, int height, bool confirming)
    {
        Editor editor;
        editor.setBounds (0, 0, width, height);

        RecordingManager manager;
        RecordingIndicator indicator;
        VanticTolveTopIconButton start { "start_recording" };
        VanticTolveTooltipButton stop { "stop_recording", "REC" };
        RecordingFolderButton folder;
        VanticTooltipPopup tooltip { "recording tooltip" }, folderTooltip { "recording folder tooltip" };
        VanticRefusalLine refusalLine;
        // The controls take the manager and every widget by reference, so those objects are
        // declared before it and outlive it.
        RecorderControls controls { manager, start, stop, indicator, folder, tooltip, folderTooltip, refusalLine };

        RecordingPopupWindow save;
        ConfirmDeleteRecordingPopupWindow confirmation;
        RecordingPopupControls popups { save, confirmation, manager, controls };
        popups.addTo (editor);
        // Placing comes after adding, and takes the editor's size, so the popups and their veil
        // are laid out for this width and height.
        popups.place ((float) width, (float) height);

        save.openWindow();

        // Running the save popup's cancel handler is what brings up the discard confirmation over
        // it, as the second pair of pictures shows.
        if (confirming)
            save.cancelButton.onClick();

        // Snapshot of the editor with its children at scale 1, so the image is exactly width x
        // height.
        return editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    }
}

int main (int argc, char** argv)
{
    // The popups' recording manager makes its folder in the documents folder.
    const auto output = juce::File::getCurrentWorkingDirectory().getChildFile (argc > 1 ? argv[1] : "recording_popups.png");
    // Created before the JUCE initialiser and kept until main returns, so every render happens
    // inside it.
    PrivateHome home;
    const juce::ScopedJuceInitialiser_GUI juce;

    // Filled landscape save, portrait save, landscape confirmation, portrait confirmation.
    std::vector<juce::Image> images;

    for (const auto confirming : { false, true })
    {
        images.push_back (render (1250, 706, confirming));
        images.push_back (render (600, 900, confirming));
    }

    // Width 2 * (1250 + 600 + 10) = 3720; with 5 px gaps the images start at x = 0, 1255, 1860 and
    // 3115, and the last ends at 3715. The height is the portrait's 900, so white shows below the
    // 706-high landscape images.
    juce::Image sheet (juce::Image::ARGB, 2 * (1250 + 600 + 10), 900, true);
    {
        juce::Graphics g (sheet);
        g.fillAll (juce::Colours::white);
        int x = 0;

        for (const auto& image : images)
        {
            g.drawImageAt (image, x, 0);
            x += image.getWidth() + 5;
        }
    }

    // Deleted first because a FileOutputStream on an existing file writes after its end, which
    // would leave old bytes in the PNG.
    output.deleteFile();
    juce::FileOutputStream stream (output);

    // Exits with 1 and the path on stderr if the file cannot be opened or encoded. On success the
    // path is printed on stdout.
    if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (sheet, stream))
    {
        std::fprintf (stderr, "could not write %s\n", output.getFullPathName().toRawUTF8());
        return 1;
    }

    std::printf ("%s\n", output.getFullPathName().toRawUTF8());
    return 0;
}
