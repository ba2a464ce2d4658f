#include "framework/state/StateAndPresetManager.h"

#include "BinaryData.h"
#include "framework/state/PresetBarInterface.h"
#include "framework/state/StateFiles.h"

#include <juce_audio_processors/utilities/juce_PluginDescriptionScope.h>

#include <cerrno>
#include <charconv>
#include <iostream>

namespace
{
    /** The preset files every manager of the process sees, and the managers that see them.
        Never destroyed, so a manager that outlives static destruction still finds it. */
    struct SharedPresetList
    {
        juce::CriticalSection sharedResourcesLock;
        juce::Array<juce::File> userPresetFilesAvailable;
        juce::Array<StateAndPresetManager*> allManagers;
    };

    SharedPresetList& sharedList()
    {
        static auto* list = new SharedPresetList();
        return *list;
    }

    /** A stored number: fully numeric text (read the same in every locale), else nothing; it
        may stand for a value that is not finite ("nan", "inf"). Read with std::from_chars, which
        is defined for any input, however many digits a damaged or hostile file holds. */
    std::optional<double> parseNumber (const juce::String& text)
    {
        auto trimmed = text.trim();

        if (trimmed.startsWithChar ('+'))
            trimmed = trimmed.substring (1);

        const std::string utf8 = trimmed.toStdString();

        if (utf8.empty() || utf8.front() == '+' || utf8.front() == ' ')
            return std::nullopt;

        double value = 0.0;
        const auto* end = utf8.data() + utf8.size();
        const auto [stop, error] = std::from_chars (utf8.data(), end, value);

        if (error != std::errc() || stop != end)
            return std::nullopt;

        return value;
    }

    std::optional<double> readNumberAttribute (const juce::XmlElement& xml, const juce::String& name)
    {
        if (! xml.hasAttribute (name))
            return std::nullopt;

        return parseNumber (xml.getStringAttribute (name));
    }

    int readSize (const juce::XmlElement& xml, const juce::String& name, int fallback, int lowest, int highest)
    {
        auto value = readNumberAttribute (xml, name).value_or ((double) fallback);

        if (! std::isfinite (value))
            value = (double) fallback;

        return (int) std::lround (juce::jlimit ((double) lowest, (double) highest, value));
    }

    void setParameterNormalised (juce::RangedAudioParameter& parameter, float normalised)
    {
        parameter.beginChangeGesture();
        parameter.setValueNotifyingHost (normalised);
        parameter.endChangeGesture();
    }

    /** Sets a stored plain value, kept within the parameter's range; a value that is not
        finite stands for no value and sets the parameter's default. */
    void setParameterPlain (juce::RangedAudioParameter& parameter, double plainValue)
    {
        if (! std::isfinite (plainValue))
        {
            setParameterNormalised (parameter, parameter.getDefaultValue());
            return;
        }

        const auto& range = parameter.getNormalisableRange();
        const auto clamped = (float) juce::jlimit ((double) range.start, (double) range.end, plainValue);
        setParameterNormalised (parameter, parameter.convertTo0to1 (clamped));
    }

    bool hostIsFlStudio()
    {
        static const bool isFlStudio = juce::PluginHostType().isFruityLoops();
        return isFlStudio;
    }

    /** A built-in preset's bytes in the embedded resources, looked up by the preset's name. */
    struct RawXmlData
    {
        explicit RawXmlData (const juce::String& name)
        {
            auto resourceName = name.removeCharacters ("&").replaceCharacter (' ', '_');
            resourceName = resourceName.replace (juce::CharPointer_UTF8 ("\xc3\xa1"), "")
                               .removeCharacters ("\"-',");

            if (juce::CharacterFunctions::isDigit (resourceName[0]))
                resourceName = "_" + resourceName;

            resourceName << "_xml";

            for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
            {
                if (resourceName == BinaryData::namedResourceList[i])
                {
                    data = BinaryData::getNamedResource (BinaryData::namedResourceList[i], size);
                    break;
                }
            }

            if (data == nullptr)
            {
                size = 0;
                std::cout << "Error, can't get file - " << resourceName << std::endl;
            }
        }

