/*
 * Connects the learn popup, the veil and the MIDI-map toggle to the MidiLearnController. A learn
 * that the controller accepts opens the popup. CLEAR and CANCEL go to the controller first and
 * then close the popup.
 */
#include "framework/gui/editor/MidiEditorManager.h"

MidiEditorManager::MidiEditorManager (MidiMessageProcessor* midiProcessor, VanticMidiLearnPopup* learnPopup,
                                      juce::ToggleButton* midiMapToggle, VanticBackgroundVeil* backgroundVeil)
    : learnController (*midiProcessor),
      popup (learnPopup),
      toggle (midiMapToggle),
      veil (backgroundVeil)
{
}

// The controller goes with the manager: it swaps the audio thread's receiver for one that
// does nothing under learnDoneLock and clears both learn flags.
MidiEditorManager::~MidiEditorManager() = default;

void MidiEditorManager::setLambdas()
{
    // These callbacks hold a raw pointer to the manager.
    popup->onWindowOpen = [this] {
        veil->setVisible (true);
        placeMidiLearnWindow();
    };

    popup->onWindowClose = [this] { veil->setVisible (false); };
    popup->clearMidiLearn = [this] { clearMidiCode(); };
    popup->cancelMidiLearn = [this] { cancelMidiLearn(); };

    toggle->onClick = [this] { setAllMidiMenusVisible (toggle->getToggleState()); };
}

bool MidiEditorManager::controllerMidiLearnStarted (juce::AudioProcessorValueTreeState& parameterTree,
                                                    const juce::String& id, VanticMidiMenu* menu)
{
    // When the controller refuses the start, the popup stays closed and the method returns false.
    if (! learnController.controllerMidiLearnStarted (parameterTree, id, menu))
        return false;

    openPopup();
    return true;
}

bool MidiEditorManager::presetMidiLearnStarted (const juce::String& id, VanticMidiMenu* menu)
{
    if (! learnController.presetMidiLearnStarted (id, menu))
        return false;

    openPopup();
    return true;
}

void MidiEditorManager::setupPresetMidiMenu (VanticMidiMenu& menu, const juce::String& id)
{
    // Unregistering first means the map never keys this menu under two ids. The learn click
    // captures the menu by reference.
    midiMap->unregisterMenu (&menu);

    menu.parameterId = id;
    menu.setNewMidiCodeText (midiMap->getCodeStrFor (id));
    menu.midiLearnClicked = [this, id, &menu] { presetMidiLearnStarted (id, &menu); };

    midiMap->registerMenu (id, &menu);
}

void MidiEditorManager::clearMidiCode()
{
    learnController.clearMidiCode();
    closePopup();
}

void MidiEditorManager::cancelMidiLearn()
{
    learnController.cancelMidiLearn();
    closePopup();
}

void MidiEditorManager::openPopup()
{
    popup->openWindow();
}

void MidiEditorManager::closePopup()
{
    // Only a visible popup is closed, so a second close does nothing.
    if (popup->isVisible())
        popup->closeWindow();
}
