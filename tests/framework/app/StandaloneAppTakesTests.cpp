#include <gtest/gtest.h>

#include "tests/framework/app/AppProcessSupport.h"
#include "tests/framework/standalone/StandaloneTestSupport.h"
#include "tests/support/OtherFileSystem.h"
#include "tests/support/SyscallTrap.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <iostream>
#include <sys/resource.h>
#include <sys/syscall.h>

// The built app's takes as a user makes them: R starts and stops a take on a null ALSA device
// in the test's home folder, and the files are read where the app keeps them.

namespace takestest
{
    using namespace apptest;

    using standalonetest::isCompleteTake;
    using standalonetest::readTake;

    /** The takes saved in the recordings folder, and whatever else is there. */
    juce::Array<juce::File> recordings (const juce::File& home) { return filesIn (recordingsFolder (home), "*"); }

    juce::String namesOf (const juce::Array<juce::File>& files)
    {
        juce::StringArray names;

        for (const auto& f : files)
            names.add (f.getFileName() + " (" + juce::String (f.getSize()) + " bytes)");

        return "[" + names.joinIntoString (", ") + "]";
    }

    /** Once the app has ended: exactly count takes in the recordings folder, each whole, and
        nothing left behind in the app's data folder. */
    testing::AssertionResult keptWholeAndNothingLeft (const juce::File& home, int count)
    {
        const auto kept = recordings (home);

        if (kept.size() != count)
            return testing::AssertionFailure() << kept.size() << " take(s) kept, not " << count << ": " << namesOf (kept);

        for (const auto& take : kept)
            if (const auto whole = isCompleteTake (take); ! whole)
                return whole;

        if (const auto left = temporaryTakes (home); ! left.isEmpty())
            return testing::AssertionFailure() << "left behind: " << namesOf (left);

        return testing::AssertionSuccess();
    }

    /** A take that runs: its file holds this much audio (about a second, or much less time on
        a null device that takes the blocks as fast as they come). */
    constexpr juce::int64 runningTakeBytes = 200000;

    bool takesRun (const juce::File& home, int count)
    {
        const auto takes = temporaryTakes (home);
        return takes.size() == count
               && std::all_of (takes.begin(), takes.end(), [] (const juce::File& f) { return f.getSize() > runningTakeBytes; });
    }

    /** A take file that has ended: its header states what it holds, and it does not grow. */
    bool takeHasEnded (const juce::File& file)
    {
        if (! isCompleteTake (file))
            return false;

        const auto size = file.getSize();
        std::this_thread::sleep_for (std::chrono::milliseconds (300));
        return isCompleteTake (file) && file.getSize() == size;
    }

    bool isDefaultTakeName (const juce::String& name)
    {
        // "%Y_%m_%d_%I-%M%p", maybe with "_N" after it.
        const auto stem = name.upToLastOccurrenceOf (".wav", false, false);
        return name.endsWith (".wav") && stem.length() >= 18 && stem.substring (0, 4).containsOnly ("0123456789")
               && stem[4] == '_' && stem[7] == '_' && stem[10] == '_' && stem[13] == '-'
               && (stem.substring (16, 18) == "AM" || stem.substring (16, 18) == "PM");
    }

    /** Starts the app for a user with no files yet (whatever an earlier run of the test left). */
    void openAnew (OpenedApp& app)
    {
        ASSERT_TRUE (! app.home.exists() || app.home.deleteRecursively());
        ASSERT_NO_FATAL_FAILURE (app.open());
    }

    /** Ends the app: a termination signal once, or the close button until it is answered. */
    struct Ending
    {
        const char* name;
        bool closeButton = false;
    };

