#pragma once

#include <juce_core/juce_core.h>

/** The stand-alone app's takes on disk: the temporary file a process records into, how a take
    reaches the recordings folder, and the takes that ended processes left behind.

    Every process records into a file of its own, "TmpRec-<process id>-<start>.wav", where
    <start> tells this run from an earlier one that had the same process id. A take file is
    left behind when its process ended without putting the take away (a crash, a kill, a
    recordings folder that could not be written at the end); it is an orphan once no process
    of that id runs any more, or when the id is this process's own and the start is not.

    Copies are made under a name nothing else has (created exclusively, so two processes
    never take the same name) and checked before they count: the copy must have the source's
    size, and a WAV header stating the source's length. A failed copy is removed and says
    why; the source is never touched here. */
class TakeFiles
{
public:
    /** The reasons a copy was refused, as the save popup shows them. */
    static constexpr const char* diskFull = "The disk is full";
    static constexpr const char* folderNotWritable = "The folder cannot be written";
    static constexpr const char* takeUnreadable = "The take cannot be read";
    static constexpr const char* notWritten = "The take could not be written";

    struct CopyResult
    {
        juce::File written;   ///< the verified copy; a default File when there is none
        juce::String failure; ///< why there is none (one of the reasons above)
    };

    /** Copies source into folder as stem + ".wav", or the first of stem + "_1.wav",
        stem + "_2.wav", ... that does not exist yet (file or not). The folder is made when
        missing. On any failure nothing is left in folder and failure says why. */
    static CopyResult copyInto (const juce::File& source, const juce::File& folder, const juce::String& stem);

    /** This process's temporary take in folder; the same file for the life of the process. */
    static juce::File temporaryTakeIn (const juce::File& folder);

    /** The temporary takes in folder whose process has ended (see above); never this
        process's own, nor one that a running process may still be writing. */
    static juce::Array<juce::File> findOrphanedTakes (const juce::File& folder);

private:
    static bool isProcessRunning (int processId);
};
