// Renders the stand-alone settings window over a stand-in editor of 1000 x 565 (and at twice
// that size) into a PNG, for people to look at: the window on a fake device manager with a
// four-input interface open, placed as the editor places it, over the veil.

#include <juce_gui_basics/juce_gui_basics.h>

#include "tests/framework/gui/standalone/FakeAudioDevices.h"
#include "framework/gui/standalone/VanticStandaloneSettingsWindow.h"
#include "tests/support/ParameterHolder.h"

namespace
{
    // Plain component used as the backdrop: slot 0 fills it and "editor" is centred across its
    // whole area, so the veil and the window are seen against it.
    struct Editor : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            g.fillAll (colors->slot (0));
            g.setColour (colors->slot (12));
            g.drawText ("editor", getLocalBounds(), juce::Justification::centred);
        }

        juce::SharedResourcePointer<VanticColors> colors;
    };

    // The parameter holder is built from an empty list and gives the window its state. The veil is
    // added first, so the window, added after it, paints above it. addChildComponent keeps the
    // window hidden until openWindow shows it.
    juce::Image render (int width, int height, juce::AudioDeviceManager& manager, juce::Value& mute)
    {
        testhelpers::ParameterHolder host ({});
        Editor editor;
        editor.setBounds (0, 0, width, height);

        VanticBackgroundVeil veil;
        editor.addAndMakeVisible (veil);
        veil.setBoundsFloat (0.0f, 0.0f, (float) width, (float) height);

        VanticStandaloneSettingsWindow window (host.state);
        editor.addChildComponent (window);
        window.setupDevicePanel (manager, 2, 2, mute);
        window.openWindow();

        // The bounds come from the editor's size alone. They are set after the window has opened,
        // at float precision.
        const auto bounds = VanticStandaloneSettingsWindow::getBoundsInEditor ((float) width, (float) height, true);
        window.setBoundsFloat (bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight());

        return editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    }
}

int main (int argc, char** argv)
{
    // Must exist before any component is built and outlive them all.
    const juce::ScopedJuceInitialiser_GUI juce;

    const auto output = argc > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[1])
                                 : juce::File::getCurrentWorkingDirectory().getChildFile ("settings_window.png");

    // One fake device manager serves both renders, so both pictures show the same device.
    auto manager = fakeaudio::makeManager ("Studio Interface");
    juce::Value mute (true);

    // The mute Value is passed by reference and set to true for the small picture and false for
    // the large one, so the sheet shows both states.
    const auto small = render (1000, 565, *manager, mute);
    mute = false;
    const auto large = render (2000, 1130, *manager, mute);

    // 2000 wide and 565 + 1130 + 10 = 1705 high: the small picture sits at the top and the large
    // one 10 px below it.
    juce::Image sheet (juce::Image::ARGB, large.getWidth(), small.getHeight() + large.getHeight() + 10, true);
    {
        juce::Graphics g (sheet);
        g.fillAll (juce::Colours::white);
        g.drawImageAt (small, 0, 0);
        g.drawImageAt (large, 0, small.getHeight() + 10);
    }

    // Deleted first so the stream does not write after an older file's end.
    output.deleteFile();
    juce::FileOutputStream stream (output);
    juce::PNGImageFormat png;

    if (! stream.openedOk() || ! png.writeImageToStream (sheet, stream))
    {
        std::fprintf (stderr, "could not write %s\n", output.getFullPathName().toRawUTF8());
        return 1;
    }

    std::printf ("%s\n", output.getFullPathName().toRawUTF8());
    return 0;
}
