/*
 * Removes this display from the shared store's menu table as it is destroyed, so the store keeps
 * no pointer to it.
 */
#include "framework/midi/MidiCodeDisplay.h"

MidiCodeDisplay::~MidiCodeDisplay()
{
    midiMapHolder->unregisterMenu (this);
}
