#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "framework/gui/standalone/VanticDeviceSelector.h"
#include "framework/gui/widgets/VanticPopupWindow.h"
#include "framework/gui/standalone/VanticStandaloneLookAndFeel.h"

#include <optional>

namespace juce
{
    class StandalonePluginHolder;
}

/** The stand-alone app's settings popup: a row with the input mute switch above the audio
    and MIDI device panel.

    The device settings and the input mute belong to the app's shell. The window reaches
    them through the shell's main window (juce::VanticStandaloneFilterWindow, a
    StandaloneShell) among the desktop's top-level windows: setupFromShell finds it and builds a fresh device panel on
    its device manager at every opening, and binds the mute switch to its input-mute value.
    Without a shell (the plug-in, or a test without the app's window) nothing is built or
    bound, and the layout leaves the panel out.

    The window and all of its children draw through its own VanticStandaloneLookAndFeel. */
class VanticStandaloneSettingsWindow : public VanticPopupWindow
{
public:
    /** The parameter tree is not used. */
    explicit VanticStandaloneSettingsWindow (juce::AudioProcessorValueTreeState&);
    ~VanticStandaloneSettingsWindow() override;

    void placeComponents() override;

    /** Steps of the editor's opening: finds the shell's holder for this processor, builds a
        new device panel on the holder's device manager (its channel maxima taken from the
        processor's buses) and binds the mute switch to the holder's input-mute value. Leaves
        everything as it is and returns false when there is no holder. */
    bool setupFromShell (const juce::AudioProcessor&);

    /** Replaces the device panel with a new one on a device manager and binds the mute switch
        to a value: what setupFromShell does once it has a holder. */
    void setupDevicePanel (juce::AudioDeviceManager&, int maxInputChannels, int maxOutputChannels, juce::Value& muteInput);

    /** The shell's plug-in holder, found the way the stand-alone wrapper finds its own: only
        for a processor made as the stand-alone app, the first of the desktop's top-level
        components that is the shell's window (a StandaloneShell). Null without one. */
    static juce::StandalonePluginHolder* findShellHolder (const juce::AudioProcessor&);

    /** The most input and output channels the device panel may switch on: the holder's first
        channel configuration, replaced by the processor's main buses' default layouts where
        the processor has them; never below 0. */
    struct ChannelMaxima
    {
        int inputs = 0, outputs = 0;
    };
    static ChannelMaxima getChannelMaxima (const juce::AudioProcessor&, std::optional<ChannelMaxima> firstShellConfiguration);

    /** Where the editor puts the window, centred in an editor of the given size: 0.95 H by
        0.85 H in the horizontal layout, 0.9 W by 0.65 H in the vertical one. When the width
        multiplier is not 1, the width and the height are scaled by their multipliers. */
    static juce::Rectangle<float> getBoundsInEditor (float editorWidth, float editorHeight, bool horizontalLayout,
                                                     float widthMultiplier = 1.0f, float heightMultiplier = 1.0f);

    float rowHeight = 1.0f;
    juce::SharedResourcePointer<VanticFonts> vanticFonts;
    juce::SharedResourcePointer<VanticColors> vanticColors;
    VanticStandaloneLookAndFeel lookAndFeel;
    std::unique_ptr<VanticDeviceSelector> deviceSelector;
    juce::Label muteLabel { "muteLabel", "Mute:" };
    juce::ToggleButton muteToggle { "M U T E" };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VanticStandaloneSettingsWindow)
};
