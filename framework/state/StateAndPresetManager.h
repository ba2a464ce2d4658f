#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "framework/processor/VanticBuffer.h"
#include "framework/state/PresetActionQueue.h"
#include "framework/state/PresetFileList.h"
#include "framework/state/StateFiles.h"

class ExternalIRProcessorManager;
class PresetBarInterface;

/** Owns everything that makes up the saved sound: the host's state block, the user's preset
    files, the current preset name with its modified mark, and the editor size kept in the
    host state.

    Threads and locks. Preset operations, folder scans and everything that reaches the preset
    bar run on the message thread; the host may save and restore state on any thread; the
    audio thread reaches parameterChanged (host automation), loadPresetFromName and
    switchPreset, which only touch atomics and never block. Where locks nest they are taken
    in one order: the process-wide sharedResourcesLock, then a manager's presetLock, then its
    stateLock; the name lock is innermost and never held across other work. The preset bar is
    only ever called on the message thread with none of these locks held.

    Host state and preset files share one format: the parameter tree as XML in JUCE's binary
    XML form. Everything read is treated as untrusted: documents with type or entity
    declarations are refused, and so is a block larger than maxStateBytes; values are clamped
    to their parameter's range, a value that is not finite ("nan", "inf") sets the
    parameter's default and a non-numeric one is ignored; the stored editor size is clamped
    to the editor's limits. A block that cannot be read leaves every parameter, the name and
    the mark alone.
*/
class StateAndPresetManager
{
public:
    /** Watches every parameter in markingIds: only those mark the current preset modified.
        Creates the presets folder when it is missing. */
    StateAndPresetManager (juce::AudioProcessor& processor, juce::AudioProcessorValueTreeState& parameterTree,
                           juce::StringArray& markingIds, juce::UndoManager& undo);
    virtual ~StateAndPresetManager();

    //==============================================================================
    /** The user's documents folder / "Vantic DSP" / "Morvalden" / "Presets"; resolved on first use. */
    static juce::File getPresetDirectory();

    /** Creates the presets folder when it is missing. */
    static void initDirectories();

    static inline const juce::Identifier presetNameID { "PresetName" };
    static inline const juce::Identifier presetWasModifiedID { "presetWasModified" };

    /** The longest preset name the save popup takes. A longer name stored in a host state
        (or the stand-alone app's saved sound, which is one) is cut to this length when it is
        read: no real name is longer, and the name is shown and measured on every repaint of
        the preset bar. */
    static constexpr int maxPresetNameLength = 35;

    /** Largest host state or preset that is read: a real one holds about 1 KB (a preset
        less), and any document within this parses in a few milliseconds. One that is larger
        is refused unread and changes nothing. */
    static constexpr size_t maxStateBytes = 64 * 1024;

    /** Largest preset file that is read: a preset file holds exactly a preset's state. */
    static constexpr size_t maxPresetFileBytes = maxStateBytes;

    /** Scans the presets folder, shares the result (in name order, PresetFileList) with every
        manager of the process when it differs from the shared list, and registers this manager
        for later scans. */
    void addAllPresets();

    /** Rebuilds this manager's view of the shared preset list. */
    void userPresetFilesAvailableChanged();

    //==============================================================================
    /** Writes the host-state form (isHostState) or the preset-file form into dest. */
    void getStateInformation (juce::MemoryBlock& dest, bool isHostState);

    /** Reads a block written by getStateInformation; true when it was applied. A block that
        cannot be read (one larger than maxStateBytes included) changes nothing but still ends
        the load for the preset bar. A block that was applied (a host state, a preset) starts a
        fresh undo history: at once on the message thread, else as soon as the message thread
        gets to it. */
    bool setStateInformation (const void* data, int sizeInBytes, bool isHostState);

    void initDefaultPreset() { loadDefaultPreset(); }

    //==============================================================================
    /** Loads a built-in or user preset by its listed name; an unknown name loads nothing. A
        user preset is named after its file, whatever name the file stores. */
    bool loadPreset (const juce::String& name);

    /** Saves the current sound as the user preset name, which becomes the current preset.
        Does nothing while the preset is marked modified (the save flow clears the mark
        first), for a name isAcceptablePresetName refuses, or, with onlyIfNew, when the preset
        exists. Returns true when a file was written. When the file could not be written
        (a full disk, a folder that cannot be written), problem (if given) says why; it is
        none for every other refusal. */
    bool savePreset (const juce::String& name, bool onlyIfNew, StateFiles::FileProblem* problem = nullptr);

    /** True for a name a user preset can be saved under: a safe file name inside the presets
        folder (StateFiles::isSafeFileStem), neither "Default" nor a built-in preset's name. */
    bool isAcceptablePresetName (const juce::String& name) const;

