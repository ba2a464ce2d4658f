#include "tests/framework/state/StateTestSupport.h"

#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace statetest;

namespace
{
    juce::MemoryBlock fileBytes (const juce::File& file)
    {
        juce::MemoryBlock block;
        file.loadFileAsData (block);
        return block;
    }

    /** Every file and folder under the private HOME, as relative paths. */
    juce::StringArray everythingUnderHome()
    {
        juce::StringArray paths;

        for (const auto& entry : juce::RangedDirectoryIterator (privateHome(), true, "*", juce::File::findFilesAndDirectories))
            paths.add (entry.getFile().getRelativePathFrom (privateHome()));

        paths.sort (false);
        return paths;
    }

    /** The listed presets sorted by their characters, case first (the list's own order ignores case). */
    juce::StringArray sortedList (const StateAndPresetManager& manager)
    {
        auto names = manager.getUserPresetList();
        names.sort (false);
        return names;
    }

    const juce::StringArray excludedFromPresets { "mono-input", "gate-threshold", "input-gain", "input-transpose" };
}

class Presets : public PresetFolderTest
{};

TEST_F (Presets, FolderLiesInTheDocumentsFolderOfTheHome)
{
    // JUCE takes the documents folder from the XDG user-dirs file under HOME; the test HOME has
    // none, so the folder is HOME/Documents.
    EXPECT_EQ (presetFolder(), privateHome().getChildFile ("Documents/Vantic DSP/Morvalden/Presets"));

    presetFolder().deleteRecursively();
    Processor p;
    EXPECT_TRUE (presetFolder().isDirectory());
    EXPECT_TRUE (p.presetManager.getUserPresetList().isEmpty());
}

TEST_F (Presets, TheDocumentsFolderIsTakenFromTheUserFoldersFileOnlyWhenItIsARegularFileOfARealSize)
{
    const auto config = privateHome().getChildFile (".config");
    const auto userDirs = config.getChildFile ("user-dirs.dirs");
    const auto elsewhere = privateHome().getChildFile ("Elsewhere");
    const auto line = juce::String ("XDG_DOCUMENTS_DIR=\"$HOME/Elsewhere\"\n");
    const auto fallback = privateHome().getChildFile ("Documents/Vantic DSP/Morvalden");
    ASSERT_TRUE (config.createDirectory() && elsewhere.createDirectory());
    const juce::ScopeGuard removeUserDirs { [&] { userDirs.deleteFile(); } };

    // Asks for the folder on a thread of its own, so that a read that blocks fails the test
    // instead of hanging it; a blocked open of a named pipe is released by opening its other end.
    const auto folderAsked = [&userDirs] {
        juce::File folder;
        juce::WaitableEvent answered;
        std::thread asking ([&] { folder = StateFiles::getProductDocumentsFolder(); answered.signal(); });
        const auto inTime = answered.wait (5000);

        if (! inTime)
            if (const auto fd = ::open (userDirs.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK); fd >= 0)
                ::close (fd);

        asking.join();
        return std::pair { inTime, folder.getFullPathName().toStdString() };
    };

    ASSERT_TRUE (userDirs.replaceWithText (line));
    EXPECT_EQ (folderAsked(), std::pair (true, elsewhere.getChildFile ("Vantic DSP/Morvalden").getFullPathName().toStdString()));

    // Larger than any real one: not read at all, even though the line stands at its start.
    ASSERT_TRUE (userDirs.replaceWithText (line + juce::String::repeatedString ("# \n", 40000)));
    EXPECT_EQ (folderAsked(), std::pair (true, fallback.getFullPathName().toStdString()));

    ASSERT_TRUE (userDirs.deleteFile());
    ASSERT_EQ (::mkfifo (userDirs.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_EQ (folderAsked(), std::pair (true, fallback.getFullPathName().toStdString()));
}

TEST_F (Presets, SaveWritesThePresetFormAndLoadRestoresTheSound)
{
    Processor p;
    setAll (p, nonDefaultValues());
    p.presetManager.presetWasModified = false;

    ASSERT_TRUE (p.presetManager.savePreset ("Lead", false));
    EXPECT_EQ (p.presetManager.getUserPresetList(), juce::StringArray ("Lead"));
    EXPECT_EQ (p.presetManager.getCurrentPresetName(), "Lead");
    EXPECT_EQ (filesInPresetFolder(), juce::StringArray ("Lead.xml"));

    // The file: the wrapped tree with the name, without host attributes or the input-side parameters.
    const auto stored = fileBytes (presetFolder().getChildFile ("Lead.xml"));
    const auto text = textOf (stored);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS PresetName=\"Lead\">")) << text;
    EXPECT_EQ ((size_t) juce::ByteOrder::littleEndianInt (static_cast<const char*> (stored.getData()) + 4), stored.getSize() - 9);

    const auto xml = xmlOf (stored);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getNumAttributes(), 1);
    EXPECT_EQ (xml->getNumChildElements(), 14);

    for (const auto& id : excludedFromPresets)
        EXPECT_EQ (xml->getChildByAttribute ("id", id), nullptr) << id;

    // Move everything, then load: the preset's parameters come back, the input side stays.
    std::map<juce::String, float> other { { "input-gain", -7.0f }, { "output-gain", 1.0f }, { "gate-threshold", -20.0f }, { "input-transpose", 4.0f }, { "morvalden-gain", 1.0f }, { "cab-mix", 0.9f }, { "stomp-on", 1.0f }, { "mono-input", 1.0f }, { "tunerPitch", 450.0f } };
    setAll (p, other);
    ASSERT_EQ (p.presetManager.getCurrentPresetName(), "Lead*");

    ASSERT_TRUE (p.presetManager.loadPreset ("Lead"));
    EXPECT_EQ (p.presetManager.getCurrentPresetName(), "Lead");

    for (const auto& [id, value] : nonDefaultValues())
        EXPECT_NEAR (plain (p, id), excludedFromPresets.contains (id) ? other[id] : value, 1e-4f) << id;
}

