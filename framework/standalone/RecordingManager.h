#pragma once

#include "framework/standalone/Recorder.h"

#include <functional>

/** The editor's side of the stand-alone recorder, on the message thread.

    Owns the temporary take ("TmpRec.wav", see Recorder::getTemporaryRecordingFile) and the
    recordings folder (documents / "Vantic DSP" / "Morvalden" / "Recordings", created when the
    manager is built, in every build). It starts and stops the processor's recorder on the
    temporary file and copies a finished take into the recordings folder under a name the
    user chose, never replacing an earlier take.

    Every editor has one; only the stand-alone app links it to the processor's recorder. */
class RecordingManager
{
public:
    RecordingManager();

    /** Ends a take that is still running, then deletes the temporary file, so no writer is
        ever left writing into a deleted file. A manager that was never linked leaves the
        file alone: it may belong to another instance of the app that is recording. */
    ~RecordingManager();

    /** Links the processor's recorder. */
    void setup (Recorder* processorRecorder);

    /** When linked: records into the temporary file, replacing the previous take (which is
        deleted even when no new take can start, for want of a device). */
    void startRecording();

    /** When linked: ends the take; the temporary file is complete afterwards. */
    void stopRecording();

    bool isRecording() const noexcept { return recorder != nullptr && recorder->isRecording(); }

    /** Copies the temporary take into the recordings folder as name + ".wav", or, when that
        exists, name + "_1.wav", name + "_2.wav" and so on. A take still running is ended
        first. A name that is not a plain file name (empty, a path separator, a leading dot,
        a control character, ...: StateFiles::isSafeFileStem) is refused and nothing is
        written. Returns the file written, or a default File when nothing was. */
    juce::File saveToFile (juce::StringRef name);

    /** True when name can become a recording's file name (see saveToFile). */
    static bool isValidRecordingName (const juce::String& name);

    /** Opens the recordings folder in the desktop's file manager, when it exists. */
    void openRecordingsFolder();

    Recorder* recorder = nullptr;
    const juce::File temporaryFile;
    const juce::File recordingsFolder;

    /** Opens a folder in the desktop's file manager, without a shell (DesktopOpener by
        default). Replaceable for tests. */
    std::function<void (const juce::File&)> openFolder;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecordingManager)
};
