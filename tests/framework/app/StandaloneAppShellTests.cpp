#include <gtest/gtest.h>

#include "tests/framework/app/AppProcessSupport.h"

#include <algorithm>
#include <functional>
#include <sys/stat.h>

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

        if (const auto ended = endedCleanly (status, app.getLog()); ! ended)
            return juce::String (ended.message());

        return std::nullopt;
    }

    /** Settings with one value replaced by text put in its "val" attribute, as JUCE's
        properties file writes a value that is no XML (the text escaped). */
    inline juce::MemoryBlock withValue (const juce::MemoryBlock& settings, const juce::String& name,
                                        std::function<juce::String (const juce::String& was)> replace)
    {
        auto root = juce::parseXML (settings.toString());

        if (root == nullptr)
            return {};

        auto* value = root->getChildByAttribute ("name", name);

        if (value == nullptr)
            value = root->createNewChildElement ("VALUE");

        const auto was = value->getStringAttribute ("val");
        value->deleteAllChildElements();
        value->setAttribute ("name", name);
        value->setAttribute ("val", replace (was));

        juce::MemoryOutputStream out;
        root->writeTo (out);
        return out.getMemoryBlock();
    }

    inline juce::String repeated (const juce::String& text, int times)
    {
        return juce::String::repeatedString (text, times);
    }

    inline bool isNamedPipe (const juce::File& file)
    {
        struct stat info;
        return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISFIFO (info.st_mode);
    }

    struct BrokenSettings
    {
        const char* name;
        // The bytes put in the file's place; none: a named pipe is put there.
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

        // Readable files whose values JUCE reads without bounds. JUCE's decoder allocates the
        // size a saved sound states, a negative one as (size_t) -1; its recursive parser
        // follows a device set-up as deep as it goes, and each value that looks like XML is
        // parsed again when the file is written.
        { "a saved sound that states a negative size",
          [] (const juce::MemoryBlock& good) { return withValue (good, "filterState", [] (auto&) { return "-1.VMjLgb3"; }); },
          nullptr },
        { "a device set-up nested 25,000 deep, within the file's size",
          [] (const juce::MemoryBlock& good) { return withValue (good, "audioSetup", [] (auto&) { return repeated ("<a>", 25000); }); },
          nullptr },
        { "a device set-up nested 1,000 deep",
          [] (const juce::MemoryBlock& good) { return withValue (good, "audioSetup", [] (auto&) { return repeated ("<a>", 1000); }); },
          nullptr },
        { "a value of another name nested 1,000 deep",
          [] (const juce::MemoryBlock& good) { return withValue (good, "lastStateFile", [] (auto&) { return repeated ("<a>", 1000); }); },
          nullptr },
        { "a value of another name declaring entities that grow it a thousandfold",
          [] (const juce::MemoryBlock& good) {
              return withValue (good, "lastStateFile", [] (auto&) {
                  return "<!DOCTYPE a [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"" + repeated ("&a;", 10) + "\"><!ENTITY c \""
                         + repeated ("&b;", 10) + "\">]><a>" + repeated ("&c;", 10) + "</a>";
              });
          },
          nullptr },

        // A readable file whose saved sound is damaged: the sound is kept with the file.
        { "a saved sound cut to two thirds",
          [] (const juce::MemoryBlock& good) {
              return withValue (good, "filterState", [] (const juce::String& was) { return was.substring (0, was.length() * 2 / 3); });
          },
          nullptr },
        { "a saved sound whose bytes are no state",
          [] (const juce::MemoryBlock& good) {
              return withValue (good, "filterState", [] (const juce::String& was) {
                  const auto characters = was.fromFirstOccurrenceOf (".", true, false);
                  return was.upToFirstOccurrenceOf (".", false, false) + ".AAAAAA" + characters.substring (7);
              });
          },
          nullptr },

        // JUCE's open of a named pipe waits for a writer that never comes.
        { "a named pipe", nullptr, nullptr },
    };

    int run = 0;

    for (const auto& [name, make, earlierKeptFile] : cases)
    {
        SCOPED_TRACE (name);

        const auto home = juce::File ("~").getChildFile ("app-settings-broken-" + juce::String (++run));
        const auto settingsFile = shelltest::expectedSettingsFile (home);
        const auto keptFile = settingsFile.getSiblingFile (settingsFile.getFileName() + ".bad");
        const auto broken = make != nullptr ? make (goodSettings) : juce::MemoryBlock();

        ASSERT_TRUE (! home.exists() || home.deleteRecursively());
        ASSERT_TRUE (settingsFile.getParentDirectory().createDirectory());

        if (make != nullptr)
        {
            ASSERT_GT (broken.getSize(), 0u);
            ASSERT_TRUE (settingsFile.replaceWithData (broken.getData(), broken.getSize()));
        }
        else
        {
            ASSERT_EQ (::mkfifo (settingsFile.getFullPathName().toRawUTF8(), 0600), 0);
        }

        if (earlierKeptFile != nullptr)
        {
            ASSERT_TRUE (keptFile.replaceWithText (earlierKeptFile));
        }

        if (const auto problem = runAppOnce (display, home))
        {
            ADD_FAILURE() << *problem;
            continue;
        }

        // The unreadable bytes are kept as they were (a pipe as the pipe it was), and an earlier
        // kept file is not replaced.
        const auto keptNow = earlierKeptFile != nullptr ? settingsFile.getSiblingFile (settingsFile.getFileName() + ".2.bad") : keptFile;

        if (make != nullptr)
        {
            EXPECT_TRUE (bytesIn (keptNow) == broken) << keptNow.getFullPathName() << " does not hold the unreadable file";
        }
        else
        {
            EXPECT_TRUE (isNamedPipe (keptNow)) << keptNow.getFullPathName() << " is not the pipe";
        }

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

TEST (StandaloneApp, APipeOrAFolderInPlaceOfASettingsXmlIsKeptBesideANewFile)
{
    using namespace shellsettingstest;

    const shelltest::XTestDisplay display;
    ASSERT_TRUE (display.isOpen()) << "no X display: the shell tests run under tests/support/with-xvfb.sh";

    // The maker's settings and the product's, which the app reads for the news.
    const auto makerSettings = [] (const juce::File& home) { return home.getChildFile (".config/Vantic DSP/Settings.xml"); };
    const auto productSettings = [] (const juce::File& home) { return home.getChildFile (".config/Vantic DSP/Morvalden/Settings.xml"); };

    const auto makePipe = [] (const juce::File& place) { return ::mkfifo (place.getFullPathName().toRawUTF8(), 0600) == 0; };
    const auto makeFolder = [] (const juce::File& place) { return place.getChildFile ("inside").create().wasOk(); };
    const auto isFolder = [] (const juce::File& place) { return place.getChildFile ("inside").existsAsFile(); };

    struct Run
    {
        const char* what;
        std::function<bool (const juce::File&)> makeAtMakers, makeAtProducts, isMakers, isProducts;
    };

    const Run runs[] = {
        { "a pipe at the maker's, a folder at the product's", makePipe, makeFolder, isNamedPipe, isFolder },
        { "a folder at the maker's, a pipe at the product's", makeFolder, makePipe, isFolder, isNamedPipe },
    };

    int run = 0;

    for (const auto& [what, makeAtMakers, makeAtProducts, isMakers, isProducts] : runs)
    {
        SCOPED_TRACE (what);

        const auto home = juce::File ("~").getChildFile ("app-settings-xml-" + juce::String (++run));
        ASSERT_TRUE (! home.exists() || home.deleteRecursively());
        seedNoDeviceSettings (home);
        ASSERT_TRUE (productSettings (home).getParentDirectory().createDirectory());
        ASSERT_TRUE (makeAtMakers (makerSettings (home)));
        ASSERT_TRUE (makeAtProducts (productSettings (home)));

        if (const auto problem = runAppOnce (display, home))
        {
            ADD_FAILURE() << *problem;
            continue;
        }

        // What stood there is kept as it was, and a settings file of the store's took its
        // place (read only once it is a regular file: reading a pipe would wait for ever).
        for (const auto& [file, isIt, root] : { std::tuple (makerSettings (home), isMakers, "Data"), std::tuple (productSettings (home), isProducts, "Morvalden") })
        {
            SCOPED_TRACE (file.getFullPathName());
            EXPECT_TRUE (isIt (file.getSiblingFile (file.getFileName() + ".bad"))) << "not kept as it was";

            if (! StateFiles::isRegularFile (file))
            {
                ADD_FAILURE() << "no settings file written in its place";
                continue;
            }

            const auto written = juce::parseXML (file);
            EXPECT_TRUE (written != nullptr && written->hasTagName (root));
        }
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