    void endApp (OpenedApp& app, const Ending& ending)
    {
        if (! ending.closeButton)
        {
            app.endCleanly();
            return;
        }

        // A close request can go unanswered while the app is busy; a user clicks again.
        std::optional<int> status;

        for (const auto deadline = Clock::now() + std::chrono::seconds (60); ! status.has_value() && Clock::now() < deadline;)
        {
            if (const auto current = app.display.findWindowOf (app.app->getPid()))
                app.display.requestClose (*current);

            status = app.app->waitForExit (std::chrono::seconds (2));
        }

        ASSERT_TRUE (endedCleanly (status, app.log()));
    }

    /** Starts a take with R and waits until it has recorded something. */
    void recordWithR (OpenedApp& app, int takesRunning = 1)
    {
        ASSERT_TRUE (app.takeKeyboard()) << "the window never had the keyboard";
        app.display.typeKey (XK_r);
        ASSERT_TRUE (app.waitUntil ([&] { return takesRun (app.home, takesRunning); }, std::chrono::seconds (30)))
            << "the take did not run: " << namesOf (temporaryTakes (app.home)) << "; the app said:\n"
            << app.log();
    }

    /** Stops the take with R, which opens the save popup, and waits until the take has ended. */
    void stopWithR (OpenedApp& app)
    {
        ASSERT_TRUE (app.takeKeyboard());
        app.display.typeKey (XK_r);
        ASSERT_TRUE (app.waitUntil ([&] {
            const auto takes = temporaryTakes (app.home);
            return takes.size() == 1 && takeHasEnded (takes[0]);
        },
                                    std::chrono::seconds (30)))
            << "the take did not end: " << namesOf (temporaryTakes (app.home));
    }

    /** Starts the app anew, records a take with R and stops it: the take waits in the save
        popup. */
    void recordATakeToSave (OpenedApp& app)
    {
        ASSERT_NO_FATAL_FAILURE (openAnew (app));
        ASSERT_NO_FATAL_FAILURE (recordWithR (app));
        ASSERT_NO_FATAL_FAILURE (stopWithR (app));
    }

    /** The process a launcher started (its only child), as this PID namespace numbers it; 0
        while it has none. */
    pid_t childOf (pid_t launcher)
    {
        std::ifstream children ("/proc/" + std::to_string (launcher) + "/task/" + std::to_string (launcher) + "/children");
        pid_t child = 0;
        return (children >> child) ? child : 0;
    }

    /** Whether this machine lets the tests start a process in a PID namespace of its own. */
    bool canStartInOwnPidNamespace()
    {
        if (::geteuid() != 0)
            return false;

        pid_t pid = 0;
        char* argv[] = { const_cast<char*> ("unshare"), const_cast<char*> ("--pid"), const_cast<char*> ("--fork"),
                         const_cast<char*> ("true"), nullptr };
        int status = 0;

        return ::posix_spawnp (&pid, "unshare", nullptr, nullptr, argv, environ) == 0 && ::waitpid (pid, &status, 0) == pid
               && WIFEXITED (status) && WEXITSTATUS (status) == 0;
    }
}

TEST (StandaloneApp, ATakeIsKeptInRecordingsWhenTheAppEnds)
{
    using namespace takestest;

    struct Case
    {
        Ending ending;
        bool savePopupOpen;
    };

    const std::vector<Case> cases {
        { { "SIGTERM (logout, kill)" }, false },
        { { "SIGTERM (logout, kill)" }, true },
        { { "the window's close button", true }, false },
        { { "the window's close button", true }, true },
    };

    int run = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.ending.name) + (c.savePopupOpen ? ", with the save popup open" : ", while recording"));

        OpenedApp app (("app-takes-end-" + juce::String (++run)).toRawUTF8(), true);
        ASSERT_NO_FATAL_FAILURE (openAnew (app));
        ASSERT_NO_FATAL_FAILURE (recordWithR (app));

        if (c.savePopupOpen)
        {
            ASSERT_NO_FATAL_FAILURE (stopWithR (app));
        }

        ASSERT_NO_FATAL_FAILURE (endApp (app, c.ending));

        // The take is in the recordings folder under its default name, whole; nothing is left
        // behind in the app's data folder.
        ASSERT_TRUE (keptWholeAndNothingLeft (app.home, 1)) << "the app said:\n"
                                                            << app.log();
        EXPECT_TRUE (isDefaultTakeName (recordings (app.home)[0].getFileName())) << recordings (app.home)[0].getFileName();
    }
}

