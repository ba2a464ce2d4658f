#include <gtest/gtest.h>

#include "ShellTestSupport.h"
#include "XTestDisplay.h"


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
        ASSERT_TRUE (settingsFile.getParentDirectory().createDirectory());

        // The set-up a user leaves who chose no audio device: the app opens none, on any machine.
        {
            juce::PropertiesFile seed (settingsFile, juce::VanticStandaloneFilterWindow::getSettingsOptions());
            seed.setValue ("audioSetup", shelltest::makeNoDeviceSetup().get());
            ASSERT_TRUE (seed.save());
        }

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
