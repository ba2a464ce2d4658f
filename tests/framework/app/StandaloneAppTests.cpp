#include <gtest/gtest.h>

#include "tests/framework/app/AppProcessSupport.h"
#include "framework/gui/standalone/StandaloneToolLayout.h"
#include "framework/gui/standalone/VanticMuteNotificationBar.h"

#include <atomic>
#include <functional>
#include <optional>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>

namespace
{
    using namespace apptest;

    /** The user's audio output as a sink that can stop taking sound: ALSA's default device is
        a file device writing into a named pipe in the home folder, which this reads. Held, it
        stops reading, as a sound server or a disk that no longer keeps up: the app's audio
        thread then waits inside its write. The settings name that device's output and no input. */
    class PipeSink
    {
    public:
        explicit PipeSink (const juce::File& home)
            : pipe (home.getChildFile ("audio-out.pipe"))
        {
            EXPECT_TRUE (home.createDirectory());
            EXPECT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
            EXPECT_TRUE (home.getChildFile (".asoundrc")
                             .replaceWithText ("pcm.!default {\n    type file\n    slave.pcm \"null\"\n    file \"" + pipe.getFullPathName()
                                               + "\"\n    format \"raw\"\n}\n"));

            // Open before the app, which then never waits in its own open of the pipe.
            readEnd = ::open (pipe.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            EXPECT_GE (readEnd, 0);
            drain = std::thread ([this] { run(); });

            EXPECT_NO_FATAL_FAILURE (seedDefaultAlsaDeviceSettings (home));
        }

        ~PipeSink()
        {
            stopping = true;
            drain.join();
            ::close (readEnd);
        }

        void hold() { held = true; }

        /** How many threads of a process are inside a write into the pipe. */
        int writersIn (pid_t pid) const
        {
            int writers = 0;

            for (const auto& task : juce::File ("/proc/" + juce::String (pid) + "/task").findChildFiles (juce::File::findDirectories, false))
            {
                const auto call = juce::StringArray::fromTokens (task.getChildFile ("syscall").loadFileAsString(), " ", "");

                if (call.size() < 2 || call[0].getIntValue() != SYS_write)
                    continue;

                const auto fd = (int) call[1].getHexValue64();
                const auto target = juce::File ("/proc/" + juce::String (pid) + "/fd/" + juce::String (fd)).getLinkedTarget();

                if (target == pipe)
                    ++writers;
            }

            return writers;
        }

        const juce::File pipe;

    private:
        void run()
        {
            char buffer[65536];

            while (! stopping)
            {
                pollfd waiting { readEnd, POLLIN, 0 };

                if (held || ::poll (&waiting, 1, 20) <= 0 || ::read (readEnd, buffer, sizeof (buffer)) <= 0)
                    std::this_thread::sleep_for (std::chrono::milliseconds (5));
            }
        }

        int readEnd = -1;
        std::atomic<bool> held { false }, stopping { false };
        std::thread drain;
    };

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
        { "SIGTERM (logout, kill)", [] (const shelltest::XTestDisplay&, pid_t pid, ::Window) { ::kill (pid, SIGTERM); } },
        { "SIGINT (Ctrl-C)", [] (const shelltest::XTestDisplay&, pid_t pid, ::Window) { ::kill (pid, SIGINT); } },
        { "SIGHUP (its terminal closed, a logout)", [] (const shelltest::XTestDisplay&, pid_t pid, ::Window) { ::kill (pid, SIGHUP); } },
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
        ASSERT_TRUE (window.has_value()) << "no window appeared; the app said:\n"
                                         << app.getLog();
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

        ASSERT_TRUE (endedCleanly (status, app.getLog()));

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
    OpenedApp app ("app-settings-window");
    ASSERT_NO_FATAL_FAILURE (app.open());

    EXPECT_TRUE (app.openSettingsWindow()) << "the app said:\n"
                                           << app.log();