TEST (StandaloneApp, ALostDisplayKeepsTheTakeAndWritesTheSettings)
{
    using namespace takestest;

    // A take runs when the connection to the display ends (a logout, the X server gone).
    OpenedApp app ("app-takes-display-lost", true);
    ASSERT_NO_FATAL_FAILURE (openAnew (app));
    ASSERT_NO_FATAL_FAILURE (recordWithR (app));

    app.display.killClientOf (app.window);

    const auto status = app.app->waitForExit (std::chrono::seconds (60));
    ASSERT_TRUE (status.has_value()) << "the app did not end; it said:\n"
                                     << app.log();
    ASSERT_TRUE (WIFEXITED (*status)) << "ended by signal " << (WIFSIGNALED (*status) ? WTERMSIG (*status) : 0)
                                      << "; the app said:\n"
                                      << app.log();

    // The take is kept whole in the recordings folder, as at every other end, and the
    // settings are written: the sound and the window's place.
    EXPECT_TRUE (keptWholeAndNothingLeft (app.home, 1)) << "the app said:\n"
                                                        << app.log();

    juce::PropertiesFile written (shelltest::expectedSettingsFile (app.home), juce::VanticStandaloneFilterWindow::getSettingsOptions());
    EXPECT_TRUE (written.getValue ("filterState").isNotEmpty());
    EXPECT_TRUE (written.containsKey ("windowX"));
}

TEST (StandaloneApp, AClickOutsideTheSavePopupKeepsTheTake)
{
    using namespace takestest;

    OpenedApp app ("app-takes-veil", true);
    ASSERT_NO_FATAL_FAILURE (recordATakeToSave (app));

    // A click on the veil, left of the popup: the user chose neither SAVE nor CANCEL.
    const auto outside = app.inEditor ({ 0.1f * (float) OpenedApp::editorWidth, 0.5f * (float) OpenedApp::editorHeight });
    app.display.click (app.window, outside.x, outside.y);

    EXPECT_TRUE (app.waitUntil ([&] { return recordings (app.home).size() == 1; }, std::chrono::seconds (20)))
        << "not kept: " << namesOf (recordings (app.home)) << "; the app said:\n"
        << app.log();

    const auto kept = recordings (app.home);
    ASSERT_EQ (kept.size(), 1);
    EXPECT_TRUE (isDefaultTakeName (kept[0].getFileName())) << kept[0].getFileName();
    EXPECT_TRUE (isCompleteTake (kept[0]));
    juce::MemoryBlock first;
    ASSERT_TRUE (kept[0].loadFileAsData (first));

    // The popup has gone: R records the next take, which replaces nothing.
    ASSERT_NO_FATAL_FAILURE (recordWithR (app));
    app.endCleanly();

    EXPECT_EQ (recordings (app.home).size(), 2) << namesOf (recordings (app.home));
    juce::MemoryBlock firstNow;
    EXPECT_TRUE (kept[0].loadFileAsData (firstNow) && firstNow == first);
}