        const char* data = nullptr;
        int size = 0;
    };
}

//==============================================================================
/** Delivers the preset bar's requests on the message thread: at once when they were made
    there, else on the next poll: a tick of this timer, which runs while a bar exists and the
    editor has not taken the polling over (the audio thread only sets flags, so it never
    posts, allocates or waits). */
class StateAndPresetManager::BarDispatcher final : private juce::Timer,
                                                   private juce::AsyncUpdater
{
public:
    explicit BarDispatcher (StateAndPresetManager& m) : manager (m) {}
    ~BarDispatcher() override
    {
        stopTimer();
        cancelPendingUpdate();
    }

    void start() { startTimerHz (30); }
    void stop()
    {
        stopTimer();
        cancelPendingUpdate();
    }
    void stopPolling() { stopTimer(); }
    void deliverSoon() { triggerAsyncUpdate(); }

private:
    void timerCallback() override { manager.deliverBarRequests(); }
    void handleAsyncUpdate() override { manager.deliverBarRequests(); }

    StateAndPresetManager& manager;
};

//==============================================================================
/** Starts a fresh undo history on the message thread after a state loaded on another
    thread (a host may load on any thread; the history belongs to the message thread). */
class StateAndPresetManager::HistoryReset final : private juce::AsyncUpdater
{
public:
    explicit HistoryReset (StateAndPresetManager& m) : manager (m) {}
    ~HistoryReset() override { cancelPendingUpdate(); }

    void resetSoon() { triggerAsyncUpdate(); }
    void resetNow()
    {
        cancelPendingUpdate();
        manager.startFreshHistory();
    }

private:
    void handleAsyncUpdate() override { manager.startFreshHistory(); }

    StateAndPresetManager& manager;
};

//==============================================================================
/** Hands the changes of one marking parameter to the manager. It listens to the parameter
    object directly, whose listener array is only read when a value changes, so a change on
    the audio thread never allocates; a value set again unchanged does not count. */
class StateAndPresetManager::ParameterWatch final : private juce::AudioProcessorParameter::Listener
{
public:
    ParameterWatch (StateAndPresetManager& m, juce::RangedAudioParameter& p)
        : manager (m), parameter (p), lastValue (p.getValue())
    {
        parameter.addListener (this);
    }

    ~ParameterWatch() override { parameter.removeListener (this); }

private:
    void parameterValueChanged (int, float newValue) override
    {
        if (juce::approximatelyEqual (lastValue.exchange (newValue), newValue))
            return;

        manager.parameterChanged (parameter.paramID, parameter.convertFrom0to1 (newValue));
    }

    void parameterGestureChanged (int, bool) override {}

    StateAndPresetManager& manager;
    juce::RangedAudioParameter& parameter;
    std::atomic<float> lastValue;
};

//==============================================================================
StateAndPresetManager::StateAndPresetManager (juce::AudioProcessor& processor,
                                              juce::AudioProcessorValueTreeState& parameterTree,
                                              juce::StringArray& markingIds, juce::UndoManager& undo)
    : audioProcessor (processor),
      undoManager (undo),
      apvts (parameterTree),
      barDispatcher (std::make_unique<BarDispatcher> (*this)),
      historyReset (std::make_unique<HistoryReset> (*this))
{
    // A processor that only describes the plug-in (made at build time) creates no folder.
    if (! juce::PluginDescriptionScope::isActive())
        initDirectories();

    // An id listed twice (the cabinet switch is in two of the product's lists) is watched once.
    juce::StringArray watched;

    for (const auto& id : markingIds)
        if (auto* parameter = apvts.getParameter (id); parameter != nullptr && watched.addIfNotAlreadyThere (id))
            parameterWatches.push_back (std::make_unique<ParameterWatch> (*this, *parameter));
}

StateAndPresetManager::~StateAndPresetManager()
{
    {
        const juce::ScopedLock sl (getSharedResourcesLock());
        sharedList().allManagers.removeAllInstancesOf (this);
    }

    parameterWatches.clear();
    barDispatcher.reset();
    historyReset.reset();
}

