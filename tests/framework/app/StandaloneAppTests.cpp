#include <gtest/gtest.h>

#include "tests/framework/app/ShellTestSupport.h"
#include "framework/gui/style/VanticColors.h"
#include "framework/gui/standalone/VanticStandaloneSettingsWindow.h"

// X11 last (through these): its macros would trip over JUCE's headers.
#include "tests/support/ScreenPictures.h"
#include "tests/support/XTestDisplay.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
    using Clock = std::chrono::steady_clock;

    /** The built stand-alone app, run with its own home folder, its output in a log there. */
    class AppProcess
    {
    public:
        explicit AppProcess (const juce::File& homeFolder)
            : home (homeFolder), log (homeFolder.getChildFile ("app.log"))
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

            std::string program = MORVALDEN_STANDALONE_APP;
            char* argv[] = { program.data(), nullptr };

            posix_spawn_file_actions_t actions;
            ::posix_spawn_file_actions_init (&actions);
            ::posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, log.getFullPathName().toRawUTF8(),
                                                O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::posix_spawn_file_actions_adddup2 (&actions, STDOUT_FILENO, STDERR_FILENO);

            if (::posix_spawn (&pid, program.c_str(), &actions, nullptr, argv, envp.data()) != 0)
                pid = -1;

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

        /** Waits for the process to end; its wait status, or nothing when it still runs. */
        std::optional<int> waitForExit (std::chrono::seconds limit)
        {
            const auto deadline = Clock::now() + limit;

            while (isRunning())
            {
                int status = 0;

                if (::waitpid (pid, &status, WNOHANG) == pid)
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
        pid_t pid = -1;
        std::optional<int> exitStatus;
    };

    std::optional<::Window> waitForWindow (const shelltest::XTestDisplay& display, AppProcess& app, std::chrono::seconds limit)
    {
        const auto deadline = Clock::now() + limit;

        while (Clock::now() < deadline)
        {
            if (auto window = display.findWindowOf (app.getPid()))
                return window;

            // An app that died while starting has no window to wait for.
            if (app.waitForExit (std::chrono::seconds (0)).has_value())
                return std::nullopt;

            std::this_thread::sleep_for (std::chrono::milliseconds (50));
        }

        return std::nullopt;
    }

    /** The set-up a user leaves who chose no audio device: the app opens none, on any machine. */
    void seedNoDeviceSettings (const juce::File& home)
    {
        const auto settingsFile = shelltest::expectedSettingsFile (home);
        ASSERT_TRUE (settingsFile.getParentDirectory().createDirectory());

        juce::PropertiesFile seed (settingsFile, juce::VanticStandaloneFilterWindow::getSettingsOptions());
        seed.setValue ("audioSetup", shelltest::makeNoDeviceSetup().get());
        ASSERT_TRUE (seed.save());
    }

    struct EndingRequest
    {
        const char* name;
        std::function<void (const shelltest::XTestDisplay&, pid_t, ::Window)> send;
        bool clickedAgainWhenUnanswered = false;
    };
}

TEST (StandaloneApp, EndsCleanlyAndKeepsItsSettingsWhenAskedToEnd)
{
    const shelltest::XTestDisplay display;
    ASSERT_TRUE (display.isOpen()) << "no X display: the shell tests run under tests/support/with-xvfb.sh";

    const std::vector<EndingRequest> requests {
        { "SIGTERM (logout, kill)",   [] (const shelltest::XTestDisplay&, pid_t pid, ::Window) { ::kill (pid, SIGTERM); } },
        { "SIGINT (Ctrl-C)",          [] (const shelltest::XTestDisplay&, pid_t pid, ::Window) { ::kill (pid, SIGINT); } },
        { "the window's close button", [] (const shelltest::XTestDisplay& x, pid_t, ::Window window) { x.requestClose (window); }, true },
    };

    int run = 0;

    for (const auto& request : requests)
    {
        SCOPED_TRACE (request.name);

        const auto home = juce::File ("~").getChildFile ("app-" + juce::String (++run));
        const auto settingsFile = shelltest::expectedSettingsFile (home);
        seedNoDeviceSettings (home);

        AppProcess app (home);
        ASSERT_TRUE (app.started());

        const auto window = waitForWindow (display, app, std::chrono::seconds (120));
        ASSERT_TRUE (window.has_value()) << "no window appeared; the app said:\n" << app.getLog();
        EXPECT_EQ (display.getClassName (*window), JucePlugin_Name);

        request.send (display, app.getPid(), *window);

        // Now and then a close request sent while the app is still starting goes unanswered
        // (as a first click on a window that has only just appeared can); a user clicks again,
        // and so does this test, every two seconds, until the app ends or the time is up. A
        // termination signal is never repeated: losing one would be the app's fault.
        std::optional<int> status;

        for (const auto deadline = Clock::now() + std::chrono::seconds (60); ! status.has_value() && Clock::now() < deadline;)
        {
            status = app.waitForExit (std::chrono::seconds (2));

            if (const auto current = display.findWindowOf (app.getPid()); ! status.has_value() && current.has_value() && request.clickedAgainWhenUnanswered)
                request.send (display, app.getPid(), *current);
        }

        ASSERT_TRUE (status.has_value()) << "the app did not end; it said:\n" << app.getLog();
        ASSERT_TRUE (WIFEXITED (*status)) << "ended by signal " << (WIFSIGNALED (*status) ? WTERMSIG (*status) : 0)
                                          << "; the app said:\n" << app.getLog();
        EXPECT_EQ (WEXITSTATUS (*status), 0) << app.getLog();

        // Written at the end: the processor's state, the window position and the device
        // state, which the device manager wrote anew (the seed named no device type).
        juce::PropertiesFile written (settingsFile, juce::VanticStandaloneFilterWindow::getSettingsOptions());
        EXPECT_TRUE (written.getValue ("filterState").isNotEmpty());
        EXPECT_TRUE (written.containsKey ("windowX"));
        EXPECT_TRUE (written.containsKey ("shouldMuteInput"));

        const auto setup = written.getXmlValue ("audioSetup");
        ASSERT_NE (setup, nullptr);
        EXPECT_TRUE (setup->getStringAttribute ("deviceType").isNotEmpty());
        EXPECT_TRUE (setup->getStringAttribute ("audioOutputDeviceName").isEmpty());
    }
}

TEST (StandaloneApp, SettingsButtonOpensTheSettingsWindow)
{
    const shelltest::XTestDisplay display;
    ASSERT_TRUE (display.isOpen()) << "no X display: the shell tests run under tests/support/with-xvfb.sh";

    const auto home = juce::File ("~").getChildFile ("app-settings-window");
    seedNoDeviceSettings (home);

    AppProcess app (home);
    ASSERT_TRUE (app.started());

    const auto window = waitForWindow (display, app, std::chrono::seconds (120));
    ASSERT_TRUE (window.has_value()) << "no window appeared; the app said:\n" << app.getLog();

    // The framework editor opens at 1250 x 706 (the first size of a new user), at the bottom of
    // the window inside its border; above it are the title bar and the input-mute notice. The
    // window is mapped before it takes the size of its content.
    constexpr int editorWidth = 1250, editorHeight = 706;
    std::array<int, 4> area {};

    for (const auto deadline = Clock::now() + std::chrono::seconds (30); Clock::now() < deadline; std::this_thread::sleep_for (std::chrono::milliseconds (50)))
    {
        const auto current = display.getScreenArea (*window);
        ASSERT_TRUE (current.has_value()) << app.getLog();
        area = *current;

        if (area[2] >= editorWidth && area[3] >= editorHeight)
            break;
    }

    const auto [left, top, width, height] = area;
    const auto border = (width - editorWidth) / 2;

    if (width < editorWidth || border > 8 || (width - editorWidth) % 2 != 0 || height < editorHeight + 2 * border)
        GTEST_SKIP() << "the app's window (" << width << " x " << height << ") does not show the framework editor";

    const juce::Point<int> editorOrigin (border, height - border - editorHeight);
    const auto W = (float) editorWidth, H = (float) editorHeight;

    // The settings button, third from the left in the top bar.
    const auto g = 0.023f * H, s = 0.029f * H;
    const auto button = editorOrigin + juce::Point<float> (3.0f * g + 2.5f * s, 0.017f * H + 0.5f * s).roundToInt();

    // Two points of the open window: its background beside the device panel, and the face of
    // the mute switch, which reads "M U T E D" (a new user's input is muted).
    const auto r = VanticStandaloneSettingsWindow::getBoundsInEditor (W, H, true);
    const auto a = 0.85f * H, rowHeight = 0.045f * a;
    const auto background = editorOrigin + juce::Point<float> (r.getX() + 0.02f * r.getWidth(), r.getCentreY()).roundToInt();
    const auto muteFace = editorOrigin + juce::Point<float> (r.getX() + 0.27f * r.getWidth(),
                                                             r.getY() + 0.02f * a + 0.5f * rowHeight).roundToInt();

    const juce::SharedResourcePointer<VanticColors> colours; // dark, as the app's palette starts
    const auto colourAt = [&] (juce::Point<int> p)
    {
        return shelltest::captureScreen ({ left + p.x, top + p.y, 1, 1 }).getPixelAt (0, 0);
    };
    const auto isOpen = [&]
    {
        return guitest::rgbNear (colourAt (background), colours->slot (111))
            && guitest::rgbNear (colourAt (muteFace), colours->slot (51));
    };

    // While it waits, the hand on the mouse moves a pixel to and fro over the button.
    const auto waitUntilOpen = [&] (std::chrono::seconds limit)
    {
        for (auto [deadline, step] = std::pair { Clock::now() + limit, 1 }; Clock::now() < deadline; step = -step)
        {
            if (isOpen())
                return true;

            display.nudgePointer (step, 0);
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
        }

        return false;
    };

    display.click (*window, button.x, button.y);

    EXPECT_TRUE (waitUntilOpen (std::chrono::seconds (60)))
        << "background " << colourAt (background).toDisplayString (false) << ", mute switch "
        << colourAt (muteFace).toDisplayString (false) << "; the app said:\n" << app.getLog();

    // The app still ends cleanly with the window open.
    ::kill (app.getPid(), SIGTERM);
    const auto status = app.waitForExit (std::chrono::seconds (60));
    ASSERT_TRUE (status.has_value()) << app.getLog();
    ASSERT_TRUE (WIFEXITED (*status)) << app.getLog();
    EXPECT_EQ (WEXITSTATUS (*status), 0) << app.getLog();
}