TEST_F (Presets, LoadingLeavesTheFourInputSideParametersAlone)
{
    auto inFile = nonDefaultValues();
    const auto block = presetFileData ("Full", inFile);
    presetFolder().getChildFile ("Full.xml").replaceWithData (block.getData(), block.getSize());
    Processor p;
    ASSERT_EQ (p.presetManager.getUserPresetList(), juce::StringArray ("Full"));

    const std::map<juce::String, float> before { { "mono-input", 1.0f }, { "gate-threshold", -100.0f }, { "input-gain", 0.0f }, { "input-transpose", 0.0f } };

    ASSERT_TRUE (p.presetManager.loadPreset ("Full"));

    for (const auto& [id, value] : nonDefaultValues())
    {
        const auto excluded = before.count (id) > 0;
        EXPECT_NEAR (plain (p, id), excluded ? before.at (id) : value, 1e-4f) << id;
    }

    // A host state restores the same four.
    Processor other;
    setAll (other, inFile);
    ASSERT_TRUE (setHostState (p, hostState (other)));

    for (const auto& [id, value] : before)
        EXPECT_NEAR (plain (p, id), inFile[id], 1e-4f) << id;
}

TEST_F (Presets, SaveWhileModifiedWritesNothingAndOnlyIfNewKeepsAnExistingPreset)
{
    Processor p;
    setPlain (p, "cab-mix", 0.3f);
    ASSERT_TRUE (p.presetManager.presetWasModified.load());

    EXPECT_FALSE (p.presetManager.savePreset ("Lead", false));
    EXPECT_TRUE (filesInPresetFolder().isEmpty());
    EXPECT_EQ (p.presetManager.getCurrentPresetName(), "Default*");

    p.presetManager.presetWasModified = false;
    ASSERT_TRUE (p.presetManager.savePreset ("Lead", false));
    const auto first = fileBytes (presetFolder().getChildFile ("Lead.xml"));

    setPlain (p, "cab-mix", 0.8f);
    p.presetManager.presetWasModified = false;
    EXPECT_FALSE (p.presetManager.savePreset ("Lead", true));
    EXPECT_EQ (fileBytes (presetFolder().getChildFile ("Lead.xml")), first);
}