juce::CriticalSection& StateAndPresetManager::getSharedResourcesLock()
{
    return sharedList().sharedResourcesLock;
}

juce::File StateAndPresetManager::getPresetDirectory()
{
    // Resolved on first use rather than when the library loads, so the folder follows the
    // environment the process runs in.
    static const juce::File folder = StateFiles::getProductDocumentsFolder().getChildFile ("Presets");
    return folder;
}

void StateAndPresetManager::initDirectories()
{
    const auto folder = getPresetDirectory();

    if (! folder.isDirectory())
        folder.createDirectory();
}

//==============================================================================
void StateAndPresetManager::addAllPresets()
{
    addStockPresetArrays();

    // In the order the file system gives them; hidden files count, folders do not, and neither
    // do named pipes, sockets or devices, which only regular files can stand for.
    auto files = getPresetDirectory().findChildFiles (juce::File::findFiles, false, "*.xml",
                                                      juce::File::FollowSymlinks::yes);
    files.removeIf ([] (const juce::File& file) { return ! StateFiles::isRegularFile (file); });

    auto& shared = sharedList();
    const juce::ScopedLock sl (shared.sharedResourcesLock);

    if (files != shared.userPresetFilesAvailable)
        shared.userPresetFilesAvailable = files;

    shared.allManagers.add (this);

    // Every manager takes the scanned list over, also when the shared list already held it:
    // a save or delete in one instance changes the shared list without refreshing the others,
    // and a scan is when they catch up. Managers whose view is unchanged tell their bar nothing.
    for (auto* manager : shared.allManagers)
        manager->userPresetFilesAvailableChanged();
}

void StateAndPresetManager::userPresetFilesAvailableChanged()
{
    {
        auto& shared = sharedList();
        const juce::ScopedLock sl (shared.sharedResourcesLock);
        const juce::ScopedLock pl (presetLock);

        std::vector<std::pair<juce::String, juce::File>> view;

        for (const auto& file : shared.userPresetFilesAvailable)
            view.emplace_back (file.getFileNameWithoutExtension(), file);

        if (view == userPresets)
            return;

        userPresets = std::move (view);
    }

    requestBar (barListChanged);
}

juce::StringArray StateAndPresetManager::getUserPresetList() const
{
    const juce::ScopedLock pl (presetLock);
    juce::StringArray names;

    for (const auto& entry : userPresets)
        names.add (entry.first);

    return names;
}

juce::File StateAndPresetManager::findUserPresetFile (const juce::String& name) const
{
    const juce::ScopedLock pl (presetLock);

    for (const auto& [presetName, file] : userPresets)
        if (presetName == name)
            return file;

    return {};
}

bool StateAndPresetManager::isAcceptablePresetName (const juce::String& name) const
{
    // "Default" is the name of the state without a preset, which can never be deleted; a
    // built-in preset's name would hide the user's file behind the built-in one.
    return StateFiles::isSafeFileStem (name) && name != "Default" && ! stockPresetNames.contains (name);
}

bool StateAndPresetManager::isStockPresetSelected (juce::String name) const
{
    if (name.containsChar ('*'))
        name = name.upToLastOccurrenceOf ("*", false, false);

    // The modified mark changes the sound, not the preset: "Default*" is still the state
    // without a preset, which has no file to delete.
    return stockPresetNames.contains (name) || name == "Default" || getCurrentPresetNameWithoutMark() == "Default";
}

//==============================================================================
void StateAndPresetManager::getStateInformation (juce::MemoryBlock& dest, bool isHostState)
{
    juce::ValueTree state;

    {
        const juce::ScopedLock sl (stateLock);
        state = apvts.copyState();
    }

    state.setProperty (presetNameID, getCurrentPresetNameWithoutMark(), nullptr);

    if (! isHostState)
    {
        for (int i = state.getNumChildren(); --i >= 0;)
        {
            const auto child = state.getChild (i);

            if (child.hasProperty ("id") && presetSaveExcludedIds.contains (child["id"].toString()))
                state.removeChild (i, nullptr);
        }
    }

    auto xml = state.createXml();

    if (xml != nullptr && isHostState)
    {
        xml->setAttribute ("lastUIWidth", lastUIWidth.load());
        xml->setAttribute ("lastUIHeight", lastUIHeight.load());
        xml->setAttribute (presetWasModifiedID, presetWasModified.load() ? 1 : 0);
        xml->setAttribute ("first-load-pro-tools", firstLoadProTools.load() ? 1 : 0);
    }

    saveStateAdditional (xml);

    dest.reset();

    if (xml != nullptr)
        juce::AudioProcessor::copyXmlToBinary (*xml, dest);
}

