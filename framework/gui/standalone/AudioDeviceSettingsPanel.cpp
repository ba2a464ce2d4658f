/*
 * Builds and keeps up to date the controls for one audio device type: device boxes, channel lists,
 * sample rate and buffer size boxes, and device buttons. Every change broadcast by setup.manager
 * runs updateAllControls, which creates or drops each control from the current device and then
 * lays them out. A choice in any box goes through updateConfig, which copies the manager's current
 * setup, changes one field and hands it back with setAudioDeviceSetup. Placement needs an
 * enclosing VanticDeviceSelector for its row height and control column. ChannelSelectorListBox
 * ticks channels on and off within the setup's limits, one by one or in stereo pairs.
 */
#include "framework/gui/standalone/AudioDeviceSettingsPanel.h"

#include "framework/gui/standalone/VanticDeviceSelector.h"

// Only scans for devices and starts listening; no device controls exist until the first
// updateAllControls, which comes from a manager change or a caller.
AudioDeviceSettingsPanel::AudioDeviceSettingsPanel (juce::AudioIODeviceType& t, AudioDeviceSetupDetails& setupDetails,
                                                    bool hideAdvancedOptionsWithButton)
    : type (t),
      setup (setupDetails)
{
    // The button's toggle state decides its text in toggleAdvancedSettings.
    if (hideAdvancedOptionsWithButton)
    {
        advancedSettingsButton = std::make_unique<juce::TextButton> (TRANS ("Show advanced settings..."));
        addAndMakeVisible (advancedSettingsButton.get());
        advancedSettingsButton->setClickingTogglesState (true);
        advancedSettingsButton->onClick = [this] { toggleAdvancedSettings(); };
    }

    // JUCE needs a scan before getDeviceNames gives anything, and addNamesToDeviceBox relies on
    // that list.
    type.scanForDevices();
    setup.manager->addChangeListener (this);
}

AudioDeviceSettingsPanel::~AudioDeviceSettingsPanel()
{
    // Unregisters so the manager never calls back into a destroyed panel.
    setup.manager->removeChangeListener (this);
}

juce::String AudioDeviceSettingsPanel::getBufferSizeText (int samples, double sampleRate)
{
    // A rate of 0 would divide by zero, so 48000 stands in: 256 samples at 0 gives "256 samples
    // (5.3 ms)", while at 44100 it gives "256 samples (5.8 ms)".
    const auto rate = juce::exactlyEqual (sampleRate, 0.0) ? 48000.0 : sampleRate;
    return juce::String (samples) + " samples (" + juce::String ((double) samples * 1000.0 / rate, 1) + " ms)";
}

void AudioDeviceSettingsPanel::changeListenerCallback (juce::ChangeBroadcaster*)
{
    updateAllControls();
}

//==============================================================================
void AudioDeviceSettingsPanel::updateAllControls()
{
    // The device boxes and buttons come first because they do not need an open device; the
    // channel, rate and buffer controls below are only built when the manager has one.
    updateOutputsComboBox();
    updateInputsComboBox();
    updateControlPanelButton();
    updateResetButton();

    if (auto* device = setup.manager->getCurrentAudioDevice())
    {
        updateChannelList (outputChannelsList, outputChannelsLabel, ChannelSelectorListBox::audioOutputType, *device);
        updateChannelList (inputChannelsList, inputChannelsLabel, ChannelSelectorListBox::audioInputType, *device);
        updateSampleRateComboBox (*device);
        updateBufferSizeComboBox (*device);
    }
    else
    {
        // With no device, every control that depends on a device goes, and both device boxes show
        // their -1 "no device" entry.
        inputChannelsLabel.reset();
        outputChannelsLabel.reset();
        sampleRateLabel.reset();
        bufferSizeLabel.reset();

        inputChannelsList.reset();
        outputChannelsList.reset();
        sampleRateBox.reset();
        bufferSizeBox.reset();

        if (outputDeviceBox != nullptr)
            outputDeviceBox->setSelectedId (-1, juce::dontSendNotification);

        if (inputDeviceBox != nullptr)
            inputDeviceBox->setSelectedId (-1, juce::dontSendNotification);
    }

    // New children take on the look and feel. Then the panel lays out and sets its height to 4
    // pixels below its lowest child, so its size follows whatever rows exist.
    sendLookAndFeelChange();
    resized();
    setSize (getWidth(), getLowestY() + 4);
}