    /** Deletes the file of the current user preset (the name shown, without its mark); the
        current preset becomes "Default", unmarked, and the parameters keep their values.
        When the file could not be removed, problem (if given) says why; it is none when
        there was no preset file to delete. */
    bool deletePreset (StateFiles::FileProblem* problem = nullptr);

    /** The user presets' names in list order: by name, ignoring case, with numbers by value
        ("Lead 2" before "Lead 10"), the same in every instance (PresetFileList). */
    juce::StringArray getUserPresetList() const;

    /** The listed user preset named exactly name: its name and the path of its file. */
    std::optional<PresetFileList::Entry> findUserPreset (const juce::String& name) const;
    bool hasUserPreset (const juce::String& name) const;

    /** True for a built-in preset name or "Default" (a trailing mark ignored), and while the
        current preset is "Default", modified or not. */
    bool isStockPresetSelected (juce::String name) const;

    bool loadExternalPreset (const juce::String& name);
    bool loadStockPresetFromBinary (const juce::String& name);

    /** The preset a step from the current one lands on: the next or previous listed preset,
        wrapping around; from a name that is not listed, the first or the last. Empty when no
        presets are listed. */
    juce::String getSteppedPresetName (bool next) const;

    /** Loads the preset getSteppedPresetName gives; false when there is none or it failed. */
    bool stepPreset (bool next);

    //==============================================================================
    /** The current preset name, with a trailing "*" while it is marked modified. */
    juce::String getCurrentPresetName() const;
    juce::String getCurrentPresetNameWithoutMark() const;

    /** A marking parameter changed: marks the current preset modified unless changes are
        ignored or a state load runs. Called on the thread that changed the parameter, the
        audio thread included; it only touches atomics. */
    void parameterChanged (const juce::String& parameterID, float newValue);
    void modifiedCurrentPreset();

    /** The bar's undo and redo (message thread): one step back or forward through the
        history of parameter changes; false when there is none. Under the state lock, because
        a host saving on another thread hands the latest parameter values to the tree through
        the same history. */
    bool undo();
    bool redo();

    //==============================================================================
    /** MIDI preset actions, called on the audio thread. Without a preset bar they do nothing;
        with one, the action is queued and handed to the bar on the message thread, each in
        the order the actions were made ("set preset X" then "next" lands on the preset after
        X). Neither blocks nor allocates. */
    void loadPresetFromName (const juce::String& name);
    void switchPreset (bool next);

    //==============================================================================
    void setDefaultUIWidth (int width);
    void setDefaultUIHeight (int height);

    /** The editor's size limits; the stored size read from a host state is kept within them. */
    void setUISizeLimits (int minWidth, int minHeight, int maxWidth, int maxHeight);

    //==============================================================================
    /** The editor's preset bar registers and unregisters itself here (message thread).
        Requests made on the message thread reach the bar at once; those made on other
        threads (the audio thread's MIDI preset actions, host automation) wait for a poll,
        which a timer of the manager's own runs 30 times a second while a bar exists, until
        the editor takes the polling over. */
    void setPresetManagerComponent (PresetBarInterface* bar);
    void clearPresetManagerComponent (PresetBarInterface* bar);
    bool hasPresetManagerComponent() const noexcept { return presetBarAttached.load(); }

    /** The editor, whose own timer polls the audio side anyway, polls the bar's requests too
        (pollBarRequests on each of its ticks): the manager's timer stops until another bar
        registers. Message thread. */
    void handBarPollingToEditor();
    /** Delivers the requests other threads have made since the last poll; returns whether
        there were any. Costs two atomic reads when there are none. Message thread. */
    bool pollBarRequests();

    //==============================================================================
    // Hooks for products; all do nothing here.
    virtual void addStockPresetArrays() {}
    virtual void loadDefaultPreset() {}
    virtual bool loadStockPreset (const juce::String& name);
    virtual void saveStateAdditional (std::unique_ptr<juce::XmlElement>& xml);
    virtual void loadStateAdditional (std::unique_ptr<juce::XmlElement>& xml);

