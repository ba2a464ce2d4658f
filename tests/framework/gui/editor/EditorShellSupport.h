#pragma once

#include "tests/framework/gui/editor/EditorTestSupport.h"
#include "tests/framework/app/ShellTestSupport.h"

namespace editortest
{
    /** The stand-alone app's plug-in holder running the test editor's processor. JUCE's holder
        makes the product's processor when it is built; the window's reset (TestShellWindow)
        asks it again, and this holder then makes a TestProcessor as the stand-alone app. */
    class TestShellHolder : public juce::StandalonePluginHolder
    {
    public:
        explicit TestShellHolder (juce::PropertySet* settingsToUse)
            : juce::StandalonePluginHolder (settingsToUse, false, {}, nullptr, {}, false)
        {
        }

        void createPlugin() override
        {
            processor = makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
            processor->disableNonMainBuses();
            processor->setRateAndBufferSizeDetails (44100, 512);
        }
    };

    /** The app's main window, juce::VanticStandaloneFilterWindow, shown on the test display
        with the test editor in the stand-alone app's wrapper inside it, on a settings file
        that names no audio device. */
    struct TestShellWindow
    {
        TestShellWindow()
        {
            settings->setValue ("audioSetup", shelltest::makeNoDeviceSetup().get());
            window = std::make_unique<juce::VanticStandaloneFilterWindow> (JucePlugin_Name, juce::Colours::black,
                                                                           std::make_unique<TestShellHolder> (settings.get()));
            window->resetToDefaultState();
            window->setTopLeftPosition (40, 40);
            window->setVisible (true);
        }

        ~TestShellWindow()
        {
            window = nullptr;
            settings = nullptr;
            shelltest::expectedSettingsFile (juce::File ("~")).deleteFile();
        }

        juce::StandalonePluginHolder& holder() const { return *window->getPluginHolder(); }
        TestProcessor& processor() const { return dynamic_cast<TestProcessor&> (*holder().processor); }
        TestEditor& editor() const { return dynamic_cast<TestEditor&> (*processor().getActiveEditor()); }

        std::unique_ptr<juce::PropertiesFile> settings = shelltest::openShellSettings();
        std::unique_ptr<juce::VanticStandaloneFilterWindow> window;
    };
}