void AudioDeviceSettingsPanel::updateChannelList (std::unique_ptr<ChannelSelectorListBox>& list,
                                                  std::unique_ptr<juce::Label>& label,
                                                  ChannelSelectorListBox::BoxType boxType, juce::AudioIODevice& device)
{
    // Each value is taken from the input or output side, depending on the list asked for.
    const auto isInput = boxType == ChannelSelectorListBox::audioInputType;
    const auto minChannels = isInput ? setup.minInputs : setup.minOutputs;
    const auto maxChannels = isInput ? setup.maxInputs : setup.maxOutputs;
    const auto numNames = (isInput ? device.getInputChannelNames() : device.getOutputChannelNames()).size();

    // A list appears only when there is something to choose. With minOutputs 2 and a device that
    // names 2 outputs, 2 < 2 fails and there is no output list.
    if (maxChannels > 0 && minChannels < numNames)
    {
        // The list and its label are made once and then kept; later updates only re-read the
        // names.
        if (list == nullptr)
        {
            list = std::make_unique<ChannelSelectorListBox> (setup, boxType,
                                                             isInput ? TRANS ("(no audio input channels found)")
                                                                     : TRANS ("(no audio output channels found)"));
            addAndMakeVisible (list.get());

            label = VanticDeviceSelector::makeLabel (isInput ? TRANS ("Input channels:") : TRANS ("Output channels:"));
            addAndMakeVisible (label.get());
        }

        list->refresh();
    }
    else
    {
        label.reset();
        list.reset();
    }
}

int AudioDeviceSettingsPanel::getLowestY() const
{
    // The bottom edge of the lowest child, or 0 when there are none.
    int y = 0;

    for (auto* child : getChildren())
        y = juce::jmax (y, child->getBottom());

    return y;
}

//==============================================================================
void AudioDeviceSettingsPanel::updateOutputsComboBox()
{
    // A type without separate inputs and outputs always gets this box, labelled "Device:", because
    // its one device serves both sides (see updateConfig).
    if (setup.maxOutputs > 0 || ! type.hasSeparateInputsAndOutputs())
    {
        if (outputDeviceBox == nullptr)
        {
            outputDeviceBox = std::make_unique<juce::ComboBox>();
            outputDeviceBox->onChange = [this] { updateConfig (true, false, false, false); };
            addAndMakeVisible (outputDeviceBox.get());

            outputDeviceLabel = VanticDeviceSelector::makeLabel (type.hasSeparateInputsAndOutputs() ? TRANS ("Output:")
                                                                                                    : TRANS ("Device:"));
            addAndMakeVisible (outputDeviceLabel.get());

            if (setup.maxOutputs > 0)
            {
                testButton = std::make_unique<juce::TextButton> ("T E S T", TRANS ("Plays a test tone"));
                addAndMakeVisible (testButton.get());
                testButton->onClick = [this] { setup.manager->playTestSound(); };
            }
        }

        // Refilled on every update. addNamesToDeviceBox leaves -1 selected, and
        // updateSelectedOutput then selects the device that is really open.
        addNamesToDeviceBox (*outputDeviceBox, false);
    }

    updateSelectedOutput();
}

void AudioDeviceSettingsPanel::updateInputsComboBox()
{
    if (setup.maxInputs > 0 && inputDeviceBox == nullptr)
    {
        // Made ahead of the input box, so a type without separate inputs and outputs, which
        // never gets one, makes a fresh meter at each update.
        inputLevelMeter = std::make_unique<SimpleDeviceManagerInputLevelMeter> (*setup.manager);
        addAndMakeVisible (inputLevelMeter.get());
    }

    if (setup.maxInputs > 0 && type.hasSeparateInputsAndOutputs())
    {
        if (inputDeviceBox == nullptr)
        {
            inputDeviceBox = std::make_unique<juce::ComboBox>();
            inputDeviceBox->onChange = [this] { updateConfig (false, true, false, false); };
            addAndMakeVisible (inputDeviceBox.get());

            inputDeviceLabel = VanticDeviceSelector::makeLabel (TRANS ("Input:"));
            addAndMakeVisible (inputDeviceLabel.get());
        }

        addNamesToDeviceBox (*inputDeviceBox, true);
    }

    updateSelectedInput();
}

