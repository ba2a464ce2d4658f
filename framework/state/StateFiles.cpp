#include "framework/state/StateFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#if ! JUCE_WINDOWS
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace StateFiles
{
    namespace
    {
        constexpr juce::uint32 binaryXmlMagic = 0x21324356;

        /** The number of '<' in text, inside or outside of tags, comments, sections or quotes. */
        size_t countLessThanSigns (const juce::String& text)
        {
            const auto* utf8 = text.toRawUTF8();
            return (size_t) std::count (utf8, utf8 + text.getNumBytesAsUTF8(), '<');
        }

        /** Walks the tags of a document: true when every tag is closed and every element that
        is opened is closed again. JUCE's parser accepts a document that ends inside the root's
        start tag, so a truncated state would otherwise read as a root with some of its
        attributes. Comments, CDATA sections and processing instructions are read as the parser
        reads them (what they hold opens and closes nothing, and one left open leaves the
        document unfinished). Elsewhere this reads the text more simply than the parser does
        (quotes in an end tag, or an attribute value without quotes, can make them disagree),
        so it guards against cut files only; the parser's depth is bounded by maxLessThanSigns. */
        bool isComplete (const juce::String& text)
        {
            int depth = 0;
            auto p = text.getCharPointer();

            auto startsWith = [&p] (const char* prefix) {
                return juce::CharacterFunctions::compareUpTo (p, juce::CharPointer_ASCII (prefix), (int) std::strlen (prefix)) == 0;
            };

            // Moves past the next `end`; false when the text ends first.
            auto skipPast = [&p] (const char* end) {
                const auto at = p.indexOf (juce::CharPointer_ASCII (end));

                if (at < 0)
                    return false;

                p += at + (int) std::strlen (end);
                return true;
            };

            enum class Skipped { nothing, whole, cut };

            // What the parser passes over as it does white space, between elements and between
            // the attributes of a start tag: a comment or a processing instruction at p.
            auto skipCommentOrInstruction = [&]() {
                for (const auto& [open, close] : { std::pair { "<!--", "-->" }, std::pair { "<?", "?>" } })
                {
                    if (startsWith (open))
                    {
                        p += (int) std::strlen (open);
                        return skipPast (close) ? Skipped::whole : Skipped::cut;
                    }
                }

                return Skipped::nothing;
            };

            // Moves past the '>' that ends the current tag, skipping quoted attribute values
            // (and, in a start tag, comments and instructions between its attributes); returns
            // the character before it, or 0 when the text ends first.
            auto skipToEndOfTag = [&] (bool isStartTag) -> juce::juce_wchar {
                juce::juce_wchar quote = 0, previous = 0;

                while (! p.isEmpty())
                {
                    if (isStartTag && quote == 0 && *p == '<')
                    {
                        const auto skipped = skipCommentOrInstruction();

                        if (skipped == Skipped::cut)
                            return 0;

                        if (skipped == Skipped::whole)
                        {
                            previous = ' ';
                            continue;
                        }
                    }

                    const auto c = p.getAndAdvance();

                    if (quote != 0)
                    {
                        if (c == quote)
                            quote = 0;
                    }
                    else if (c == '"' || c == '\'')
                    {
                        quote = c;
                    }
                    else if (c == '>')
                    {
                        return previous == 0 ? ' ' : previous;
                    }

                    previous = c;
                }

                return 0;
            };

            while (! p.isEmpty())
            {
                if (*p != '<')
                {
                    ++p;
                    continue;
                }

                if (const auto skipped = skipCommentOrInstruction(); skipped != Skipped::nothing)
                {
                    if (skipped == Skipped::cut)
                        return false;

                    continue;
                }

                if (startsWith ("<![CDATA["))
                {
                    p += 9;

                    if (! skipPast ("]]>"))
                        return false;

                    continue;
                }

                ++p;
                const auto next = *p;

                if (next == '!')
                    continue; // other declarations open nothing

                const auto last = skipToEndOfTag (next != '/');

                if (last == 0)
                    return false;

                if (next == '/')
                    --depth;
                else if (last != '/')
                    ++depth;

                if (depth < 0)
                    return false;
            }

            return depth == 0;
        }

        /** Decodes bytes that must be UTF-8; stops at the first zero byte. */
        std::optional<juce::String> decodeUtf8 (const char* bytes, size_t size)
        {
            const auto length = ::strnlen (bytes, size);

            if (length > (size_t) std::numeric_limits<int>::max()
                || ! juce::CharPointer_UTF8::isValidString (bytes, (int) length))
                return std::nullopt;

            return juce::String::fromUTF8 (bytes, (int) length);
        }
    }

    juce::File getProductDocumentsFolder()
    {
        return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
            .getChildFile (JucePlugin_Manufacturer)
            .getChildFile (JucePlugin_Name);
    }

    juce::File getMakerApplicationSupportFolder()
    {
        auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);

#if JUCE_MAC
        folder = folder.getChildFile ("Application Support");
#endif

        return folder.getChildFile (JucePlugin_Manufacturer);
    }

    juce::File getProductApplicationSupportFolder()
    {
        return getMakerApplicationSupportFolder().getChildFile (JucePlugin_Name);
    }

    bool isInvisibleOrFormatCharacter (juce::juce_wchar c)
    {
        struct Range
        {
            juce::juce_wchar first, last;
        };

        static constexpr Range ranges[] = {
            { 0x0080, 0x009f },
            { 0x00ad, 0x00ad },
            { 0x0600, 0x0605 },
            { 0x061c, 0x061c },
            { 0x06dd, 0x06dd },
            { 0x070f, 0x070f },
            { 0x0890, 0x0891 },
            { 0x08e2, 0x08e2 },
            { 0x180e, 0x180e },
            { 0x200b, 0x200f },
            { 0x2028, 0x202e },
            { 0x2060, 0x2064 },
            { 0x2066, 0x206f },
            { 0xfeff, 0xfeff },
            { 0xfff9, 0xfffb },
            { 0x110bd, 0x110bd },
            { 0x110cd, 0x110cd },
            { 0x13430, 0x1343f },
            { 0x1bca0, 0x1bca3 },
            { 0x1d173, 0x1d17a },
            { 0xe0001, 0xe0001 },
            { 0xe0020, 0xe007f },
        };

        for (const auto& range : ranges)
            if (c >= range.first && c <= range.last)
                return true;

        return false;
    }

    bool isControlOrInvisible (juce::juce_wchar c)
    {
        return c < 0x20 || c == 0x7f || isInvisibleOrFormatCharacter (c);
    }

    bool isSafeFileStem (const juce::String& name)
    {
        if (name.isEmpty() || name.getNumBytesAsUTF8() > 200)
            return false;

        if (name.startsWithChar ('.') || name.startsWithChar ('~') || name.trim() != name)
            return false;

        for (auto p = name.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();

            if (isControlOrInvisible (c) || c == '/' || c == '\\' || c == ':' || c == '*')
                return false;
        }

        return true;
    }

    bool isRegularFile (const juce::File& file)
    {
#if JUCE_WINDOWS
        return file.existsAsFile();
#else
        struct stat info;
        return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
#endif
    }

    bool readFileCapped (const juce::File& file, juce::MemoryBlock& dest, size_t maxBytes)
    {
        return readFileCapped (file.getFullPathName().toRawUTF8(), dest, maxBytes);
    }

    bool readFileCapped (const char* path, juce::MemoryBlock& dest, size_t maxBytes)
    {
#if ! JUCE_WINDOWS
        // Opened without waiting (a named pipe would block the open until a writer comes) and
        // without ever becoming the process's terminal, then checked on the open descriptor, so
        // a file swapped for something else after a check by name is still refused.
        const auto fd = ::open (path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);

        if (fd < 0)
            return false;

        const juce::ScopeGuard closeFile { [fd] { ::close (fd); } };

        struct stat info;

        if (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode) || info.st_size < 0
            || (juce::uint64) info.st_size > (juce::uint64) maxBytes)
            return false;

        const auto size = (size_t) info.st_size;
        juce::MemoryBlock data (size);

        // Reads up to `wanted` bytes at `into`; fewer only at the end of the file or on an error.
        auto readFully = [fd] (char* into, size_t wanted) -> std::optional<size_t> {
            size_t done = 0;

            while (done < wanted)
            {
                const auto n = ::read (fd, into + done, wanted - done);

                if (n < 0 && errno == EINTR)
                    continue;

                if (n < 0)
                    return std::nullopt;

                if (n == 0)
                    break;

                done += (size_t) n;
            }

            return done;
        };

        if (readFully (static_cast<char*> (data.getData()), size) != size)
            return false;

        // A file that grew while it was read is not the file whose length was checked.
        char extra;
        if (readFully (&extra, 1) != (size_t) 0)
            return false;

        dest = std::move (data);
        return true;