TEST_F (Presets, SavingAnExistingNameReplacesTheFileWholeAndKeepsOneEntry)
{
    Processor p;
    p.presetManager.savePreset ("Lead", false);
    const auto file = presetFolder().getChildFile ("Lead.xml");
    const auto oldBytes = fileBytes (file);

    // A reader of the old file keeps seeing the old, complete content: the new file is
    // written beside it and renamed over it, never truncated in place.
    juce::FileInputStream oldReader (file);
    ASSERT_TRUE (oldReader.openedOk());

    setPlain (p, "morvalden-gain", 9.5f);
    p.presetManager.presetWasModified = false;
    ASSERT_TRUE (p.presetManager.savePreset ("Lead", false));

    juce::MemoryBlock seenByOldReader;
    oldReader.readIntoMemoryBlock (seenByOldReader);
    EXPECT_EQ (seenByOldReader, oldBytes);

    EXPECT_NE (fileBytes (file), oldBytes);
    EXPECT_EQ (p.presetManager.getUserPresetList(), juce::StringArray ("Lead"));
    EXPECT_EQ (filesInPresetFolder(), juce::StringArray ("Lead.xml")); // no temporary file left behind

    setPlain (p, "morvalden-gain", 1.0f);
    ASSERT_TRUE (p.presetManager.loadPreset ("Lead"));
    EXPECT_NEAR (plain (p, "morvalden-gain"), 9.5f, 1e-4f);
}

TEST_F (Presets, DeleteRemovesTheCurrentPresetAndKeepsTheSound)
{
    Processor p;
    p.presetManager.savePreset ("Keep", false);
    p.presetManager.savePreset ("Lead", false);
    setPlain (p, "output-gain", 6.0f); // marked: "Lead*"

    ASSERT_TRUE (p.presetManager.deletePreset());
    EXPECT_EQ (p.presetManager.getUserPresetList(), juce::StringArray ("Keep"));
    EXPECT_EQ (filesInPresetFolder(), juce::StringArray ("Keep.xml"));
    EXPECT_EQ (p.presetManager.getCurrentPresetName(), "Default");
    EXPECT_FLOAT_EQ (plain (p, "output-gain"), 6.0f);

    // "Default" is never deleted, whatever is listed.
    EXPECT_FALSE (p.presetManager.deletePreset());
    EXPECT_EQ (filesInPresetFolder(), juce::StringArray ("Keep.xml"));
}

TEST_F (Presets, NamesThatWouldLeaveTheFolderOrMisleadAreRefusedAndWriteNothing)
{
    const char* refused[] = { "../MidiMap", "../../escape", "/tmp/x", "~/x", "~", ".hidden", "..", ".", "a/b", "a\\b",
                              "tab\tname", "line\nbreak", "bell\x07", "del\x7f", "", " lead", "lead ", "x*", "a:b",
                              "Presets/../../MidiMap",
                              // invisible characters that change how a name is shown: the right-to-left
                              // override, a zero-width space, an isolate, the byte-order mark, a soft
                              // hyphen, a C1 control, a tag and the line separator
                              "x\xe2\x80\xaelmx.exe", "zero\xe2\x80\x8bwidth", "iso\xe2\x81\xa6late",
                              "\xef\xbb\xbf"
                              "bom",
                              "soft\xc2\xadhyphen", "c1\xc2\x85", "tag\xf3\xa0\x80\x81",
                              "line\xe2\x80\xa8sep",
                              // the state without a preset, which could never be deleted again
                              "Default" };

    Processor p;
    p.presetManager.savePreset ("Lead", false);

    const auto before = everythingUnderHome();
    const auto tmpX = juce::File ("/tmp/x.xml");
    const auto tmpXExisted = tmpX.exists();

    for (const auto* name : refused)
    {
        SCOPED_TRACE (juce::String ("\"") + name + "\"");
        EXPECT_FALSE (p.presetManager.savePreset (juce::CharPointer_UTF8 (name), false));
        EXPECT_EQ (p.presetManager.getCurrentPresetName(), "Lead");
    }

    const auto tooLong = juce::String::repeatedString ("a", 201);
    EXPECT_FALSE (p.presetManager.savePreset (tooLong, false));

    EXPECT_EQ (everythingUnderHome(), before);
    EXPECT_EQ (tmpX.exists(), tmpXExisted);
    EXPECT_EQ (p.presetManager.getUserPresetList(), juce::StringArray ("Lead"));

    // Ordinary names, including dots inside, quotes and non-ASCII letters, are files of their own.
    const juce::StringArray accepted { "Clean 2", "a.b", "4x12\" Cab", juce::CharPointer_UTF8 ("R\xc3\xb6hre \xe2\x80\x93 Lead"),
                                       juce::CharPointer_UTF8 ("Crunch \xf0\x9f\x8e\xb8"), "Default 2",
                                       juce::String::repeatedString ("b", 200) };

    for (const auto& name : accepted)
    {
        SCOPED_TRACE (name);
        EXPECT_TRUE (p.presetManager.savePreset (name, false));
        EXPECT_TRUE (presetFolder().getChildFile (name + ".xml").existsAsFile());
    }

    EXPECT_EQ (p.presetManager.getUserPresetList().size(), 1 + accepted.size());
}

