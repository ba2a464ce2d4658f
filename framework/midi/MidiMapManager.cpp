/*
 * Decodes target ids into MidiTarget actions and keeps the bindings between codes and ids, loading
 * them from the map file once and rewriting the file after each change. Loading fills
 * parameterToCodeMap directly and codeToParameterMap through setTargetOfCode, the only place that
 * takes the write lock. saveNewMidiCode first unbinds every id the new code collides with, then
 * releases the id's old code and binds the new one. Unbinding and binding both end in
 * setCodeInXml, which merges the file on disk before rewriting it; an unbound id's registered menu
 * is told to show no code.
 */
#include "framework/midi/MidiMapManager.h"

#include "framework/midi/MidiCodeDisplay.h"
#include "framework/processor/ParameterIds.h"
#include "framework/state/StateFiles.h"
#include "framework/state/XmlAttributes.h"

#include <juce_audio_processors/utilities/juce_PluginDescriptionScope.h>

#include <set>

namespace
{
    const juce::String valueMarker { "_value_" };
    const juce::String presetNameBlank { "-_-" };
}

MidiTarget MidiTarget::fromId (const juce::String& targetId)
{
    MidiTarget target;
    target.id = targetId;

    // Preset ids are matched before the value marker, so a preset name containing "_value_" still
    // decodes as presetByName.
    if (targetId == PREVIOUS_PRESET_ID)
    {
        target.action = Action::previousPreset;
    }
    else if (targetId == NEXT_PRESET_ID)
    {
        target.action = Action::nextPreset;
    }
    else if (targetId.startsWith (CURRENT_PRESET_PREFIX_ID))
    {
        target.action = Action::presetByName;
        // "set_preset_My-_-Song" gives the preset name "My Song".
        target.presetName = targetId.fromFirstOccurrenceOf (CURRENT_PRESET_PREFIX_ID, false, true)
                                .replace (presetNameBlank, " ");
    }
    else if (targetId.contains (valueMarker))
    {
        target.action = Action::parameterValue;
        target.valueParameterId = targetId.upToFirstOccurrenceOf (valueMarker, false, false);
        // Text after the last marker is parsed as an integer; "gain_value_3" gives parameter
        // "gain" and value 3, and a non-numeric tail gives 0.
        target.value = targetId.fromLastOccurrenceOf (valueMarker, false, false).getIntValue();
    }

    return target;
}

//==============================================================================
MidiMapManager::MidiMapManager()
    : midiMapFolder (StateFiles::getProductDocumentsFolder())
{
    // A processor that only describes the plug-in (made at build time) leaves the user's
    // folder alone: its map stays empty and is never written.
    if (juce::PluginDescriptionScope::isActive())
    {
        // xmlError blocks every later write, so this instance never touches the file.
        xmlError = true;
        return;
    }

    createFileIfDoesntExist();
    getSavedMap();
}

MidiMapManager::~MidiMapManager() = default;

juce::String MidiMapManager::getRootName()
{
    return juce::String (JucePlugin_Name) + "_MidiMap";
}

bool MidiMapManager::isValidAttributeName (const juce::String& name)
{
    if (name.isEmpty())
        return false;

    // ASCII only: how the reader treats other letters depends on the C library's locale,
    // and a name it does not accept would make the whole file unreadable.
    for (auto p = name.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        const auto plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                           || c == '_' || c == '-' || c == ':' || c == '.';

        if (! plain)
            return false;
    }

    return true;
}

