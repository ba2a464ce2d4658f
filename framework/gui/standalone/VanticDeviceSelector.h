#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include "framework/gui/widgets/FloatPrecision.h"
#include "framework/gui/style/VanticColors.h"
#include "framework/gui/style/VanticFonts.h"
#include "framework/gui/standalone/VanticListBox.h"

#include <functional>

class AudioDeviceSettingsPanel;

/** The audio and MIDI device panel of the stand-alone settings window.

    From top to bottom: the audio device type (only when there is more than one), the panel
    of the current type (AudioDeviceSettingsPanel: devices, channels, rate, buffer size, level
    meter, test tone, control panel and reset), the active MIDI inputs and the default MIDI
    output, the two MIDI rows anchored at the bottom.

    Every size comes from the six layout values, which the settings window writes before it
    places the panel. The panel follows the device manager: it listens to its changes and
    rebuilds its MIDI lists and layout once a second, so devices plugged in while it is open
    appear. Message thread only. */
class VanticDeviceSelector : public FloatPrecisionComponent,
                             public juce::ChangeListener,
                             public juce::Timer
{
public:
    VanticDeviceSelector (juce::AudioDeviceManager&,
                          int minInputChannels, int maxInputChannels,
                          int minOutputChannels, int maxOutputChannels,
                          bool showMidiInputOptions, bool showMidiOutputSelector,
                          bool showChannelsAsStereoPairs, bool hideAdvancedOptionsWithButton);
    ~VanticDeviceSelector() override;

    void resized() override;
    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    /** Brings every control up to the device manager's state and lays them out again. */
    void updateAllControls();
    /** Makes the type chosen in the type box the manager's current type. */
    void updateDeviceType();
    /** Makes the output chosen in the MIDI output box the manager's default MIDI output. */
    void updateMidiOutput();
    /** Kept for callers that size by item height; the layout uses the layout values. */
    void setItemHeight (int newItemHeight);
    juce::ListBox* getMidiInputSelectorListBox() const noexcept;

    /** How the MIDI input list shows a device: the part of its name after the last blank,
        or the whole name when it has none (blanks around the name do not count). */
    static juce::String getMidiInputDisplayName (const juce::String& deviceName);

    /** The text of the no-device item of the device boxes and the MIDI output box. */
    static juce::String getNoDeviceText();

    /** Reports a device error: the title and the error text from the device manager. When
        this is empty, an asynchronous alert window with a warning icon shows them. */
    std::function<void (const juce::String& title, const juce::String& message)> onDeviceError;

    /** Shows a device error as onDeviceError says. */
    void reportDeviceError (const juce::String& message);

    /** Makes one of the panel's labels: the text right-justified in palette slot 14. */
    static std::unique_ptr<juce::Label> makeLabel (const juce::String& text, const juce::String& componentName = {});
    /** Places a label on a row that starts at rowY: at the label x with the label width and
        height, centred on the row height, in the brand's light face at the label height. */
    void placeLabel (juce::Label&, float rowY) const;
    /** Whole-pixel bounds, each value truncated. */
    static void placeTruncated (juce::Component&, float x, float y, float width, float height);

    //==============================================================================
    /** The active MIDI inputs, each with a tick box. A click left of the tick column or a
        double click or Return on a row switches that input on or off. */
    class MidiInputSelectorComponentListBox : public VanticTickListBox
    {
    public:
        MidiInputSelectorComponentListBox (juce::AudioDeviceManager&, const juce::String& noItemsMessage);

        int getNumRows() override;
        void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool rowIsSelected) override;

        /** Re-reads the available MIDI inputs. */
        void updateDevices();
        void flipEnablement (int row) override;

        juce::AudioDeviceManager& deviceManager;
        juce::String noItemsMessage;
        juce::Array<juce::MidiDeviceInfo> items;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiInputSelectorComponentListBox)
    };

    //==============================================================================
    juce::AudioDeviceManager& deviceManager;

    float layoutRowHeight = 1.0f;
    float layoutLabelHeight = 1.0f;
    float layoutLabelWidth = 1.0f;
    float layoutGap = 1.0f;
    float layoutControlX = 1.0f;
    float layoutLabelX = 1.0f;

    juce::SharedResourcePointer<VanticFonts> vanticFonts;
    juce::SharedResourcePointer<VanticColors> vanticColors;

    std::unique_ptr<juce::ComboBox> deviceTypeBox;
    std::unique_ptr<juce::Label> deviceTypeLabel;
    std::unique_ptr<AudioDeviceSettingsPanel> settingsPanel;
    juce::String settingsPanelType;
    int itemHeight = 24;
    int minOutputChannels = 0, maxOutputChannels = 0, minInputChannels = 0, maxInputChannels = 0;
    bool showChannelsAsStereoPairs = false, hideAdvancedOptionsWithButton = false;
    juce::Array<juce::MidiDeviceInfo> currentMidiOutputs;
    std::unique_ptr<MidiInputSelectorComponentListBox> midiInputsList;
    std::unique_ptr<juce::ComboBox> midiOutputBox;
    std::unique_ptr<juce::Label> midiInputsLabel, midiOutputLabel;

private:
    juce::ScopedMessageBox errorAlert;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VanticDeviceSelector)
};