TEST_F (Presets, ACopiedPresetIsItsOwnFileWhateverNameItStores)
{
    // Lead is saved, then copied outside the program to "Lead copy.xml", which still stores the
    // name Lead. Loading the copy makes the copy current: saving writes the copy and deleting
    // removes the copy, while the original stays as it was.
    Processor p;
    auto& manager = p.presetManager;
    setPlain (p, "cab-mix", 0.2f);
    manager.presetWasModified = false;
    ASSERT_TRUE (manager.savePreset ("Lead", false));

    const auto original = presetFolder().getChildFile ("Lead.xml");
    const auto copy = presetFolder().getChildFile ("Lead copy.xml");
    ASSERT_TRUE (original.copyFileTo (copy));
    const auto originalBytes = fileBytes (original);

    Processor scanner; // a new instance scans the folder and shares the list
    ASSERT_EQ (sortedList (manager), juce::StringArray ("Lead", "Lead copy"));

    setPlain (p, "cab-mix", 0.9f);
    ASSERT_TRUE (manager.loadPreset ("Lead copy"));
    EXPECT_EQ (manager.getCurrentPresetName(), "Lead copy");
    EXPECT_NEAR (plain (p, "cab-mix"), 0.2f, 1e-4f);

    // Asking to save Lead only if it is new changes nothing, the current name included.
    EXPECT_FALSE (manager.savePreset ("Lead", true));
    EXPECT_EQ (manager.getCurrentPresetName(), "Lead copy");

    // The bar's save flow saves under the current name.
    setPlain (p, "cab-mix", 0.6f);
    manager.presetWasModified = false;
    ASSERT_TRUE (manager.savePreset (manager.getCurrentPresetNameWithoutMark(), false));
    EXPECT_EQ (fileBytes (original), originalBytes);
    EXPECT_EQ (xmlOf (fileBytes (copy))->getStringAttribute ("PresetName"), "Lead copy");

    ASSERT_TRUE (manager.deletePreset());
    EXPECT_FALSE (copy.exists());
    EXPECT_EQ (fileBytes (original), originalBytes);
    EXPECT_EQ (manager.getUserPresetList(), juce::StringArray ("Lead"));
}

TEST_F (Presets, AStoredNameIsReadButNeverTurnedIntoAFile)
{
    // Files renamed or made outside the program store names of other presets, of no preset, or
    // that could not be file names at all: each loads its sound under its own file name, and
    // loading writes nothing.
    const auto values = nonDefaultValues();

    for (const auto* stored : { "Original", "Other", "", "../MidiMap", "/tmp/x", ".hidden", "sub/dir", "Default" })
    {
        SCOPED_TRACE (stored);
        presetFolder().deleteRecursively();
        presetFolder().createDirectory();

        const auto block = presetFileData (stored, values);
        presetFolder().getChildFile ("Renamed.xml").replaceWithData (block.getData(), block.getSize());
        presetFolder().getChildFile ("Other.xml").replaceWithData (block.getData(), block.getSize());

        Processor p;
        const auto before = everythingUnderHome();
        ASSERT_TRUE (p.presetManager.loadPreset ("Renamed"));

        EXPECT_NEAR (plain (p, "morvalden-gain"), values.at ("morvalden-gain"), 1e-4f);
        EXPECT_EQ (p.presetManager.getCurrentPresetName(), "Renamed");
        EXPECT_EQ (sortedList (p.presetManager), juce::StringArray ("Other", "Renamed"));
        EXPECT_EQ (everythingUnderHome(), before);
    }
}