void AudioDeviceSettingsPanel::addNamesToDeviceBox (juce::ComboBox& box, bool isInput)
{
    // Item IDs are index + 1, so 0 (a ComboBox's "nothing selected") is never used as an ID. The
    // "no device" entry gets -1.
    const auto names = type.getDeviceNames (isInput);

    box.clear (juce::dontSendNotification);

    for (int i = 0; i < names.size(); ++i)
        box.addItem (names[i], i + 1);

    box.addItem (VanticDeviceSelector::getNoDeviceText(), -1);
    box.setSelectedId (-1, juce::dontSendNotification);
}

int AudioDeviceSettingsPanel::findSelectedDeviceIndex (bool isInput) const
{
    const auto current = setup.manager->getAudioDeviceSetup();
    // indexOf gives -1 when the setup's name is not in the list, for example an empty name when no
    // device is open.
    return type.getDeviceNames (isInput).indexOf (isInput ? current.inputDeviceName : current.outputDeviceName);
}

void AudioDeviceSettingsPanel::showCorrectDeviceName (juce::ComboBox* box, bool isInput)
{
    if (box == nullptr)
        return;

    const auto index = findSelectedDeviceIndex (isInput);
    // The list index is turned into an item ID: index 2 gives ID 3, and -1 gives the "no device"
    // entry.
    box->setSelectedId (index < 0 ? -1 : index + 1, juce::dontSendNotification);
}

void AudioDeviceSettingsPanel::updateSelectedInput()
{
    showCorrectDeviceName (inputDeviceBox.get(), true);
}

void AudioDeviceSettingsPanel::updateSelectedOutput()
{
    showCorrectDeviceName (outputDeviceBox.get(), false);

    // The test tone is only offered while the configured output device is one of the listed names.
    if (testButton != nullptr)
        testButton->setEnabled (findSelectedDeviceIndex (false) >= 0);
}

void AudioDeviceSettingsPanel::updateControlPanelButton()
{
    auto* device = setup.manager->getCurrentAudioDevice();
    // Unlike the reset button, this one is rebuilt on every call. resized follows because the
    // button row changes the row gaps.
    controlPanelButton.reset();

    if (device != nullptr && device->hasControlPanel())
    {
        controlPanelButton = std::make_unique<juce::TextButton> ("C O N T R O L   P A N E L",
                                                                 TRANS ("Opens the device's own control panel"));
        addAndMakeVisible (controlPanelButton.get());
        controlPanelButton->onClick = [this] { showDeviceUIPanel(); };
    }

    resized();
}

void AudioDeviceSettingsPanel::updateResetButton()
{
    // The reset button exists only while the device has a control panel. It is made once, and
    // resized runs only when it is new.
    if (auto* device = setup.manager->getCurrentAudioDevice(); device != nullptr && device->hasControlPanel())
    {
        if (resetDeviceButton == nullptr)
        {
            resetDeviceButton = std::make_unique<juce::TextButton> (
                "R E S E T   D E V I C E",
                TRANS ("Resets the audio interface - sometimes needed after changing a device's properties in its custom control panel"));
            addAndMakeVisible (resetDeviceButton.get());
            resetDeviceButton->onClick = [this] { resetDevice(); };
            resized();
        }

        return;
    }

    resetDeviceButton.reset();
}

void AudioDeviceSettingsPanel::prepareSettingBox (std::unique_ptr<juce::ComboBox>& box, std::unique_ptr<juce::Label>& label,
                                                  const juce::String& labelText)
{
    // On first use the box is new and has no onChange yet. Callers fill it and only then attach
    // onChange.
    if (box == nullptr)
    {
        box = std::make_unique<juce::ComboBox>();
        addAndMakeVisible (box.get());

        label = VanticDeviceSelector::makeLabel (labelText);
        addAndMakeVisible (label.get());
        return;
    }

    // Refilling the box must not look like a choice.
    box->onChange = nullptr;
    box->clear (juce::dontSendNotification);
}

