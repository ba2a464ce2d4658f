#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "framework/gui/editor/VanticMidiMenu.h"
#include "framework/gui/widgets/VanticPopupWindow.h"
#include "framework/midi/MidiLearnController.h"

#include <functional>

/** The editor's side of MIDI learn: starts a learn from a control's or a preset action's
    MIDI menu, shows the learn popup over the veil while it waits, and ends the learn by
    completion, CLEAR, CANCEL or a press on the popup or the veil. The MIDI-map toggle pins
    every menu of the editor open (setAllMidiMenusVisible, which the editor installs).

    The learn itself is the MidiLearnController's: the audio thread only drops the learned
    code into a lock-free slot, and the controller completes the learn on the message thread
    (stores the code, rewrites MidiMap.xml, shows it on the menu, hides the menu unless it is
    pinned) and raises its done flag. The editor's timer takes the flag (takeLearnDone) and
    closes the popup. Destroying the manager puts back a receiver that does nothing under the
    MIDI processor's learnDoneLock and clears both learn flags, so a learn left open when the
    editor closes ends there.

    Message thread only. */
class MidiEditorManager
{
public:
    MidiEditorManager (MidiMessageProcessor* midiProcessor, VanticMidiLearnPopup* learnPopup,
                       juce::ToggleButton* midiMapToggle, VanticBackgroundVeil* backgroundVeil);
    virtual ~MidiEditorManager();

    /** Wires the popup (open, close, CLEAR, CANCEL) and the MIDI-map toggle. */
    void setLambdas();

    /** A control's MIDI LEARN: a switch or an id with "_value_" learns a trigger, any other
        parameter a controller; an empty id or one naming no parameter starts nothing.
        Returns true when the popup opened. */
    bool controllerMidiLearnStarted (juce::AudioProcessorValueTreeState& parameterTree, const juce::String& id,
                                     VanticMidiMenu* menu);

    /** A preset menu's MIDI LEARN: always a trigger; an empty id starts nothing. */
    bool presetMidiLearnStarted (const juce::String& id, VanticMidiMenu* menu);

    /** Keys a preset menu to id: its code text, its learn click and its entry in the MIDI
        map. A menu keyed before under another id is taken off that id first, so it only
        ever shows the code of the id it carries now. */
    void setupPresetMidiMenu (VanticMidiMenu& menu, const juce::String& id);

    /** CLEAR: the id's code is removed, the learn ends and the popup closes. */
    void clearMidiCode();

    /** CANCEL, a press on the popup or on the veil: nothing is stored, the popup closes. */
    void cancelMidiLearn();

    /** The editor timer's step: true once after each completed learn. */
    bool takeLearnDone() noexcept { return learnController.takeLearnDone(); }

    bool isLearning() const noexcept { return learnController.isLearning(); }
    const juce::String& getCurrentId() const noexcept { return learnController.getCurrentId(); }

    /** Lays the popups out again (the editor's placeLegacyPopups). */
    std::function<void()> placeMidiLearnWindow = [] {};
    /** Pins (true) or unpins and hides (false) every MIDI menu of the editor. */
    std::function<void (bool)> setAllMidiMenusVisible = [] (bool) {};

    /** The MIDI menus' height, 0.045 of the editor's height; the preset menus are sized from it. */
    float midiMenuH = 1.0f;

private:
    void openPopup();
    void closePopup();

    MidiLearnController learnController;
    juce::SharedResourcePointer<MidiMapManager> midiMap;
    VanticMidiLearnPopup* popup;
    juce::ToggleButton* toggle;
    VanticBackgroundVeil* veil;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiEditorManager)
};
