#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <sys/types.h>
#include <vector>

/** The stand-alone app's takes on disk: the temporary file a process records into, how a take
    reaches the recordings folder, and the takes that ended processes left behind.

    Every process records into a file of its own, "TmpRec-<process id>-<start>.wav", where
    <start> (hexadecimal) tells this run from an earlier one that had the same process id. The
    process that records a take holds it (Held): an exclusive lock on an open descriptor of the
    file, from the start of the take until it is kept or discarded. A process that ends lets go
    of it, however it ends, so a take nobody holds is a take left behind; process ids say
    nothing here, as they may belong to another PID namespace or another host that shares the
    home folder.

    A take reaches its name in one step, so a name never holds part of a take: on the take's own
    file system it is renamed there (without ever replacing an existing name); elsewhere it is
    copied under a hidden name inside the folder, flushed to disk, checked and then renamed.
    Before it moves, its header is made to state exactly the whole samples the file holds.

    A take is never kept twice, wherever a keep is cut off: before its copy gets a name, the
    take's own name is marked with the copy's file number ("TmpRec-<process id>-<start>-kept-
    <number>.wav"), so a later start that finds that copy in the folder removes the take
    instead of recovering it again (holdLeftTakes). */
class TakeFiles
{
public:
    /** The reasons a take was not kept, as the save popup shows them. */
    static constexpr const char* diskFull = "The disk is full";
    static constexpr const char* folderNotWritable = "The folder cannot be written";
    static constexpr const char* takeUnreadable = "The take cannot be read";
    static constexpr const char* notWritten = "The take could not be written";

    /** A take file this process holds: open (never through a link, never waiting), locked
        exclusively against every other holder, its own process's included. Moving it ends the
        hold of the object moved from; destruction lets go. */
    class Held
    {
    public:
        Held() = default;
        ~Held();
        Held (Held&&) noexcept;
        Held& operator= (Held&&) noexcept;

        /** The file a take has just been started in, opened and locked. Without a lock (a file
            system that has none) the take is still held open: other processes cannot take
            such a file either. Nothing is held when the file cannot be opened. */
        static Held newTake (const juce::File&);

        /** A file that may be a take left behind: held only when it is a regular file (no
            link, pipe or device), no other holder has it, and it holds a take in the
            recorder's own form (readForm). */
        static Held leftTake (const juce::File&);

        bool isHeld() const noexcept { return descriptor >= 0; }
        const juce::File& getFile() const noexcept { return file; }
        int getDescriptor() const noexcept { return descriptor; }

        /** When the file held was last written. */
        juce::Time getLastModificationTime() const;

        /** True while the file's name still names the file held (nobody removed or replaced it). */
        bool isStillNamed() const;

        /** Removes the file when its name still names it, and lets go. */
        void discard();

        /** Lets go of the file, leaving it where it is. */
        void release();

    private:
        friend class TakeFiles;
        Held (const juce::File&, int descriptor);

        juce::File file;
        int descriptor = -1;

        JUCE_DECLARE_NON_COPYABLE (Held)
    };

    struct KeepResult
    {
        juce::File written;   ///< the take under its new name; a default File when there is none
        juce::String failure; ///< why there is none (one of the reasons above)
    };

    /** Puts a held take into folder as stem + ".wav", or the first of stem + "_1.wav",
        stem + "_2.wav", ... that nothing has yet (a file or not). The folder is made when
        missing. Its header is first brought to the truth (settleHeader) and the file flushed
        to disk. When the take's name still names it and folder is on its file system, it is
        renamed; otherwise the held file is copied (also when its name was removed meanwhile:
        the descriptor still reads it). Done, the take's old name is gone and the hold ends; on
        any failure nothing is left in folder, the take stays where it was, still held, and
        failure says why. */
    static KeepResult keep (Held& take, const juce::File& folder, const juce::String& stem);

    /** This process's temporary take in folder; the same file for the life of the process. */
    static juce::File temporaryTakeIn (const juce::File& folder);

    /** The takes in folder that nobody holds, each now held by the caller: by the exact name
        form of a temporary take (marked or not), never this process's own, and only what
        Held::leftTake holds. A left take that a cut-off keep already put into keptFolder
        loses its temporary name instead, as the take lives on there: one with a second name
        in keptFolder (the same file), or one marked as kept whose copy is in keptFolder under
        a name of its own, byte for byte. A marked take without such a copy is recovered like
        any other. A take under both its name and its marked name (a mark given by a link and
        an unlink where the file system cannot rename without replacing, cut off between the
        two) first loses the other name, and is then one take like any other. A file with a second name anywhere else is not the recorder's own take and
        is left alone. */
    static std::vector<Held> holdLeftTakes (const juce::File& folder, const juce::File& keptFolder);

    /** Removes the hidden copies in folder that a keep cut off (a crash) left behind: by their
        exact name form, regular files that nobody holds. */
    static void removeLeftCopies (const juce::File& folder);

    /** The header of a take in the recorder's own form: a mono 16-bit PCM WAV as JUCE's WAV
        writer makes it without metadata (RIFF with a reserve chunk, or RF64 beyond 4 GB). */
    struct Form
    {
        int sampleRate = 0;
        juce::int64 statedDataBytes = 0; ///< the sample data the header states, in bytes
    };

    /** The size of that header; the samples follow it. */
    static constexpr int headerBytes = 104;

    /** The header of the file open on descriptor, when it is in the recorder's own form. */
    static std::optional<Form> readForm (int descriptor);

    /** Makes the header of a take in the recorder's own form state exactly the whole samples
        the file holds, cutting off half a sample at its end. True when it states them now;
        false (errno set) when the file is no such take or could not be written. */
    static bool settleHeader (int descriptor);

    /** The header of the recorder's own form for that rate and data length. */
    static juce::MemoryBlock makeHeader (int sampleRate, juce::int64 dataBytes);

private:
    /** Marks a held take that still has its name as kept as the copy with that file number
        (a rename in its folder, flushed to disk); the held take then names the marked file,
        and marked says so. 0, or the error; nothing to mark is no error. */
    static int markKept (Held& take, ino_t copy, bool& marked);
};