void AudioDeviceSettingsPanel::updateSampleRateComboBox (juce::AudioIODevice& device)
{
    prepareSettingBox (sampleRateBox, sampleRateLabel, TRANS ("Sample rate:"));

    const auto rateText = [] (int rate) { return juce::String (rate) + " Hz"; };

    // Each item's ID is its rounded rate, for example 44100.0 gives 44100, so updateConfig can
    // read the rate straight from the selected ID.
    for (auto rate : device.getAvailableSampleRates())
        sampleRateBox->addItem (rateText (juce::roundToInt (rate)), juce::roundToInt (rate));

    // setText selects the matching item. If the current rate is not listed, the text shows with no
    // item selected (ID 0).
    sampleRateBox->setText (rateText (juce::roundToInt (device.getCurrentSampleRate())), juce::dontSendNotification);
    sampleRateBox->onChange = [this] { updateConfig (false, false, true, false); };
}

void AudioDeviceSettingsPanel::updateBufferSizeComboBox (juce::AudioIODevice& device)
{
    prepareSettingBox (bufferSizeBox, bufferSizeLabel, TRANS ("Audio buffer size:"));

    const auto rate = device.getCurrentSampleRate();

    for (auto size : device.getAvailableBufferSizes())
        bufferSizeBox->addItem (getBufferSizeText (size, rate), size);

    // The ID is the buffer size itself. A current size that is not listed leaves nothing selected.
    bufferSizeBox->setSelectedId (device.getCurrentBufferSizeSamples(), juce::dontSendNotification);
    bufferSizeBox->onChange = [this] { updateConfig (false, false, false, true); };
}

//==============================================================================
void AudioDeviceSettingsPanel::updateConfig (bool outputDevice, bool inputDevice, bool sampleRate, bool bufferSize)
{
    // Starts from the manager's current setup, so only the field this change is about differs.
    auto config = setup.manager->getAudioDeviceSetup();
    juce::String error;

    if (outputDevice || inputDevice)
    {
        if (outputDeviceBox != nullptr)
            config.outputDeviceName = outputDeviceBox->getSelectedId() < 0 ? juce::String() : outputDeviceBox->getText();

        if (inputDeviceBox != nullptr)
            config.inputDeviceName = inputDeviceBox->getSelectedId() < 0 ? juce::String() : inputDeviceBox->getText();

        // With one combined device, the input follows whatever the output box chose.
        if (! type.hasSeparateInputsAndOutputs())
            config.inputDeviceName = config.outputDeviceName;

        // Only the side whose box changed goes back to its default channels.
        if (inputDevice)
            config.useDefaultInputChannels = true;
        else
            config.useDefaultOutputChannels = true;

        error = setup.manager->setAudioDeviceSetup (config, true);

        // After the attempt the boxes are read back from the manager, so they show what it
        // actually holds, even when opening failed.
        updateSelectedInput();
        updateSelectedOutput();
        updateControlPanelButton();
        resized();
    }
    else if (sampleRate)
    {
        // ID 0, left by setText when the current rate is not listed, is not sent as a rate.
        if (sampleRateBox != nullptr && sampleRateBox->getSelectedId() > 0)
        {
            config.sampleRate = sampleRateBox->getSelectedId();
            error = setup.manager->setAudioDeviceSetup (config, true);
        }
    }
    else if (bufferSize)
    {
        if (bufferSizeBox != nullptr && bufferSizeBox->getSelectedId() > 0)
        {
            config.bufferSize = bufferSizeBox->getSelectedId();
            error = setup.manager->setAudioDeviceSetup (config, true);
        }
    }

    // An empty string from setAudioDeviceSetup means success.
    if (error.isNotEmpty())
        reportError (error);
}

