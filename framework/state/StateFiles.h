#pragma once

#include <juce_core/juce_core.h>

/** Where the per-user files live, and the careful ways of reading and writing them.
    Everything read here may come from another program or a damaged disk: sizes are
    capped, XML with document-type or entity declarations is refused, and files are
    replaced whole through a temporary file, never truncated in place. */
namespace StateFiles
{
    /** The user's documents folder / "Vantic DSP" / "Morvalden". */
    juce::File getProductDocumentsFolder();

    /** The user's application-data folder for the maker ("Vantic DSP"); on macOS inside
        "Application Support" of the Library folder, elsewhere directly in the folder JUCE
        reports (the XDG configuration folder on Linux). */
    juce::File getMakerApplicationSupportFolder();

    /** The same folder for this product: the maker's folder / "Morvalden". */
    juce::File getProductApplicationSupportFolder();

    /** Characters that change how a name is shown without being seen themselves: C1
        controls, the line and paragraph separators, and Unicode's format characters
        (general category Cf: soft hyphen, zero-width characters, the bidirectional marks,
        embeddings, overrides and isolates, the byte-order mark, tags, ...). A right-to-left
        override, for one, shows "x" U+202E "lmx.exe" as "xexe.xml". */
    bool isInvisibleOrFormatCharacter (juce::juce_wchar c);

    /** A control character (C0 or DEL) or one of the above: nothing a name can show as it is. */
    bool isControlOrInvisible (juce::juce_wchar c);

    /** True when name can be used as a file name inside a folder without leaving it or
        clashing with how files are listed and marked: not empty, at most 200 bytes of UTF-8,
        no path separators, no control characters, no invisible characters that change how
        the name is shown (Unicode format characters such as the right-to-left override, the
        line and paragraph separators), no leading "." or "~", no "*" (the modified mark), no
        characters other systems refuse in file names, and no leading or trailing blank. */
    bool isSafeFileStem (const juce::String& name);

    /** True when file is a regular file (after following links): not a folder, a named pipe,
        a socket or a device, which would block or never end when read. */
    bool isRegularFile (const juce::File& file);

    /** Reads the whole file into dest when it is a regular file of at most maxBytes. The file
        is opened without waiting and checked once open, so a named pipe or a device put in
        its place never blocks the caller. It is read, never mapped, so a file shortened by
        another process while it is read gives an error, not a crash. */
    bool readFileCapped (const juce::File& file, juce::MemoryBlock& dest, size_t maxBytes);

    /** The same for a path given as the bytes the file system holds, which need not be UTF-8
        (a juce::File can only name files whose names are text). */
    bool readFileCapped (const char* path, juce::MemoryBlock& dest, size_t maxBytes);

    /** What kept a file from being written or removed, in the terms a user can act on. */
    enum class FileProblem {
        none,
        noSpace,           ///< the disk is full (or a quota or file size limit is reached)
        folderNotWritable, ///< the folder is missing, read-only or not a folder
        other
    };

    /** The problem behind a failed file operation, from the system's error number (errno):
        no space for a full disk, a quota or a file size limit; folderNotWritable for a
        missing, read-only or forbidden folder; other for the rest. */
    FileProblem problemOfError (int error);

    /** Replaces target with data: writes a hidden temporary file beside it, flushes it to
        disk and renames it over the target, so the target is always either the old or the
        new complete content. A temporary file the system wrote short is never renamed.
        When it fails, problem (if given) says why. */
    bool replaceFileWith (const juce::File& target, const void* data, size_t size, FileProblem* problem = nullptr);

    /** Moves whatever is in a file's place out of the way of a fresh file, when it could not
        be read as what the file should hold, so that its bytes are kept: renamed, in its
        folder, to its name with ".bad" added ("Settings.xml.bad"), or, when that name is
        taken, ".2.bad", ".3.bad" and so on; a kept file is never replaced. A named pipe, a
        socket, a device, a folder or a link is moved as well as a regular file, for a place
        that the program will open as a file where anything else would block it or fail; the
        link or the thing itself is renamed, nothing is opened or followed. Its new place, or
        File() when nothing was moved (what is there is then as it was). */
    juce::File setAsideWhateverIsAt (const juce::File& place);

    /** The most '<' characters a document from outside may hold, wherever they stand.

        JUCE's parser recurses once for every element it opens, and every element starts at a
        '<' of the text (documents that declare entities, which could add markup, are refused),
        so this bounds the nesting however comments, sections, quotes and attributes are read.
        One level takes 320 bytes of stack (measured in the Release build, and the same in the
        sanitizer build, which leaves JUCE uninstrumented; about 500 in a Debug build of JUCE):
        parsing the deepest document allowed takes under 90 KB of stack all told, well inside
        the 256 KB some hosts give the thread that restores a state. The largest real document,
        a host state, holds 21. */
    constexpr int maxLessThanSigns = 256;

    /** Parses a whole XML document that came from outside. Refuses documents that hold more
        than maxLessThanSigns '<', declare a document type or entities, end before every tag
        and element is closed (a truncated file), or do not parse. */
    std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text);

    /** Reads JUCE's binary XML form (magic number, length, UTF-8 text) as
        juce::AudioProcessor::getXmlFromBinary does, but refuses text that is not valid
        UTF-8 and parses it with parseUntrustedXml. */
    std::unique_ptr<juce::XmlElement> parseUntrustedXmlFromBinary (const void* data, int sizeInBytes);

    /** Reads a text file of at most maxBytes and parses it with parseUntrustedXml. */
    std::unique_ptr<juce::XmlElement> parseUntrustedXmlFile (const juce::File& file, size_t maxBytes);
}
