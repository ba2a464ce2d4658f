#pragma once

#include "framework/standalone/Recorder.h"
#include "framework/standalone/TakeFiles.h"

#include <ctime>
#include <functional>

/** The editor's side of the stand-alone recorder, on the message thread.

    Owns the temporary take (this process's own file, see Recorder::getTemporaryRecordingFile)
    and the recordings folder (documents / "Vantic DSP" / "Morvalden" / "Recordings", created
    when the manager is built, in every build). It starts and stops the processor's recorder on
    the temporary file and puts a finished take into the recordings folder under a name the
    user chose, never replacing an earlier take (TakeFiles::keep: a rename on one file system).

    From the start of a take until it is kept or discarded the manager holds the take's file
    (TakeFiles::Held): no other instance takes it while it is held, whatever process ids say,
    and a take whose name was removed meanwhile is still kept from the file held.

    A take is deleted only when the user discards it (discardTake). One that was neither saved
    nor discarded is kept in the recordings folder under its default name (keepTake) at the
    latest when the next take starts or the manager goes; when even that fails, its file stays
    where it is and the next start recovers it. At its link the manager recovers the takes that
    nobody holds any more, under their time and "_recovered".

    Every editor has one; only the stand-alone app links it to the processor's recorder. A
    manager that was never linked touches no take: they may belong to another instance of the
    app that is recording. */
class RecordingManager
{
public:
    RecordingManager();

    /** When linked: ends a take that is still running, then keeps a take that was neither saved
        nor discarded (keepTake). */
    ~RecordingManager();

    /** Links the processor's recorder, recovers the takes nobody holds into the recordings
        folder (recoverLeftTakes), and holds this process's own take when an earlier manager
        of the process left it. */
    void setup (Recorder* processorRecorder);

    /** When linked: keeps a take that was neither saved nor discarded, then records into the
        temporary file, held (TakeFiles::Held) until it is kept or discarded. Returns false,
        records nothing and leaves no file when no take got a file: without a running audio
        device (then nothing else is done either), when not even the take's header could be
        written, when the new take's file cannot be held, or when the earlier take could not
        be kept (it stays in the temporary file). getStartFailure then says why. */
    bool startRecording();

    /** Why the last startRecording started no take, in a short line (one of those below, or
        getSaveFailure's when an earlier take could not be kept); empty after a start. */
    const juce::String& getStartFailure() const noexcept { return startFailure; }

    /** The lines that say why no take started. */
    static constexpr const char* noAudioDeviceRefusal = "No audio device: choose one in SETTINGS";
    static constexpr const char* diskFullRefusal = "The disk is full: nothing was recorded";
    static constexpr const char* notWrittenRefusal = "The take cannot be written: nothing was recorded";

    /** True while the linked recorder has a running audio device (Recorder::hasAudio). */
    bool hasAudio() const noexcept { return recorder != nullptr && recorder->hasAudio(); }

    /** When linked: ends the take; the temporary file is complete afterwards. */
    void stopRecording();

    bool isRecording() const noexcept { return recorder != nullptr && recorder->isRecording(); }

    /** True while the manager holds a take that was neither saved nor discarded (also while
        it runs), whether or not its file still has its name. */
    bool hasUnsavedTake() const;

    /** Puts the take into the recordings folder as name + ".wav", or, when that exists,
        name + "_1.wav", name + "_2.wav" and so on (TakeFiles::keep); the temporary file goes.
        A take still running is ended first. A name that is not a plain file name (empty, a
        path separator, a leading dot, a control character, ...: StateFiles::isSafeFileStem)
        is refused and nothing is written. Returns the file written, or a default File when
        nothing was: then getSaveFailure() says why, unless there was no take or the name was
        refused, and the take stays. */
    juce::File saveToFile (juce::StringRef name);

    /** Saves an unsaved take under its default name: defaultTakeName when set, else the name
        formatDefaultName makes of the time now. As saveToFile. */
    juce::File keepTake();

    /** The user's choice: the take is deleted. */
    void discardTake();

    /** The lines that say why a take ended by itself, as the save popup shows them. */
    static constexpr const char* diskFullEnding = "The disk is full: the recording was stopped";
    static constexpr const char* writeFailedEnding = "A write failed: the recording was stopped";
    static constexpr const char* deviceChangedEnding = "The device changed: the recording was stopped";

    /** When the current or last take ended by itself (Recorder::getEnding), the line that
        says why (one of the above). Empty while it runs, after a stop by the user, and when
        unlinked. */
    juce::String getTakeEnding() const;

    /** Why the last save wrote nothing, in a short line; empty after a success. */
    const juce::String& getSaveFailure() const noexcept { return saveFailure; }

    /** Moves the takes that nobody holds from the temporary folder into the recordings folder
        (TakeFiles::holdLeftTakes, TakeFiles::keep), under the time each was last written +
        "_recovered", after removing the hidden copies a cut-off keep left there; a take that
        a cut-off keep already put there is removed instead. Returns the files written. */
    juce::Array<juce::File> recoverLeftTakes();

    /** True when name can become a recording's file name (see saveToFile). */
    static bool isValidRecordingName (const juce::String& name);

    /** A take's default name: the local time as "%Y_%m_%d_%I-%M%p" (14:07 on 5 March 2024 is
        "2024_03_05_02-07PM"). */
    static juce::String formatDefaultName (std::time_t);

    /** Opens the recordings folder in the desktop's file manager, when it exists. */
    void openRecordingsFolder();

    Recorder* recorder = nullptr;
    const juce::File temporaryFile;
    const juce::File recordingsFolder;

    /** The name the save popup proposed for the current take; set while it is open, cleared
        when a take starts. */
    juce::String defaultTakeName;

    /** Opens a folder in the desktop's file manager, without a shell (DesktopOpener by
        default). Replaceable for tests. */
    std::function<void (const juce::File&)> openFolder;

private:
    juce::File keepTakeAs (const juce::String& stem);

    TakeFiles::Held take;
    juce::String saveFailure, startFailure;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecordingManager)
};
