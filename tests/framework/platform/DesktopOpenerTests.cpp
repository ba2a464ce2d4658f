/*
 * Tests the desktop opener helpers. commandFor and commandForWebAddress build an argument list:
 * the platform opener (xdg-open on Linux and BSD, open on macOS) followed by one path or address.
 * isOpenableWebAddress decides which addresses may be handed on, and launchDetached starts a
 * program from such a list. In the launch test, a shell script written into a temporary folder
 * stands in for the opener, so the test can read the arguments it received and decide when it
 * exits.
 */
#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include "framework/platform/DesktopOpener.h"

#include <chrono>
#include <thread>

namespace
{
    /** Waits for a file that a started program makes; the cap only keeps a broken launch
        from hanging the test. */
    bool waitForFile (const juce::File& f)
    {
        // Polls every 10 ms for at most 3000 rounds, about 30 seconds, then gives up.
        for (int i = 0; i < 3000 && ! f.existsAsFile(); ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));

        // Checks once more, so a file that appears during the last sleep still counts.
        return f.existsAsFile();
    }
}

TEST (DesktopOpener, GivesTheDesktopOpenerThePathAsItsOnlyArgument)
{
    // The path holds spaces, a semicolon, $( ) and backticks; it must come back unchanged as the
    // second element, never split or expanded.
    const juce::File folder ("/home/user/Documents/Vantic DSP/Morvalden/Recordings; rm -rf ~ $(id) `id`");
    const auto command = DesktopOpener::commandFor (folder);

#if JUCE_LINUX || JUCE_BSD
    EXPECT_EQ (command, (juce::StringArray { "xdg-open", folder.getFullPathName() }));
#elif JUCE_MAC
    EXPECT_EQ (command, (juce::StringArray { "open", folder.getFullPathName() }));
#endif
}

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
TEST (DesktopOpener, StartsTheProgramWithoutAShellAndWithoutWaitingForIt)
{
    const auto dir = juce::File::createTempFile ("desktop-opener");
    ASSERT_TRUE (dir.createDirectory());
    // Deletes the temporary folder when the test leaves, including through a failed ASSERT that
    // returns early.
    const struct Cleanup
    {
        juce::File d;
        ~Cleanup() { d.deleteRecursively(); }
    } cleanup { dir };

    const auto path = [&] (const char* name) { return dir.getChildFile (name).getFullPathName(); };

    // Stands in for the desktop's opener: reports how many arguments it got and the first,
    // then stays until released (or half a minute has passed) and leaves a mark.
    const auto program = dir.getChildFile ("opener");
    // The script writes report.part and then renames it to report, so a reader never sees a
    // half-written report. It then waits for release, up to 600 rounds of 50 ms, before touching
    // done, which lets the test see whether launchDetached returned while the program still ran.
    ASSERT_TRUE (program.replaceWithText ("#!/bin/sh\n"
                                          "printf '%s\\n%s\\n' \"$#\" \"$1\" > '"
                                              + path ("report.part") + "'\n"
                                                                       "mv '"
                                              + path ("report.part") + "' '" + path ("report") + "'\n"
                                                                                                 "i=0\n"
                                                                                                 "while [ ! -e '"
                                              + path ("release") + "' ] && [ $i -lt 600 ]; do sleep 0.05; i=$((i+1)); done\n"
                                                                   "touch '"
                                              + path ("done") + "'\n",
                                          false, false, "\n"));
    ASSERT_TRUE (program.setExecutePermission (true));

    // Each of the three forms would create injected if a shell interpreted the argument.
    const auto argument = "a folder; touch " + path ("injected") + " $(touch " + path ("injected") + ") `touch " + path ("injected") + "`";
    EXPECT_TRUE (DesktopOpener::launchDetached ({ program.getFullPathName(), argument }));

    // Returned while the program still runs.
    EXPECT_FALSE (dir.getChildFile ("done").exists());
    ASSERT_TRUE (dir.getChildFile ("release").create());
    ASSERT_TRUE (waitForFile (dir.getChildFile ("done")));

    // An argument count of 1 with the argument verbatim shows the list reached the program as
    // separate arguments.
    EXPECT_EQ (dir.getChildFile ("report").loadFileAsString(), "1\n" + argument + "\n");
    EXPECT_FALSE (dir.getChildFile ("injected").exists());

    // A program that does not exist is reported as not started.
    EXPECT_FALSE (DesktopOpener::launchDetached ({ path ("missing"), "x" }));
    // An empty list also counts as not started.
    EXPECT_FALSE (DesktopOpener::launchDetached ({}));
}
#endif

TEST (DesktopOpener, HandsOnlyPlainWebAddressesToTheBrowserAsItsOnlyArgument)
{
    struct Case
    {
        juce::String address;
        bool openable;
    };
    // Only http or https with a host passes, with the scheme in any case. Rejected cases: a
    // missing host, other schemes, bare paths, option-like text, a leading space, inner spaces or
    // newlines, non-ASCII characters and the empty string.
    const Case cases[] = {
        { "https://www.vantic-dsp.com/news?id=12#top", true },
        { "HTTP://127.0.0.1:8080/hello", true },
        { "https://", false },
        { "https:///etc/passwd", false },
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "/usr/bin/xterm", false },
        { "--help", false },
        { " https://www.vantic-dsp.com", false },
        { "https://www.vantic-dsp.com/a b", false },
        { "https://www.vantic-dsp.com/\nrm", false },
        { juce::String::fromUTF8 ("https://www.vantic-dsp.com/\xc3\xa9"), false },
        { "", false },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (DesktopOpener::isOpenableWebAddress (c.address), c.openable) << c.address;
        const auto command = DesktopOpener::commandForWebAddress (c.address);

        // For a rejected address the command must be empty and openWebAddress must report failure,
        // so nothing is started.
        if (! c.openable)
        {
            EXPECT_TRUE (command.isEmpty()) << c.address;
            EXPECT_FALSE (DesktopOpener::openWebAddress (c.address)) << c.address;
            continue;
        }

#if JUCE_LINUX || JUCE_BSD
        EXPECT_EQ (command, (juce::StringArray { "xdg-open", c.address }));
#elif JUCE_MAC
        EXPECT_EQ (command, (juce::StringArray { "open", c.address }));
#endif
    }
}