TEST_F (Presets, FilesThatAreNoPresetsLoadNothing)
{
    const auto good = presetFileData ("Big", nonDefaultValues());

    // A real preset holds about 1 KB; this one 100 KB.
    juce::MemoryBlock oversized (good);
    const std::string padding (100 * 1024, ' ');
    oversized.append (padding.data(), padding.size());

    const std::pair<const char*, juce::MemoryBlock> files[] = {
        { "Big", oversized },
        { "Empty", {} },
        { "Text", rawBlock ("<?xml version=\"1.0\"?><PARAMETERS PresetName=\"Text\"/>") },
        { "Garbage", rawBlock (std::string (300, '\x5a')) },
        { "Cut", juce::MemoryBlock (good.getData(), good.getSize() / 2) },
    };

    for (const auto& [name, bytes] : files)
    {
        const auto file = presetFolder().getChildFile (juce::String (name) + ".xml");
        file.create(); // replaceWithData would delete the file for empty content
        file.appendData (bytes.getData(), bytes.getSize());
    }

    presetFolder().getChildFile ("Folder.xml").createDirectory();

    Processor p;
    p.presetManager.savePreset ("Lead", false);
    setPlain (p, "cab-mix", 0.7f);
    const auto before = hostState (p);

    EXPECT_EQ (p.presetManager.getUserPresetList().size(), (int) std::size (files) + 1); // folders are not presets

    for (const auto& [name, bytes] : files)
    {
        SCOPED_TRACE (name);
        EXPECT_FALSE (p.presetManager.loadPreset (name));
        EXPECT_EQ (hostState (p), before);
        EXPECT_EQ (p.presetManager.getCurrentPresetName(), "Lead*");
    }

    EXPECT_FALSE (p.presetManager.loadPreset ("Not listed"));
    presetFolder().getChildFile ("Lead.xml").deleteFile();
    EXPECT_FALSE (p.presetManager.loadPreset ("Lead"));
    EXPECT_EQ (hostState (p), before);
}

TEST_F (Presets, OnlyRegularFilesAreListedOrOpened)
{
    // A named pipe would block whoever opens it until a writer comes, and a device file never
    // ends: neither is a preset, whether it is there when the folder is scanned or takes a
    // listed preset's place afterwards.
    Processor saver;
    saver.presetManager.savePreset ("Lead", false);
    saver.presetManager.savePreset ("Swapped", false);

    const auto pipe = presetFolder().getChildFile ("Pipe.xml");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (presetFolder().getChildFile ("Zero.xml"), true));

    Processor p;
    EXPECT_EQ (sortedList (p.presetManager), juce::StringArray ("Lead", "Swapped"));

    const auto swapped = presetFolder().getChildFile ("Swapped.xml");
    ASSERT_TRUE (swapped.deleteFile());
    ASSERT_EQ (::mkfifo (swapped.getFullPathName().toRawUTF8(), 0600), 0);

    setPlain (p, "cab-mix", 0.7f);
    const auto before = hostState (p);

    for (const auto* name : { "Swapped", "Pipe", "Zero" })
    {
        SCOPED_TRACE (name);
        auto load = std::async (std::launch::async, [&] { return p.presetManager.loadPreset (name); });

        // Only a failure waits the whole minute; a writer then releases the blocked reader.
        if (load.wait_for (std::chrono::seconds (60)) != std::future_status::ready)
        {
            ADD_FAILURE() << "opening the preset blocked";
            juce::FileOutputStream (presetFolder().getChildFile (juce::String (name) + ".xml"));
        }

        EXPECT_FALSE (load.get());
    }

    EXPECT_EQ (hostState (p), before);
    EXPECT_EQ (p.presetManager.getCurrentPresetName(), "Default*");
}

