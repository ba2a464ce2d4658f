#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

#include "framework/midi/MidiCode.h"
#include "framework/midi/MidiMapManager.h"

class StateAndPresetManager;

/** The audio-thread half of MIDI learn and mapping. The block road hands it every incoming
    MIDI event; for each one it either completes a pending learn by reporting the message's
    code, or runs the action the MIDI map binds to that code: toggle a switch, set a
    continuous parameter, step to the previous or next preset, select a preset by name, or
    set a parameter to a fixed value.

    Only program-change and controller messages carry codes, and the MIDI channel is not
    part of a code. All-notes-off (controller 123) and all-sound-off (controller 120) are
    never learned and never mapped.

    Real-time rules: handleMidiMessage allocates nothing, takes no lock it could wait for
    (the map's read lock and learnDoneLock are only tried), writes no file and never waits
    for the message thread. A learned code is only reported, through midiLearnDone; storing
    it, writing the map file and updating the screen happen on the message thread. */
class MidiMessageProcessor
{
public:
    MidiMessageProcessor (StateAndPresetManager* stateManager, juce::AudioProcessorValueTreeState& parameterTree);
    virtual ~MidiMessageProcessor();

    /** Audio thread: one incoming event. */
    virtual void handleMidiMessage (const juce::MidiMessage& message);

    /** Audio thread: every event of a block in buffer order. Only events short enough to be
        channel messages are looked at (longer ones, such as system exclusive, carry no code),
        so no message is ever copied to the heap. The buffer itself is left unchanged. */
    void handleMidiBuffer (const juce::MidiBuffer& midi);

    /** Installs the function that receives learned codes (message thread). It is swapped
        under learnDoneLock, so it is never replaced while the audio thread calls it. */
    void setMidiLearnDone (std::function<void (MidiCode)> receiver);

    /** Ends any pending learn (message thread). */
    void clearLearnFlags() noexcept;

    //==============================================================================
    juce::SharedResourcePointer<MidiMapManager> midiMap;

    /** While set, the next program change or controller is learned as a trigger code. */
    std::atomic<bool> learnCommand { false };

    /** While set, the next controller is learned as a continuous code. */
    std::atomic<bool> learnContinuous { false };

    /** Receives a learned code on the audio thread; always callable. Replace it only through
        setMidiLearnDone, or while holding learnDoneLock. */
    std::function<void (MidiCode)> midiLearnDone = [] (MidiCode) {};

    /** Held while midiLearnDone is replaced or called; the audio thread only tries it. */
    juce::SpinLock learnDoneLock;

private:
    void reportLearnedCode (MidiCode code);
    void runMappedAction (const juce::MidiMessage& message);
    void performAction (const MidiTarget& target, const juce::MidiMessage& message);
    void toggle (juce::RangedAudioParameter& parameter, const juce::String& id);
    static void setWithGesture (juce::RangedAudioParameter& parameter, float normalisedValue);

    StateAndPresetManager* presetManager;
    juce::AudioProcessorValueTreeState* apvts;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiMessageProcessor)
};