    // The app still ends cleanly with the window open.
    app.endCleanly();
}

TEST (StandaloneApp, KeysActRightAfterTheWindowAppears)
{
    // A null audio device runs, so R records.
    OpenedApp app ("app-keys", true);
    ASSERT_TRUE (! app.home.exists() || app.home.deleteRecursively());
    ASSERT_NO_FATAL_FAILURE (app.open());

    // The window gets the keyboard as it appears, as a window manager gives it (asked again
    // until the server has given it: a window that has only just been mapped may refuse it);
    // no click anywhere before the keys.
    ASSERT_TRUE (app.waitUntil ([&] {
        app.display.focus (app.window);
        return app.display.focusedWindow() == app.window;
    },
                                std::chrono::seconds (20)))
        << "the window never had the keyboard";

    const auto W = (float) OpenedApp::editorWidth, H = (float) OpenedApp::editorHeight;
    const auto beatDot = app.inEditor (StandaloneToolLayout::metronomeGroup (W, H).metronomeIndicator.getCentre());
    const auto recordingDot = app.inEditor (StandaloneToolLayout::recorderGroup (W, H).recordingIndicator.getCentre());

    // M starts the metronome: its beat dot shows, dark blue and sky blue in turn as it clicks
    // (either, or a blend caught while it repaints).
    app.display.typeKey (XK_m);
    const auto isBlue = [&] {
        const auto c = app.colourAt (beatDot);
        return c.getBlue() > 0x60 && c.getBlue() > c.getRed() + 0x30;
    };
    EXPECT_TRUE (app.waitUntil (isBlue, std::chrono::seconds (20)))
        << "beat dot " << app.colourAt (beatDot).toDisplayString (false) << "; the app said:\n"
        << app.log();

    // R starts a recording: the recording dot blinks in red and dark red (either, or a blend
    // caught while it repaints).
    app.display.typeKey (XK_r);
    const auto isRed = [&] {
        const auto c = app.colourAt (recordingDot);
        return c.getRed() > 0x60 && c.getGreen() < 0x30 && c.getBlue() < 0x30;
    };
    EXPECT_TRUE (app.waitUntil (isRed, std::chrono::seconds (20)))
        << "recording dot " << app.colourAt (recordingDot).toDisplayString (false) << "; the app said:\n"
        << app.log();

    app.endCleanly();
}

TEST (StandaloneApp, TheMuteNoticeIsTheProductsAndItsButtonOpensTheSettingsWindow)
{
    // An output is open (a null audio device), so the notice is the muted input's.
    OpenedApp app ("app-mute-notice", true);
    ASSERT_NO_FATAL_FAILURE (app.open());

    // The notice lies right above the editor, the editor's width and 30 pixels high, on the
    // popups' face, not on JUCE's yellow.
    constexpr int noticeHeight = 30;
    const auto noticeTop = app.editorOrigin.y - noticeHeight;
    const juce::SharedResourcePointer<VanticColors> colours;
    const juce::Point<int> noticeFace { app.editorOrigin.x + 3, noticeTop + 4 };
    EXPECT_TRUE (app.waitUntil ([&] { return guitest::rgbNear (app.colourAt (noticeFace), colours->slot (111)); }, std::chrono::seconds (20)))
        << "the notice's face is " << app.colourAt (noticeFace).toDisplayString (false);

    const auto button = VanticMuteNotificationBar::getSettingsButtonBounds ((float) OpenedApp::editorWidth, (float) noticeHeight)
                            .getCentre()
                            .roundToInt()
                        + juce::Point<int> (app.editorOrigin.x, noticeTop);
    app.display.click (app.window, button.x, button.y);

    EXPECT_TRUE (app.waitUntil ([&] { return app.settingsWindowIsOpen(); })) << "the app said:\n"
                                                                             << app.log();

    // No window of JUCE's own settings dialog beside the app's.
    EXPECT_EQ (app.display.findWindowsOf (app.app->getPid()).size(), 1u);
    app.endCleanly();
}

TEST (StandaloneApp, TheNoticeBarSaysWhenNoAudioOutputIsOpenAndOffersTheSettings)
{
    // Without an audio device the bar above the editor says that no output is open, whether
    // the input is muted or not (that notice outranks the muted input's); with an output open
    // it says the input is muted, or is not there. Its SETTINGS button opens the settings
    // window. The bar's text part is compared with the product's bar drawn here.
    constexpr int noticeHeight = 30;
    using Notice = VanticMuteNotificationBar::Notice;

    struct Case
    {
        const char* name;
        bool nullAudioDevice, inputMuted;
        std::optional<Notice> notice;
    };

    const auto textPart = juce::Rectangle<int> (0, 0, OpenedApp::editorWidth, noticeHeight)
                              .withRight (VanticMuteNotificationBar::getSettingsButtonBounds ((float) OpenedApp::editorWidth, (float) noticeHeight)
                                              .getSmallestIntegerContainer()
                                              .getX()
                                          - 10);
    const auto barSaying = [&] (Notice notice) {
        VanticMuteNotificationBar bar;
        bar.setBounds (0, 0, OpenedApp::editorWidth, noticeHeight);
        bar.setNotice (notice);
        return bar.createComponentSnapshot (textPart);
    };

    int run = 0;

    for (const auto& c : { Case { "no device, input muted", false, true, Notice::noAudioOutput },
                           Case { "no device, input not muted", false, false, Notice::noAudioOutput },
                           Case { "an output, input muted", true, true, Notice::inputMuted },
                           Case { "an output, input not muted", true, false, std::nullopt } })
    {
        SCOPED_TRACE (c.name);
        OpenedApp app (("app-notice-" + juce::String (++run)).toRawUTF8(), c.nullAudioDevice);
        ASSERT_TRUE (! app.home.exists() || app.home.deleteRecursively());
        seedSettings (app.home, [&] (juce::PropertiesFile& settings) { settings.setValue ("shouldMuteInput", c.inputMuted); });
        ASSERT_NO_FATAL_FAILURE (app.open());

        const auto above = textPart + juce::Point<int> (app.editorOrigin.x, app.editorOrigin.y - noticeHeight);
        const auto differenceFrom = [&] (Notice notice) { return countDifferentPixels (app.pictureOf (above), barSaying (notice)); };
        const auto says = [&] (Notice notice) { return differenceFrom (notice) < 10; };

        if (! c.notice.has_value())
        {
            // The title bar lies right above the editor.
            EXPECT_FALSE (says (Notice::noAudioOutput) || says (Notice::inputMuted))
                << differenceFrom (Notice::noAudioOutput) << " and " << differenceFrom (Notice::inputMuted) << " pixels differ";
            app.endCleanly();
            continue;
        }

        EXPECT_TRUE (app.waitUntil ([&] { return says (*c.notice); }, std::chrono::seconds (20)))
            << differenceFrom (*c.notice) << " pixels differ; the app said:\n"
            << app.log();

        const auto button = VanticMuteNotificationBar::getSettingsButtonBounds ((float) OpenedApp::editorWidth, (float) noticeHeight)
                                .getCentre()
                                .roundToInt()
                            + juce::Point<int> (app.editorOrigin.x, app.editorOrigin.y - noticeHeight);
        app.display.click (app.window, button.x, button.y);
        EXPECT_TRUE (app.waitUntil ([&] { return app.settingsWindowIsOpen (c.inputMuted); })) << "the app said:\n"
                                                                                              << app.log();
        app.endCleanly();
    }
}

TEST (StandaloneApp, TheOptionsMenusAudioSettingsOpenTheSettingsWindow)
{
    OpenedApp app ("app-options-menu");
    ASSERT_NO_FATAL_FAILURE (app.open());

    // The Options button at the left end of the title bar opens its menu under it.
    const auto firstItem = app.openOptionsMenu();
    ASSERT_TRUE (firstItem.has_value()) << "no menu appeared; the app said:\n"
                                        << app.log();

    // Its first item, "Audio/MIDI Settings...", chosen as a hand does: the pointer goes there
    // and rests a moment, then clicks (a menu ignores a release that follows its opening at
    // once, which no hand achieves).
    app.display.movePointer (app.window, firstItem->x, firstItem->y);
    std::this_thread::sleep_for (std::chrono::milliseconds (600));
    app.display.click (app.window, firstItem->x, firstItem->y);

    EXPECT_TRUE (app.waitUntil ([&] { return app.settingsWindowIsOpen(); })) << "the app said:\n"
                                                                             << app.log();
    EXPECT_TRUE (app.waitUntil ([&] { return app.display.findWindowsOf (app.app->getPid()).size() == 1u; }, std::chrono::seconds (10)))
        << "a window beside the app's is open";
    app.endCleanly();
}

TEST (StandaloneApp, ATerminationRequestAtAnyMomentOfItsStartEndsItCleanly)
{
    const shelltest::XTestDisplay display;
    ASSERT_TRUE (display.isOpen()) << "no X display: the shell tests run under tests/support/with-xvfb.sh";

    enum class Moment {
        beforeItCanWatch, // sent at once to an app started with the signal held back
        settingsOpened,   // when it opens its settings, then after the delay
        windowShown,
        outputStuck       // the sink held: its audio thread waits inside a write
    };

    struct Case
    {
        const char* name;
        Moment moment;
        int delayMs = 0;
    };

    // A spread of moments from the first to the last step of the start; the delays spread the
    // signals over it and decide nothing.
    const Case cases[] = {
        { "before it can watch for it", Moment::beforeItCanWatch },
        { "as it opens its settings", Moment::settingsOpened },
        { "25 ms later", Moment::settingsOpened, 25 },
        { "50 ms later", Moment::settingsOpened, 50 },
        { "100 ms later", Moment::settingsOpened, 100 },
        { "200 ms later", Moment::settingsOpened, 200 },
        { "400 ms later", Moment::settingsOpened, 400 },
        { "800 ms later", Moment::settingsOpened, 800 },
        { "as its window appears", Moment::windowShown },
        { "with its audio output stuck", Moment::outputStuck },
    };

    int run = 0;

    // One start and end, a fatal failure of which ends this case only.
    const auto startAndEnd = [&] (Moment moment, int delayMs) {
        const auto home = juce::File ("~").getChildFile ("app-start-term-" + juce::String (++run));
        ASSERT_TRUE (! home.exists() || home.deleteRecursively());

        PipeSink sink (home);
        const auto settingsFile = shelltest::expectedSettingsFile (home);
        FolderWatch opens (settingsFile.getParentDirectory(), IN_OPEN);

        if (moment == Moment::outputStuck)
            sink.hold();

        const std::vector<int> held { SIGTERM };
        AppProcess app (home, { {}, 0, moment == Moment::beforeItCanWatch ? held : std::vector<int> {} });
        ASSERT_TRUE (app.started());

        switch (moment)
        {
            case Moment::beforeItCanWatch:
                break;

            case Moment::settingsOpened:
                ASSERT_TRUE (opens.waitFor (settingsFile.getFileName(), Clock::now() + std::chrono::seconds (120))) << app.getLog();
                std::this_thread::sleep_for (std::chrono::milliseconds (delayMs));
                break;

            case Moment::windowShown:
                ASSERT_TRUE (waitForWindow (display, app, std::chrono::seconds (120)).has_value()) << app.getLog();
                break;

            case Moment::outputStuck:
            {
                bool stuck = false;

                for (const auto deadline = Clock::now() + std::chrono::seconds (120); ! stuck && Clock::now() < deadline;
                     std::this_thread::sleep_for (std::chrono::milliseconds (20)))
                    stuck = sink.writersIn (app.getPid()) > 0;

                ASSERT_TRUE (stuck) << "the app's audio never waited in the sink; it said:\n"
                                    << app.getLog();
                break;
            }
        }

        ::kill (app.getPid(), SIGTERM);

        // Until it ends, no two of its threads are ever inside the device at once (closing a
        // device under the audio thread frees what its write works on).
        std::optional<int> status;
        int mostWriters = 0;

        for (const auto deadline = Clock::now() + std::chrono::seconds (60); ! status.has_value() && Clock::now() < deadline;)
        {
            mostWriters = juce::jmax (mostWriters, sink.writersIn (app.getPid()));
            status = app.waitForExit (std::chrono::seconds (0));
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }

        EXPECT_LE (mostWriters, 1) << "the device was closed while its audio thread was inside a write";
        ASSERT_TRUE (endedCleanly (status, app.getLog()));

        // It ended as asked to: the sound is written.
        juce::PropertiesFile written (settingsFile, juce::VanticStandaloneFilterWindow::getSettingsOptions());
        EXPECT_TRUE (written.getValue ("filterState").isNotEmpty());
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        startAndEnd (c.moment, c.delayMs);
    }
}