void AudioDeviceSettingsPanel::reportError (const juce::String& error)
{
    // The enclosing selector reports the error when there is one. Otherwise an async alert is kept
    // in errorAlert, which as a ScopedMessageBox closes the alert when it is replaced or
    // destroyed.
    if (auto* selector = findParentComponentOfClass<VanticDeviceSelector>())
    {
        selector->reportDeviceError (error);
        return;
    }

    errorAlert = juce::AlertWindow::showScopedAsync (juce::MessageBoxOptions()
                                                         .withIconType (juce::MessageBoxIconType::WarningIcon)
                                                         .withTitle (TRANS ("Error when trying to open audio device!"))
                                                         .withMessage (error)
                                                         .withButton (TRANS ("OK")),
                                                     nullptr);
}

bool AudioDeviceSettingsPanel::showDeviceControlPanel()
{
    if (auto* device = setup.manager->getCurrentAudioDevice())
    {
        // An opaque modal layer keeps the app out of the way while the device's own panel runs.
        juce::Component modalLayer;
        modalLayer.setOpaque (true);
        modalLayer.addToDesktop (0);
        modalLayer.enterModalState();

        // modalLayer lives on the stack, so it leaves the desktop and modal state when this
        // returns. showDeviceUIPanel restarts the device only on true.
        return device->showControlPanel();
    }

    return false;
}

void AudioDeviceSettingsPanel::showDeviceUIPanel()
{
    if (showDeviceControlPanel())
    {
        // Closing and restarting the last device reopens it with the saved setup. The top-level
        // window then comes back to the front with keyboard focus.
        setup.manager->closeAudioDevice();
        setup.manager->restartLastAudioDevice();

        if (auto* top = getTopLevelComponent())
            top->toFront (true);
    }
}

void AudioDeviceSettingsPanel::resetDevice()
{
    // The same close-and-reopen as after the control panel, without showing the panel.
    setup.manager->closeAudioDevice();
    setup.manager->restartLastAudioDevice();
}

void AudioDeviceSettingsPanel::toggleAdvancedSettings()
{
    // The text names the next action: once a click turns the toggle on, it reads "Hide advanced
    // settings...".
    advancedSettingsButton->setButtonText ((advancedSettingsButton->getToggleState() ? "Hide " : "Show ")
                                           + juce::String ("advanced settings..."));
    resized();
}

//==============================================================================
void AudioDeviceSettingsPanel::resized()
{
    // Row height r and control x come from the selector; without one nothing is moved.
    auto* selector = findParentComponentOfClass<VanticDeviceSelector>();

    if (selector == nullptr)
        return;

    const auto r = selector->layoutRowHeight, cx = selector->layoutControlX;
    const auto x0 = offsetFloat.x, y0 = offsetFloat.y, w = widthFloat, h = heightFloat;
    const auto cw = 0.515f * w;

    const auto hasButtonRow = controlPanelButton != nullptr || resetDeviceButton != nullptr;
    // All rows keep their space even when empty: four single rows plus two 3-row lists make 10r,
    // or 11r with the button row, and the gaps g fill the rest of h. Example: h = 300, r = 20
    // gives g = 80 / 6 = 13.3 with buttons and 100 / 5 = 20 without, so the last row ends exactly
    // at y0 + h.
    const auto g = hasButtonRow ? (h - 11.0f * r) / 6.0f : (h - 10.0f * r) / 5.0f;

    const auto y1 = y0 + r + g;
    const auto y2 = y1 + r + g;
    const auto y3 = y2 + 3.0f * r + g;
    const auto y4 = y3 + 3.0f * r + g;
    const auto y5 = y4 + r + g;
    const auto y6 = y5 + r + g;

    const auto placeRow = [&] (juce::Component* control, juce::Label* label, float y) {
        if (control != nullptr)
            VanticDeviceSelector::placeTruncated (*control, cx, y, cw, r);

        if (label != nullptr)
            selector->placeLabel (*label, y);
    };

    const auto placeList = [&] (ChannelSelectorListBox* list, juce::Label* label, float y) {
        if (list != nullptr)
        {
            list->setRowHeight ((int) r);
            list->cutSize = 0.5f * r;
            list->setBoundsFloat (cx, y, cw, 3.0f * r);
        }

        if (label != nullptr)
            selector->placeLabel (*label, y);
    };

    placeRow (inputDeviceBox.get(), inputDeviceLabel.get(), y0);
    placeRow (outputDeviceBox.get(), outputDeviceLabel.get(), y1);
    placeList (inputChannelsList.get(), inputChannelsLabel.get(), y2);
    placeList (outputChannelsList.get(), outputChannelsLabel.get(), y3);
    placeRow (sampleRateBox.get(), sampleRateLabel.get(), y4);
    placeRow (bufferSizeBox.get(), bufferSizeLabel.get(), y5);

    // The control panel button is 5.2r wide, and the reset button follows it after a gap of 0.04
    // of the width.
    if (controlPanelButton != nullptr)
        VanticDeviceSelector::placeTruncated (*controlPanelButton, cx, y6, 5.2f * r, r);

    if (resetDeviceButton != nullptr)
        VanticDeviceSelector::placeTruncated (*resetDeviceButton, cx + 5.2f * r + 0.04f * w, y6, 4.6f * r, r);

    // The right column starts at 0.78 of the width and keeps a 0.04 margin, so room is 0.18w. With
    // w = 500 and r = 20, room is 90: the test button gets 76, and the meter gets 85.5 and is 19
    // tall.
    const auto bx = x0 + 0.78f * w;
    const auto room = w - (bx - x0) - 0.04f * w;

    if (testButton != nullptr)
        VanticDeviceSelector::placeTruncated (*testButton, bx, y1, juce::jmin (room, 3.8f * r), r);

    // The meter is 0.95r tall and is moved down 0.025r, half the missing height, to sit centred in
    // the input row.
    if (inputLevelMeter != nullptr)
        VanticDeviceSelector::placeTruncated (*inputLevelMeter, bx, y0 + 0.025f * r,
                                              juce::jmin (room, 4.5f * 0.95f * r), 0.95f * r);
}

