/*
 * Shows and edits the audio device manager's setup. It has an optional device-type box, made only
 * when more than one type exists, and a settings panel for the current type. It can also have a
 * list of MIDI inputs to enable and a default MIDI output box. updateAllControls refreshes
 * everything: the constructor calls it, and it runs again on each change message from the manager
 * and on a one-second timer. resized stacks the type row at the top and the MIDI rows from the
 * bottom up, and gives the settings panel the height between them.
 */
#include "framework/gui/standalone/VanticDeviceSelector.h"

#include "framework/gui/standalone/AudioDeviceSettingsPanel.h"

VanticDeviceSelector::VanticDeviceSelector (juce::AudioDeviceManager& manager,
                                            int minInputChannelsToUse, int maxInputChannelsToUse,
                                            int minOutputChannelsToUse, int maxOutputChannelsToUse,
                                            bool showMidiInputOptions, bool showMidiOutputSelector,
                                            bool showChannelsAsStereoPairsToUse, bool hideAdvancedOptionsWithButtonToUse)
    : deviceManager (manager),
      minOutputChannels (minOutputChannelsToUse),
      maxOutputChannels (maxOutputChannelsToUse),
      minInputChannels (minInputChannelsToUse),
      maxInputChannels (maxInputChannelsToUse),
      showChannelsAsStereoPairs (showChannelsAsStereoPairsToUse),
      hideAdvancedOptionsWithButton (hideAdvancedOptionsWithButtonToUse)
{
    // Minimums must be non-negative and no larger than their maximums; they are passed on to the
    // settings panel unchanged.
    jassert (minOutputChannels >= 0 && minOutputChannels <= maxOutputChannels);
    jassert (minInputChannels >= 0 && minInputChannels <= maxInputChannels);

    const auto& types = deviceManager.getAvailableDeviceTypes();

    if (types.size() > 1)
    {
        deviceTypeBox = std::make_unique<juce::ComboBox>();

        // Item IDs are index + 1 because a ComboBox ID of 0 means nothing is selected;
        // updateDeviceType subtracts the 1 again.
        for (int i = 0; i < types.size(); ++i)
            deviceTypeBox->addItem (types.getUnchecked (i)->getTypeName(), i + 1);

        addAndMakeVisible (deviceTypeBox.get());
        deviceTypeBox->onChange = [this] { updateDeviceType(); };

        deviceTypeLabel = makeLabel (TRANS ("Audio device type:"));
        addAndMakeVisible (deviceTypeLabel.get());
    }

    if (showMidiInputOptions)
    {
        midiInputsList = std::make_unique<MidiInputSelectorComponentListBox> (deviceManager,
                                                                              "(" + TRANS ("No MIDI inputs available") + ")");
        addAndMakeVisible (midiInputsList.get());

        midiInputsLabel = makeLabel (TRANS ("Active MIDI inputs:"));
        addAndMakeVisible (midiInputsLabel.get());
    }

    if (showMidiOutputSelector)
    {
        midiOutputBox = std::make_unique<juce::ComboBox>();
        addAndMakeVisible (midiOutputBox.get());
        midiOutputBox->onChange = [this] { updateMidiOutput(); };

        midiOutputLabel = makeLabel (TRANS ("MIDI Output:"), "lm");
        addAndMakeVisible (midiOutputLabel.get());
    }

    // The listener and the one-second timer both rebuild the controls; the timer refreshes them
    // even when no change message arrives.
    deviceManager.addChangeListener (this);
    updateAllControls();
    startTimer (1000);
}

VanticDeviceSelector::~VanticDeviceSelector()
{
    // Both stop here, so neither callback reaches a selector that is being destroyed.
    stopTimer();
    deviceManager.removeChangeListener (this);
}

//==============================================================================
juce::String VanticDeviceSelector::getNoDeviceText()
{
    return "<< " + TRANS ("none") + " >>";
}

juce::String VanticDeviceSelector::getMidiInputDisplayName (const juce::String& deviceName)
{
    // Keeps only the last word: "Port 1 Keyboard" shows as "Keyboard", and a name with no space is
    // shown whole.
    return deviceName.trim().fromLastOccurrenceOf (" ", false, false);
}

std::unique_ptr<juce::Label> VanticDeviceSelector::makeLabel (const juce::String& text, const juce::String& componentName)
{
    const juce::SharedResourcePointer<VanticColors> colors;

    auto label = std::make_unique<juce::Label> (componentName, text);
    // Right-justified, so the label's text ends next to its control.
    label->setJustificationType (juce::Justification::right);
    label->setColour (juce::Label::textColourId, colors->slot (14));
    return label;
}

void VanticDeviceSelector::placeLabel (juce::Label& label, float rowY) const
{
    // Centres the label in its row: with a row height of 20 and a label height of 12, the label
    // starts 4 below rowY.
    placeTruncated (label, layoutLabelX, rowY + 0.5f * (layoutRowHeight - layoutLabelHeight),
                    layoutLabelWidth, layoutLabelHeight);
    label.setFont (vanticFonts->slot (VanticFonts::brandLight).withHeight (layoutLabelHeight));
}