bool StateAndPresetManager::setStateInformation (const void* data, int sizeInBytes, bool isHostState)
{
    bool applied = false;

    // Larger than any real state by far: refused before the parser, whose time grows faster
    // than the text in places (JUCE builds long attribute values a character at a time, and
    // keeps attribute names in one sorted array).
    const auto withinCap = sizeInBytes >= 0 && (size_t) sizeInBytes <= maxStateBytes;

    if (auto xml = withinCap ? StateFiles::parseUntrustedXmlFromBinary (data, sizeInBytes) : nullptr)
    {
        loadingHostState = isHostState;

        {
            const juce::ScopedLock sl (stateLock);

            if (xml->hasTagName (apvts.state.getType()))
            {
                loadingPresetState = ! isHostState;
                const auto storedName = xml->getStringAttribute (presetNameID);

                loadStateAdditional (xml);
                updateAfterLoadingState();

                if (xml != nullptr)
                {
                    if (isHostState)
                        readHostAttributes (*xml, storedName);

                    applyParameters (*xml, isHostState);
                    applied = true;
                }
            }
        }

        // A preset keeps the name its caller gave it: a user preset is named after its file,
        // whatever name the file stores (a copy made outside the program stores the name of
        // the original), so saving and deleting act on the file that was loaded. Loading never
        // writes a file.
        if (applied && ! isHostState)
        {
            const auto deletable = ! isStockPresetSelected (getCurrentPresetNameWithoutMark());
            requestBar (barPresetLoaded | (deletable ? (juce::uint32) barPresetDeletable : 0u));
        }

        if (applied && hostIsFlStudio())
            queueForBar (PresetActionQueue::Kind::showName, getCurrentPresetName());

        // A loaded state or preset is a boundary of the undo history: an undo must never mix
        // the loaded values with an edit made before the load.
        if (applied)
        {
            if (juce::MessageManager::existsAndIsCurrentThread())
                historyReset->resetNow();
            else if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
                historyReset->resetSoon();
        }
    }

    loadingHostState = false;
    loadingPresetState = false;
    requestBar (barLoadFinished);

    return applied;
}

bool StateAndPresetManager::undo()
{
    JUCE_ASSERT_MESSAGE_THREAD
    const juce::ScopedLock sl (stateLock);
    return undoManager.undo();
}

bool StateAndPresetManager::redo()
{
    JUCE_ASSERT_MESSAGE_THREAD
    const juce::ScopedLock sl (stateLock);
    return undoManager.redo();
}

void StateAndPresetManager::startFreshHistory()
{
    JUCE_ASSERT_MESSAGE_THREAD

    // The tree hands parameter changes to the undo history on a timer of its own: the loaded
    // values are handed over now, into the step that is dropped with the rest of the history.
    // Under the state lock, as a host's save on another thread hands them over too.
    const juce::ScopedLock sl (stateLock);
    apvts.copyState();
    undoManager.clearUndoHistory();
    undoManager.beginNewTransaction();
}

void StateAndPresetManager::readHostAttributes (const juce::XmlElement& xml, const juce::String& storedName)
{
    lastUIWidth = readSize (xml, "lastUIWidth", defaultUIWidth, minUIWidth, maxUIWidth);
    lastUIHeight = readSize (xml, "lastUIHeight", defaultUIHeight, minUIHeight, maxUIHeight);
    presetWasModified = xml.getBoolAttribute (presetWasModifiedID, true);
    firstLoadProTools = xml.getBoolAttribute ("first-load-pro-tools", true);
    setCurrentPresetName (storedName.isEmpty() ? juce::String ("Default") : storedName.substring (0, maxPresetNameLength));
}