//==============================================================================
AudioDeviceSettingsPanel::ChannelSelectorListBox::ChannelSelectorListBox (const AudioDeviceSetupDetails& setupDetails,
                                                                          BoxType boxType, const juce::String& noItems)
    : setup (setupDetails),
      type (boxType),
      noItemsMessage (noItems)
{
    // Items are filled before the model is attached, so the first row count is already right.
    refresh();
    setModel (this);
}

juce::String AudioDeviceSettingsPanel::ChannelSelectorListBox::getNameForChannelPair (const juce::String& name1,
                                                                                      const juce::String& name2)
{
    // Keeps the longest case-insensitive common start that is shorter than name1. With "Out 1" and
    // "Out 2" this is "Out ", which gives "Out 1 + 2"; with "L" and "R" it is empty and gives "L +
    // R".
    juce::String commonBit;

    for (int j = 0; j < name1.length(); ++j)
        if (name1.substring (0, j).equalsIgnoreCase (name2.substring (0, j)))
            commonBit = name1.substring (0, j);

    // Split only at a blank, so "input 11" and "input 12" do not make "input 11 + 2".
    while (commonBit.isNotEmpty() && ! juce::CharacterFunctions::isWhitespace (commonBit.getLastCharacter()))
        commonBit = commonBit.dropLastCharacters (1);

    return name1.trim() + " + " + name2.substring (commonBit.length()).trim();
}

void AudioDeviceSettingsPanel::ChannelSelectorListBox::refresh()
{
    // Cleared first, so with no device the list has no rows.
    items.clear();

    if (auto* device = setup.manager->getCurrentAudioDevice())
    {
        items = type == audioInputType ? device->getInputChannelNames() : device->getOutputChannelNames();

        if (setup.useStereoPairs)
        {
            juce::StringArray pairs;

            // An odd count leaves the last channel alone: "A", "B", "C" give "A + B" and "C".
            for (int i = 0; i < items.size(); i += 2)
                pairs.add (i + 1 < items.size() ? getNameForChannelPair (items[i], items[i + 1]) : items[i].trim());

            items = pairs;
        }
    }

    updateContent();
    repaint();
}

int AudioDeviceSettingsPanel::ChannelSelectorListBox::getNumRows()
{
    return items.size();
}

