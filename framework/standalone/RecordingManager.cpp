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

    // The take must be closed before its file goes: a writer left running would keep
    // filling a file that no longer has a name.
    recorder->stopRecording();
    temporaryFile.deleteFile();
}

void RecordingManager::setup (Recorder* processorRecorder)
{
    recorder = processorRecorder;
}

void RecordingManager::startRecording()
{
    if (recorder == nullptr)
        return;

    // The previous take goes first, also when this one cannot start (no device yet): a save
    // must never hand out an older take as the new one.
    recorder->stopRecording();
    temporaryFile.deleteFile();
    recorder->startRecording (temporaryFile, true);
}

void RecordingManager::stopRecording()
{
    if (recorder != nullptr)
        recorder->stopRecording();
}

bool RecordingManager::isValidRecordingName (const juce::String& name)
{
    return StateFiles::isSafeFileStem (name);
}

juce::File RecordingManager::saveToFile (juce::StringRef name)
{
    const juce::String stem (name);

    if (! isValidRecordingName (stem))
        return {};

    // A take still being written has no complete header yet.
    if (isRecording())
        stopRecording();

    if (! temporaryFile.existsAsFile() || ! recordingsFolder.createDirectory())
        return {};

    // Anything already there, a file or not, keeps its name.
    auto candidate = recordingsFolder.getChildFile (stem + ".wav");

    for (int i = 1; candidate.exists(); ++i)
        candidate = recordingsFolder.getChildFile (stem + "_" + juce::String (i) + ".wav");

    if (! temporaryFile.copyFileTo (candidate))
    {
        candidate.deleteFile(); // a partial copy is no take
        return {};
    }

    return candidate;
}

void RecordingManager::openRecordingsFolder()
{
    if (recordingsFolder.isDirectory())
        openFolder (recordingsFolder);
}
