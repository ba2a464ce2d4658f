#pragma once

#include "framework/app/VanticStandaloneFilterWindow.h"

#include <chrono>

namespace shelltest
{
    /** A device set-up naming no audio device, as the device settings store it when the user
        chooses none. The shell then opens no device, whatever sound hardware the machine
        has, and keeps the choice. */
    inline std::unique_ptr<juce::XmlElement> makeNoDeviceSetup()
    {
        auto setup = std::make_unique<juce::XmlElement> ("DEVICESETUP");
        setup->setAttribute ("deviceType", "");
        setup->setAttribute ("audioOutputDeviceName", "");
        setup->setAttribute ("audioInputDeviceName", "");
        return setup;
    }

    /** The settings file at the place the shell uses, reread from disk. */
    inline std::unique_ptr<juce::PropertiesFile> openShellSettings()
    {
        return std::make_unique<juce::PropertiesFile> (juce::VanticStandaloneFilterWindow::getSettingsOptions());
    }

    /** Where the shell's settings must end up under a given home folder on Linux. */
    inline juce::File expectedSettingsFile (const juce::File& home)
    {
        return home.getChildFile (".config").getChildFile ("Vantic DSP").getChildFile ("Morvalden.settings");
    }

    /** A shell window as the app builds it, on a settings file at the shell's place that
        names no audio device. */
    struct ShellWindow
    {
        explicit ShellWindow (juce::Colour background = juce::Colours::black)
        {
            settings->setValue ("audioSetup", makeNoDeviceSetup().get());
            window = std::make_unique<juce::VanticStandaloneFilterWindow> (
                JucePlugin_Name, background,
                juce::VanticStandaloneFilterWindow::createPluginHolder (settings.get()));
        }

        ~ShellWindow()
        {
            window = nullptr;
            settings = nullptr;
            expectedSettingsFile (juce::File ("~")).deleteFile();
        }

        std::unique_ptr<juce::PropertiesFile> settings = openShellSettings();
        std::unique_ptr<juce::VanticStandaloneFilterWindow> window;
    };

    /** Runs the message loop until done() holds or the time is up; true when it held. */
    template <typename Condition>
    bool runMessageLoopUntil (Condition done, std::chrono::milliseconds limit = std::chrono::seconds (30))
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;

        while (! done())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;

            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        }

        return true;
    }
}
