#pragma once

#include <juce_events/juce_events.h>

#include "framework/midi/MidiMapManager.h"

/** Something on screen that shows the MIDI code of one target id: the per-control MIDI
    menus. The MIDI map store keeps pointers to the displays registered under each id and
    tells them when a code changes; a display removes itself from the store when it goes,
    so the store never points to a destroyed display.

    Message thread only. */
class MidiCodeDisplay
{
public:
    MidiCodeDisplay() = default;
    virtual ~MidiCodeDisplay();

    /** Shows a newly learned code. */
    virtual void setNewMidiCodeText (const juce::String& code) = 0;

    /** Shows that the id has no code ("---"). */
    virtual void resetNoMidiCode() = 0;

    /** A learn that this display started has ended (learned, cancelled or cleared): a menu
        hides itself here unless it is pinned. */
    virtual void midiLearnEnded() {}

protected:
    /** Keeps the store alive while the display exists. */
    juce::SharedResourcePointer<MidiMapManager> midiMapHolder;

private:
    JUCE_DECLARE_NON_COPYABLE (MidiCodeDisplay)
};