    //==============================================================================
    // Impulse responses kept in the state XML (products with user-loaded responses).
    bool canSaveIRBuffer (juce::String* name, juce::String* directory, juce::AudioBuffer<float>* buffer);
    bool canLoadIRBuffer (juce::String* name, juce::String* directory);
    void setCustomIRStatePrefixes (int slot, juce::String name, juce::String directory, juce::String sampleRate,
                                   juce::String buffer);
    void saveIRToXmlWithIRManager (std::unique_ptr<juce::XmlElement>& xml, ExternalIRProcessorManager* irManager,
                                   int slot, juce::AudioBuffer<float>* buffer);
    void saveIRToXmlWithIRManager (std::unique_ptr<juce::XmlElement>& xml, ExternalIRProcessorManager* irManager,
                                   int slot, juce::AudioBuffer<float>* buffer, juce::String nameId,
                                   juce::String directoryId, juce::String sampleRateId, juce::String bufferId);
    void loadIRFromXmlWithIRManager (std::unique_ptr<juce::XmlElement>& xml, ExternalIRProcessorManager* irManager,
                                     int slot, VanticBuffer* dest);
    void loadIRFromXmlWithIRManager (std::unique_ptr<juce::XmlElement>& xml, ExternalIRProcessorManager* irManager,
                                     int slot, VanticBuffer* dest, juce::String nameId, juce::String directoryId,
                                     juce::String sampleRateId, juce::String bufferId);
    void saveIRToXmlOld (std::unique_ptr<juce::XmlElement>& xml, juce::String* name, juce::String,
                         juce::String* directory, juce::String, juce::AudioBuffer<float>* buffer, juce::String, double);
    void loadIRFromXmlOld (std::unique_ptr<juce::XmlElement>& xml, juce::String* name, juce::String,
                           juce::String* directory, juce::String, VanticBuffer* dest, juce::String, double sampleRate);

    //==============================================================================
    /** Called after every state or preset load; does nothing unless replaced. */
    std::function<void()> updateAfterLoadingState = [] {};

    std::atomic<bool> loadingHostState { false };
    std::atomic<bool> loadingPresetState { false };
    std::atomic<bool> presetWasModified { false };
    std::atomic<bool> ignoreParameterChanges { false };

    juce::StringArray stockPresetNames;

    std::atomic<int> lastUIWidth { 1800 };
    int defaultUIWidth = 1800;
    std::atomic<int> lastUIHeight { 1000 };
    int defaultUIHeight = 1000;

    std::atomic<bool> firstLoadProTools { true };

    juce::WavAudioFormat wavFormat;

    /** Guards the preset operations, userPresets and the preset bar pointer. */
    juce::CriticalSection presetLock;

    juce::StringArray presetSaveExcludedIds { "mono-input" };
    juce::StringArray presetLoadExcludedIds { "mono-input" };
    std::map<juce::String, juce::String> renamedIds;
    juce::StringArray resetIfMissingIds;
    std::map<juce::String, juce::String> copyIfMissingIds;

    juce::AudioProcessor& audioProcessor;
    juce::UndoManager& undoManager;
    juce::AudioProcessorValueTreeState& apvts;

    /** Held while the tree is copied for a save, across the whole of a state load, while a
        load's fresh undo history is started and while a step is undone or redone. */
    juce::CriticalSection stateLock;

    /** The process-wide lock of the shared preset list and of the list of managers; taken
        before any manager's presetLock. */
    static juce::CriticalSection& getSharedResourcesLock();

private:
    struct LoadedState;
    class BarDispatcher;
    class HistoryReset;
    class ParameterWatch;

    // Requests for the preset bar, collected on any thread and delivered on the message thread.
    enum BarRequest : juce::uint32 {
        barListChanged = 1 << 0,
        barPresetLoaded = 1 << 1,
        barPresetDeletable = 1 << 2,
        barLoadFinished = 1 << 3,
        barMarkedModified = 1 << 4,
        barEnableUndo = 1 << 5,
        barClearSelection = 1 << 6
    };

    void requestBar (juce::uint32 requests);
    void queueForBar (PresetActionQueue::Kind kind, const juce::String& name = {});
    void deliverBarRequests();

    /** Drops the undo history, the loaded values' own step included (message thread). */
    void startFreshHistory();
    void setCurrentPresetName (const juce::String& name);
    void applyParameters (const juce::XmlElement& xml, bool isHostState);
    void readHostAttributes (const juce::XmlElement& xml, const juce::String& storedName);
    std::array<juce::String, 4> getIRAttributeNames (int slot) const;

    juce::String currentPresetName { "Default" };
    juce::CriticalSection nameLock;

    PresetBarInterface* presetManagerComponent = nullptr;
    std::atomic<bool> presetBarAttached { false };
    std::atomic<juce::uint32> pendingBarRequests { 0 };
    // Steps and names for the bar, delivered after the flags above, in the order they came.
    PresetActionQueue presetActions;
    std::unique_ptr<BarDispatcher> barDispatcher;
    std::unique_ptr<HistoryReset> historyReset;

    // One per marking parameter, listening to the parameter itself: the tree's parameter
    // listener lists allocate on their first call, which would be on the audio thread.
    std::vector<std::unique_ptr<ParameterWatch>> parameterWatches;

    PresetFileList userPresets;

    int minUIWidth = 1, minUIHeight = 1;
    int maxUIWidth = 1 << 14, maxUIHeight = 1 << 14;

    bool customIRStatePrefixesSet = false;
    std::array<juce::String, 4> customIRNameIds, customIRDirectoryIds, customIRSampleRateIds, customIRBufferIds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StateAndPresetManager)
};
