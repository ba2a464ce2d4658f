/*
 * Lists the ".xml" files of a presets folder, each under a name read from its file name's bytes,
 * keeping regular files only, then sorts them and keeps one file per name. comesBefore is the
 * single order behind everything: scan sorts by it, add inserts at its place, and find searches by
 * its first two steps. So any change to entries must leave them sorted by comesBefore with every
 * name once. read and deleteFile reach a file only through its stored path bytes, never through
 * its name.
 */
#include "framework/state/PresetFileList.h"

#include "framework/state/PresetNames.h"
#include "framework/state/StateFiles.h"

#include <algorithm>
#include <cerrno>

#if ! JUCE_WINDOWS
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace
{
    constexpr char extension[] = ".xml";
    constexpr size_t extensionLength = sizeof (extension) - 1;

    bool endsWithExtensionInAnyCase (const std::string& fileName)
    {
        // A file named just ".xml" has nothing before the extension and is never listed.
        if (fileName.size() <= extensionLength)
            return false;

        // Only ASCII A to Z are folded, so "Lead.XML" and "Lead.Xml" match. Any other byte must
        // equal the lower-case extension as it stands.
        return std::equal (fileName.end() - (std::ptrdiff_t) extensionLength, fileName.end(), extension,
                           [] (char c, char lower) { return (c >= 'A' && c <= 'Z' ? (char) (c + ('a' - 'A')) : c) == lower; });
    }
}

PresetFileList PresetFileList::scan (const juce::File& folder)
{
    PresetFileList list;
    const auto folderPath = folder.getFullPathName().toStdString();

    const auto consider = [&] (const std::string& fileName) {
        if (! endsWithExtensionInAnyCase (fileName))
            return;

        const auto stem = fileName.substr (0, fileName.size() - extensionLength);
        auto name = PresetNames::fromFileNameBytes (stem.data(), stem.size());

        if (name.isEmpty())
            return;

        // True only when the name turns back into exactly the stem's bytes and the extension is
        // written in lower case. "Lead.xml" qualifies; "Lead.XML" and a stem that is not UTF-8 do
        // not.
        const auto namedByItsName = name.toStdString() == stem && fileName.compare (stem.size(), extensionLength, extension) == 0;
        // The path is the folder's path, "/", then the file name's bytes unchanged. That way the
        // file is found again even when its name is not text.
        list.entries.push_back ({ { std::move (name), folderPath + "/" + fileName }, {}, namedByItsName });
    };

#if ! JUCE_WINDOWS
    auto* dir = ::opendir (folderPath.c_str());

    if (dir == nullptr)
        return list;

    // "." and ".." come back too; they never end in the extension, so consider drops them.
    while (const auto* found = ::readdir (dir))
        consider (found->d_name);

    ::closedir (dir);

    // Only regular files, after following links: a named pipe or a device never ends or blocks
    // whoever reads it, and a folder holds no preset.
    list.entries.erase (std::remove_if (list.entries.begin(), list.entries.end(), [] (const Listed& listed) {
                            struct stat info;
                            return ::stat (listed.entry.path.c_str(), &info) != 0 || ! S_ISREG (info.st_mode);
                        }),
                        list.entries.end());
#else
    // On Windows the iterator's pattern picks the candidates, and the regular-file check runs
    // before a candidate is considered.
    for (const auto& found : juce::RangedDirectoryIterator (folder, false, "*.xml", juce::File::findFiles))
        if (StateFiles::isRegularFile (found.getFile()))
            consider (found.getFile().getFileName().toStdString());
#endif

    list.sortAndKeepOnePerName();
    return list;
}

bool PresetFileList::comesBefore (const Listed& a, const Listed& b)
{
    // Keys put numbers by value, so "Lead 2" comes before "Lead 10".
    if (a.key != b.key)
        return a.key < b.key;

    // Different names can share a key ("Lead 2" and "Lead 02", "lead" and "Lead"). Comparing
    // characters gives them a fixed order.
    if (const auto byCharacters = a.entry.name.compare (b.entry.name); byCharacters != 0)
        return byCharacters < 0;

    // One name, several files: the one the name names first, then by the bytes of the paths.
    if (a.namedByItsName != b.namedByItsName)
        return a.namedByItsName;

    return a.entry.path < b.entry.path;
}