TEST_F (Presets, SteppingWrapsAroundTheList)
{
    Processor p;
    auto& manager = p.presetManager;

    EXPECT_EQ (manager.getSteppedPresetName (true), "");
    EXPECT_FALSE (manager.stepPreset (true));

    for (const auto* name : { "A", "B", "C" })
        manager.savePreset (name, false);

    ASSERT_EQ (manager.getUserPresetList(), juce::StringArray ("A", "B", "C"));

    struct Case
    {
        const char* current;
        bool modified;
        bool next;
        const char* expected;
    };
    const Case cases[] = {
        { "B", false, true, "C" },
        { "C", false, true, "A" },
        { "A", false, false, "C" },
        { "B", false, false, "A" },
        { "B", true, true, "C" },
        { "A", true, false, "C" },
        { "Zed", false, true, "A" },
        { "Zed", true, false, "C" },
        { "Default", false, true, "A" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.current) + (c.modified ? "*" : "") + (c.next ? " next" : " previous"));
        ASSERT_TRUE (setHostState (p, blockOf (juce::String ("<PARAMETERS PresetName=\"") + c.current
                                               + "\" presetWasModified=\"" + (c.modified ? "1" : "0") + "\"/>")));
        EXPECT_EQ (manager.getSteppedPresetName (c.next), juce::String (c.expected));

        ASSERT_TRUE (manager.stepPreset (c.next));
        EXPECT_EQ (manager.getCurrentPresetName(), juce::String (c.expected));
    }
}

TEST_F (Presets, OtherInstancesSeeChangesAtTheirNextScan)
{
    Processor first, second;

    first.presetManager.savePreset ("One", false);
    EXPECT_EQ (first.presetManager.getUserPresetList(), juce::StringArray ("One"));
    EXPECT_TRUE (second.presetManager.getUserPresetList().isEmpty());

    {
        Processor third; // scans the folder and shares what it finds
        EXPECT_EQ (third.presetManager.getUserPresetList(), juce::StringArray ("One"));
    }

    EXPECT_EQ (second.presetManager.getUserPresetList(), juce::StringArray ("One"));

    ASSERT_TRUE (second.presetManager.loadPreset ("One"));
    ASSERT_TRUE (second.presetManager.deletePreset());
    EXPECT_TRUE (second.presetManager.getUserPresetList().isEmpty());
    EXPECT_EQ (first.presetManager.getUserPresetList(), juce::StringArray ("One"));
    EXPECT_FALSE (first.presetManager.loadPreset ("One")); // the file is gone

    Processor fourth;
    EXPECT_TRUE (first.presetManager.getUserPresetList().isEmpty());
}

TEST_F (Presets, EveryInstanceListsByNameIgnoringCaseWithNumbersByValue)
{
    for (const auto* name : { "c", "Lead 10", "A", "b", "Lead 2" })
        ASSERT_TRUE (writeFileNamedByBytes (std::string (name) + ".xml", presetFileData (name, { { "cab-mix", 0.5f } })));

    const juce::StringArray inOrder { "A", "b", "c", "Lead 2", "Lead 10" };
    Processor first;
    EXPECT_EQ (first.presetManager.getUserPresetList(), inOrder);

    // A save takes its place in the order, in the instance that saved; the next scan (a new
    // instance) shows every instance the same list.
    first.presetManager.presetWasModified = false;
    ASSERT_TRUE (first.presetManager.savePreset ("Lead 3", false));
    ASSERT_TRUE (first.presetManager.savePreset ("a2", false));
    const juce::StringArray afterSaves { "A", "a2", "b", "c", "Lead 2", "Lead 3", "Lead 10" };
    EXPECT_EQ (first.presetManager.getUserPresetList(), afterSaves);

    Processor second;
    EXPECT_EQ (second.presetManager.getUserPresetList(), afterSaves);
    EXPECT_EQ (first.presetManager.getUserPresetList(), afterSaves);

    // Previous and next follow it, wrapping.
    auto& manager = second.presetManager;
    juce::StringArray stepped;

    for (int i = 0; i < afterSaves.size() + 1; ++i)
    {
        ASSERT_TRUE (manager.stepPreset (true));
        stepped.add (manager.getCurrentPresetName());
    }

    EXPECT_EQ (stepped, juce::StringArray ("A", "a2", "b", "c", "Lead 2", "Lead 3", "Lead 10", "A"));
    ASSERT_TRUE (manager.stepPreset (false));
    EXPECT_EQ (manager.getCurrentPresetName(), "Lead 10");
}