void VanticDeviceSelector::placeTruncated (juce::Component& component, float x, float y, float width, float height)
{
    // The casts truncate toward zero, so 10.9 becomes 10 and the float layout loses its fractions.
    component.setBounds ((int) x, (int) y, (int) width, (int) height);
}

void VanticDeviceSelector::reportDeviceError (const juce::String& message)
{
    const auto title = TRANS ("Error when trying to open audio device!");

    // A set callback takes the place of the alert window entirely.
    if (onDeviceError)
    {
        onDeviceError (title, message);
        return;
    }

    // The scoped handle is kept in errorAlert; the alert stays up while the handle lives, and a
    // later error replaces it.
    errorAlert = juce::AlertWindow::showScopedAsync (juce::MessageBoxOptions()
                                                         .withIconType (juce::MessageBoxIconType::WarningIcon)
                                                         .withTitle (title)
                                                         .withMessage (message)
                                                         .withButton (TRANS ("OK")),
                                                     nullptr);
}

//==============================================================================
void VanticDeviceSelector::setItemHeight (int newItemHeight)
{
    itemHeight = newItemHeight;
    resized();
}

juce::ListBox* VanticDeviceSelector::getMidiInputSelectorListBox() const noexcept
{
    return midiInputsList.get();
}

void VanticDeviceSelector::timerCallback()
{
    updateAllControls();
}

void VanticDeviceSelector::changeListenerCallback (juce::ChangeBroadcaster*)
{
    updateAllControls();
}

void VanticDeviceSelector::updateDeviceType()
{
    // When the ID is out of range, such as ID 0 giving index -1, the lookup yields null and
    // nothing changes.
    if (auto* type = deviceManager.getAvailableDeviceTypes()[deviceTypeBox->getSelectedId() - 1])
    {
        // The old panel was built for the previous type, so it goes before the switch;
        // updateAllControls then builds one for the new type.
        settingsPanel.reset();
        deviceManager.setCurrentAudioDeviceType (type->getTypeName(), true);
        updateAllControls();
    }
}

void VanticDeviceSelector::updateMidiOutput()
{
    const auto selectedId = midiOutputBox->getSelectedId();
    juce::String identifier;

    // ID -1 is the no-device item, which leaves the identifier empty and so clears the default
    // output; any ID outside the list does the same.
    if (selectedId != -1 && juce::isPositiveAndBelow (selectedId - 1, currentMidiOutputs.size()))
        identifier = currentMidiOutputs.getReference (selectedId - 1).identifier;

    deviceManager.setDefaultMidiOutputDevice (identifier);
}

void VanticDeviceSelector::updateAllControls()
{
    if (deviceTypeBox != nullptr)
        deviceTypeBox->setText (deviceManager.getCurrentAudioDeviceType(), juce::dontSendNotification);

    // The panel is rebuilt only when it is absent or the type has changed, so the timer's refresh
    // leaves an open panel as it is.
    if (settingsPanel == nullptr || settingsPanelType != deviceManager.getCurrentAudioDeviceType())
    {
        settingsPanelType = deviceManager.getCurrentAudioDeviceType();
        settingsPanel.reset();

        // With no type box there is at most one type, so index 0 is used; otherwise the box's
        // selection, set from the type name just above, gives the index. With no types at all the
        // lookup yields null and no panel is made.
        const auto typeIndex = deviceTypeBox == nullptr ? 0 : deviceTypeBox->getSelectedId() - 1;

        if (auto* type = deviceManager.getAvailableDeviceTypes()[typeIndex])
        {
            AudioDeviceSetupDetails details;
            details.manager = &deviceManager;
            details.minInputs = minInputChannels;
            details.maxInputs = maxInputChannels;
            details.minOutputs = minOutputChannels;
            details.maxOutputs = maxOutputChannels;
            details.useStereoPairs = showChannelsAsStereoPairs;

            settingsPanel = std::make_unique<AudioDeviceSettingsPanel> (*type, details, hideAdvancedOptionsWithButton);
            addAndMakeVisible (settingsPanel.get());
            settingsPanel->updateAllControls();
        }
    }

    if (midiInputsList != nullptr)
    {
        midiInputsList->updateDevices();
        midiInputsList->updateContent();
        midiInputsList->repaint();
    }

    if (midiOutputBox != nullptr)
    {
        // The output list is rebuilt from scratch on every refresh, again with IDs of index + 1
        // and -1 for the no-device item.
        midiOutputBox->clear (juce::dontSendNotification);
        currentMidiOutputs = juce::MidiOutput::getAvailableDevices();

        midiOutputBox->addItem (getNoDeviceText(), -1);
        midiOutputBox->addSeparator();

        for (int i = 0; i < currentMidiOutputs.size(); ++i)
            midiOutputBox->addItem (currentMidiOutputs.getReference (i).name, i + 1);

        // The no-device item stands for "no default output"; the default output's entry
        // replaces it when there is one.
        midiOutputBox->setSelectedId (-1, juce::dontSendNotification);
        const auto defaultOutput = deviceManager.getDefaultMidiOutputIdentifier();

        // If no listed output matches the stored identifier, the no-device item stays selected.
        if (defaultOutput.isNotEmpty())
            for (int i = 0; i < currentMidiOutputs.size(); ++i)
                if (currentMidiOutputs.getReference (i).identifier == defaultOutput)
                    midiOutputBox->setSelectedId (i + 1, juce::dontSendNotification);
    }

    // The layout runs again because the panel or the lists may have been rebuilt.
    resized();
}

