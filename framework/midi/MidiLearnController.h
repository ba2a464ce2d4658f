#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "framework/midi/MidiCodeDisplay.h"
#include "framework/midi/MidiMessageProcessor.h"

/** The message-thread half of MIDI learn, without any component: starts a learn for a
    parameter or a preset action, receives the code the audio thread learned, stores it in
    the MIDI map (which rewrites MidiMap.xml), shows it on the menu that started the learn,
    and cancels or clears a learn. The editor's MIDI learn manager owns one and connects it
    to its popup, veil and menus.

    Hand-over: the receiver installed in the MIDI processor only drops the learned code into
    an atomic slot, without allocating or posting anything; a timer of this object, running
    while a learn is pending, picks it up on the message thread and completes the learn.
    Completion then raises midiLearnDoneFlag for the editor's timer, which closes the popup.

    Destroying the controller ends any pending learn: the receiver is put back to one that
    does nothing (under the MIDI processor's learnDoneLock) and both learn flags are cleared,
    so the next controller message performs its mapped action again. */
class MidiLearnController : private juce::Timer
{
public:
    explicit MidiLearnController (MidiMessageProcessor& midiProcessor);
    ~MidiLearnController() override;

    /** Starts a learn for a control: an id with "_value_" or a switch parameter learns a
        trigger code, any other parameter a continuous code. An empty id or one that names
        no parameter starts nothing. Returns true when a learn was started. */
    bool controllerMidiLearnStarted (juce::AudioProcessorValueTreeState& parameterTree, const juce::String& id,
                                     MidiCodeDisplay* menu);

    /** Starts a learn for a preset action; preset actions always learn trigger codes. */
    bool presetMidiLearnStarted (const juce::String& id, MidiCodeDisplay* menu);

    /** CANCEL: ends the learn; nothing is stored. */
    void cancelMidiLearn();

    /** CLEAR: removes the code of the id being learned and ends the learn. */
    void clearMidiCode();

    /** The completion of a learn with code: stores it for the id being learned, shows it on
        the learning menu and ends the learn. */
    void midiLearnDone (const juce::String& code);

    /** Completes a learn whose code the audio thread has reported and that is not yet
        picked up; the timer calls it, and so may an owner that wants it at once. */
    void completeReportedLearn();

    bool isLearning() const noexcept;

    /** True once after a learn was completed; the editor's timer takes it and closes the popup. */
    bool takeLearnDone() noexcept { return midiLearnDoneFlag.exchange (false); }

    const juce::String& getCurrentId() const noexcept { return currentId; }
    MidiMapManager& getMidiMap() noexcept { return *midiMap; }

    std::atomic<bool> midiLearnDoneFlag { false };

private:
    void timerCallback() override;
    void beginLearn (const juce::String& id, MidiCodeDisplay* menu, bool trigger);
    void endLearn();

    MidiCodeDisplay* currentMenu = nullptr;
    juce::String currentId;
    juce::SharedResourcePointer<MidiMapManager> midiMap;
    MidiMessageProcessor& processor;

    /** The learned code, packed; 0 while none is waiting. Written by the audio thread. */
    std::atomic<juce::uint32> reportedCode { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiLearnController)
};
