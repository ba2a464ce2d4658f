#pragma once

#include "tests/support/GuiTestSupport.h"
#include "tests/support/PrivateHome.h"
#include "tests/support/XTestDisplay.h"

#include <cstdio>
#include <optional>

/** Pictures read back from the X server the program runs on (a private Xvfb screen under
    tests/support/with-xvfb.sh): what a user would see. */
namespace shelltest
{
    /** An area of the screen as an image; the whole screen when the area is empty. */
    inline juce::Image captureScreen (juce::Rectangle<int> area = {})
    {
        auto* display = ::XOpenDisplay (nullptr);

        if (display == nullptr)
            return {};

        const auto root = DefaultRootWindow (display);
        XWindowAttributes attributes {};
        ::XGetWindowAttributes (display, root, &attributes);

        if (area.isEmpty())
            area = { attributes.width, attributes.height };

        auto* x = ::XGetImage (display, root, area.getX(), area.getY(), (unsigned) area.getWidth(), (unsigned) area.getHeight(),
                               AllPlanes, ZPixmap);
        juce::Image image;

        if (x != nullptr)
        {
            image = juce::Image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
            const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

            for (int row = 0; row < area.getHeight(); ++row)
                for (int column = 0; column < area.getWidth(); ++column)
                {
                    const auto value = XGetPixel (x, column, row);
                    pixels.setPixelColour (column, row, juce::Colour ((juce::uint8) ((value >> 16) & 0xff), (juce::uint8) ((value >> 8) & 0xff), (juce::uint8) (value & 0xff)));
                }

            XDestroyImage (x);
        }

        ::XCloseDisplay (display);
        return image;
    }

    inline bool savePng (const juce::Image& image, const juce::File& file)
    {
        file.deleteFile();
        juce::FileOutputStream out (file);
        return image.isValid() && out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
    }

    /** Lets a window paint: runs the message loop for a while, then until a message posted
        after the repaint has run. */
    inline void settle (juce::Component& window)
    {
        window.repaint();

        for (int i = 0; i < 20; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

        guitest::drainMessages();
    }

    /** A plain window on the screen at (40, 40), as a plug-in host shows an editor, holding a
        component that keeps its own size. */
    struct HostWindow : juce::DocumentWindow
    {
        HostWindow (const juce::String& title, juce::Colour background, juce::Component& content)
            : juce::DocumentWindow (title, background, juce::DocumentWindow::closeButton)
        {
            setUsingNativeTitleBar (false);
            setContentNonOwned (&content, true);
            setTopLeftPosition (40, 40);
            setVisible (true);
        }

        ~HostWindow() override { clearContentComponent(); }

        /** Waits until the window shows; says so when it does not. */
        bool shows()
        {
            if (guitest::runUntil ([this] { return isShowing(); }))
                return true;

            std::fprintf (stderr, "the window did not show\n");
            return false;
        }
    };

    /** What a picture program sets up before its first window, in this order: a private home,
        the window manager's atoms on the display, JUCE's GUI. */
    struct PictureSession
    {
        struct Atoms : WindowManagerAtoms
        {
            Atoms() { SetUp(); }
            ~Atoms() override { TearDown(); }
        };

        PrivateHome home;
        Atoms atoms;
        juce::ScopedJuceInitialiser_GUI juce;
    };

    /** The folder a picture program writes into: its one argument, relative to the working
        folder, made when missing. Nothing (and a message) without it. */
    inline std::optional<juce::File> pictureFolderFromArguments (int argc, char** argv)
    {
        if (argc < 2)
        {
            std::fprintf (stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
            return std::nullopt;
        }

        const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);

        if (! folder.createDirectory())
        {
            std::fprintf (stderr, "could not make %s\n", folder.getFullPathName().toRawUTF8());
            return std::nullopt;
        }

        return folder;
    }

    /** Lets the window paint, then writes the whole screen into the folder under the name and
        says which file it wrote, or that it could not. */
    inline bool shootScreen (juce::Component& window, const juce::File& folder, const juce::String& name)
    {
        settle (window);
        const auto file = folder.getChildFile (name);

        if (! savePng (captureScreen(), file))
        {
            std::fprintf (stderr, "could not write %s\n", file.getFullPathName().toRawUTF8());
            return false;
        }

        std::printf ("wrote %s\n", file.getFullPathName().toRawUTF8());
        return true;
    }
}
