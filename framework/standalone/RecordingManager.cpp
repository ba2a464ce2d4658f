#include "framework/standalone/RecordingManager.h"

#include "framework/platform/DesktopOpener.h"
#include "framework/standalone/TakeFiles.h"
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

    // The take is closed before it is copied; one that cannot be kept now stays in its file
    // for the next start to recover.
    recorder->stopRecording();

    if (hasUnsavedTake())
        keepTake();
}

void RecordingManager::setup (Recorder* processorRecorder)
{
    recorder = processorRecorder;

    if (recorder != nullptr)
        recoverLeftTakes();
}

bool RecordingManager::startRecording()
{
    if (recorder == nullptr)
        return true;

    recorder->stopRecording();

    // The previous take goes into the recordings folder first: a new take would replace it.
    if (hasUnsavedTake() && keepTake() == juce::File())
        return false;

    defaultTakeName = {};
    recorder->startRecording (temporaryFile, true);
    return true;
}

void RecordingManager::stopRecording()
{
    if (recorder != nullptr)
        recorder->stopRecording();
}

bool RecordingManager::hasUnsavedTake() const
{
    return recorder != nullptr && temporaryFile.existsAsFile();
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

    return copyTakeInto (stem);
}

juce::File RecordingManager::keepTake()
{
    saveFailure = {};
    const auto stem = isValidRecordingName (defaultTakeName) ? defaultTakeName : formatDefaultName (std::time (nullptr));
    return copyTakeInto (stem);
}

juce::File RecordingManager::copyTakeInto (const juce::String& stem)
{
    // A take still being written has no complete header yet.
    if (isRecording())
        stopRecording();

    if (! temporaryFile.existsAsFile())
        return {};

    const auto copy = TakeFiles::copyInto (temporaryFile, recordingsFolder, stem);

    if (copy.written == juce::File())
    {
        saveFailure = copy.failure;
        return {};
    }

    // Saved and checked: the temporary file has done its work.
    temporaryFile.deleteFile();
    return copy.written;
}

void RecordingManager::discardTake()
{
    if (recorder == nullptr)
        return;

    recorder->stopRecording();
    temporaryFile.deleteFile();
}

juce::Array<juce::File> RecordingManager::recoverLeftTakes()
{
    juce::Array<juce::File> recovered;

    for (const auto& take : TakeFiles::findOrphanedTakes (temporaryFile.getParentDirectory()))
    {
        const auto lastWritten = (std::time_t) (take.getLastModificationTime().toMilliseconds() / 1000);
        const auto copy = TakeFiles::copyInto (take, recordingsFolder, formatDefaultName (lastWritten) + "_recovered");

        if (copy.written != juce::File())
        {
            take.deleteFile();
            recovered.add (copy.written);
        }
    }

    return recovered;
}

void RecordingManager::openRecordingsFolder()
{
    if (recordingsFolder.isDirectory())
        openFolder (recordingsFolder);
}