void StateAndPresetManager::applyParameters (const juce::XmlElement& xml, bool isHostState)
{
    // The stored plain value of a parameter (perhaps not finite); nothing when the parameter
    // or its value is missing or not a number.
    auto storedValue = [] (const juce::XmlElement* child) -> std::optional<double> {
        return child != nullptr ? readNumberAttribute (*child, "value") : std::nullopt;
    };

    for (auto* processorParameter : audioProcessor.getParameters())
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processorParameter);

        if (parameter == nullptr || apvts.getParameter (parameter->paramID) != parameter)
            continue;

        const auto& id = parameter->paramID;
        const auto* child = xml.getChildByAttribute ("id", id);

        if (child == nullptr)
            if (const auto renamed = renamedIds.find (id); renamed != renamedIds.end())
                child = xml.getChildByAttribute ("id", renamed->second);

        if (! isHostState && presetLoadExcludedIds.contains (id))
            continue;

        if (const auto value = storedValue (child))
        {
            setParameterPlain (*parameter, *value);
            continue;
        }

        if (resetIfMissingIds.contains (id))
            setParameterNormalised (*parameter, parameter->getDefaultValue());

        if (const auto source = copyIfMissingIds.find (id); source != copyIfMissingIds.end())
            if (const auto copied = storedValue (xml.getChildByAttribute ("id", source->second)))
                setParameterPlain (*parameter, *copied);
    }
}

//==============================================================================
bool StateAndPresetManager::loadPreset (const juce::String& name)
{
    const juce::ScopedLock sl (getSharedResourcesLock());
    const juce::ScopedLock pl (presetLock);

    if (stockPresetNames.contains (name))
    {
        presetWasModified = false;
        setCurrentPresetName (name);
        return loadStockPreset (name);
    }

    return loadExternalPreset (name);
}

bool StateAndPresetManager::loadExternalPreset (const juce::String& name)
{
    const juce::ScopedLock sl (getSharedResourcesLock());
    const juce::ScopedLock pl (presetLock);

    const auto file = findUserPresetFile (name);
    juce::MemoryBlock data;

    if (file == juce::File() || ! StateFiles::readFileCapped (file, data, maxPresetFileBytes))
        return false;

    const auto previousName = getCurrentPresetNameWithoutMark();
    const auto previousMark = presetWasModified.load();

    setCurrentPresetName (name);
    presetWasModified = false;

    const auto previousIgnore = ignoreParameterChanges.exchange (true);
    const auto applied = setStateInformation (data.getData(), (int) data.getSize(), false);
    ignoreParameterChanges = previousIgnore;

    // A file that is not a preset leaves the current preset as it was.
    if (! applied)
    {
        setCurrentPresetName (previousName);
        presetWasModified = previousMark;
    }

    return applied;
}

bool StateAndPresetManager::loadStockPresetFromBinary (const juce::String& name)
{
    const RawXmlData raw (name);

    if (raw.data == nullptr)
        return false;

    setStateInformation (raw.data, raw.size, false);
    return true;
}

bool StateAndPresetManager::loadStockPreset (const juce::String&)
{
    return false;
}

void StateAndPresetManager::saveStateAdditional (std::unique_ptr<juce::XmlElement>&) {}

void StateAndPresetManager::loadStateAdditional (std::unique_ptr<juce::XmlElement>&) {}

