#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

/** The user presets of the presets folder, in the order the list shows them: by name
    (PresetNames::compare: ignoring case, numbers by value), whatever order the file system
    returns them in.

    Each entry holds the name it is listed under and the path of its file as the bytes the
    file system holds. A file's name need not be UTF-8; its entry's name is text all the same
    (PresetNames::fromFileNameBytes), and the file is read and removed through its path, so
    the text never has to name the file. One name is listed once: of several files that read
    as one name (the extension in other cases, "Lead.XML" beside "Lead.xml", or bytes that are
    not UTF-8 where another name holds U+FFFD), the list holds the one the name itself names
    ("Lead.xml"), else the first by its bytes. */
class PresetFileList
{
public:
    struct Entry
    {
        juce::String name; ///< listed and looked up by: the file's name without ".xml", as text
        std::string path;  ///< the file's path, as the bytes the file system holds

        bool operator== (const Entry& other) const { return name == other.name && path == other.path; }
    };

    /** The regular files (links followed) of folder whose names end in ".xml" in any case,
        hidden ones included, with anything before the ".xml"; folders, named pipes, sockets
        and devices are left out. Empty when the folder cannot be read. */
    static PresetFileList scan (const juce::File& folder);

    /** Lists a file the program has written (its name is text) in its place, in place of an
        entry listed under the same name. */
    void add (const juce::File& file);

    /** Takes every entry of that path out of the list. */
    void remove (const Entry& entry);

    /** The entry listed under exactly this name, or nullptr. */
    const Entry* find (const juce::String& name) const;

    juce::StringArray getNames() const;
    int size() const noexcept { return (int) entries.size(); }
    bool isEmpty() const noexcept { return entries.empty(); }
    const Entry& operator[] (int index) const { return entries[(size_t) index].entry; }

    bool operator== (const PresetFileList& other) const;
    bool operator!= (const PresetFileList& other) const { return ! operator== (other); }

    /** Reads an entry's file as StateFiles::readFileCapped does. */
    static bool read (const Entry& entry, juce::MemoryBlock& dest, size_t maxBytes);

    /** Removes an entry's file (a link itself, not what it points to); false when it could
        not, with the system's error number in error. A folder put in the file's place is never
        removed (error is then 0). */
    static bool deleteFile (const Entry& entry, int& error);

private:
    struct Listed
    {
        Entry entry;
        std::u32string key; ///< PresetNames::orderKey of the name
        bool namedByItsName = true; ///< the file's name is exactly the name and ".xml"
    };

    static bool comesBefore (const Listed& a, const Listed& b);
    void sortAndKeepOnePerName();

    std::vector<Listed> entries;
};
