// The stand-alone app's application object. Compiled into the stand-alone target only, which
// builds JUCE's stand-alone client with JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP, so JUCE's main
// function creates this application instead of its own.

#include "framework/app/ShellSettingsFile.h"
#include "framework/app/TerminationRequests.h"
#include "framework/app/VanticStandaloneFilterWindow.h"

namespace
{
    class VanticStandaloneApp final : public juce::JUCEApplication
    {
    public:
        const juce::String getApplicationName() override { return JucePlugin_Name; }
        const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
        bool moreThanOneInstanceAllowed() override { return true; }
        void anotherInstanceStarted (const juce::String&) override {}

        void initialise (const juce::String&) override
        {
            // A logout, `kill` or Ctrl-C ends the app as its close button does.
            terminationRequests = std::make_unique<TerminationRequests> ([this] { systemRequestedQuit(); });

            auto holder = juce::VanticStandaloneFilterWindow::createPluginHolder (settings.get());

            // Without a display the app still plays, with no window.
            if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
            {
                pluginHolder = std::move (holder);
                return;
            }

            const auto background = juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
            mainWindow = std::make_unique<juce::VanticStandaloneFilterWindow> (getApplicationName(), background, std::move (holder));
            mainWindow->setVisible (true);
        }

        void shutdown() override
        {
            // The window and the holder store the window position and the device state into
            // the settings as they go; then the file is written.
            mainWindow = nullptr;
            pluginHolder = nullptr;
            settings->saveIfNeeded();
            terminationRequests = nullptr;
        }

        /** The close button, a termination request and the system's own quit request all end
            the app here. */
        void systemRequestedQuit() override
        {
            if (mainWindow != nullptr)
                mainWindow->saveStateForQuit();
            else if (pluginHolder != nullptr)
                juce::VanticStandaloneFilterWindow::saveHolderStateForQuit (*pluginHolder);

            // Open modal windows are dismissed first; asking again once they have gone
            // saves the state they may have changed.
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
        std::unique_ptr<juce::PropertiesFile> settings = ShellSettingsFile::open();
        std::unique_ptr<TerminationRequests> terminationRequests;
        std::unique_ptr<juce::VanticStandaloneFilterWindow> mainWindow;
        std::unique_ptr<juce::StandalonePluginHolder> pluginHolder;
    };
}

START_JUCE_APPLICATION (VanticStandaloneApp)