TEST (StandaloneApp, TwoInstancesRecordingAtOnceKeepEachOthersTakes)
{
    using namespace takestest;

    // Two instances of one user, both recording, on one home folder.
    OpenedApp first ("app-takes-two", true), second ("app-takes-two", true);
    ASSERT_NO_FATAL_FAILURE (openAnew (first));
    ASSERT_NO_FATAL_FAILURE (recordWithR (first));

    ASSERT_NO_FATAL_FAILURE (second.open());
    ASSERT_NO_FATAL_FAILURE (recordWithR (second, 2));

    // The first ends while the second records: its take is kept, and the second's runs on.
    first.endCleanly();

    ASSERT_EQ (recordings (first.home).size(), 1) << namesOf (recordings (first.home));
    EXPECT_TRUE (isCompleteTake (recordings (first.home)[0]));

    ASSERT_EQ (temporaryTakes (second.home).size(), 1) << namesOf (temporaryTakes (second.home));
    const auto running = temporaryTakes (second.home)[0];
    const auto sizeThen = running.getSize();
    EXPECT_TRUE (second.waitUntil ([&] { return running.getSize() > sizeThen + runningTakeBytes; }, std::chrono::seconds (30)))
        << "the second instance's take stopped growing at " << running.getSize() << " bytes";

    second.endCleanly();

    EXPECT_TRUE (keptWholeAndNothingLeft (second.home, 2));
}

TEST (StandaloneApp, AnInstanceInAnotherPidNamespaceNeverTakesAnotherOnesTake)
{
    using namespace takestest;

    if (! canStartInOwnPidNamespace())
        GTEST_SKIP() << "starting the app in a PID namespace of its own needs root and a working 'unshare --pid --fork'";

    // The first instance has recorded a take, and its save popup is open: the take is its own
    // until it is saved. The second starts in a PID namespace of its own, on the same home
    // folder, where the first one's process id names no process (its own is 1).
    OpenedApp first ("app-takes-namespaces", true), second ("app-takes-namespaces", true);
    ASSERT_NO_FATAL_FAILURE (recordATakeToSave (first));
    const auto take = temporaryTakes (first.home)[0];
    juce::MemoryBlock takeBytes;
    ASSERT_TRUE (take.loadFileAsData (takeBytes));

    second.launch = { { "unshare", "--pid", "--fork", "--kill-child" }, 1, {} };
    ASSERT_NO_FATAL_FAILURE (second.open());

    // The second has started (its window is there, so it has looked for left takes): the first
    // one's take is where it was, as it was.
    EXPECT_TRUE (recordings (first.home).isEmpty()) << namesOf (recordings (first.home));
    juce::MemoryBlock takeNow;
    EXPECT_TRUE (take.loadFileAsData (takeNow) && takeNow == takeBytes) << "the take was taken: " << namesOf (temporaryTakes (first.home));

    // The second ends as a user ends it (the app, not its launcher, is asked).
    const auto secondApp = childOf (second.app->getPid());
    ASSERT_GT (secondApp, 0);
    ::kill (secondApp, SIGTERM);
    const auto secondStatus = second.app->waitForExit (std::chrono::seconds (60));
    ASSERT_TRUE (endedCleanly (secondStatus, second.log()));

    // Return in the first one's popup saves the take under the name proposed: it is there,
    // whole, and nothing else is.
    ASSERT_TRUE (first.takeKeyboard());
    first.display.typeKey (XK_Return);
    EXPECT_TRUE (first.waitUntil ([&] { return recordings (first.home).size() == 1; }, std::chrono::seconds (20)))
        << namesOf (recordings (first.home)) << "; the app said:\n"
        << first.log();
    first.endCleanly();

    ASSERT_TRUE (keptWholeAndNothingLeft (first.home, 1));
    const auto saved = recordings (first.home)[0];
    EXPECT_TRUE (isDefaultTakeName (saved.getFileName())) << saved.getFileName();
    juce::MemoryBlock savedBytes;
    EXPECT_TRUE (saved.loadFileAsData (savedBytes) && savedBytes == takeBytes);
}