bool StateAndPresetManager::savePreset (const juce::String& name, bool onlyIfNew, StateFiles::FileProblem* problem)
{
    if (problem != nullptr)
        *problem = StateFiles::FileProblem::none;

    auto& shared = sharedList();
    const juce::ScopedLock sl (shared.sharedResourcesLock);
    const juce::ScopedLock pl (presetLock);

    if (presetWasModified.load() || ! isAcceptablePresetName (name))
        return false;

    const auto existing = findUserPresetFile (name);

    if (existing != juce::File() && onlyIfNew)
        return false;

    const auto isNew = existing == juce::File();
    const auto file = isNew ? getPresetDirectory().getChildFile (name + ".xml") : existing;

    if (isNew && file.getParentDirectory() != getPresetDirectory())
        return false;

    // The file stores the name it is saved under; when it cannot be written, the current
    // preset stays what it was.
    const auto previousName = getCurrentPresetNameWithoutMark();
    setCurrentPresetName (name);

    juce::MemoryBlock block;
    getStateInformation (block, false);

    initDirectories();

    if (! StateFiles::replaceFileWith (file, block.getData(), block.getSize(), problem))
    {
        setCurrentPresetName (previousName);
        return false;
    }

    if (isNew)
    {
        // Other instances list the file after their next scan.
        shared.userPresetFilesAvailable.addIfNotAlreadyThere (file);
        userPresetFilesAvailableChanged();
    }

    return true;
}

bool StateAndPresetManager::deletePreset (StateFiles::FileProblem* problem)
{
    auto& shared = sharedList();
    const juce::ScopedLock sl (shared.sharedResourcesLock);
    const juce::ScopedLock pl (presetLock);

    if (problem != nullptr)
        *problem = StateFiles::FileProblem::none;

    const auto name = getCurrentPresetNameWithoutMark();
    const auto file = findUserPresetFile (name);

    if (file == juce::File() || isStockPresetSelected (name))
        return false;

    errno = 0;

    if (! file.deleteFile())
    {
        // The system's reason tells a folder that cannot be written (for root too, whom a
        // read-only disk stops though no permission does) from another obstacle, a folder
        // put in the file's place, say.
        const auto error = errno;

        if (problem != nullptr)
            *problem = error != 0 ? StateFiles::problemOfError (error) : StateFiles::FileProblem::other;

        return false;
    }

    for (int i = shared.userPresetFilesAvailable.size(); --i >= 0;)
        if (shared.userPresetFilesAvailable.getReference (i) == file)
            shared.userPresetFilesAvailable.remove (i);

    userPresetFilesAvailableChanged();

    presetWasModified = false;
    setCurrentPresetName ("Default");
    requestBar (barClearSelection);
    return true;
}

juce::String StateAndPresetManager::getSteppedPresetName (bool next) const
{
    const auto names = getUserPresetList();

    if (names.isEmpty())
        return {};

    auto shown = getCurrentPresetName();

    if (shown.endsWithChar ('*'))
        shown = shown.upToLastOccurrenceOf ("*", false, false);

    const auto count = names.size();
    const auto position = names.indexOf (shown) + 1; // 0 when the name is not listed

    const auto target = next ? (position >= count ? 1 : position + 1)
                             : (position <= 1 ? count : position - 1);

    return names[target - 1];
}

bool StateAndPresetManager::stepPreset (bool next)
{
    const auto name = getSteppedPresetName (next);
    return name.isNotEmpty() && loadPreset (name);
}

//==============================================================================
juce::String StateAndPresetManager::getCurrentPresetNameWithoutMark() const
{
    const juce::ScopedLock nl (nameLock);
    return currentPresetName;
}

juce::String StateAndPresetManager::getCurrentPresetName() const
{
    auto name = getCurrentPresetNameWithoutMark();
    return presetWasModified.load() ? name + "*" : name;
}

void StateAndPresetManager::setCurrentPresetName (const juce::String& name)
{
    const juce::ScopedLock nl (nameLock);
    currentPresetName = name;
}

void StateAndPresetManager::parameterChanged (const juce::String&, float)
{
    if (ignoreParameterChanges.load())
        return;

    modifiedCurrentPreset();
}

void StateAndPresetManager::modifiedCurrentPreset()
{
    if (loadingHostState.load() || loadingPresetState.load())
        return;

    // Only the thread that sets the mark reports it: two threads changing parameters at
    // once still mark the preset once. The "*" of the name follows from the mark.
    auto wasMarked = false;

    if (presetWasModified.compare_exchange_strong (wasMarked, true))
        requestBar (barMarkedModified);
    else
        requestBar (barEnableUndo);
}

//==============================================================================
void StateAndPresetManager::loadPresetFromName (const juce::String& name)
{
    queueForBar (PresetActionQueue::Kind::showName, name);
}

