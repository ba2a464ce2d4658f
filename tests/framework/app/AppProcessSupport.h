#pragma once

// The built stand-alone app as a user meets it: a process of its own with its own home
// folder, its window found on the private X display and its pixels read off the screen.
// Shared by the app's test files.

#include "tests/support/BuildPaths.h"
#include "tests/framework/app/ShellTestSupport.h"
#include "framework/gui/style/VanticColors.h"
#include "framework/gui/standalone/RecordingPopupControls.h"
#include "framework/gui/standalone/StandaloneTools.h"
#include "framework/gui/standalone/VanticMuteNotificationBar.h"
#include "framework/gui/standalone/VanticStandaloneSettingsWindow.h"

// X11 last (through these): its macros would trip over JUCE's headers.
#include "tests/support/ScreenPictures.h"
#include "tests/support/XTestDisplay.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace apptest
{
    using Clock = std::chrono::steady_clock;

    /** How the app is started: by itself, or through a launcher, a program that then runs it
        (unshare, for one); the process started is the launcher's then. windowPid is the
        process id the app's windows carry, when that is not the process started (the app's
        own id in another PID namespace). With heldSignals, it starts with those signals
        blocked (as a launcher may start it): one sent to it waits until the app lets it
        through. */
    struct Launch
    {
        std::vector<std::string> launcher;
        pid_t windowPid = 0;
        std::vector<int> heldSignals;
    };

    /** The built stand-alone app, run with its own home folder, its output in a log there. */
    class AppProcess
    {
    public:
        explicit AppProcess (const juce::File& homeFolder, const Launch& launch = {})
            : home (homeFolder), log (homeFolder.getChildFile ("app.log")), windowPid (launch.windowPid)
        {
            const auto homeSetting = "HOME=" + home.getFullPathName().toStdString();
            std::vector<std::string> environment { homeSetting };

            for (auto** entry = environ; *entry != nullptr; ++entry)
                if (std::string_view (*entry).rfind ("HOME=", 0) != 0)
                    environment.emplace_back (*entry);

            std::vector<char*> envp;
            for (auto& entry : environment)
                envp.push_back (entry.data());
            envp.push_back (nullptr);

            auto arguments = launch.launcher;
            arguments.push_back (buildpaths::standaloneApp);
            std::vector<char*> argv;
            for (auto& argument : arguments)
                argv.push_back (argument.data());
            argv.push_back (nullptr);

            posix_spawn_file_actions_t actions;
            ::posix_spawn_file_actions_init (&actions);
            ::posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, log.getFullPathName().toRawUTF8(),
                                                O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::posix_spawn_file_actions_adddup2 (&actions, STDOUT_FILENO, STDERR_FILENO);

            posix_spawnattr_t attributes;
            ::posix_spawnattr_init (&attributes);

            if (! launch.heldSignals.empty())
            {
                sigset_t held;
                sigemptyset (&held);

                for (const auto signal : launch.heldSignals)
                    sigaddset (&held, signal);

                ::posix_spawnattr_setsigmask (&attributes, &held);
                ::posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGMASK);
            }

            if (::posix_spawnp (&pid, argv[0], &actions, &attributes, argv.data(), envp.data()) != 0)
                pid = -1;

            ::posix_spawnattr_destroy (&attributes);
            ::posix_spawn_file_actions_destroy (&actions);
        }

        ~AppProcess()
        {
            if (isRunning())
            {
                ::kill (pid, SIGKILL);
                ::waitpid (pid, nullptr, 0);
            }
        }

        bool started() const noexcept { return pid > 0; }
        pid_t getPid() const noexcept { return pid; }

        /** The process id the app's windows carry. */
        pid_t getWindowPid() const noexcept { return windowPid != 0 ? windowPid : pid; }

        /** Waits for the process to end; its wait status, or nothing when it still runs. */
        std::optional<int> waitForExit (std::chrono::seconds limit)
        {
            const auto deadline = Clock::now() + limit;

            while (isRunning())
            {
                int status = 0;

                // A stop (of a process a test traces) is no end.
                if (::waitpid (pid, &status, WNOHANG) == pid && ! WIFSTOPPED (status))
                    exitStatus = status;
                else if (Clock::now() >= deadline)
                    break;
                else
                    std::this_thread::sleep_for (std::chrono::milliseconds (10));
            }

            return exitStatus;
        }

        juce::String getLog() const { return log.loadFileAsString(); }

    private:
        bool isRunning() const { return pid > 0 && ! exitStatus.has_value(); }

        juce::File home, log;
        pid_t windowPid = 0;
        pid_t pid = -1;
        std::optional<int> exitStatus;
    };

    /** Whether the app's wait status tells of a clean end: by itself, with exit code 0 (no
        status: it still runs). What happened otherwise, with what the app said. */
    inline testing::AssertionResult endedCleanly (const std::optional<int>& status, const juce::String& log)
    {
        if (! status.has_value())
            return testing::AssertionFailure() << "the app did not end; it said:\n"
                                               << log;

        if (! WIFEXITED (*status))
            return testing::AssertionFailure() << "ended by signal " << (WIFSIGNALED (*status) ? WTERMSIG (*status) : 0)
                                               << "; the app said:\n"
                                               << log;

        if (WEXITSTATUS (*status) != 0)
            return testing::AssertionFailure() << "ended with exit code " << WEXITSTATUS (*status) << "; the app said:\n"
                                               << log;

        return testing::AssertionSuccess();
    }

    /** Sets the size a process's files may grow to (its soft limit, at most its hard one); a
        process that ignores SIGXFSZ then finds its writes past it fail, as on a full disk.
        RLIM_INFINITY lifts it. */
    inline void setFileSizeLimit (pid_t pid, rlim_t bytes)
    {
        rlimit limit {};
        ASSERT_EQ (::prlimit (pid, RLIMIT_FSIZE, nullptr, &limit), 0);
        limit.rlim_cur = juce::jmin (bytes, limit.rlim_max);
        ASSERT_EQ (::prlimit (pid, RLIMIT_FSIZE, &limit, nullptr), 0);
    }

    inline std::optional<::Window> waitForWindow (const shelltest::XTestDisplay& display, AppProcess& app, std::chrono::seconds limit)
    {
        const auto deadline = Clock::now() + limit;

        while (Clock::now() < deadline)
        {
            if (auto window = display.findWindowOf (app.getWindowPid()))
                return window;

            // An app that died while starting has no window to wait for.
            if (app.waitForExit (std::chrono::seconds (0)).has_value())
                return std::nullopt;

            std::this_thread::sleep_for (std::chrono::milliseconds (50));
        }

        return std::nullopt;
    }

    /** How many pixels of two pictures of the same size differ visibly (all of both when
        their sizes differ). */
    inline int countDifferentPixels (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return a.getWidth() * a.getHeight() + b.getWidth() * b.getHeight();

        int different = 0;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (! guitest::rgbNear (a.getPixelAt (x, y), b.getPixelAt (x, y), 8))
                    ++different;

        return different;
    }

    /** Sets values in the app's settings file in a home folder, as an earlier run of the app
        left them: set (settings) sets them; what else the file holds stays. */
    template <typename Set>
    void seedSettings (const juce::File& home, Set&& set)
    {
        const auto settingsFile = shelltest::expectedSettingsFile (home);
        ASSERT_TRUE (settingsFile.getParentDirectory().createDirectory());

        juce::PropertiesFile settings (settingsFile, juce::VanticStandaloneFilterWindow::getSettingsOptions());
        set (settings);
        ASSERT_TRUE (settings.save());
    }

    /** The set-up a user leaves who chose no audio device: the app opens none, on any machine. */
    inline void seedNoDeviceSettings (const juce::File& home)
    {
        seedSettings (home, [] (juce::PropertiesFile& settings) { settings.setValue ("audioSetup", shelltest::makeNoDeviceSetup().get()); });
    }

    /** The set-up a user leaves whose sound card is ALSA's default device: its output and no
        input. What that device is, the home folder's .asoundrc says. */
    inline void seedDefaultAlsaDeviceSettings (const juce::File& home)
    {
        juce::XmlElement setup ("DEVICESETUP");
        setup.setAttribute ("deviceType", "ALSA");
        setup.setAttribute ("audioOutputDeviceName", "Default ALSA Output");
        setup.setAttribute ("audioInputDeviceName", "");

        seedSettings (home, [&] (juce::PropertiesFile& settings) { settings.setValue ("audioSetup", &setup); });
    }

    /** A user whose sound card is ALSA's default device, made a null device in the home
        folder's .asoundrc: the app plays, and records, without a sound card (as fast as the
        null device takes the blocks). */
    inline void seedNullAudioDeviceSettings (const juce::File& home)
    {
        ASSERT_TRUE (home.createDirectory());
        ASSERT_TRUE (home.getChildFile (".asoundrc").replaceWithText ("pcm.!default { type null }\n"));
        seedDefaultAlsaDeviceSettings (home);
    }

    /** The built app started for a new user who chose no audio device, with its window shown
        and the framework editor laid out in it at its first size: 1250 x 706, at the bottom of
        the window inside its border; above it are the title bar and the input-mute notice (a
        new user's input is muted). A window of another shape is a failure: it means the
        editor is not where a user finds it. */
    class OpenedApp
    {
    public:
        static constexpr int editorWidth = 1250, editorHeight = 706;

        /** With withNullAudioDevice the user's device is a null ALSA device instead
            (seedNullAudioDeviceSettings), so the app's audio runs. */
        explicit OpenedApp (const char* homeName, bool withNullAudioDevice = false)
            : home (juce::File ("~").getChildFile (homeName)), nullAudioDevice (withNullAudioDevice)
        {
        }

        /** Starts the app and waits for its window to take the editor's size. May be called
            again once the app has ended: it starts anew in the same home folder. */
        void open()
        {
            ASSERT_TRUE (display.isOpen()) << "no X display: the shell tests run under tests/support/with-xvfb.sh";

            if (nullAudioDevice)
                seedNullAudioDeviceSettings (home);
            else
                seedNoDeviceSettings (home);

            app = std::make_unique<AppProcess> (home, launch);
            ASSERT_TRUE (app->started());

            const auto found = waitForWindow (display, *app, std::chrono::seconds (120));
            ASSERT_TRUE (found.has_value()) << "no window appeared; the app said:\n"
                                            << app->getLog();
            window = *found;

            // The window is mapped before it takes the size of its content.
            for (const auto deadline = Clock::now() + std::chrono::seconds (30); Clock::now() < deadline;
                 std::this_thread::sleep_for (std::chrono::milliseconds (20)))
            {
                const auto current = display.getScreenArea (window);
                ASSERT_TRUE (current.has_value()) << app->getLog();
                area = *current;

                if (area[2] >= editorWidth && area[3] >= editorHeight)
                    break;
            }

            // Then it settles: the same window at the same place for half a second (a user's
            // first key or click comes later than that).
            for (auto [deadline, stableSince] = std::pair { Clock::now() + std::chrono::seconds (30), Clock::now() };
                 Clock::now() < deadline && Clock::now() - stableSince < std::chrono::milliseconds (500);
                 std::this_thread::sleep_for (std::chrono::milliseconds (20)))
            {
                const auto current = display.findWindowOf (app->getWindowPid());
                const auto currentArea = current.has_value() ? display.getScreenArea (*current) : std::nullopt;

                if (! current.has_value() || ! currentArea.has_value() || *current != window || *currentArea != area)
                {
                    stableSince = Clock::now();

                    if (current.has_value() && currentArea.has_value())
                    {
                        window = *current;
                        area = *currentArea;
                    }
                }
            }

            const auto [left, top, width, height] = area;
            const auto border = (width - editorWidth) / 2;

            ASSERT_TRUE (width >= editorWidth && border <= 8 && (width - editorWidth) % 2 == 0
                         && height >= editorHeight + 2 * border)
                << "the app's window (" << width << " x " << height << ") does not show the framework editor at "
                << editorWidth << " x " << editorHeight << "; the app said:\n"
                << app->getLog();

            editorOrigin = { border, height - border - editorHeight };
        }

        /** A point of the editor, in window coordinates. */
        juce::Point<int> inEditor (juce::Point<float> p) const { return editorOrigin + p.roundToInt(); }

        /** The colour at a point of the window, wherever the window is now (it may still move
            to its place after it has taken its size). */
        juce::Colour colourAt (juce::Point<int> windowPoint) const
        {
            const auto now = display.getScreenArea (window).value_or (area);
            return shelltest::captureScreen ({ now[0] + windowPoint.x, now[1] + windowPoint.y, 1, 1 }).getPixelAt (0, 0);
        }

        /** Waits until seen() holds; meanwhile the hand on the mouse moves a pixel to and fro
            (an app may hold X events read but not handled until the connection has news). */
        template <typename Condition>
        bool waitUntil (Condition seen, std::chrono::seconds limit = std::chrono::seconds (60)) const
        {
            for (auto [deadline, step] = std::pair { Clock::now() + limit, 1 }; Clock::now() < deadline; step = -step)
            {
                if (seen())
                    return true;

                display.nudgePointer (step, 0);
                std::this_thread::sleep_for (std::chrono::milliseconds (50));
            }

            return seen();
        }

        /** Whether the product's settings window is open: its background beside the device
            panel, and the face of the mute switch, which reads "M U T E D" (or "M U T E" when
            the input is not muted). With veiled, both show through a veil over it (black at
            0.7). */
        bool settingsWindowIsOpen (bool inputMuted = true, bool veiled = false) const
        {
            const auto W = (float) editorWidth, H = (float) editorHeight;
            const auto r = VanticStandaloneSettingsWindow::getBoundsInEditor (W, H, true);
            const auto a = 0.85f * H, rowHeight = 0.045f * a;
            const juce::SharedResourcePointer<VanticColors> colours; // dark, as the app's palette starts
            const auto seen = [veiled] (juce::Colour c) { return veiled ? c.overlaidWith (juce::Colours::black.withAlpha (0.7f)) : c; };
            const auto switchFace = inputMuted ? colours->slot (51) : colours->slot (35).overlaidWith (colours->slot (1).withAlpha (0.1f));

            return guitest::rgbNear (colourAt (inEditor ({ r.getX() + 0.02f * r.getWidth(), r.getCentreY() })), seen (colours->slot (111)))
                   && guitest::rgbNear (colourAt (inEditor ({ r.getX() + 0.27f * r.getWidth(), r.getY() + 0.02f * a + 0.5f * rowHeight })),
                                        seen (switchFace), veiled ? 4 : 2);
        }

        /** Clicks the settings button, third from the left in the top bar, and waits until the
            settings window is open; false when it did not open. */
        bool openSettingsWindow() const
        {
            const auto H = (float) editorHeight;
            const auto g = 0.023f * H, s = 0.029f * H;
            const auto button = inEditor ({ 3.0f * g + 2.5f * s, 0.017f * H + 0.5f * s });
            display.click (window, button.x, button.y);
            return waitUntil ([&] { return settingsWindowIsOpen(); });
        }

        /** Gives the window the keyboard, as a window manager gives it (asked again until the
            server has given it: a window that has only just been mapped may refuse it). */
        bool takeKeyboard() const
        {
            return waitUntil ([&] {
                display.focus (window);
                return display.focusedWindow() == window;
            },
                              std::chrono::seconds (20));
        }

        /** An area of the window (window coordinates) as the screen shows it now, wherever the
            window is. */
        juce::Image pictureOf (juce::Rectangle<int> windowArea) const
        {
            const auto now = display.getScreenArea (window).value_or (area);
            return shelltest::captureScreen (windowArea + juce::Point<int> (now[0], now[1]));
        }

        /** Opens the Options menu with a click on the button at the left end of the title bar
            and waits until the menu shows under the button, whether it is a window of its own
            or drawn inside the app's. The middle of its first item, in window coordinates;
            nothing when no menu appeared. */
        std::optional<juce::Point<int>> openOptionsMenu() const
        {
            // The button lies at (8, 6) in the title bar, 60 wide and 18 high; the menu opens
            // right under it, at least as wide as its longest item.
            const juce::Rectangle<int> underButton { 8, 26, 120, 20 };
            const auto closed = pictureOf (underButton);
            display.click (window, 8 + 30, 6 + 8);

            const auto opened = waitUntil ([&] { return 2 * countDifferentPixels (pictureOf (underButton), closed) > underButton.getWidth() * underButton.getHeight(); },
                                           std::chrono::seconds (20));

            if (! opened)
                return std::nullopt;

            return juce::Point<int> { 8 + 60, 24 + 12 };
        }

        /** Asks the app to end and expects a clean end. */
        void endCleanly()
        {
            ::kill (app->getPid(), SIGTERM);
            const auto status = app->waitForExit (std::chrono::seconds (60));
            ASSERT_TRUE (endedCleanly (status, app->getLog()));
        }

        juce::String log() const { return app != nullptr ? app->getLog() : juce::String(); }

        const shelltest::XTestDisplay display;
        juce::File home;
        bool nullAudioDevice = false;
        Launch launch; ///< how open() starts the app

        std::unique_ptr<AppProcess> app;
        ::Window window {};
        std::array<int, 4> area {};
        juce::Point<int> editorOrigin;
    };

    /** The app's data folder, where a take is recorded. */
    inline juce::File takeFolder (const juce::File& home)
    {
        return home.getChildFile (".config").getChildFile ("Vantic DSP").getChildFile ("Morvalden");
    }

    /** Where the app saves takes. */
    inline juce::File recordingsFolder (const juce::File& home)
    {
        return home.getChildFile ("Documents").getChildFile ("Vantic DSP").getChildFile ("Morvalden").getChildFile ("Recordings");
    }

    /** The files of a folder whose names match a pattern, in name order. */
    inline juce::Array<juce::File> filesIn (const juce::File& folder, const juce::String& pattern)
    {
        auto files = folder.findChildFiles (juce::File::findFiles, false, pattern);
        files.sort();
        return files;
    }

    /** The takes being recorded, or left, in the app's data folder. */
    inline juce::Array<juce::File> temporaryTakes (const juce::File& home) { return filesIn (takeFolder (home), "TmpRec*.wav"); }

    /** How many pixels of a strip across the recording popups' rectangle, from fraction top
        of its height down by fraction height and inset by a tenth of its width on each side,
        differ from the colour at the strip's left end: a few hundred where text is drawn,
        a few where there is none. */
    inline int recordingPopupTextPixels (const OpenedApp& app, float top, float height)
    {
        const auto popup = RecordingPopupControls::getPopupBounds ((float) OpenedApp::editorWidth, (float) OpenedApp::editorHeight);
        const auto line = juce::Rectangle<float> (popup.getX() + 0.1f * popup.getWidth(), popup.getY() + top * popup.getHeight(),
                                                  0.8f * popup.getWidth(), height * popup.getHeight());

        const auto topLeft = app.inEditor (line.getTopLeft());
        const auto image = app.pictureOf ({ topLeft.x, topLeft.y, juce::roundToInt (line.getWidth()), juce::roundToInt (line.getHeight()) });
        const auto face = image.getPixelAt (0, image.getHeight() / 2);
        int differing = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (! guitest::rgbNear (image.getPixelAt (x, y), face, 40))
                    ++differing;

        return differing;
    }

    /** How many pixels of the save popup's line under the name field differ from the popup's
        face: a few hundred while it says something (why the take stopped, or why a save was
        refused), fewer than savePopupLineShownPixels while it says nothing or is hidden. */
    inline int savePopupLinePixels (const OpenedApp& app)
    {
        return recordingPopupTextPixels (app, 0.61f, 0.055f);
    }

    constexpr int savePopupLineShownPixels = 30;

    /** Tells when something happens to a file of a folder: the inotify events given (IN_OPEN,
        IN_MOVED_TO, ...), from the watch's making on. */
    class FolderWatch
    {
    public:
        FolderWatch (const juce::File& folder, uint32_t events)
            : fd (::inotify_init1 (IN_CLOEXEC | IN_NONBLOCK))
        {
            EXPECT_GE (::inotify_add_watch (fd, folder.getFullPathName().toRawUTF8(), events), 0) << folder.getFullPathName();
        }

        ~FolderWatch() { ::close (fd); }

        FolderWatch (const FolderWatch&) = delete;
        FolderWatch& operator= (const FolderWatch&) = delete;

        /** Waits for an event on the file named name that leaves seen() true, until deadline;
            false when none came by then. */
        bool waitFor (const juce::String& name, Clock::time_point deadline, const std::function<bool()>& seen = [] { return true; })
        {
            alignas (inotify_event) char buffer[4096];

            while (Clock::now() < deadline)
            {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - Clock::now()).count();
                pollfd waiting { fd, POLLIN, 0 };

                if (::poll (&waiting, 1, (int) juce::jlimit<juce::int64> (1, 1000, left)) <= 0)
                    continue;

                const auto length = ::read (fd, buffer, sizeof (buffer));
                bool named = false;

                for (ssize_t at = 0; at < length;)
                {
                    const auto* event = reinterpret_cast<const inotify_event*> (buffer + at);
                    named = named || (event->len > 0 && name == event->name);
                    at += (ssize_t) (sizeof (inotify_event) + event->len);
                }

                if (named && seen())
                    return true;
            }

            return false;
        }

    private:
        int fd;
    };
}