TEST (StandaloneApp, AKillDuringASaveLeavesNoPartOfATakeUnderAName)
{
    using namespace takestest;

    // A take of some size: its copy, where there is one, takes a while.
    constexpr juce::int64 largeTakeBytes = 100 * 1000 * 1000;
    int run = 0;

    for (const auto elsewhere : { false, true })
    {
        SCOPED_TRACE (elsewhere ? "the recordings folder on another file system" : "one file system");
        const testsupport::OtherFileSystem otherDisk;

        if (elsewhere && ! otherDisk.available)
            GTEST_SKIP() << "the save on one file system was killed; the copy to another was left out: " << otherDisk.whyNot;

        OpenedApp app (("app-takes-killed-save-" + juce::String (++run)).toRawUTF8(), true);
        ASSERT_TRUE (! app.home.exists() || app.home.deleteRecursively());

        if (elsewhere)
        {
            ASSERT_TRUE (otherDisk.linkAs (recordingsFolder (app.home)));
        }

        ASSERT_NO_FATAL_FAILURE (app.open());
        ASSERT_NO_FATAL_FAILURE (recordWithR (app));
        ASSERT_TRUE (app.waitUntil ([&] {
            const auto takes = temporaryTakes (app.home);
            return takes.size() == 1 && takes[0].getSize() > largeTakeBytes;
        },
                                    std::chrono::seconds (300)))
            << namesOf (temporaryTakes (app.home));
        ASSERT_NO_FATAL_FAILURE (stopWithR (app));
        const auto takeBytes = temporaryTakes (app.home)[0].getSize();

        // Return saves under the proposed name; the app is killed at the first sign of the save:
        // anything in the recordings folder, or the take leaving the app's folder.
        app.display.typeKey (XK_Return);

        for (const auto deadline = Clock::now() + std::chrono::seconds (60);
             Clock::now() < deadline && recordings (app.home).isEmpty() && temporaryTakes (app.home).size() == 1;)
            std::this_thread::sleep_for (std::chrono::microseconds (500));

        ::kill (app.app->getPid(), SIGKILL);
        ASSERT_TRUE (app.app->waitForExit (std::chrono::seconds (30)).has_value());

        // Whatever has a name is a whole take.
        for (const auto& f : recordings (app.home))
        {
            if (! f.getFileName().startsWithChar ('.'))
            {
                EXPECT_TRUE (isCompleteTake (f));
            }
        }

        // The next start takes what a save cut off left: the take is there once, whole, and
        // nothing else is.
        ASSERT_NO_FATAL_FAILURE (app.open());
        app.endCleanly();
        ASSERT_TRUE (keptWholeAndNothingLeft (app.home, 1)) << "the app said:\n"
                                                            << app.log();
        EXPECT_EQ (recordings (app.home)[0].getSize(), takeBytes);
        app.home.deleteRecursively();
    }
}

