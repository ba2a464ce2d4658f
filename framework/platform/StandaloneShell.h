#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{
    class StandalonePluginHolder;
}

/** The stand-alone app's main window as the editor sees it, and the editor as that window sees
    it: the two meet here, below both, so that neither includes the other.

    The shell's window (juce::VanticStandaloneFilterWindow, framework/app) is a StandaloneShell.
    The editor's stand-alone tools find it among the desktop's top-level components (find) and
    take from its plug-in holder the audio device manager, the channel configurations and the
    input-mute value. The framework editor is a StandaloneShellClient: the window's ways into
    the device settings (its Options menu, the input-mute notice) ask it to open the product's
    settings window.

    Inline on purpose: the shell's window is compiled into the stand-alone target, and the
    editor's code into the VST3 bundle as well, where find() simply finds nothing. */
class StandaloneShell
{
public:
    virtual ~StandaloneShell() = default;

    /** The holder the app runs (device manager, channel configurations, input mute). */
    virtual juce::StandalonePluginHolder* getShellPluginHolder() = 0;

    /** A height factor for the notice that tells the input is muted. */
    virtual void setMuteNotificationHeightMultiplier (float newMultiplier) noexcept = 0;

    /** The shell's window among the desktop's top-level components; null in a plug-in. */
    static StandaloneShell* find()
    {
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* shell = dynamic_cast<StandaloneShell*> (desktop.getComponent (i)))
                return shell;

        return nullptr;
    }
};

/** An editor that the shell can ask to open its own device settings. */
class StandaloneShellClient
{
public:
    virtual ~StandaloneShellClient() = default;

    /** Opens the product's settings window (the shell's ways into the device settings). */
    virtual void openDeviceSettings() = 0;
};
