#include "framework/standalone/TakeFiles.h"

#include "framework/state/StateFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cerrno>
#include <cstdio>

#if JUCE_WINDOWS
#include <process.h>
#else
#include <signal.h>
#include <unistd.h>
#endif

namespace
{
    constexpr const char* takePrefix = "TmpRec";

    int currentProcessId()
    {
#if JUCE_WINDOWS
        return (int) ::_getpid();
#else
        return (int) ::getpid();
#endif
    }

    /** Tells this run from an earlier process that had the same id; fixed at first use. */
    const juce::String& processStart()
    {
        static const auto start = juce::String::toHexString (juce::Time::currentTimeMillis());
        return start;
    }

    /** The length a WAV file's header states, in samples; -1 when it is no readable WAV file. */
    juce::int64 statedLength (const juce::File& file)
    {
        auto stream = file.createInputStream();

        if (stream == nullptr)
            return -1;

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream.release(), true));
        return reader != nullptr ? reader->lengthInSamples : -1;
    }

    const char* reasonForError (int error)
    {
        switch (StateFiles::problemOfError (error))
        {
            case StateFiles::FileProblem::noSpace:
                return TakeFiles::diskFull;
            case StateFiles::FileProblem::folderNotWritable:
                return TakeFiles::folderNotWritable;
            case StateFiles::FileProblem::none:
            case StateFiles::FileProblem::other:
                break;
        }

        return TakeFiles::notWritten;
    }

    /** Writes everything source holds to out, then to the disk itself; 0, or the error. */
    int copyBytes (juce::FileInputStream& source, std::FILE* out)
    {
        constexpr int chunk = 1 << 16;
        juce::HeapBlock<char> buffer (chunk);

        for (;;)
        {
            const auto n = source.read (buffer, chunk);

            if (n <= 0)
                break;

            errno = 0;

            if (std::fwrite (buffer, 1, (size_t) n, out) != (size_t) n)
                return errno != 0 ? errno : EIO;
        }

        errno = 0;

        if (std::fflush (out) != 0)
            return errno != 0 ? errno : EIO;

#if ! JUCE_WINDOWS
        // A disk that fills up may say so only when the data is made to reach it.
        if (::fsync (::fileno (out)) != 0)
            return errno;
#endif

        return 0;
    }
}

TakeFiles::CopyResult TakeFiles::copyInto (const juce::File& source, const juce::File& folder, const juce::String& stem)
{
    juce::FileInputStream in (source);

    if (! in.openedOk())
        return { {}, takeUnreadable };

    if (! folder.createDirectory())
        return { {}, folderNotWritable };

    // The name is taken by creating the file exclusively: whatever exists, a file or not, or
    // appears meanwhile (another instance saving under the same name), keeps its name.
    juce::File copy;
    std::FILE* out = nullptr;

    for (int i = 0; out == nullptr; ++i)
    {
        copy = folder.getChildFile (i == 0 ? stem + ".wav" : stem + "_" + juce::String (i) + ".wav");

        if (copy.exists())
            continue;

        errno = 0;
        out = std::fopen (copy.getFullPathName().toRawUTF8(), "wbx");

        if (out == nullptr && errno != EEXIST)
            return { {}, reasonForError (errno) };
    }

    auto error = copyBytes (in, out);

    if (std::fclose (out) != 0 && error == 0)
        error = errno != 0 ? errno : EIO;

    const char* failure = nullptr;

    if (error != 0)
        failure = reasonForError (error);
    else if (in.getStatus().failed() || ! in.isExhausted())
        failure = takeUnreadable;
    else if (copy.getSize() != source.getSize())
        failure = notWritten;
    else if (const auto length = statedLength (source); length >= 0 && statedLength (copy) != length)
        failure = notWritten;

    if (failure != nullptr)
    {
        copy.deleteFile(); // a partial copy is no take
        return { {}, failure };
    }

    return { copy, {} };
}

juce::File TakeFiles::temporaryTakeIn (const juce::File& folder)
{
    return folder.getChildFile (juce::String (takePrefix) + "-" + juce::String (currentProcessId()) + "-" + processStart() + ".wav");
}

juce::Array<juce::File> TakeFiles::findOrphanedTakes (const juce::File& folder)
{
    juce::Array<juce::File> orphans;
    const auto ownTake = temporaryTakeIn (folder);

    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, juce::String (takePrefix) + "-*.wav"))
    {
        if (file == ownTake)
            continue;

        const auto parts = juce::StringArray::fromTokens (file.getFileNameWithoutExtension(), "-", {});

        if (parts.size() != 3 || parts[0] != takePrefix || ! parts[1].containsOnly ("0123456789") || parts[1].isEmpty()
            || parts[1].length() > 9 || parts[2].isEmpty())
            continue;

        // This process did not write it: its own take is ownTake. Another id belongs to
        // another process while one of that id runs.
        const auto processId = parts[1].getIntValue();

        if (processId == currentProcessId() || ! isProcessRunning (processId))
            orphans.add (file);
    }

    return orphans;
}

bool TakeFiles::isProcessRunning (int processId)
{
#if JUCE_WINDOWS
    juce::ignoreUnused (processId);
    return true; // no way to tell here: the take stays where it is
#else
    // A process of another user still runs when signalling it is refused.
    return ::kill ((pid_t) processId, 0) == 0 || errno == EPERM;
#endif
}
