#pragma once

#include <juce_core/juce_core.h>

/** What the state manager asks of the editor's preset bar. The bar registers itself with
    StateAndPresetManager::setPresetManagerComponent when it is built and removes itself
    with clearPresetManagerComponent in its destructor.

    Every call arrives on the message thread and while the manager holds none of its locks,
    so the bar may call straight back into the manager. Requests that start on other threads
    (the audio thread's MIDI preset actions and modified mark, a host restoring state on its
    own thread) are handed over by the manager and delivered here on the message thread. */
class PresetBarInterface
{
public:
    virtual ~PresetBarInterface() = default;

    /** The manager's preset list changed: rebuild the list from getUserPresetList() and show
        the current preset name. */
    virtual void userPresetsAvailableChanged() = 0;

    /** The current preset has just been marked modified: show the name with its "*", refresh
        undo and redo, enable saving. */
    virtual void modifiedCurrentPreset() = 0;

    /** A further change to an already modified preset: enable the undo button. */
    virtual void enableUndoButton() = 0;

    /** A preset file was loaded: disable saving, enable deleting exactly when canDelete. */
    virtual void presetLoaded (bool canDelete) = 0;

    /** A state load ended, whether or not anything was applied: refresh the controls and
        enable the previous and next buttons again. */
    virtual void stateLoadFinished() = 0;

    /** Show name in the preset list; when it names a listed preset, the list selects it and
        loads it (MIDI preset selection by name, hosts that need the list refreshed). */
    virtual void setPresetMenuText (const juce::String& name) = 0;

    /** The current preset was deleted: select nothing in the list. */
    virtual void clearPresetSelection() = 0;

    /** A MIDI step to the next or previous preset. */
    virtual void switchPreset (bool next) = 0;
};