void MidiMapManager::createFileIfDoesntExist()
{
    midiMapFile = midiMapFolder.getChildFile ("MidiMap.xml");

    if (! midiMapFolder.isDirectory())
        midiMapFolder.createDirectory();

    if (! midiMapFile.exists())
    {
        // A missing file is created holding only the empty root element.
        const auto text = juce::XmlElement (getRootName()).toString();
        StateFiles::replaceFileWith (midiMapFile, text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    mapRoot = StateFiles::parseUntrustedXmlFile (midiMapFile, maxFileBytes);
    // A file that fails to parse or exceeds maxFileBytes sets xmlError, which blocks every write
    // for this instance.
    xmlError = mapRoot == nullptr;
}

void MidiMapManager::getSavedMap()
{
    if (! midiMapFile.existsAsFile())
        xmlError = true;

    if (xmlError)
        return;

    // Read in one pass: the element's own look-ups walk its whole list each time. A name the
    // file repeats keeps its first code, as a look-up by name finds it.
    for (const auto& [id, code] : XmlAttributes::inOrder (*mapRoot))
    {
        // Every id is listed in file order, repeats included.
        savedParameterIds.add (id);

        // emplace refuses a repeated id, so its later codes are ignored. When two ids share a
        // code, the id read later overwrites the code's target and owns it.
        if (parameterToCodeMap.emplace (id, code).second)
            setTargetOfCode (code, id);
    }
}

//==============================================================================
const MidiTarget* MidiMapManager::findTarget (MidiCode code) const noexcept
{
    // The text stays on the stack and the transparent comparator finds it as a char pointer, so no
    // String is built on the audio thread.
    const auto text = code.toText();
    const auto found = codeToParameterMap.find (text.data());

    // An entry with an empty id is a binding that was released and counts as no target.
    if (found == codeToParameterMap.end() || found->second.id.isEmpty())
        return nullptr;

    return &found->second;
}

juce::String MidiMapManager::getParameterFor (const juce::String& code) const
{
    const TryReadWriteLock::ScopedTryRead lock (mapLock);

    // When the writer holds the lock the caller gets an empty result, not a wait.
    if (! lock.isLocked())
        return {};

    const auto found = codeToParameterMap.find (code);
    return found != codeToParameterMap.end() ? found->second.id : juce::String();
}

juce::String MidiMapManager::getCodeStrFor (const juce::String& id) const
{
    const auto found = parameterToCodeMap.find (id);

    // A stored empty code marks an id that was cleared.
    if (found == parameterToCodeMap.end() || found->second.isEmpty())
        return "---";

    return found->second;
}

void MidiMapManager::setTargetOfCode (const juce::String& code, const juce::String& id)
{
    // Decoded before the lock is taken, so the audio threads are kept out only for the
    // map change itself.
    auto target = MidiTarget::fromId (id);

    const TryReadWriteLock::ScopedWrite lock (mapLock);
    // operator[] may insert a new entry, which is why it needs the write lock.
    codeToParameterMap[code] = std::move (target);
}

//==============================================================================
void MidiMapManager::unbind (const juce::String& id)
{
    const auto current = parameterToCodeMap.find (id);

    if (current != parameterToCodeMap.end() && current->second.isNotEmpty())
    {
        // Only when the code still drives this id: a map file may give one code to two ids,
        // and the later one owns it.
        const auto owner = codeToParameterMap.find (current->second);

        // The code is released only when this id owns it, leaving another id's binding of the same
        // code intact.
        if (owner != codeToParameterMap.end() && owner->second.id == id)
            setTargetOfCode (current->second, {});
    }

    // The id keeps an entry with an empty code, and its attribute is written with an empty value.
    parameterToCodeMap[id] = {};
    setCodeInXml (id, {});

    if (auto* menu = getMenuFor (id))
        menu->resetNoMidiCode();
}

void MidiMapManager::clearMidiCode (const juce::String& id)
{
    if (id.isNotEmpty())
        unbind (id);
}

void MidiMapManager::checkAndClearDuplicate (const juce::String& code)
{
    // The id that code drives, when that id's own code is still code.
    auto boundOwnerOf = [this] (const juce::String& c) -> juce::String {
        const auto found = codeToParameterMap.find (c);

        if (found == codeToParameterMap.end() || found->second.id.isEmpty())
            return {};

        const auto& owner = found->second.id;
        const auto ownersCode = parameterToCodeMap.find (owner);
        return ownersCode != parameterToCodeMap.end() && ownersCode->second == c ? owner : juce::String();
    };

    juce::StringArray owners;

    // A trigger collides with its own exact binding and its controller's continuous binding:
    // "C64_127" checks "C64_127" and "C64".
    if (code.containsChar ('_'))
    {
        owners.add (boundOwnerOf (code));
        owners.add (boundOwnerOf (code.upToFirstOccurrenceOf ("_", false, false)));
    }
    else
    {
        // The underscore in the prefix keeps "C6" from matching "C64_0"; "C64" collides with "C64"
        // and with every "C64_" trigger.
        const auto familyPrefix = code + "_";

        for (const auto& [c, target] : codeToParameterMap)
            if (c == code || c.startsWith (familyPrefix))
                owners.add (boundOwnerOf (c));
    }

    // Codes with no live owner contribute empty strings, which are dropped here.
    owners.removeEmptyStrings();

    for (const auto& owner : owners)
        unbind (owner);
}

void MidiMapManager::saveNewMidiCode (const juce::String& id, const juce::String& code)
{
    if (id.isEmpty() || code.isEmpty())
        return;

    // Collisions are cleared before the old code is released; an id already holding this code is
    // unbound here and bound again below.
    checkAndClearDuplicate (code);

    const auto previous = parameterToCodeMap.find (id);

    if (previous != parameterToCodeMap.end() && previous->second.isNotEmpty())
    {
        const auto owner = codeToParameterMap.find (previous->second);

        // The old code is released only when this id still owns it.
        if (owner != codeToParameterMap.end() && owner->second.id == id)
            setTargetOfCode (previous->second, {});
    }

    setTargetOfCode (code, id);
    parameterToCodeMap[id] = code;
    setCodeInXml (id, code);
}

//==============================================================================
void MidiMapManager::setCodeInXml (const juce::String& id, const juce::String& code)
{
    // An invalid name, or any file error, keeps the binding in memory only.
    if (xmlError || mapRoot == nullptr || ! isValidAttributeName (id))
        return;

    mapRoot->setAttribute (id, code);
    writeFile();
}

bool MidiMapManager::writeFile()
{
    if (midiMapFile.exists())
    {
        // Another program may have changed the file since it was read. A file that no
        // longer reads as a map is left alone; bindings it gained are kept.
        const auto onDisk = StateFiles::parseUntrustedXmlFile (midiMapFile, maxFileBytes);

        // A file another program has broken since loading is left as it is.
        if (onDisk == nullptr)
            return false;

        std::set<juce::String> known;

        for (auto& attribute : XmlAttributes::inOrder (*mapRoot))
            known.insert (std::move (attribute.first));

        for (const auto& [name, value] : XmlAttributes::inOrder (*onDisk))
            if (known.insert (name).second && isValidAttributeName (name))
                mapRoot->setAttribute (name, value);
    }

    // The folder is recreated when it was removed after loading.
    if (! midiMapFolder.isDirectory() && ! midiMapFolder.createDirectory())
        return false;

    const auto text = mapRoot->toString();
    return StateFiles::replaceFileWith (midiMapFile, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

//==============================================================================
void MidiMapManager::registerMenu (const juce::String& id, MidiCodeDisplay* menu)
{
    // Null menus are ignored; a later registration for the same id replaces the earlier one.
    if (menu != nullptr)
        parameterToMenuMap[id] = menu;
}

void MidiMapManager::unregisterMenu (MidiCodeDisplay* menu)
{
    // One menu may be registered under several ids; every such entry is removed.
    std::erase_if (parameterToMenuMap, [menu] (const auto& entry) { return entry.second == menu; });
}

MidiCodeDisplay* MidiMapManager::getMenuFor (const juce::String& id) const
{
    const auto found = parameterToMenuMap.find (id);
    return found != parameterToMenuMap.end() ? found->second : nullptr;
}
