#include "framework/standalone/TakeFiles.h"

#include "framework/state/StateFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    constexpr const char* takePrefix = "TmpRec";
    constexpr const char* copyPrefix = ".keeping-";
    constexpr const char* copySuffix = ".part";
    constexpr int copyNameDigits = 16;

    /** Tells this run from an earlier process that had the same id; fixed at first use. */
    const juce::String& processStart()
    {
        static const auto start = juce::String::toHexString (juce::Time::currentTimeMillis());
        return start;
    }

    bool isLowerHex (const juce::String& s, int minLength, int maxLength)
    {
        return s.length() >= minLength && s.length() <= maxLength && s.containsOnly ("0123456789abcdef");
    }

    constexpr const char* keptMark = "-kept-";

    /** What the name of a take file says: "TmpRec-<process id>-<start>.wav", exactly as
        temporaryTakeIn makes it, or the same with the mark of a keep, "-kept-<the copy's
        file number, hexadecimal>", before ".wav". Every part of the form is ASCII, so a name
        in bytes that are not UTF-8 (read as U+FFFD where they stand) is never a take's. */
    struct TakeName
    {
        bool isTake = false;
        std::optional<ino_t> keptAs; ///< the mark's file number, when there is one
    };

    TakeName readTakeName (const juce::String& name)
    {
        const juce::String prefix = juce::String (takePrefix) + "-";

        if (! name.startsWith (prefix) || ! name.endsWith (".wav"))
            return {};

        const auto middle = name.substring (prefix.length(), name.length() - 4);
        const auto unmarked = middle.upToFirstOccurrenceOf (keptMark, false, false);
        const auto processId = unmarked.upToFirstOccurrenceOf ("-", false, false);
        const auto start = unmarked.fromFirstOccurrenceOf ("-", false, false);

        if (processId.isEmpty() || processId.length() > 10 || ! processId.containsOnly ("0123456789")
            || unmarked.length() != processId.length() + 1 + start.length() || ! isLowerHex (start, 1, 16))
            return {};

        if (unmarked.length() == middle.length())
            return { true, std::nullopt };

        const auto copy = middle.fromFirstOccurrenceOf (keptMark, false, false);

        if (! isLowerHex (copy, 1, 16))
            return {};

        return { true, (ino_t) copy.getHexValue64() };
    }

    /** A take's name with the mark that it is kept as the copy of that file number. */
    juce::File markedAsKept (const juce::File& take, ino_t copy)
    {
        const auto name = take.getFileNameWithoutExtension().upToFirstOccurrenceOf (keptMark, false, false);
        return take.getSiblingFile (name + keptMark + juce::String::toHexString ((juce::int64) copy) + ".wav");
    }

    /** ".keeping-<16 hex digits>.part", exactly as a keep names its copy. */
    bool isCopyName (const juce::String& name)
    {
        const juce::String prefix (copyPrefix), suffix (copySuffix);
        return name.startsWith (prefix) && name.endsWith (suffix)
               && isLowerHex (name.substring (prefix.length(), name.length() - suffix.length()), copyNameDigits, copyNameDigits);
    }

    /** Opens without following a link and without waiting (a pipe, a device or a file under a
        lease answers at once); never becomes a controlling terminal; not inherited by programs
        started later. */
    int openWithoutFollowing (const juce::File& file, int flags)
    {
        int descriptor;

        do
            descriptor = ::open (file.getFullPathName().toRawUTF8(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
        while (descriptor < 0 && errno == EINTR);

        return descriptor;
    }

    bool isSameFile (const struct stat& a, const struct stat& b) noexcept
    {
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    }

    /** Locks without waiting: false when another holder has the file. */
    bool lockExclusively (int descriptor)
    {
        int result;

        do
            result = ::flock (descriptor, LOCK_EX | LOCK_NB);
        while (result != 0 && errno == EINTR);

        return result == 0;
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

    /** Moves all the bytes between memory and the file at offset with pread or pwrite, going on
        after a signal or a short transfer; false (errno set, EIO where nothing more moves, as
        at the end of the file) when not all of them moved. */
    template <typename Byte, typename Transfer>
    bool transferAt (int descriptor, Byte* memory, size_t bytes, off_t offset, Transfer transfer)
    {
        while (bytes > 0)
        {
            const auto n = transfer (descriptor, memory, bytes, offset);

            if (n < 0 && errno == EINTR)
                continue;

            if (n <= 0)
            {
                if (n == 0)
                    errno = EIO;

                return false;
            }

            memory += n;
            bytes -= (size_t) n;
            offset += n;
        }

        return true;
    }

    bool readAt (int descriptor, void* dest, size_t bytes, off_t offset)
    {
        return transferAt (descriptor, static_cast<char*> (dest), bytes, offset, ::pread);
    }

    bool writeAt (int descriptor, const void* source, size_t bytes, off_t offset)
    {
        return transferAt (descriptor, static_cast<const char*> (source), bytes, offset, ::pwrite);
    }

    bool flushToDisk (int descriptor)
    {
        int result;

        do
            result = ::fsync (descriptor);
        while (result != 0 && errno == EINTR);

        return result == 0;
    }

    /** Makes a rename or a new name in folder last through a power cut (where the system
        allows; a failure leaves the name as the system keeps it). */
    void flushFolder (const juce::File& folder)
    {
        const auto descriptor = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

        if (descriptor >= 0)
        {
            ::fsync (descriptor);
            ::close (descriptor);
        }
    }

    /** Gives the file from the name to; never replaces what to names (then EEXIST). 0, or the
        error: EXDEV when to is on another file system. */
    int renameWithoutReplacing (const juce::File& fromFile, const juce::File& toFile)
    {
        const auto from = fromFile.getFullPathName().toStdString(), to = toFile.getFullPathName().toStdString();

#if JUCE_LINUX
        if (::renameat2 (AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
            return 0;

        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP && errno != EOPNOTSUPP)
            return errno;
#elif JUCE_MAC
        if (::renamex_np (from.c_str(), to.c_str(), RENAME_EXCL) == 0)
            return 0;

        if (errno != EINVAL && errno != ENOTSUP)
            return errno;
#endif

        // A file system that cannot rename so: a second name for the file, then the first goes.
        if (::link (from.c_str(), to.c_str()) == 0)
        {
            ::unlink (from.c_str());
            return 0;
        }

        if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP && errno != EMLINK)
            return errno;

        // Nor links: the name is taken by an empty file, which only the file then replaces.
        const auto placeholder = ::open (to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);

        if (placeholder < 0)
            return errno;

        ::close (placeholder);

        if (::rename (from.c_str(), to.c_str()) == 0)
            return 0;

        const auto error = errno;
        ::unlink (to.c_str());
        return error;
    }

    juce::File candidateName (const juce::File& folder, const juce::String& stem, int index)
    {
        return folder.getChildFile (index == 0 ? stem + ".wav" : stem + "_" + juce::String (index) + ".wav");
    }

    /** Renames from in folder to the first free name of the stem; 0, or the error. */
    int renameToFreeName (const juce::File& from, const juce::File& folder, const juce::String& stem, juce::File& named)
    {
        for (int index = 0;; ++index)
        {
            named = candidateName (folder, stem, index);
            const auto error = renameWithoutReplacing (from, named);

            if (error != EEXIST)
                return error;
        }
    }

    /** Copies size bytes of the file open on source into out and flushes them to disk; 0, or
        the error. A source that cannot be read gives EBADMSG. */
    int copyBytes (int source, int out, juce::int64 size)
    {
        constexpr size_t chunk = 1 << 20;
        juce::HeapBlock<char> buffer (chunk);

        for (juce::int64 done = 0; done < size;)
        {
            const auto n = (size_t) juce::jmin ((juce::int64) chunk, size - done);

            if (! readAt (source, buffer, n, (off_t) done))
                return EBADMSG;

            if (! writeAt (out, buffer, n, (off_t) done))
                return errno;

            done += (juce::int64) n;
        }

        // A disk that fills up may say so only when the data is made to reach it.
        return flushToDisk (out) ? 0 : errno;
    }

    /** Whether the files open on a and b hold the same bytes (size bytes each). */
    bool sameBytes (int a, int b, juce::int64 size)
    {
        constexpr size_t chunk = 1 << 20;
        juce::HeapBlock<char> one (chunk), other (chunk);

        for (juce::int64 done = 0; done < size;)
        {
            const auto n = (size_t) juce::jmin ((juce::int64) chunk, size - done);

            if (! readAt (a, one, n, (off_t) done) || ! readAt (b, other, n, (off_t) done) || std::memcmp (one, other, n) != 0)
                return false;

            done += (juce::int64) n;
        }

        return true;
    }

    /** A take's name without the mark of a keep: "TmpRec-<process id>-<start>". */
    juce::String unmarkedStem (const juce::File& take)
    {
        return take.getFileNameWithoutExtension().upToFirstOccurrenceOf (keptMark, false, false);
    }

    /** Removes the other names that the file in state has in folder under a take's name of
        the same take, marked or not, and returns how many went. Only a mark given where a
        rename is a link and an unlink, cut off between the two, leaves a take so: its copy
        never got its name then, and one name is the take. */
    int removeOtherNamesOfTheSameTake (const juce::File& folder, const juce::File& take, const struct stat& state)
    {
        int removed = 0;

        for (const auto& other : folder.findChildFiles (juce::File::findFiles, false, unmarkedStem (take) + "*.wav"))
        {
            struct stat found {};

            if (other != take && readTakeName (other.getFileName()).isTake && unmarkedStem (other) == unmarkedStem (take)
                && ::lstat (other.getFullPathName().toRawUTF8(), &found) == 0 && isSameFile (found, state)
                && ::unlink (other.getFullPathName().toRawUTF8()) == 0)
                ++removed;
        }

        return removed;
    }

    /** The regular file of folder, under a name of its own (not a hidden one, as a keep's
        copy has while it is made), whose file number is number; its state in found. */
    std::optional<juce::File> findByNumber (const juce::File& folder, ino_t number, struct stat& found)
    {
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*"))
            if (! file.getFileName().startsWithChar ('.') && ::lstat (file.getFullPathName().toRawUTF8(), &found) == 0
                && S_ISREG (found.st_mode) && found.st_ino == number)
                return file;

        return std::nullopt;
    }

    /** Whether the take held on descriptor (in state take) is already in folder under a name
        of its own: the same file under a second name (a keep that gave it a second name and
        was cut off before the first went), or, with copy, that copy of it, byte for byte (a
        keep that named its copy and was cut off before the take went). */
    bool isAlreadyIn (const juce::File& folder, int descriptor, const struct stat& take, std::optional<ino_t> copy)
    {
        struct stat found {};

        if (take.st_nlink > 1)
            return findByNumber (folder, take.st_ino, found).has_value() && found.st_dev == take.st_dev;

        if (! copy.has_value())
            return false;

        const auto named = findByNumber (folder, *copy, found);

        if (! named.has_value() || found.st_size != take.st_size)
            return false;

        const auto other = openWithoutFollowing (*named, O_RDONLY);

        if (other < 0)
            return false;

        struct stat opened {};
        const auto same = ::fstat (other, &opened) == 0 && isSameFile (opened, found)
                          && sameBytes (descriptor, other, (juce::int64) take.st_size);
        ::close (other);
        return same;
    }

    void putLittleEndian (juce::uint8* dest, juce::uint64 value, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            dest[i] = (juce::uint8) (value >> (8 * i));
    }

    juce::uint64 getLittleEndian (const juce::uint8* source, int bytes)
    {
        juce::uint64 value = 0;

        for (int i = bytes; --i >= 0;)
            value = (value << 8) | source[i];

        return value;
    }

    /** The PCM sub-format of an extensible format chunk, as JUCE's WAV writer puts it. */
    constexpr juce::uint8 pcmSubFormat[16] = { 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                               0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };

    /** Beyond this much data a plain RIFF header cannot state the file's size: RF64. */
    constexpr juce::int64 largestRiffData = 0xffffffffLL - (TakeFiles::headerBytes - 8);
}

//==============================================================================
TakeFiles::Held::Held (const juce::File& f, int d) : file (f), descriptor (d) {}

TakeFiles::Held::~Held()
{
    release();
}

TakeFiles::Held::Held (Held&& other) noexcept
    : file (std::move (other.file)), descriptor (std::exchange (other.descriptor, -1))
{
}

TakeFiles::Held& TakeFiles::Held::operator= (Held&& other) noexcept
{
    if (this != &other)
    {
        release();
        file = std::move (other.file);
        descriptor = std::exchange (other.descriptor, -1);
    }

    return *this;
}

TakeFiles::Held TakeFiles::Held::newTake (const juce::File& take)
{
    const auto descriptor = openWithoutFollowing (take, O_RDWR);

    if (descriptor < 0)
        return {};

    // Only the recorder's own process has had the file so far; a file system without locks
    // leaves it unlocked, and then nobody can lock it to take it away either.
    lockExclusively (descriptor);
    return { take, descriptor };
}

TakeFiles::Held TakeFiles::Held::leftTake (const juce::File& candidate)
{
    // Only a regular file is opened at all: a pipe, a socket or a device is never touched.
    struct stat named {};

    if (::lstat (candidate.getFullPathName().toRawUTF8(), &named) != 0 || ! S_ISREG (named.st_mode))
        return {};

    const auto descriptor = openWithoutFollowing (candidate, O_RDWR);

    if (descriptor < 0)
        return {};

    Held held (candidate, descriptor);
    struct stat opened {};

    // The name may have been given to something else between the look and the open.
    if (::fstat (descriptor, &opened) != 0 || ! S_ISREG (opened.st_mode) || ! isSameFile (named, opened))
        return {};

    // Held by another: a take that runs (or is being kept). A holder that took the file away
    // before letting go leaves this name to another file, or to none.
    if (! lockExclusively (descriptor) || ! held.isStillNamed() || ! readForm (descriptor).has_value())
        return {};

    return held;
}

juce::Time TakeFiles::Held::getLastModificationTime() const
{
    struct stat state {};

    if (descriptor < 0 || ::fstat (descriptor, &state) != 0)
        return {};

    return juce::Time ((juce::int64) state.st_mtime * 1000);
}

bool TakeFiles::Held::isStillNamed() const
{
    struct stat held {}, named {};

    return descriptor >= 0 && ::fstat (descriptor, &held) == 0 && ::lstat (file.getFullPathName().toRawUTF8(), &named) == 0
           && isSameFile (held, named);
}

void TakeFiles::Held::discard()
{
    if (isStillNamed())
        ::unlink (file.getFullPathName().toRawUTF8());

    release();
}

void TakeFiles::Held::release()
{
    // Closing the descriptor ends the lock.
    if (descriptor >= 0)
        ::close (descriptor);

    descriptor = -1;
    file = juce::File();
}

//==============================================================================
TakeFiles::KeepResult TakeFiles::keep (Held& take, const juce::File& folder, const juce::String& stem)
{
    if (! take.isHeld() || ! readForm (take.getDescriptor()).has_value())
        return { {}, takeUnreadable };

    const auto source = take.getDescriptor();

    // The header states what the file holds before the take has a name, and the samples are
    // on the disk before the name says they are there.
    if (! settleHeader (source) || ! flushToDisk (source))
        return { {}, reasonForError (errno) };

    if (! folder.createDirectory())
        return { {}, folderNotWritable };

    juce::File named;

    if (take.isStillNamed())
    {
        const auto error = renameToFreeName (take.getFile(), folder, stem, named);

        if (error == 0)
        {
            flushFolder (folder);
            take.release();
            return { named, {} };
        }

        if (error != EXDEV)
            return { {}, reasonForError (error) };
    }

    // Another file system (or a take whose name was taken from it): a hidden copy, flushed to
    // disk and checked against the bytes it holds, then named in one step.
    struct stat sourceState {};

    if (::fstat (source, &sourceState) != 0)
        return { {}, takeUnreadable };

    juce::File copy;
    int out = -1;

    while (out < 0)
    {
        const auto digits = juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()).paddedLeft ('0', copyNameDigits);
        copy = folder.getChildFile (copyPrefix + digits.getLastCharacters (copyNameDigits) + copySuffix);
        out = openWithoutFollowing (copy, O_RDWR | O_CREAT | O_EXCL);

        if (out < 0 && errno != EEXIST)
            return { {}, reasonForError (errno) };
    }

    // Held while it is made, so no other instance removes it as left behind.
    lockExclusively (out);

    const char* failure = nullptr;
    const auto error = copyBytes (source, out, (juce::int64) sourceState.st_size);
    struct stat copyState {};
    const auto unmarked = take.getFile();
    auto marked = false;

    if (error == EBADMSG)
        failure = takeUnreadable;
    else if (error != 0)
        failure = reasonForError (error);
    else if (const auto form = readForm (out);
             ::fstat (out, &copyState) != 0 || copyState.st_size != sourceState.st_size || ! form.has_value()
             || form->statedDataBytes != (juce::int64) copyState.st_size - headerBytes)
        failure = notWritten;
    else if (const auto markError = markKept (take, copyState.st_ino, marked); markError != 0)
        failure = reasonForError (markError);
    else if (const auto renameError = renameToFreeName (copy, folder, stem, named); renameError != 0)
        failure = reasonForError (renameError);

    if (failure != nullptr)
    {
        // The take goes on under its own name; a mark left behind (this fails too) is harmless:
        // the next start finds no copy of it and recovers it.
        if (marked && renameWithoutReplacing (take.getFile(), unmarked) == 0)
        {
            take.file = unmarked;
            flushFolder (unmarked.getParentDirectory());
        }

        ::unlink (copy.getFullPathName().toRawUTF8()); // a partial copy is no take
        ::close (out);
        return { {}, failure };
    }

    flushFolder (folder);
    ::close (out);

    take.discard();
    return { named, {} };
}

int TakeFiles::markKept (Held& take, ino_t copy, bool& marked)
{
    marked = false;

    // A take whose name was taken from it is found by no later start: nothing to mark.
    if (! take.isStillNamed())
        return 0;

    const auto markedFile = markedAsKept (take.getFile(), copy);

    if (const auto error = renameWithoutReplacing (take.getFile(), markedFile); error != 0)
        return error;

    take.file = markedFile;
    marked = true;

    // The mark reaches the disk before the copy has its name.
    flushFolder (markedFile.getParentDirectory());
    return 0;
}

juce::File TakeFiles::temporaryTakeIn (const juce::File& folder)
{
    return folder.getChildFile (juce::String (takePrefix) + "-" + juce::String ((int) ::getpid()) + "-" + processStart() + ".wav");
}

std::vector<TakeFiles::Held> TakeFiles::holdLeftTakes (const juce::File& folder, const juce::File& keptFolder)
{
    std::vector<Held> takes;
    const auto ownTake = temporaryTakeIn (folder);

    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, juce::String (takePrefix) + "-*.wav"))
    {
        const auto name = readTakeName (file.getFileName());

        if (file == ownTake || ! name.isTake)
            continue;

        auto take = Held::leftTake (file);
        struct stat state {};

        if (! take.isHeld() || ::fstat (take.getDescriptor(), &state) != 0)
            continue;

        // A mark cut off halfway: the take under its name and its marked name.
        if (state.st_nlink > 1 && removeOtherNamesOfTheSameTake (folder, file, state) > 0)
        {
            flushFolder (folder);

            if (::fstat (take.getDescriptor(), &state) != 0)
                continue;
        }

        // A keep cut off before the take's name went: the take lives on in keptFolder.
        if (isAlreadyIn (keptFolder, take.getDescriptor(), state, name.keptAs))
        {
            take.discard();
            continue;
        }

        // A second name elsewhere: someone else's file, not the recorder's own take.
        if (state.st_nlink > 1)
            continue;

        takes.push_back (std::move (take));
    }

    return takes;
}

