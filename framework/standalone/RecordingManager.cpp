#include "framework/standalone/RecordingManager.h"

#include "framework/platform/DesktopOpener.h"
#include "framework/state/StateFiles.h"

RecordingManager::RecordingManager()
    : temporaryFile (Recorder::getTemporaryRecordingFile()),
      recordingsFolder (StateFiles::getProductDocumentsFolder().getChildFile ("Recordings")),
      openFolder ([] (const juce::File& folder) { DesktopOpener::open (folder); })
{
    recordingsFolder.createDirectory();
}

RecordingManager::~RecordingManager()
{
    if (recorder == nullptr)
        return;

    // The take is closed before it is kept; one that cannot be kept now stays in its file for
    // the next start to recover (holding it ends with the manager).
    recorder->stopRecording();

    if (hasUnsavedTake())
        keepTake();
}

void RecordingManager::setup (Recorder* processorRecorder)
{
    recorder = processorRecorder;

    if (recorder == nullptr)
        return;

    recoverLeftTakes();

    // A take of this process that an earlier manager could not keep is this one's to keep.
    if (! take.isHeld() && temporaryFile.existsAsFile())
        take = TakeFiles::Held::leftTake (temporaryFile);
}

bool RecordingManager::startRecording()
{
    startFailure = {};

    if (recorder == nullptr)
        return true;

    // Without a device no sample would come: nothing starts, nothing else changes.
    if (! recorder->hasAudio())
    {
        startFailure = noAudioDeviceRefusal;
        return false;
    }

    recorder->stopRecording();

    // The previous take goes into the recordings folder first: a new take would replace it.
    if (hasUnsavedTake() && keepTake() == juce::File())
    {
        startFailure = saveFailure;
        return false;
    }

    defaultTakeName = {};
    recorder->startRecording (temporaryFile, true);

    // A take without a file (not even its header fitted) is no take: nothing to stop or save.
    if (! recorder->isRecording())
    {
        startFailure = recorder->getEnding() == Recorder::Ending::diskFull ? diskFullRefusal : notWrittenRefusal;
        return false;
    }

    // Held from its first moment until it is kept or discarded. A take that cannot be held
    // (no descriptor left) is not recorded: another instance could take it.
    take = TakeFiles::Held::newTake (temporaryFile);

    if (! take.isHeld())
    {
        recorder->stopRecording();
        temporaryFile.deleteFile();
        startFailure = notWrittenRefusal;
        return false;
    }

    return true;
}

void RecordingManager::stopRecording()
{
    if (recorder != nullptr)
        recorder->stopRecording();
}

bool RecordingManager::hasUnsavedTake() const
{
    return recorder != nullptr && take.isHeld();
}

juce::String RecordingManager::getTakeEnding() const
{
    if (recorder == nullptr)
        return {};

    switch (recorder->getEnding())
    {
        case Recorder::Ending::diskFull:
            return diskFullEnding;
        case Recorder::Ending::notWritten:
            return writeFailedEnding;
        case Recorder::Ending::audioRestarted:
            return deviceChangedEnding;
        case Recorder::Ending::none:
            break;
    }

    return {};
}

bool RecordingManager::isValidRecordingName (const juce::String& name)
{
    return StateFiles::isSafeFileStem (name);
}

juce::String RecordingManager::formatDefaultName (std::time_t time)
{
    std::tm local {};

#if JUCE_WINDOWS
    localtime_s (&local, &time);
#else
    localtime_r (&time, &local);
#endif

    char buffer[40] = {};

    if (std::strftime (buffer, sizeof (buffer), "%Y_%m_%d_%I-%M%p", &local) == 0)
        return {};

    return juce::String (buffer);
}

juce::File RecordingManager::saveToFile (juce::StringRef name)
{
    saveFailure = {};
    const juce::String stem (name);

    if (! isValidRecordingName (stem))
        return {};

    return keepTakeAs (stem);
}

juce::File RecordingManager::keepTake()
{
    saveFailure = {};
    const auto stem = isValidRecordingName (defaultTakeName) ? defaultTakeName : formatDefaultName (std::time (nullptr));
    return keepTakeAs (stem);
}

juce::File RecordingManager::keepTakeAs (const juce::String& stem)
{
    // A take still being written has no complete header yet.
    if (isRecording())
        stopRecording();

    if (! take.isHeld())
        return {};

    const auto kept = TakeFiles::keep (take, recordingsFolder, stem);

    if (kept.written == juce::File())
        saveFailure = kept.failure;

    return kept.written;
}

void RecordingManager::discardTake()
{
    if (recorder == nullptr)
        return;

    recorder->stopRecording();
    take.discard();
}

juce::Array<juce::File> RecordingManager::recoverLeftTakes()
{
    juce::Array<juce::File> recovered;
    TakeFiles::removeLeftCopies (recordingsFolder);

    for (auto& left : TakeFiles::holdLeftTakes (temporaryFile.getParentDirectory(), recordingsFolder))
    {
        const auto lastWritten = (std::time_t) (left.getLastModificationTime().toMilliseconds() / 1000);
        const auto kept = TakeFiles::keep (left, recordingsFolder, formatDefaultName (lastWritten) + "_recovered");

        if (kept.written != juce::File())
            recovered.add (kept.written);
    }

    return recovered;
}

void RecordingManager::openRecordingsFolder()
{
    if (recordingsFolder.isDirectory())
        openFolder (recordingsFolder);
}