void StateAndPresetManager::switchPreset (bool next)
{
    queueForBar (next ? PresetActionQueue::Kind::next : PresetActionQueue::Kind::previous);
}

void StateAndPresetManager::queueForBar (PresetActionQueue::Kind kind, const juce::String& name)
{
    if (! presetBarAttached.load())
        return;

    // Lock-free and without allocation; a full queue drops the action.
    if (presetActions.push (kind, name))
        requestBar (0);
}

void StateAndPresetManager::requestBar (juce::uint32 requests)
{
    if (! presetBarAttached.load())
        return;

    pendingBarRequests.fetch_or (requests);

    if (juce::MessageManager::existsAndIsCurrentThread())
        barDispatcher->deliverSoon();
}

void StateAndPresetManager::deliverBarRequests()
{
    JUCE_ASSERT_MESSAGE_THREAD

    // Only the message thread changes the pointer, so reading it here needs no lock.
    auto* bar = presetManagerComponent;
    const auto requests = pendingBarRequests.exchange (0);

    auto barStillThere = [this, bar] { return bar != nullptr && presetManagerComponent == bar; };

    if ((requests & barListChanged) != 0 && barStillThere())
        bar->userPresetsAvailableChanged();

    if ((requests & barPresetLoaded) != 0 && barStillThere())
        bar->presetLoaded ((requests & barPresetDeletable) != 0);

    if ((requests & barLoadFinished) != 0 && barStillThere())
        bar->stateLoadFinished();

    if ((requests & barMarkedModified) != 0 && barStillThere())
        bar->modifiedCurrentPreset();

    if ((requests & barEnableUndo) != 0 && barStillThere())
        bar->enableUndoButton();

    if ((requests & barClearSelection) != 0 && barStillThere())
        bar->clearPresetSelection();

    // The preset actions one by one in the order they came: a step after a name steps from
    // that name's preset. At most one queue's worth at a time; more waits for the next poll.
    PresetActionQueue::Action action;

    for (size_t i = 0; i < PresetActionQueue::capacity && barStillThere() && presetActions.pop (action); ++i)
    {
        if (action.kind == PresetActionQueue::Kind::showName)
            bar->setPresetMenuText (action.name);
        else
            bar->switchPreset (action.kind == PresetActionQueue::Kind::next);
    }
}

bool StateAndPresetManager::pollBarRequests()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (pendingBarRequests.load() == 0 && presetActions.isEmpty())
        return false;

    deliverBarRequests();
    return true;
}

void StateAndPresetManager::handBarPollingToEditor()
{
    JUCE_ASSERT_MESSAGE_THREAD

    // The pending async delivery of message-thread requests stays as it is.
    if (presetBarAttached.load())
        barDispatcher->stopPolling();
}

void StateAndPresetManager::setPresetManagerComponent (PresetBarInterface* bar)
{
    JUCE_ASSERT_MESSAGE_THREAD

    {
        const juce::ScopedLock pl (presetLock);
        presetManagerComponent = bar;
    }

    pendingBarRequests = 0;
    presetActions.clear();
    presetBarAttached = bar != nullptr;

    if (bar != nullptr)
        barDispatcher->start();
    else
        barDispatcher->stop();
}

void StateAndPresetManager::clearPresetManagerComponent (PresetBarInterface* bar)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (presetManagerComponent == bar)
        setPresetManagerComponent (nullptr);
}

//==============================================================================
void StateAndPresetManager::setDefaultUIWidth (int width)
{
    defaultUIWidth = width;
    lastUIWidth = width;
}

void StateAndPresetManager::setDefaultUIHeight (int height)
{
    defaultUIHeight = height;
    lastUIHeight = height;
}

void StateAndPresetManager::setUISizeLimits (int minWidth, int minHeight, int maxWidth, int maxHeight)
{
    minUIWidth = minWidth;
    minUIHeight = minHeight;
    maxUIWidth = juce::jmax (minWidth, maxWidth);
    maxUIHeight = juce::jmax (minHeight, maxHeight);
}
