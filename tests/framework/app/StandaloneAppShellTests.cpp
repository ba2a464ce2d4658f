#include <gtest/gtest.h>

#include "tests/framework/app/AppProcessSupport.h"

#include <algorithm>
#include <functional>

namespace shellsettingstest
{
    using namespace apptest;

    /** A file's bytes. */
    inline juce::MemoryBlock bytesIn (const juce::File& file)
    {
        juce::MemoryBlock block;
        file.loadFileAsData (block);
        return block;
    }

    /** Starts the built app on whatever settings its home holds, waits for its window and
        ends it as a logout does; the app's log when something went wrong, else nothing. */
    inline std::optional<juce::String> runAppOnce (const shelltest::XTestDisplay& display, const juce::File& home)
    {
        AppProcess app (home);

        if (! app.started())
            return "the app did not start";

        if (! waitForWindow (display, app, std::chrono::seconds (120)).has_value())
            return "no window appeared; the app said:\n" + app.getLog();

        ::kill (app.getPid(), SIGTERM);
        const auto status = app.waitForExit (std::chrono::seconds (60));

        if (! status.has_value() || ! WIFEXITED (*status) || WEXITSTATUS (*status) != 0)
            return "the app did not end cleanly; it said:\n" + app.getLog();

        return std::nullopt;
    }

    struct BrokenSettings
    {
        const char* name;
        std::function<juce::MemoryBlock (const juce::MemoryBlock& goodSettings)> make;
        const char* earlierKeptFile; // what an earlier mishap left beside it, if anything
    };
}

TEST (StandaloneApp, KeepsAnUnreadableSettingsFileBesideTheNewOne)
{
    using namespace shellsettingstest;

    const shelltest::XTestDisplay display;
    ASSERT_TRUE (display.isOpen()) << "no X display: the shell tests run under tests/support/with-xvfb.sh";

    // Settings as a user's run leaves them: the device choice, the processor's state, the
    // window's place.
    const auto firstHome = juce::File ("~").getChildFile ("app-settings-first");
    seedNoDeviceSettings (firstHome);
    ASSERT_EQ (runAppOnce (display, firstHome), std::nullopt);
    const auto goodSettings = bytesIn (shelltest::expectedSettingsFile (firstHome));
    ASSERT_GT (goodSettings.getSize(), 1000u);

    const BrokenSettings cases[] = {
        { "cut short (a full disk, a crash while copying)",
          [] (const juce::MemoryBlock& good) { return juce::MemoryBlock (good.getData(), good.getSize() * 2 / 3); },
          nullptr },
        { "garbled, beside a file kept from an earlier mishap",
          [] (const juce::MemoryBlock&) {
              const char garbage[] = "\x89PNG\r\n\x1a\n not settings at all \xff\xfe";
              return juce::MemoryBlock (garbage, sizeof (garbage) - 1);
          },
          "<PROPERTIES>kept from before</PROPERTIES" },
    };

    int run = 0;

    for (const auto& [name, make, earlierKeptFile] : cases)
    {
        SCOPED_TRACE (name);

        const auto home = juce::File ("~").getChildFile ("app-settings-broken-" + juce::String (++run));
        const auto settingsFile = shelltest::expectedSettingsFile (home);
        const auto keptFile = settingsFile.getSiblingFile (settingsFile.getFileName() + ".bad");
        const auto broken = make (goodSettings);

        ASSERT_TRUE (settingsFile.getParentDirectory().createDirectory());
        ASSERT_TRUE (settingsFile.replaceWithData (broken.getData(), broken.getSize()));

        if (earlierKeptFile != nullptr)
        {
            ASSERT_TRUE (keptFile.replaceWithText (earlierKeptFile));
        }

        const auto problem = runAppOnce (display, home);
        ASSERT_EQ (problem, std::nullopt) << *problem;

        // The unreadable bytes are kept as they were, and an earlier kept file is not replaced.
        const auto keptNow = earlierKeptFile != nullptr ? settingsFile.getSiblingFile (settingsFile.getFileName() + ".2.bad") : keptFile;
        EXPECT_TRUE (bytesIn (keptNow) == broken) << keptNow.getFullPathName() << " does not hold the unreadable file";

        if (earlierKeptFile != nullptr)
        {
            EXPECT_EQ (keptFile.loadFileAsString(), earlierKeptFile);
        }

        // The app started from its defaults and wrote a new, valid file at its end.
        juce::PropertiesFile written (settingsFile, juce::VanticStandaloneFilterWindow::getSettingsOptions());
        EXPECT_TRUE (written.isValidFile());
        EXPECT_TRUE (written.getValue ("filterState").isNotEmpty());
        EXPECT_TRUE (written.containsKey ("windowX"));
    }
}

namespace shellmenutest
{
    using namespace apptest;

    /** One way to leave the Options menu, with the pointer resting on its first item, and
        what it opens. */
    struct MenuPick
    {
        enum class Opens {
            nothing,
            settingsWindow,
            fileChooser
        };

        const char* name;
        std::vector<::KeySym> keys; // none: a click on the first item
        Opens opens = Opens::nothing;
    };
}