TEST (StandaloneApp, AKillAtAnyPointOfAKeepOnAnotherDiskLeavesTheTakeOnceAfterTheNextStart)
{
    using namespace takestest;

    // The recordings folder on another file system (/dev/shm), so a save copies the take there
    // under a hidden name, marks the take as kept, names the copy and removes the take. The
    // app's main thread, which saves, is held at its system calls and killed at each point
    // of that in turn: the next start leaves the take in the recordings folder exactly once.
    if (! testsupport::OtherFileSystem().available)
        GTEST_SKIP() << "no second file system (/dev/shm) here: a keep on another disk cannot be made";

    // A path a call is given, as its argument of that index.
    using Path = std::function<std::string (const testsupport::SystemCall&, int argument)>;

    // Where a point is, and what a kill there leaves: the take (marked or not) in the app's
    // folder, and its copy in the recordings folder, under its hidden name or its own.
    enum class Copy { hidden, named };

    struct Point
    {
        const char* name;
        std::function<bool (const testsupport::SystemCall&, const Path& path, const juce::String& takes)> isAt;
        int takesLeft;
        bool marked;
        Copy copy;
    };

    // The paths a call is given: rename (old, new), renameat and renameat2 (dir, old, dir,
    // new), unlink (path), unlinkat (dir, path).
    const auto renamed = [] (const testsupport::SystemCall& call, const Path& path, bool newName) -> std::string {
        if (call.number == SYS_rename)
            return path (call, newName ? 1 : 0);

        if (call.number == SYS_renameat || call.number == SYS_renameat2)
            return path (call, newName ? 3 : 1);

        return {};
    };

    const auto unlinked = [] (const testsupport::SystemCall& call, const Path& path) -> std::string {
        if (call.number == SYS_unlink)
            return path (call, 0);

        if (call.number == SYS_unlinkat)
            return path (call, 1);

        return {};
    };

    const auto isTake = [] (const std::string& path, const juce::String& takes) {
        return juce::String (path).startsWith (takes + "/TmpRec-");
    };

    const std::vector<Point> points {
        { "before the take is marked",
          [&] (const testsupport::SystemCall& call, const Path& path, const juce::String& takes) {
              return call.entry && isTake (renamed (call, path, false), takes) && isTake (renamed (call, path, true), takes);
          },
          1, false, Copy::hidden },
        { "marked, before the copy gets its name",
          [&] (const testsupport::SystemCall& call, const Path& path, const juce::String&) {
              return call.entry && juce::String (renamed (call, path, false)).endsWith (".part");
          },
          1, true, Copy::hidden },
        { "the copy named, before the take goes",
          [&] (const testsupport::SystemCall& call, const Path& path, const juce::String& takes) {
              return call.entry && isTake (unlinked (call, path), takes);
          },
          1, true, Copy::named },
        { "the take gone",
          [&] (const testsupport::SystemCall& call, const Path& path, const juce::String& takes) {
              return ! call.entry && call.result == 0 && isTake (unlinked (call, path), takes);
          },
          0, false, Copy::named },
    };

    int run = 0;

    for (const auto& point : points)
    {
        SCOPED_TRACE (point.name);
        const testsupport::OtherFileSystem otherDisk;
        OpenedApp app (("app-takes-kill-point-" + juce::String (++run)).toRawUTF8(), true);
        ASSERT_TRUE (! app.home.exists() || app.home.deleteRecursively());
        ASSERT_TRUE (otherDisk.linkAs (recordingsFolder (app.home)));
        ASSERT_NO_FATAL_FAILURE (app.open());
        ASSERT_NO_FATAL_FAILURE (recordWithR (app));
        ASSERT_NO_FATAL_FAILURE (stopWithR (app));

        juce::MemoryBlock takeBytes;
        ASSERT_TRUE (temporaryTakes (app.home)[0].loadFileAsData (takeBytes));

        testsupport::SyscallTrap trap (app.app->getPid());

        if (! trap.attached)
            GTEST_SKIP() << "this machine lets no test hold the app at its system calls: " << trap.whyNot;

        // Return saves under the proposed name; the app is held at the point, and killed there.
        app.display.typeKey (XK_Return);
        const auto takes = takeFolder (app.home).getFullPathName();
        const Path path = [&trap] (const testsupport::SystemCall& call, int argument) {
            return trap.readText (call.arguments[(size_t) argument]);
        };
        const auto reached = trap.runUntil ([&] (const testsupport::SystemCall& call) { return point.isAt (call, path, takes); },
                                            std::chrono::seconds (30));
        trap.kill();
        ASSERT_TRUE (app.app->waitForExit (std::chrono::seconds (30)).has_value());
        EXPECT_TRUE (reached) << "the save never came to that point";

        if (! reached)
            continue;

        const auto left = temporaryTakes (app.home);
        ASSERT_EQ (left.size(), point.takesLeft) << namesOf (left);
        EXPECT_TRUE (left.isEmpty() || left[0].getFileName().contains ("-kept-") == point.marked) << left[0].getFileName();
        EXPECT_EQ (filesIn (recordingsFolder (app.home), ".*").size(), point.copy == Copy::hidden ? 1 : 0);
        EXPECT_EQ (filesIn (recordingsFolder (app.home), "*.wav").size(), point.copy == Copy::named ? 1 : 0);

        // The next start takes what the kill left: the take is there once, whole, as it was
        // recorded, and nothing else is.
        ASSERT_NO_FATAL_FAILURE (app.open());
        app.endCleanly();
        ASSERT_TRUE (keptWholeAndNothingLeft (app.home, 1)) << "the app said:\n"
                                                            << app.log();
        juce::MemoryBlock kept;
        ASSERT_TRUE (recordings (app.home)[0].loadFileAsData (kept));
        EXPECT_TRUE (kept == takeBytes);
        EXPECT_TRUE (filesIn (recordingsFolder (app.home), ".*").isEmpty()) << "a hidden copy is left";
        app.home.deleteRecursively();
    }
}

