// The stand-alone app's application object. Compiled into the stand-alone target only, which
// builds JUCE's stand-alone client with JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP, so JUCE's main
// function creates this application instead of its own.

#include "framework/app/ShellSettingsFile.h"
#include "framework/app/TerminationRequests.h"
#include "framework/app/VanticStandaloneFilterWindow.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace
{
    // A termination request that comes while the process starts waits for the application
    // object to watch for it, instead of ending the process before it has written anything;
    // held from the process's first constructors on.
#if JUCE_LINUX || JUCE_BSD
    [[gnu::constructor (101)]] void holdTerminationRequestsFromTheStart()
    {
        TerminationRequests::holdUntilWatched();
    }
#else
    [[maybe_unused]] const auto terminationRequestsHeld = (TerminationRequests::holdUntilWatched(), true);
#endif

    /** Ends the process with status 0 when it is still running some seconds after it was
        made, unless it goes first. Guards the last steps of the app's end, which come after
        everything the user made is written: a device whose driver never returns from a read
        or a write (a suspended sound server) would otherwise keep the app from ending. */
    class EndingDeadline
    {
    public:
        explicit EndingDeadline (std::chrono::seconds limit)
            : watch ([this, limit] {
                  std::unique_lock<std::mutex> guard (lock);

                  if (! ended.wait_for (guard, limit, [this] { return done; }))
                      std::_Exit (0);
              })
        {
        }

        ~EndingDeadline()
        {
            {
                const std::lock_guard<std::mutex> guard (lock);
                done = true;
            }

            ended.notify_all();
            watch.join();
        }

    private:
        std::mutex lock;
        std::condition_variable ended;
        bool done = false;
        std::thread watch;

        JUCE_DECLARE_NON_COPYABLE (EndingDeadline)
    };

    class VanticStandaloneApp final : public juce::JUCEApplication,
                                      private juce::Timer
    {
    public:
        /** How often the settings are written while the app runs, when something in them
            changed: the most a crash, a kill or a power cut can lose. */
        static constexpr int settingsSaveIntervalMs = 2000;

        const juce::String getApplicationName() override { return JucePlugin_Name; }
        const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
        bool moreThanOneInstanceAllowed() override { return true; }
        void anotherInstanceStarted (const juce::String&) override {}

        void initialise (const juce::String&) override
        {
            auto holder = juce::VanticStandaloneFilterWindow::createPluginHolder (settings.get());

            // Without a display the app still plays, with no window.
            if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
                pluginHolder = std::move (holder);
            else
            {
                const auto background = juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
                mainWindow = std::make_unique<juce::VanticStandaloneFilterWindow> (getApplicationName(), background, std::move (holder));
                mainWindow->setVisible (true);
            }

            startTimer (settingsSaveIntervalMs);
        }

        /** Every ending comes here once the message loop has stopped: the close button, a
            termination request, the system's quit request and a lost connection to the display
            (JUCE stops the loop then, and Xlib lets the app go on to here). */
        void shutdown() override
        {
            stopTimer();

            // First what the user made: a running take is ended and, when the editor goes, its
            // recording manager keeps a take that was neither saved nor discarded; the sound,
            // the devices and the window's place are written.
            if (mainWindow != nullptr)
            {
                mainWindow->saveStateForQuit();
                mainWindow->clearContentComponent();
            }
            else if (pluginHolder != nullptr)
            {
                juce::VanticStandaloneFilterWindow::saveHolderStateForQuit (*pluginHolder);
            }

            // Then the processor and the audio device go. An audio thread held inside its
            // driver would hold this up for good; everything is written by now.
            const EndingDeadline deadline (std::chrono::seconds (5));

            mainWindow = nullptr;
            pluginHolder = nullptr;
            settings->saveIfNeeded();
        }

        /** The close button, a termination request and the system's own quit request all end
            the app here. */
        void systemRequestedQuit() override
        {
            // Open modal windows are dismissed first; asking again once they have gone lets
            // the state they may have changed be written at the end.
            if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
            {
                juce::Timer::callAfterDelay (100, [] {
                    if (auto* app = juce::JUCEApplicationBase::getInstance())
                        app->systemRequestedQuit();
                });
            }
            else
            {
                quit();
            }
        }

    private:
        /** Writes the settings when something in them changed since the last time, so that no
            ending, however abrupt, loses more than the last moments. On the message thread;
            the file is replaced whole through a temporary file. */
        void timerCallback() override
        {
            if (mainWindow != nullptr)
                mainWindow->saveState();
            else if (pluginHolder != nullptr)
                juce::VanticStandaloneFilterWindow::saveHolderState (*pluginHolder);
        }

        // A logout, `kill`, a closed terminal or Ctrl-C ends the app as its close button does;
        // watched before anything else is made.
        TerminationRequests terminationRequests { [this] { systemRequestedQuit(); } };
        std::unique_ptr<juce::PropertiesFile> settings = ShellSettingsFile::open();
        std::unique_ptr<juce::VanticStandaloneFilterWindow> mainWindow;
        std::unique_ptr<juce::StandalonePluginHolder> pluginHolder;
    };
}

START_JUCE_APPLICATION (VanticStandaloneApp)