void TakeFiles::removeLeftCopies (const juce::File& folder)
{
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, juce::String (copyPrefix) + "*" + copySuffix))
    {
        struct stat named {}, opened {};

        if (! isCopyName (file.getFileName()) || ::lstat (file.getFullPathName().toRawUTF8(), &named) != 0 || ! S_ISREG (named.st_mode))
            continue;

        const auto descriptor = openWithoutFollowing (file, O_RDONLY);

        if (descriptor < 0)
            continue;

        Held copy (file, descriptor);

        if (::fstat (descriptor, &opened) == 0 && isSameFile (named, opened) && lockExclusively (descriptor))
            copy.discard();
    }
}

//==============================================================================
std::optional<TakeFiles::Form> TakeFiles::readForm (int descriptor)
{
    juce::uint8 header[headerBytes] = {};

    if (! readAt (descriptor, header, sizeof (header), 0))
        return std::nullopt;

    const auto is = [&] (int at, const char* id) { return std::memcmp (header + at, id, 4) == 0; };
    const auto u16 = [&] (int at) { return getLittleEndian (header + at, 2); };
    const auto u32 = [&] (int at) { return getLittleEndian (header + at, 4); };
    const auto zeros = [&] (int from, int to) { return std::all_of (header + from, header + to, [] (juce::uint8 b) { return b == 0; }); };

    if (! is (8, "WAVE") || ! is (96, "data"))
        return std::nullopt;

    juce::uint64 rate = 0, bytesPerSecond = 0, stated = 0;

    if (is (0, "RIFF"))
    {
        // A reserve chunk keeps room for the RF64 sizes; then a plain PCM format chunk.
        if (! is (12, "JUNK") || u32 (16) != 52 || ! zeros (20, 72) || ! is (72, "fmt ") || u32 (76) != 16 || u16 (80) != 1
            || u16 (82) != 1 || u16 (92) != 2 || u16 (94) != 16)
            return std::nullopt;

        rate = u32 (84);
        bytesPerSecond = u32 (88);
        stated = u32 (100);
    }
    else if (is (0, "RF64"))
    {
        if (u32 (4) != 0xffffffff || ! is (12, "ds64") || u32 (16) != 28 || ! zeros (36, 48) || ! is (48, "fmt ") || u32 (52) != 40
            || u16 (56) != 0xfffe || u16 (58) != 1 || u16 (68) != 2 || u16 (70) != 16 || u16 (72) != 22 || u16 (74) != 16
            || u32 (76) != 0 || std::memcmp (header + 80, pcmSubFormat, sizeof (pcmSubFormat)) != 0 || u32 (100) != 0xffffffff)
            return std::nullopt;

        rate = u32 (60);
        bytesPerSecond = u32 (64);
        stated = getLittleEndian (header + 28, 8);
    }
    else
    {
        return std::nullopt;
    }

    if (rate == 0 || rate > 0x3fffffff || bytesPerSecond != 2 * rate || stated > (juce::uint64) std::numeric_limits<juce::int64>::max())
        return std::nullopt;

    return Form { (int) rate, (juce::int64) stated };
}