//==============================================================================
void VanticDeviceSelector::resized()
{
    const auto x0 = offsetFloat.x, y0 = offsetFloat.y, W = widthFloat, H = heightFloat;
    const auto r = layoutRowHeight, g = layoutGap, cx = layoutControlX, cw = 0.515f * W;

    auto top = y0;
    auto remaining = H;

    if (deviceTypeBox != nullptr)
    {
        placeTruncated (*deviceTypeBox, cx, y0, cw, r);
        placeLabel (*deviceTypeLabel, y0);
        top += r + g;
        remaining -= r + g;
    }

    // For H = 400, r = 20 and g = 5 with all parts shown, measured from y0: the type row takes 0
    // to 20, the panel 25 to 305, the inputs list 310 to 370 and the output row 375 to 395.
    const auto yOut = y0 + H - g - r;

    if (midiInputsList != nullptr)
    {
        // The inputs list is three rows tall and sits one gap above the output row's place, even
        // when there is no output box.
        const auto y = yOut - g - 3.0f * r;
        midiInputsList->setRowHeight ((int) r);
        midiInputsList->cutSize = 0.5f * r;
        midiInputsList->setBoundsFloat (cx, y, cw, 3.0f * r);
        placeLabel (*midiInputsLabel, y);
        remaining -= 3.0f * r + g;
    }

    if (midiOutputBox != nullptr)
    {
        placeTruncated (*midiOutputBox, cx, yOut, cw, r);
        placeLabel (*midiOutputLabel, yOut);
        remaining -= r + g;
    }

    // Every row and its gap have already been taken off remaining; the last g leaves a gap under
    // the panel.
    if (settingsPanel != nullptr)
        settingsPanel->setBoundsFloat (x0, top, W, remaining - g);
}

//==============================================================================
VanticDeviceSelector::MidiInputSelectorComponentListBox::MidiInputSelectorComponentListBox (juce::AudioDeviceManager& manager,
                                                                                            const juce::String& noItems)
    : deviceManager (manager),
      noItemsMessage (noItems)
{
    // The device list is read before setModel, so the first row count is already right.
    updateDevices();
    setModel (this);
}

void VanticDeviceSelector::MidiInputSelectorComponentListBox::updateDevices()
{
    items = juce::MidiInput::getAvailableDevices();
}

int VanticDeviceSelector::MidiInputSelectorComponentListBox::getNumRows()
{
    return items.size();
}

void VanticDeviceSelector::MidiInputSelectorComponentListBox::paintListBoxItem (int row, juce::Graphics& g, int width,
                                                                                int height, bool rowIsSelected)
{
    if (! juce::isPositiveAndBelow (row, items.size()))
        return;

    if (rowIsSelected)
        g.fillAll (findColour (juce::TextEditor::highlightColourId).withAlpha (0.3f));

    const auto& item = items.getReference (row);
    const auto enabled = deviceManager.isMidiInputDeviceEnabled (item.identifier);
    // The tick box's right edge is at the row height: for height 20, a 15 px box starts at x = 5,
    // y = 2.5, and the text starts at x = 25.
    const auto tickX = getRowHeight();
    const auto tickSide = 0.75f * (float) height;

    getLookAndFeel().drawTickBox (g, *this, (float) tickX - tickSide, 0.5f * ((float) height - tickSide), tickSide, tickSide,
                                  enabled, true, true, false);

    juce::AttributedString text (getMidiInputDisplayName (item.name));
    // Disabled inputs are drawn at 60% opacity.
    text.setColour (findColour (juce::ListBox::textColourId).withAlpha (enabled ? 1.0f : 0.6f));
    text.setFont (juce::Font (juce::FontOptions (0.5f * (float) height)));
    text.setJustification (juce::Justification::centredLeft);
    text.setWordWrap (juce::AttributedString::WordWrap::none);

    const juce::Rectangle<float> area ((float) (tickX + 5), 0.0f, (float) (width - tickX - 5), (float) height);
    juce::TextLayout layout;
    layout.createLayout (text, area.getWidth(), area.getHeight());
    layout.draw (g, area);
}

void VanticDeviceSelector::MidiInputSelectorComponentListBox::flipEnablement (int row)
{
    if (! juce::isPositiveAndBelow (row, items.size()))
        return;

    const auto identifier = items.getReference (row).identifier;
    // Reads the current state and sets its opposite, so each call toggles one input.
    deviceManager.setMidiInputDeviceEnabled (identifier, ! deviceManager.isMidiInputDeviceEnabled (identifier));
}