#else
        const juce::File file (juce::String::fromUTF8 (path));

        if (! file.existsAsFile())
            return false;

        juce::FileInputStream in (file);

        if (in.failedToOpen())
            return false;

        const auto total = in.getTotalLength();

        if (total < 0 || (juce::uint64) total > (juce::uint64) maxBytes)
            return false;

        juce::MemoryBlock data ((size_t) total);

        if (total > 0 && in.read (data.getData(), (int) total) != (int) total)
            return false;

        // A file that grew while it was read is not the file whose length was checked.
        char extra;
        if (in.read (&extra, 1) != 0)
            return false;

        dest = std::move (data);
        return true;
#endif
    }

    namespace
    {
        /** The system's errors that name a problem a user can act on. */
        constexpr int errorsWithAProblem[] = { ENOSPC, EDQUOT, EFBIG, EACCES, EPERM, EROFS, ENOTDIR, ENOENT, EISDIR };

        /** The problem behind a failed file operation, from JUCE's result, which carries the
            system's own text for the error (compared with that text, so in any language). */
        FileProblem problemOf (const juce::Result& result)
        {
            const auto message = result.getErrorMessage();

            for (const auto error : errorsWithAProblem)
                if (message == juce::String (std::strerror (error)))
                    return problemOfError (error);

            return FileProblem::other;
        }
    }

    FileProblem problemOfError (int error)
    {
        switch (error)
        {
            // A file size limit (EFBIG) leaves no room for the file just as a full disk does.
            case ENOSPC:
            case EDQUOT:
            case EFBIG:
                return FileProblem::noSpace;

            case EACCES:
            case EPERM:
            case EROFS:
            case ENOTDIR:
            case ENOENT:
            case EISDIR:
                return FileProblem::folderNotWritable;

            default:
                return FileProblem::other;
        }
    }

    bool replaceFileWith (const juce::File& target, const void* data, size_t size, FileProblem* problem)
    {
        const auto fail = [problem] (FileProblem why) {
            if (problem != nullptr)
                *problem = why;

            return false;
        };

        const auto folder = target.getParentDirectory();

        if (! folder.isDirectory())
            return fail (FileProblem::folderNotWritable);

        // Hidden and without the target's extension, so a folder scan never lists it.
        const auto temporary = folder.getChildFile ("." + target.getFileName() + "."
                                                    + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64())
                                                    + ".part");
        const juce::TemporaryFile replacement (target, temporary);

        {
            juce::FileOutputStream out (temporary);

            // A write the system cut short (a disk that filled up, a file size limit) fails
            // without an error of its own: that too is a lack of room.
            const auto streamProblem = [&out] {
                return out.getStatus().failed() ? problemOf (out.getStatus()) : FileProblem::noSpace;
            };

            if (! out.openedOk())
                return fail (problemOf (out.getStatus()));

            if (size > 0 && ! out.write (data, size))
                return fail (streamProblem());

            out.flush();

            if (out.getStatus().failed())
                return fail (problemOf (out.getStatus()));
        }

        // The stream does not report a write the system cut short while it emptied its buffer.
        if (temporary.getSize() != (juce::int64) size)
            return fail (FileProblem::noSpace);

        if (! replacement.overwriteTargetFileWithTemporary())
            return fail (folder.hasWriteAccess() ? FileProblem::other : FileProblem::folderNotWritable);

        if (problem != nullptr)
            *problem = FileProblem::none;

        return true;
    }

    juce::File setAsideWhateverIsAt (const juce::File& file)
    {
        // Enough for every mishap a user meets; beyond it the file stays where it is.
        constexpr int mostKeptFiles = 100;

        // Renamed, never copied: the bytes stay exactly as they were, and an end of the
        // process before the fresh file is written loses nothing. (JUCE's move falls back to
        // a copy that does not check its writes, and then deletes the original.)
        const auto renameTo = [&file] (const juce::File& kept) {
#if JUCE_WINDOWS
            return file.moveFileTo (kept);
#else
            return std::rename (file.getFullPathName().toRawUTF8(), kept.getFullPathName().toRawUTF8()) == 0;
#endif
        };

        if (! file.exists() && ! file.isSymbolicLink())
            return {};

        for (int number = 1; number <= mostKeptFiles; ++number)
        {
            const auto suffix = (number == 1 ? juce::String() : "." + juce::String (number)) + ".bad";
            const auto kept = file.getSiblingFile (file.getFileName() + suffix);

            if (kept.exists() || kept.isSymbolicLink())
                continue;

            return renameTo (kept) ? kept : juce::File();
        }

        return {};
    }

    std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text)
    {
        if (text.isEmpty()
            || countLessThanSigns (text) > (size_t) maxLessThanSigns
            || text.containsIgnoreCase ("<!DOCTYPE")
            || text.containsIgnoreCase ("<!ENTITY")
            || ! isComplete (text))
            return {};

        juce::XmlDocument document (text);
        return document.getDocumentElement();
    }

    std::unique_ptr<juce::XmlElement> parseUntrustedXmlFromBinary (const void* data, int sizeInBytes)
    {
        if (data == nullptr || sizeInBytes <= 8)
            return {};

        const auto* bytes = static_cast<const char*> (data);

        if (juce::ByteOrder::littleEndianInt (bytes) != binaryXmlMagic)
            return {};

        const auto declaredLength = juce::ByteOrder::littleEndianInt (bytes + 4);

        if (declaredLength == 0 || declaredLength > (juce::uint32) std::numeric_limits<int>::max())
            return {};

        const auto length = (size_t) juce::jmin ((juce::uint32) (sizeInBytes - 8), declaredLength);

        if (const auto text = decodeUtf8 (bytes + 8, length))
            return parseUntrustedXml (*text);

        return {};
    }

    std::unique_ptr<juce::XmlElement> parseUntrustedXmlFile (const juce::File& file, size_t maxBytes)
    {
        juce::MemoryBlock data;

        if (! readFileCapped (file, data, maxBytes))
            return {};

        const auto* bytes = static_cast<const char*> (data.getData());
        auto size = data.getSize();

        // JUCE writes UTF-8 without a byte-order mark; other editors may add one.
        if (size >= 3 && std::memcmp (bytes, "\xef\xbb\xbf", 3) == 0)
        {
            bytes += 3;
            size -= 3;
        }

        if (size == 0)
            return {};

        if (const auto text = decodeUtf8 (bytes, size))
            return parseUntrustedXml (*text);

        return {};
    }
}
