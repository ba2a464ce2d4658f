#include <gtest/gtest.h>

#include "tests/framework/app/AppProcessSupport.h"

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