TEST (StandaloneApp, ATakeCutShortByACrashReadsBackAndTheNextStartRecoversIt)
{
    using namespace takestest;

    OpenedApp app ("app-takes-crash", true);
    ASSERT_NO_FATAL_FAILURE (openAnew (app));
    ASSERT_NO_FATAL_FAILURE (recordWithR (app));

    // While it records, the header soon states a good part of what the file holds.
    ASSERT_TRUE (app.waitUntil ([&] {
        const auto takes = temporaryTakes (app.home);
        return takes.size() == 1 && readTake (takes[0]).length * 2 > runningTakeBytes;
    },
                                std::chrono::seconds (30)))
        << "the running take's header states " << (temporaryTakes (app.home).isEmpty() ? -1 : readTake (temporaryTakes (app.home)[0]).length) << " samples of " << namesOf (temporaryTakes (app.home));

    ::kill (app.app->getPid(), SIGKILL);
    ASSERT_TRUE (app.app->waitForExit (std::chrono::seconds (30)).has_value());

    const auto left = temporaryTakes (app.home);
    ASSERT_EQ (left.size(), 1) << namesOf (left);
    const auto crashed = readTake (left[0]);
    EXPECT_EQ (crashed.numChannels, 1);
    EXPECT_GT (crashed.length * 2, runningTakeBytes);
    EXPECT_LE (standalonetest::wavHeaderBytes() + 2 * crashed.length, crashed.bytes);

    // A file of the same folder that no run of this version wrote stays as it is.
    const auto foreign = takeFolder (app.home).getChildFile ("TmpRec.wav");
    ASSERT_TRUE (foreign.replaceWithText ("not this version's take"));

    // The next start recovers the take into the recordings folder, under a name that says so,
    // with every whole sample the crash left on disk, and a header that states them.
    ASSERT_NO_FATAL_FAILURE (app.open());
    EXPECT_TRUE (app.waitUntil ([&] { return recordings (app.home).size() == 1; }, std::chrono::seconds (30)))
        << namesOf (recordings (app.home)) << "; the app said:\n"
        << app.log();
    app.endCleanly();

    const auto recovered = recordings (app.home);
    ASSERT_EQ (recovered.size(), 1) << namesOf (recovered);
    EXPECT_TRUE (recovered[0].getFileName().contains ("recovered")) << recovered[0].getFileName();
    EXPECT_TRUE (isCompleteTake (recovered[0]));
    EXPECT_EQ (readTake (recovered[0]).length, (crashed.bytes - standalonetest::wavHeaderBytes()) / 2);

    const auto leftNow = temporaryTakes (app.home);
    EXPECT_TRUE (leftNow.size() == 1 && leftNow[0] == foreign) << namesOf (leftNow);
    EXPECT_EQ (foreign.loadFileAsString(), "not this version's take");
}

