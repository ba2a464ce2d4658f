#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include "framework/gui/widgets/FloatPrecision.h"
#include "framework/gui/standalone/SimpleDeviceManagerInputLevelMeter.h"
#include "framework/gui/style/VanticColors.h"
#include "framework/gui/style/VanticFonts.h"
#include "framework/gui/standalone/VanticListBox.h"

/** What a device panel may do with the device manager's channels. */
struct AudioDeviceSetupDetails
{
    juce::AudioDeviceManager* manager = nullptr;
    int minInputs = 0, maxInputs = 0, minOutputs = 0, maxOutputs = 0;
    bool useStereoPairs = false;
};

/** The device panel's part for one audio device type, in seven rows: input device (with the
    input level meter to its right), output device (with the test-tone button), input
    channels, output channels, sample rate, buffer size, and the device's control panel and
    reset buttons. It follows every change of the device manager; a row whose control does
    not exist stays empty.

    Laid out from the layout values of the VanticDeviceSelector it sits in; without one it
    keeps its children where they are. Message thread only. */
class AudioDeviceSettingsPanel : public FloatPrecisionComponent,
                                 public juce::ChangeListener
{
public:
    AudioDeviceSettingsPanel (juce::AudioIODeviceType&, AudioDeviceSetupDetails&, bool hideAdvancedOptionsWithButton);
    ~AudioDeviceSettingsPanel() override;

    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    /** Rebuilds the controls from the device manager's current device. */
    void updateAllControls();
    /** Applies what the boxes show: a new output or input device, sample rate or buffer size. */
    void updateConfig (bool outputDevice, bool inputDevice, bool sampleRate, bool bufferSize);

    /** The buffer size box's text for a size, with its length in milliseconds at the
        device's rate (48000 when the device reports none). */
    static juce::String getBufferSizeText (int samples, double sampleRate);

    //==============================================================================
    /** The input or output channels of the current device, each with a tick box. A click
        left of the tick column or a double click or Return on a row switches the channel on
        or off within the channel limits. */
    class ChannelSelectorListBox : public VanticTickListBox
    {
    public:
        enum BoxType {
            audioInputType = 0,
            audioOutputType = 1
        };

        ChannelSelectorListBox (const AudioDeviceSetupDetails&, BoxType, const juce::String& noItemsMessage);

        /** Re-reads the current device's channel names. */
        void refresh();
        void flipEnablement (int row) override;
        /** Two channel names as one row: "Out 1 + 2" from "Out 1" and "Out 2". */
        static juce::String getNameForChannelPair (const juce::String& name1, const juce::String& name2);

        int getNumRows() override;
        void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool rowIsSelected) override;

        const AudioDeviceSetupDetails setup;
        const BoxType type;
        juce::String noItemsMessage;
        juce::StringArray items;
        juce::SharedResourcePointer<VanticFonts> vanticFonts;

    private:
        bool isRowEnabled (int row) const;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChannelSelectorListBox)
    };

    //==============================================================================
    juce::AudioIODeviceType& type;
    const AudioDeviceSetupDetails setup;

    std::unique_ptr<juce::ComboBox> outputDeviceBox, inputDeviceBox, sampleRateBox, bufferSizeBox;
    std::unique_ptr<juce::Label> outputDeviceLabel, inputDeviceLabel, sampleRateLabel, bufferSizeLabel,
        inputChannelsLabel, outputChannelsLabel;
    std::unique_ptr<juce::TextButton> testButton;
    std::unique_ptr<SimpleDeviceManagerInputLevelMeter> inputLevelMeter;
    std::unique_ptr<juce::TextButton> controlPanelButton, advancedSettingsButton, resetDeviceButton;
    juce::SharedResourcePointer<VanticFonts> vanticFonts;
    juce::SharedResourcePointer<VanticColors> vanticColors;
    std::unique_ptr<ChannelSelectorListBox> inputChannelsList, outputChannelsList;

private:
    void updateOutputsComboBox();
    void updateInputsComboBox();
    void updateSelectedOutput();
    void updateSelectedInput();
    void showCorrectDeviceName (juce::ComboBox*, bool isInput);
    int findSelectedDeviceIndex (bool isInput) const;
    void addNamesToDeviceBox (juce::ComboBox&, bool isInput);
    void updateControlPanelButton();
    void updateResetButton();
    void prepareSettingBox (std::unique_ptr<juce::ComboBox>&, std::unique_ptr<juce::Label>&, const juce::String& labelText);
    void updateSampleRateComboBox (juce::AudioIODevice&);
    void updateBufferSizeComboBox (juce::AudioIODevice&);
    void updateChannelList (std::unique_ptr<ChannelSelectorListBox>&, std::unique_ptr<juce::Label>&,
                            ChannelSelectorListBox::BoxType, juce::AudioIODevice&);
    bool showDeviceControlPanel();
    void showDeviceUIPanel();
    void resetDevice();
    void toggleAdvancedSettings();
    void reportError (const juce::String& error);
    int getLowestY() const;

    juce::ScopedMessageBox errorAlert;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioDeviceSettingsPanel)
};
