#include "MidiCodeDisplay.h"

MidiCodeDisplay::~MidiCodeDisplay()
{
    midiMapHolder->unregisterMenu (this);
}
