#pragma once

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include "framework/plugin/VanticLegacyUpdatedProcessor.h"
#include "framework/state/StateFiles.h"

namespace juce
{

/** The stand-alone app's main window: JUCE's stand-alone filter window, which owns the
    plug-in holder and shows the processor's editor.

    The editor's stand-alone tools find this window among the desktop's top-level components
    by its class and take from its holder (getPluginHolder(), virtual, from the base) the
    audio device manager, the channel configurations and the input-mute value.

    Everything here is inline on purpose. The class's type information is then emitted
    wherever the class is used, so code that is also compiled into the VST3 bundle can test
    for this window with dynamic_cast, while the application object and the termination
    handling (StandaloneApp.cpp, TerminationRequests.cpp) are compiled into the stand-alone
    target alone. */
class VanticStandaloneFilterWindow : public StandaloneFilterWindow
{
public:
    VanticStandaloneFilterWindow (const String& title,
                                  Colour backgroundColour,
                                  std::unique_ptr<StandalonePluginHolder> holder)
        : StandaloneFilterWindow (title, backgroundColour, std::move (holder))
    {
    }

    /** Where the shell keeps its settings (the device set-up, the input mute, the
        processor's state and the window position): "Morvalden.settings" in the maker's
        application-data folder, ~/.config/Vantic DSP on Linux and
        ~/Library/Application Support/Vantic DSP on macOS, beside the product's own folder. */
    static PropertiesFile::Options getSettingsOptions()
    {
        PropertiesFile::Options options;
        options.applicationName     = JucePlugin_Name;
        options.filenameSuffix      = ".settings";
        options.osxLibrarySubFolder = "Application Support";

       #if JUCE_LINUX || JUCE_BSD
        // On Linux the folder name is taken from the home folder; a full path puts the file
        // where the rest of the product keeps its settings.
        options.folderName = StateFiles::getMakerApplicationSupportFolder().getFullPathName();
       #else
        options.folderName = JucePlugin_Manufacturer;
       #endif

        return options;
    }

    /** The holder the app runs: it builds the processor as the stand-alone wrapper type,
        restores the device set-up, the input mute and the processor's state from settings
        (which it does not own) and starts playing. There are no preferred channel
        configurations, so the processor's buses decide the channel counts. MIDI inputs are
        not opened automatically (which would poll for devices twice a second); they are
        chosen in the device settings. */
    static std::unique_ptr<StandalonePluginHolder> createPluginHolder (PropertySet* settings)
    {
        return std::make_unique<StandalonePluginHolder> (settings,
                                                         false,
                                                         String(),
                                                         nullptr,
                                                         Array<StandalonePluginHolder::PluginInOuts>(),
                                                         false);
    }

    /** Stops what must stop before the app quits and writes what must outlive it: a running
        recording is stopped (the take is complete and its file closed), the processor's
        state, the device set-up and the input mute go into the settings, and a settings
        file is written. The close button and termination requests both come here, through
        the application's systemRequestedQuit(). */
    static void saveHolderStateForQuit (StandalonePluginHolder& holder)
    {
        if (auto* processor = dynamic_cast<VanticLegacyUpdatedProcessor*> (holder.processor.get()))
            processor->recorder.stopRecording();

        holder.savePluginState();
        holder.saveAudioDeviceState();

        if (auto* file = dynamic_cast<PropertiesFile*> (holder.settings.get()))
            file->saveIfNeeded();
    }

    void saveStateForQuit()
    {
        if (auto* holder = getPluginHolder())
            saveHolderStateForQuit (*holder);
    }

    /** The close button ends the app the way a termination request does. Without an
        application object (a window built by a test) it only saves. */
    void closeButtonPressed() override
    {
        if (auto* app = JUCEApplicationBase::getInstance())
            app->systemRequestedQuit();
        else
            saveStateForQuit();
    }

    /** A height factor for the notification that tells the input is muted. It is kept for
        whoever lays the window out; JUCE's own notification bar has a fixed height inside
        its private content component, which a derived window cannot reach, so the factor
        does not change that bar. */
    void setMuteNotificationHeightMultiplier (float newMultiplier) noexcept { muteNotificationHeightMultiplier = newMultiplier; }
    float getMuteNotificationHeightMultiplier() const noexcept               { return muteNotificationHeightMultiplier; }

private:
    float muteNotificationHeightMultiplier = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VanticStandaloneFilterWindow)
};

} // namespace juce
