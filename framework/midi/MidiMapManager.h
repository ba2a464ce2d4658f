#pragma once

#include <juce_core/juce_core.h>

#include <map>

#include "framework/midi/MidiCode.h"
#include "framework/midi/TryReadWriteLock.h"

class MidiCodeDisplay;

/** What a MIDI code drives, decoded once on the message thread so the audio thread can act
    on it without building strings.

    The target text is a parameter id, "switch_preset_previous", "switch_preset_next",
    "set_preset_" + a preset name with each blank written "-_-", or a parameter id +
    "_value_" + a whole number (set that parameter to that plain value). Whether the text
    names a parameter depends on the processor that acts on it and is decided there. */
struct MidiTarget
{
    enum class Action {
        none,
        previousPreset,
        nextPreset,
        presetByName,
        parameterValue
    };

    juce::String id;
    Action action = Action::none;
    juce::String presetName;       // presetByName: the name with its blanks restored
    juce::String valueParameterId; // parameterValue: the parameter
    int value = 0;                 // parameterValue: the plain value

    static MidiTarget fromId (const juce::String& id);
};

/** The process-wide store of MIDI bindings: which code drives which target id, which code
    each id has, and which on-screen menu shows each id's code. Shared through
    juce::SharedResourcePointer<MidiMapManager>; created with its first holder and destroyed
    with its last.

    Its file, "MidiMap.xml" in the product's documents folder, is one element named after the
    plug-in + "_MidiMap" whose attributes map ids to codes (an empty value for a cleared
    binding). The file is read once when the store is created, in one pass (time in
    proportion to its size, which maxFileBytes bounds), and rewritten whole after every
    change.

    A file that cannot be read as a map when the store is created is never written by the
    store: bindings made meanwhile live in memory only, and the file keeps its content for a
    later fix. A file that another program has broken since is not overwritten either, and
    bindings that another program added to a readable file are kept when the store rewrites
    it. An id that is not a plain attribute name (ASCII letters, digits, "_", "-", ":" and
    ".") works in memory but is never written, so the file always stays readable.

    Threads: everything runs on the message thread, except the look-ups of the audio
    threads (getParameterFor, withMappedTarget), which only try the map's read lock and
    give nothing when it is taken. */
class MidiMapManager
{
public:
    MidiMapManager();
    ~MidiMapManager();

    //==============================================================================
    /** The id's code, or "---" when it has none (never bound, or cleared). */
    juce::String getCodeStrFor (const juce::String& id) const;

    /** The target of a code, or the empty string when there is none or the map is being
        changed at this moment. Never inserts an entry. */
    juce::String getParameterFor (const juce::String& code) const;

    /** Audio thread: looks code up, and when it has no target, fallback (if valid); calls
        action with the target found while the map is held for reading. Returns false
        without waiting when the map is being changed. No allocation. */
    template <typename Action>
    bool withMappedTarget (MidiCode code, MidiCode fallback, Action&& action) const
    {
        const TryReadWriteLock::ScopedTryRead lock (mapLock);

        if (! lock.isLocked())
            return false;

        const auto* target = findTarget (code);

        if (target == nullptr && fallback.isValid())
            target = findTarget (fallback);

        if (target == nullptr)
            return false;

        action (*target);
        return true;
    }

    //==============================================================================
    /** Binds a learned code to an id, first unbinding the ids that use the code or its family. */
    void saveNewMidiCode (const juce::String& id, const juce::String& code);

    /** Unbinds the ids that already use code: for a trigger code its exact owner and the
        continuous binding of its controller; for a continuous or program code every id
        bound to the code or to a trigger code of the same controller. */
    void checkAndClearDuplicate (const juce::String& code);

    /** Unbinds an id: it keeps its attribute in the file with an empty value. */
    void clearMidiCode (const juce::String& id);

    /** Writes one attribute and rewrites the file (see the class notes for when it does not). */
    void setCodeInXml (const juce::String& id, const juce::String& code);

    //==============================================================================
    /** Menus show the codes of their ids. The last registration for an id wins. */
    void registerMenu (const juce::String& id, MidiCodeDisplay* menu);

    /** Removes every entry that points to menu; called when a menu goes away. */
    void unregisterMenu (MidiCodeDisplay* menu);

    MidiCodeDisplay* getMenuFor (const juce::String& id) const;

    //==============================================================================
    /** True for a name that can be written as an attribute and read back. */
    static bool isValidAttributeName (const juce::String& name);

    /** The element name of the map file: the plug-in's name + "_MidiMap". */
    static juce::String getRootName();

    /** The largest map file read, 256 KB. A map holds one attribute per id ever learned, a
        few dozen in practice; even bindings of the longest ids (a preset name of the save
        popup's 35 characters, each blank written "-_-") fit well over a thousand times. A
        larger file is treated as one that does not read. The bound also keeps the parse
        short: JUCE's parser files every new attribute name into a sorted pool, which takes
        time that grows faster than the number of names. */
    static constexpr size_t maxFileBytes = 256 << 10;

    const juce::File& getMidiMapFile() const noexcept { return midiMapFile; }
    bool hasFileError() const noexcept { return xmlError; }
    const juce::StringArray& getSavedParameterIds() const noexcept { return savedParameterIds; }

private:
    struct CodeOrder
    {
        using is_transparent = void;

        bool operator() (const juce::String& a, const juce::String& b) const noexcept { return a.compare (b) < 0; }
        bool operator() (const juce::String& a, const char* b) const noexcept { return a.compare (b) < 0; }
        bool operator() (const char* a, const juce::String& b) const noexcept { return b.compare (a) > 0; }
    };

    void createFileIfDoesntExist();
    void getSavedMap();
    void unbind (const juce::String& id);
    void setTargetOfCode (const juce::String& code, const juce::String& id);
    bool writeFile();
    const MidiTarget* findTarget (MidiCode code) const noexcept;

    juce::StringArray savedParameterIds;
    std::map<juce::String, MidiTarget, CodeOrder> codeToParameterMap;
    std::map<juce::String, juce::String> parameterToCodeMap;
    std::map<juce::String, MidiCodeDisplay*> parameterToMenuMap;
    juce::File midiMapFile;
    std::unique_ptr<juce::XmlElement> mapRoot;
    bool xmlError = false;
    juce::File midiMapFolder;

    /** Guards codeToParameterMap, the only part the audio threads read. */
    TryReadWriteLock mapLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiMapManager)
};