bool TakeFiles::settleHeader (int descriptor)
{
    const auto form = readForm (descriptor);
    struct stat state {};

    if (! form.has_value() || ::fstat (descriptor, &state) != 0)
    {
        errno = EINVAL;
        return false;
    }

    // Half a sample at the end (a write cut off) is no sample.
    const auto onDisk = (juce::int64) state.st_size - headerBytes;
    const auto whole = onDisk & ~(juce::int64) 1;

    if (whole != onDisk && ::ftruncate (descriptor, (off_t) (headerBytes + whole)) != 0)
        return false;

    const auto header = makeHeader (form->sampleRate, whole);
    juce::uint8 current[headerBytes] = {};

    if (! readAt (descriptor, current, sizeof (current), 0))
        return false;

    if (std::memcmp (current, header.getData(), sizeof (current)) == 0)
        return true;

    return writeAt (descriptor, header.getData(), header.getSize(), 0);
}

juce::MemoryBlock TakeFiles::makeHeader (int sampleRate, juce::int64 dataBytes)
{
    juce::MemoryBlock block ((size_t) headerBytes, true);
    auto* h = static_cast<juce::uint8*> (block.getData());
    const auto put = [h] (int at, const char* id) { std::memcpy (h + at, id, 4); };
    const auto riffBytes = (juce::uint64) dataBytes + (juce::uint64) (headerBytes - 8);

    // The format chunk, where each form has it: mono 16-bit samples at the rate.
    const auto putFormat = [&] (int at, juce::uint64 chunkBytes, juce::uint64 formatTag) {
        put (at, "fmt ");
        putLittleEndian (h + at + 4, chunkBytes, 4);
        putLittleEndian (h + at + 8, formatTag, 2);
        putLittleEndian (h + at + 10, 1, 2);
        putLittleEndian (h + at + 12, (juce::uint64) sampleRate, 4);
        putLittleEndian (h + at + 16, 2 * (juce::uint64) sampleRate, 4);
        putLittleEndian (h + at + 20, 2, 2);
        putLittleEndian (h + at + 22, 16, 2);
    };

    put (8, "WAVE");
    put (96, "data");

    if (dataBytes <= largestRiffData)
    {
        put (0, "RIFF");
        putLittleEndian (h + 4, riffBytes, 4);
        put (12, "JUNK");
        putLittleEndian (h + 16, 52, 4);
        putFormat (72, 16, 1); // PCM
        putLittleEndian (h + 100, (juce::uint64) dataBytes, 4);
    }
    else
    {
        put (0, "RF64");
        putLittleEndian (h + 4, 0xffffffff, 4);
        put (12, "ds64");
        putLittleEndian (h + 16, 28, 4);
        putLittleEndian (h + 20, riffBytes, 8);
        putLittleEndian (h + 28, (juce::uint64) dataBytes, 8);
        putFormat (48, 40, 0xfffe); // extensible
        putLittleEndian (h + 72, 22, 2);
        putLittleEndian (h + 74, 16, 2);
        std::memcpy (h + 80, pcmSubFormat, sizeof (pcmSubFormat));
        putLittleEndian (h + 100, 0xffffffff, 4);
    }

    return block;
}