bool AudioDeviceSettingsPanel::ChannelSelectorListBox::isRowEnabled (int row) const
{
    // The tick comes from the manager's live channel bits. In pair mode row n covers bits 2n and
    // 2n + 1 and is ticked when either is on.
    const auto config = setup.manager->getAudioDeviceSetup();
    const auto& channels = type == audioInputType ? config.inputChannels : config.outputChannels;

    if (setup.useStereoPairs)
        return channels[row * 2] || channels[row * 2 + 1];

    return channels[row];
}

void AudioDeviceSettingsPanel::ChannelSelectorListBox::paintListBoxItem (int row, juce::Graphics& g, int width,
                                                                         int height, bool)
{
    if (! juce::isPositiveAndBelow (row, items.size()))
        return;

    const auto h = (float) height;
    // The tick column ends at one row height from the left, with a square 0.75 of the row height,
    // centred vertically. The text starts 0.3 of a tick side after it, with a font half the row
    // height.
    const auto tickX = (float) getRowHeight();
    const auto tickSide = 0.75f * h;

    getLookAndFeel().drawTickBox (g, *this, tickX - tickSide, 0.5f * (h - tickSide), tickSide, tickSide,
                                  isRowEnabled (row), true, true, false);

    const auto textX = tickX + 0.3f * tickSide;
    g.setColour (findColour (juce::ListBox::textColourId));
    g.setFont (vanticFonts->slot (VanticFonts::brandLight).withHeight (0.5f * h));
    g.drawText (items[row], juce::Rectangle<float> (textX, 0.25f * h, (float) width - tickSide - textX, 0.5f * h),
                juce::Justification::centredLeft, true);
}

namespace
{
    /** Switches one channel of a set: off only while more than the minimum are on; on, and
        when the maximum is reached already, the first active channel goes off for it (the
        highest one when the new channel lies below the first). */
    void flipChannel (juce::BigInteger& channels, int index, int minNumber, int maxNumber)
    {
        const auto numActive = channels.countNumberOfSetBits();

        if (channels[index])
        {
            // At the minimum a click on an active channel changes nothing; with minimum 1 the last
            // channel stays on.
            if (numActive > minNumber)
                channels.setBit (index, false);

            return;
        }

        // Example with maximum 2 and {1, 3} on: flipping 5 clears 1 (5 > 1) to give {3, 5};
        // flipping 0 clears the highest, 3, to give {0, 1}.
        if (numActive >= maxNumber)
        {
            const auto firstActive = channels.findNextSetBit (0);
            channels.clearBit (index > firstActive ? firstActive : channels.getHighestBit());
        }

        channels.setBit (index, true);
    }
}

void AudioDeviceSettingsPanel::ChannelSelectorListBox::flipEnablement (int row)
{
    if (! juce::isPositiveAndBelow (row, items.size()))
        return;

    // Works on a copy of the setup. A manual choice turns off default channels for this side.
    auto config = setup.manager->getAudioDeviceSetup();
    const auto isInput = type == audioInputType;
    auto& channels = isInput ? config.inputChannels : config.outputChannels;
    const auto minNumber = isInput ? setup.minInputs : setup.minOutputs;
    const auto maxNumber = isInput ? setup.maxInputs : setup.maxOutputs;

    if (isInput)
        config.useDefaultInputChannels = false;
    else
        config.useDefaultOutputChannels = false;

    // Pair mode folds the first 256 channels into 128 pair bits, halves the limits (maxOutputs 8
    // gives 4 pairs), flips the pair and then writes each pair bit back to both of its channels.
    if (setup.useStereoPairs)
    {
        juce::BigInteger pairs;

        for (int i = 0; i < 256; i += 2)
            pairs.setBit (i / 2, channels[i] || channels[i + 1]);

        flipChannel (pairs, row, minNumber / 2, maxNumber / 2);

        for (int i = 0; i < 256; ++i)
            channels.setBit (i, pairs[i / 2]);
    }
    else
    {
        flipChannel (channels, row, minNumber, maxNumber);
    }

    // The manager's change message then reaches the panel, whose updateChannelList refreshes this
    // list.
    setup.manager->setAudioDeviceSetup (config, true);
}