void PresetFileList::sortAndKeepOnePerName()
{
    for (auto& listed : entries)
        listed.key = PresetNames::orderKey (listed.entry.name);

    std::sort (entries.begin(), entries.end(), comesBefore);
    // Equal names have equal keys, so they sit side by side after the sort. std::unique keeps the
    // first of each run, which comesBefore chose: the exact file name, else the smallest path.
    entries.erase (std::unique (entries.begin(), entries.end(), [] (const Listed& a, const Listed& b) { return a.entry.name == b.entry.name; }),
                   entries.end());
}

void PresetFileList::add (const juce::File& file)
{
    // A file the program wrote is named by its text, so it is marked as named by its name.
    Listed listed { { file.getFileNameWithoutExtension(), file.getFullPathName().toStdString() }, {}, true };
    listed.key = PresetNames::orderKey (listed.entry.name);

    // Taking out any entry of the same name first keeps one entry per name. lower_bound then keeps
    // the order.
    entries.erase (std::remove_if (entries.begin(), entries.end(), [&] (const Listed& other) { return other.entry.name == listed.entry.name; }),
                   entries.end());
    entries.insert (std::lower_bound (entries.begin(), entries.end(), listed, comesBefore), std::move (listed));
}

void PresetFileList::remove (const Entry& entry)
{
    entries.erase (std::remove_if (entries.begin(), entries.end(), [&] (const Listed& listed) { return listed.entry.path == entry.path; }),
                   entries.end());
}

const PresetFileList::Entry* PresetFileList::find (const juce::String& name) const
{
    // The entries are in the order of comesBefore, one per name: by key, then by name.
    const auto key = PresetNames::orderKey (name);
    const auto found = std::lower_bound (entries.begin(), entries.end(), key, [&name] (const Listed& listed, const std::u32string& k) {
        // Names are unique in the list, so key and name alone find the place. The tie-breaks of
        // comesBefore are not needed here.
        return listed.key != k ? listed.key < k : listed.entry.name.compare (name) < 0;
    });

    return found != entries.end() && found->entry.name == name ? &found->entry : nullptr;
}

juce::StringArray PresetFileList::getNames() const
{
    juce::StringArray names;
    names.ensureStorageAllocated ((int) entries.size());

    for (const auto& listed : entries)
        names.add (listed.entry.name);

    return names;
}

bool PresetFileList::operator== (const PresetFileList& other) const
{
    // Lists of different lengths are never equal.
    return std::equal (entries.begin(), entries.end(), other.entries.begin(), other.entries.end(),
                       [] (const Listed& a, const Listed& b) { return a.entry == b.entry; });
}

bool PresetFileList::read (const Entry& entry, juce::MemoryBlock& dest, size_t maxBytes)
{
    return StateFiles::readFileCapped (entry.path.c_str(), dest, maxBytes);
}

bool PresetFileList::deleteFile (const Entry& entry, int& error)
{
    // Cleared first, so a refusal that sets no error number (a folder in the file's place on
    // Windows) reports 0.
    errno = 0;
#if ! JUCE_WINDOWS
    // A folder put in the file's place is no preset of ours to remove, and no fault of the
    // presets folder's either.
    if (struct stat info; ::lstat (entry.path.c_str(), &info) == 0 && S_ISDIR (info.st_mode))
    {
        error = 0;
        return false;
    }

    const auto removed = ::unlink (entry.path.c_str()) == 0;
#else
    const juce::File file (juce::String::fromUTF8 (entry.path.data(), (int) entry.path.size()));
    const auto removed = ! file.isDirectory() && file.deleteFile();
#endif
    error = removed ? 0 : errno;
    return removed;
}