TEST_F (Presets, TenThousandPresetsAreListedFromTheFirstByName)
{
    const auto data = presetFileData ("p", { { "cab-mix", 0.5f } });
    juce::StringArray expected;

    for (int i = 0; i < 10000; ++i)
    {
        const auto name = "p" + juce::String (i).paddedLeft ('0', 6);
        expected.add (name);
        ASSERT_TRUE (writeFileNamedByBytes (name.toStdString() + ".xml", data));
    }

    Processor p;
    const auto listed = p.presetManager.getUserPresetList();
    ASSERT_EQ (listed.size(), 10000);
    EXPECT_EQ (listed[0], "p000000");
    EXPECT_EQ (listed, expected);
}

TEST_F (Presets, APresetWhoseFileNameIsNotUtf8LoadsAndIsDeletedThroughItsOwnFile)
{
    // Listed as text, with U+FFFD for the bytes that are not UTF-8; loading and deleting
    // reach the file through the bytes of its name.
    const std::string fileName = "bad\xf8\xf8utf8.xml";
    ASSERT_TRUE (writeFileNamedByBytes (fileName, presetFileData ("bad", { { "cab-mix", 0.3f } })));
    ASSERT_TRUE (writeFileNamedByBytes ("good.xml", presetFileData ("good", { { "cab-mix", 0.6f } })));

    Processor p;
    auto& manager = p.presetManager;
    const auto fffd = juce::String::charToString (0xfffd);
    const auto name = "bad" + fffd + fffd + "utf8";
    ASSERT_EQ (manager.getUserPresetList(), juce::StringArray (name, "good"));

    ASSERT_TRUE (manager.loadPreset (name));
    EXPECT_EQ (manager.getCurrentPresetName(), name);
    EXPECT_NEAR (plain (p, "cab-mix"), 0.3f, 1e-4f);
    EXPECT_TRUE (manager.hasUserPreset (name));

    // The name is kept in the host state as text, and finds the preset again after a restore.
    Processor restored;
    ASSERT_TRUE (setHostState (restored, hostState (p)));
    EXPECT_EQ (restored.presetManager.getCurrentPresetName(), name);
    EXPECT_TRUE (restored.presetManager.hasUserPreset (name));

    ASSERT_TRUE (manager.deletePreset());
    EXPECT_FALSE (existsInPresetFolder (fileName));
    EXPECT_TRUE (existsInPresetFolder ("good.xml"));
    EXPECT_EQ (manager.getUserPresetList(), juce::StringArray ("good"));
}

TEST_F (Presets, BuiltInPresetsAreLookedUpAmongTheEmbeddedResources)
{
    Processor p;
    setPlain (p, "cab-mix", 0.8f);
    const auto before = hostState (p);

    // This product embeds no presets: the lookup reports the resource name it tried and loads nothing.
    testing::internal::CaptureStdout();
    EXPECT_FALSE (p.presetManager.loadStockPresetFromBinary ("4x12 Cab-Lead's, \"Big\" & Co"));
    EXPECT_EQ (testing::internal::GetCapturedStdout(), "Error, can't get file - _4x12_CabLeads_Big__Co_xml\n");

    EXPECT_TRUE (p.presetManager.stockPresetNames.isEmpty());
    EXPECT_FALSE (p.presetManager.loadPreset ("Anything"));
    EXPECT_EQ (hostState (p), before);
}