TEST (StandaloneApp, ASaveThatFailsSaysWhyAndKeepsTheTakeForTheNextTry)
{
    using namespace takestest;

    // A full disk is made by a file size limit on the app (its signal for writes past the
    // limit is ignored, as the app inherits it from here, so writes fail as on a full disk),
    // where a take is copied: into a recordings folder on another file system. A recordings
    // folder that cannot be written is a file in its place, which holds for root too.
    struct Case
    {
        const char* name;
        std::function<void (OpenedApp&, juce::int64 takeBytes)> breakIt, mendIt;
    };

    const testsupport::OtherFileSystem otherDisk;

    std::vector<Case> cases {
        { "a full disk",
          [&] (OpenedApp& app, juce::int64 takeBytes) {
              ASSERT_TRUE (otherDisk.linkAs (recordingsFolder (app.home)));
              setFileSizeLimit (app.app->getPid(), (rlim_t) takeBytes / 2);
          },
          [&] (OpenedApp& app, juce::int64) { setFileSizeLimit (app.app->getPid(), RLIM_INFINITY); } },
        { "a recordings folder that cannot be written",
          [] (OpenedApp& app, juce::int64) {
              recordingsFolder (app.home).deleteRecursively();
              ASSERT_TRUE (recordingsFolder (app.home).replaceWithText ("in the folder's place"));
          },
          [] (OpenedApp& app, juce::int64) { ASSERT_TRUE (recordingsFolder (app.home).deleteFile()); } },
    };

    if (! otherDisk.available)
        cases.erase (cases.begin());

    const auto ignoredBefore = std::signal (SIGXFSZ, SIG_IGN);
    int run = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        OpenedApp app (("app-takes-failed-save-" + juce::String (++run)).toRawUTF8(), true);
        ASSERT_NO_FATAL_FAILURE (recordATakeToSave (app));

        const auto take = temporaryTakes (app.home)[0];
        juce::MemoryBlock takeBefore;
        ASSERT_TRUE (take.loadFileAsData (takeBefore));
        ASSERT_LT (savePopupLinePixels (app), savePopupLineShownPixels) << "the popup says something before any save";

        ASSERT_NO_FATAL_FAILURE (c.breakIt (app, take.getSize()));

        // Return saves under the proposed name: refused, with the reason under the field.
        app.display.typeKey (XK_Return);
        EXPECT_TRUE (app.waitUntil ([&] { return savePopupLinePixels (app) >= savePopupLineShownPixels; }, std::chrono::seconds (20)))
            << "the popup says nothing; the app said:\n"
            << app.log();

        // Nothing half-written is left, and the take is as it was.
        EXPECT_TRUE (recordings (app.home).isEmpty()) << namesOf (recordings (app.home));
        juce::MemoryBlock takeAfter;
        ASSERT_TRUE (take.loadFileAsData (takeAfter));
        EXPECT_TRUE (takeAfter == takeBefore);

        // Once the disk has room (or the folder can be made), Return in the popup, which stayed
        // open, saves the take.
        ASSERT_NO_FATAL_FAILURE (c.mendIt (app, 0));
        app.display.typeKey (XK_Return);
        EXPECT_TRUE (app.waitUntil ([&] { return recordings (app.home).size() == 1; }, std::chrono::seconds (20)))
            << namesOf (recordings (app.home));

        app.endCleanly();

        const auto saved = recordings (app.home);
        ASSERT_EQ (saved.size(), 1) << namesOf (saved);
        EXPECT_TRUE (isDefaultTakeName (saved[0].getFileName())) << saved[0].getFileName();
        juce::MemoryBlock savedBytes;
        ASSERT_TRUE (saved[0].loadFileAsData (savedBytes));
        EXPECT_TRUE (savedBytes == takeBefore);
        EXPECT_TRUE (temporaryTakes (app.home).isEmpty()) << namesOf (temporaryTakes (app.home));
    }

    std::signal (SIGXFSZ, ignoredBefore);

    if (! otherDisk.available)
        GTEST_SKIP() << "the other case ran; a full disk, which only a copy meets, was left out: " << otherDisk.whyNot;
}
