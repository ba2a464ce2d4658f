// Pictures of the framework editor on the X display it runs on (a private Xvfb screen of
// 1920 × 1080 under tests/support/with-xvfb.sh), for people to look at: the whole screen is
// read back from the X server, so they show what a user would see.
//
// Usage: editor_screenshots OUTPUT_FOLDER

#include "EditorTestSupport.h"
#include "PrivateHome.h"
#include "XTestDisplay.h"

namespace
{
    using namespace editortest;

    /** The whole screen as an image, read from the X server. */
    juce::Image captureScreen()
    {
        auto* display = ::XOpenDisplay (nullptr);

        if (display == nullptr)
            return {};

        const auto root = DefaultRootWindow (display);
        XWindowAttributes attributes {};
        ::XGetWindowAttributes (display, root, &attributes);
        auto* x = ::XGetImage (display, root, 0, 0, (unsigned) attributes.width, (unsigned) attributes.height, AllPlanes, ZPixmap);
        juce::Image image;

        if (x != nullptr)
        {
            image = juce::Image (juce::Image::RGB, attributes.width, attributes.height, false);
            const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

            for (int row = 0; row < attributes.height; ++row)
                for (int column = 0; column < attributes.width; ++column)
                {
                    const auto value = XGetPixel (x, column, row);
                    pixels.setPixelColour (column, row, juce::Colour ((juce::uint8) ((value >> 16) & 0xff),
                                                                      (juce::uint8) ((value >> 8) & 0xff),
                                                                      (juce::uint8) (value & 0xff)));
                }

            XDestroyImage (x);
        }

        ::XCloseDisplay (display);
        return image;
    }

    bool save (const juce::Image& image, const juce::File& file)
    {
        file.deleteFile();
        juce::FileOutputStream out (file);
        return image.isValid() && out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
    }

    /** Lets the window paint: runs the message loop until a repaint posted now has gone through. */
    void settle (juce::Component& window)
    {
        window.repaint();

        for (int i = 0; i < 20; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

        guitest::drainMessages();
    }
}

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }

    PrivateHome home;
    shelltest::WindowManagerAtoms atoms;
    atoms.SetUp();
    const juce::ScopedJuceInitialiser_GUI juce;
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    if (! folder.createDirectory())
    {
        std::fprintf (stderr, "could not make %s\n", folder.getFullPathName().toRawUTF8());
        return 1;
    }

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
    const auto shoot = [&] (const juce::String& name)
    {
        settle (window);
        const auto file = folder.getChildFile (name);

        if (save (captureScreen(), file))
            std::printf ("wrote %s\n", file.getFullPathName().toRawUTF8());
        else
            ok = (std::fprintf (stderr, "could not write %s\n", file.getFullPathName().toRawUTF8()), false);
    };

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
    atoms.TearDown();
    return ok ? 0 : 1;
}