TEST (StandaloneApp, TheOptionsMenuLeavesNoTraceWhicheverItemIsPicked)
{
    using namespace shellmenutest;
    using Opens = MenuPick::Opens;

    // The items are "Audio/MIDI Settings...", "Save current state...", "Load a saved state..."
    // and "Reset to default state", with separators that the keys pass over; the pointer
    // resting on the first item lights it.
    const MenuPick picks[] = {
        { "Audio/MIDI Settings... clicked", {}, Opens::settingsWindow },
        { "Audio/MIDI Settings... with Return", { XK_Return }, Opens::settingsWindow },
        { "Save current state...", { XK_Down, XK_Return }, Opens::fileChooser },
        { "Load a saved state...", { XK_Down, XK_Down, XK_Return }, Opens::fileChooser },
        { "Reset to default state", { XK_Down, XK_Down, XK_Down, XK_Return } },
        { "closed with Escape", { XK_Escape } },
    };

    OpenedApp app ("app-options-trace");
    ASSERT_NO_FATAL_FAILURE (app.open());

    // The part of the window above the editor that the menu covers (its left end: the
    // Options button and the notice's text), once it has settled after the start, seen with
    // the pointer outside the window, where it lights nothing. The title bar's right end
    // shows whether the window is active, which a file chooser changes.
    const juce::Rectangle<int> underMenu { 0, 0, 400, app.editorOrigin.y };
    app.display.movePointer (app.window, app.area[2] + 20, app.area[3] + 20);

    juce::Image before;
    ASSERT_TRUE (app.waitUntil ([&] {
        const auto earlier = app.pictureOf (underMenu);
        std::this_thread::sleep_for (std::chrono::milliseconds (300));
        before = app.pictureOf (underMenu);
        return countDifferentPixels (earlier, before) == 0;
    },
                                std::chrono::seconds (30)));

    // Every way out, twice over: whether the area is drawn again may depend on when the
    // window system's news reaches the app.
    for (int round = 0; round < 2; ++round)
    {
        for (const auto& [name, keys, opens] : picks)
        {
            SCOPED_TRACE (name);

            const auto firstItem = app.openOptionsMenu();
            ASSERT_TRUE (firstItem.has_value()) << "no menu appeared; the app said:\n"
                                                << app.log();

            // A menu with a window of its own (the app's windows other than its main one).
            std::optional<::Window> menuWindow;

            for (auto w : app.display.findWindowsOf (app.app->getPid()))
                if (w != app.window)
                    menuWindow = w;

            // The hand goes to the first item and rests a moment (a menu ignores a release
            // that follows its opening at once, which no hand achieves), then makes its choice.
            app.display.movePointer (app.window, firstItem->x, firstItem->y);
            std::this_thread::sleep_for (std::chrono::milliseconds (600));

            if (keys.empty())
                app.display.click (app.window, firstItem->x, firstItem->y);

            for (auto key : keys)
                app.display.typeKey (key);

            // The app may hold input it has read until more comes (JUCE on X11 reads events
            // off the connection in its own round trips, and handles them when the connection
            // next has news), so the hand moves a pixel now and then until the app has taken
            // the choice in: the menu's own window has gone, or, for a menu drawn inside the
            // app's window, the area is drawn again.
            const auto menuGone = [&] {
                if (menuWindow.has_value())
                {
                    const auto windows = app.display.findWindowsOf (app.app->getPid());
                    return std::find (windows.begin(), windows.end(), *menuWindow) == windows.end();
                }

                return countDifferentPixels (before, app.pictureOf (underMenu)) == 0;
            };
            EXPECT_TRUE (app.waitUntil (menuGone, std::chrono::seconds (20))) << "the menu did not close";

            // From then on the hand stays still, so whatever the screen shows comes from the
            // app alone: no input wakes it. The area under the menu is drawn again as it was
            // (the first item lies over the notice's plain face, which the pointer does not
            // light).
            int different = 0;
            bool traceGone = false;

            for (const auto deadline = Clock::now() + std::chrono::seconds (10); ! traceGone && Clock::now() < deadline;
                 std::this_thread::sleep_for (std::chrono::milliseconds (100)))
            {
                different = countDifferentPixels (before, app.pictureOf (underMenu));
                traceGone = different == 0;
            }

            if (! traceGone)
            {
                const auto pictures = juce::File::getSpecialLocation (juce::File::tempDirectory);
                shelltest::savePng (before, pictures.getChildFile ("morvalden-options-trace-before.png"));
                shelltest::savePng (shelltest::captureScreen(), pictures.getChildFile ("morvalden-options-trace-after.png"));
                ADD_FAILURE() << different << " pixels under the closed menu differ from before it opened (pictures in "
                              << pictures.getFullPathName() << "); the app said:\n"
                              << app.log();
            }

            if (opens == Opens::settingsWindow)
            {
                EXPECT_TRUE (app.settingsWindowIsOpen());
            }

            if (opens == Opens::fileChooser)
            {
                // JUCE's own chooser, in a window of its own, given the keyboard as a window
                // manager gives it to a new window; Escape cancels it.
                std::optional<::Window> chooser;
                ASSERT_TRUE (app.waitUntil ([&] {
                    for (auto w : app.display.findWindowsOf (app.app->getPid()))
                        if (w != app.window)
                            chooser = w;

                    return chooser.has_value();
                },
                                            std::chrono::seconds (20)))
                    << "no file chooser appeared";

                ASSERT_TRUE (app.waitUntil ([&] {
                    app.display.focus (*chooser);
                    return app.display.focusedWindow() == chooser;
                },
                                            std::chrono::seconds (20)));
                app.display.typeKey (XK_Escape);
            }

            EXPECT_TRUE (app.waitUntil ([&] { return app.display.findWindowsOf (app.app->getPid()).size() == 1u; }, std::chrono::seconds (20)))
                << "a window beside the app's stays open";
        }
    }

    app.endCleanly();
}
