/*
 * Tests the MIDI map layer: the text and packed forms of MidiCode, the decoding of target ids into
 * actions, and MidiMapManager, which keeps bindings as attributes of one XML element in a file.
 * The store clears conflicting codes by family, never writes over a file it cannot read, keeps
 * bindings that other processes add, and must scale in proportion to the map's size.
 * TryReadWriteLock is checked at the end. The store is reached through
 * juce::SharedResourcePointer, so every Map alive at once is the same instance, and one created
 * after all have gone reads the file again.
 */
#include "tests/framework/midi/MidiTestSupport.h"

#include "bench/ThreadCpuTime.h"

#include <thread>

using namespace miditest;

namespace
{
    using Map = juce::SharedResourcePointer<MidiMapManager>;

    /** Binds each "id=code" in order, as learning them one after another would. */
    void learnAll (MidiMapManager& map, std::initializer_list<const char*> bindings)
    {
        // The id is the text before the first '=' and the code is the text after it.
        for (const juce::String binding : bindings)
            map.saveNewMidiCode (binding.upToFirstOccurrenceOf ("=", false, false),
                                 binding.fromFirstOccurrenceOf ("=", false, false));
    }
}

TEST (MidiCodes, AreWrittenInDecimalWithoutLeadingZerosAndSurviveTheHandOver)
{
    // Programs print as P and the number, controllers as C and the number, and triggers as C, the
    // controller, an underscore and the value, all in plain decimal. A default code prints as
    // empty.
    const std::pair<MidiCode, const char*> cases[] = {
        { MidiCode::program (0), "P0" },
        { MidiCode::program (5), "P5" },
        { MidiCode::program (127), "P127" },
        { MidiCode::controller (7), "C7" },
        { MidiCode::controller (20), "C20" },
        { MidiCode::controller (127), "C127" },
        { MidiCode::trigger (64, 127), "C64_127" },
        { MidiCode::trigger (64, 0), "C64_0" },
        { MidiCode::trigger (0, 9), "C0_9" },
        { MidiCode::trigger (127, 127), "C127_127" },
        { MidiCode {}, "" },
    };

    for (const auto& [code, text] : cases)
    {
        EXPECT_EQ (code.toString(), text);
        EXPECT_EQ (MidiCode::unpack (code.pack()), code) << text;
        // A packed value of zero marks exactly the invalid codes, so P0 and C0_9 must still pack
        // to non-zero values.
        EXPECT_EQ (code.pack() == 0, ! code.isValid()) << text;
    }
}

TEST (MidiTargets, AreDecodedIntoTheirActions)
{
    using Action = MidiTarget::Action;

    const auto previous = MidiTarget::fromId ("switch_preset_previous");
    const auto next = MidiTarget::fromId ("switch_preset_next");
    // "-_-" in a preset name decodes to a space, so "Clean-_-Lead" becomes "Clean Lead".
    const auto byName = MidiTarget::fromId ("set_preset_Clean-_-Lead");
    // The parameter id is the text before "_value_" and the number is the one after the last
    // "_value_", so "cab-mix_value_3_value_1" gives cab-mix and 1. A non-numeric value gives 0. A
    // bare parameter id, or a prefix in the wrong case, gives no action.
    const auto value = MidiTarget::fromId ("output-gain_value_-6");
    const auto notANumber = MidiTarget::fromId ("output-gain_value_loud");
    const auto lastValueCounts = MidiTarget::fromId ("cab-mix_value_3_value_1");
    const auto parameter = MidiTarget::fromId ("output-gain");
    const auto wrongCase = MidiTarget::fromId ("Set_Preset_Lead");

    EXPECT_EQ (previous.action, Action::previousPreset);
    EXPECT_EQ (next.action, Action::nextPreset);
    EXPECT_EQ (byName.action, Action::presetByName);
    EXPECT_EQ (byName.presetName, "Clean Lead");
    EXPECT_EQ (value.action, Action::parameterValue);
    EXPECT_EQ (value.valueParameterId, "output-gain");
    EXPECT_EQ (value.value, -6);
    EXPECT_EQ (notANumber.value, 0);
    EXPECT_EQ (lastValueCounts.valueParameterId, "cab-mix");
    EXPECT_EQ (lastValueCounts.value, 1);
    EXPECT_EQ (parameter.action, Action::none);
    EXPECT_EQ (wrongCase.action, Action::none);
}

class MidiMapStore : public MidiMapFileTest
{};

TEST_F (MidiMapStore, FirstRunCreatesAnEmptyMapFile)
{
    // Removing the whole folder makes the first store create both the folder and an empty root
    // element.
    mapFile().getParentDirectory().deleteRecursively();

    Map map;
    ASSERT_TRUE (mapFile().existsAsFile());
    EXPECT_FALSE (map->hasFileError());

    const auto xml = juce::XmlDocument::parse (mapFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Morvalden_MidiMap");
    EXPECT_EQ (xml->getNumAttributes(), 0);
    EXPECT_EQ (xml->getNumChildElements(), 0);

    const auto text = mapFile().loadFileAsString();
    // The file starts with a UTF-8 declaration ended by CR LF.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text;

    // An unbound id shows "---" and an unknown code maps to an empty id.
    EXPECT_EQ (map->getCodeStrFor ("output-gain"), "---");
    EXPECT_EQ (map->getParameterFor ("C20"), "");
}

TEST_F (MidiMapStore, BindingsAreWrittenInOrderAndReadBackByTheNextStore)
{
    {
        // The inner scope ends this store's life, so the Map below is a new instance that reads
        // back what was written.
        Map map;
        learnAll (*map, { "output-gain=C20", "cab-on=C64_127", "switch_preset_next=P5" });
        map->saveNewMidiCode ("output-gain", "C21"); // a change keeps the attribute's place

        EXPECT_EQ (attributesOnDisk(), juce::StringArray ({ "output-gain=C21", "cab-on=C64_127", "switch_preset_next=P5" }));
    }

    Map map;
    EXPECT_EQ (map->getSavedParameterIds(), juce::StringArray ({ "output-gain", "cab-on", "switch_preset_next" }));
    EXPECT_EQ (map->getCodeStrFor ("output-gain"), "C21");
    EXPECT_EQ (map->getParameterFor ("C21"), "output-gain");
    // After the change, the old code C20 no longer leads anywhere.
    EXPECT_EQ (map->getParameterFor ("C20"), "");
    EXPECT_EQ (map->getParameterFor ("C64_127"), "cab-on");
    EXPECT_EQ (map->getParameterFor ("P5"), "switch_preset_next");
}

TEST_F (MidiMapStore, DuplicatesAreClearedByFamily)
{
    struct Case
    {
        const char* what;
        std::initializer_list<const char*> before;
        const char* learn;
        std::initializer_list<const char*> unbound; // ids left without a code
        std::initializer_list<const char*> kept;    // "id=code" still bound
    };

    // Families are matched by controller number, not by text prefix: C7 takes C7_127 and C7_0 but
    // leaves C70 and C70_1 alone, and P1 leaves P10 alone.
    const Case cases[] = {
        { "a continuous code takes its controller's triggers, not those of other controllers",
          { "cab-on=C7_127", "stomp-on=C7_0", "power-amp-on=C70", "morvalden-boost=C70_1" },
          "output-gain=C7",
          { "cab-on", "stomp-on" },
          { "power-amp-on=C70", "morvalden-boost=C70_1", "output-gain=C7" } },
        { "a program code leaves longer program numbers alone",
          { "stomp-on=P10", "cab-on=P1" },
          "power-amp-on=P1",
          { "cab-on" },
          { "stomp-on=P10", "power-amp-on=P1" } },
        { "a trigger code takes its exact owner and the controller's continuous binding only",
          { "output-gain=C64", "cab-on=C64_127", "stomp-on=C64_0" },
          "power-amp-on=C64_127",
          { "output-gain", "cab-on" },
          { "stomp-on=C64_0", "power-amp-on=C64_127" } },
        { "re-learning a control frees its old code",
          { "output-gain=C1" },
          "output-gain=C2",
          {},
          { "output-gain=C2" } },
        { "a control learning its own code keeps it",
          { "output-gain=C1" },
          "output-gain=C1",
          {},
          { "output-gain=C1" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        // The bindings before are read from a file, so one controller can have a continuous
        // and trigger bindings at once, as only an edited file gives.
        juce::XmlElement before (MidiMapManager::getRootName());

        for (const juce::String binding : c.before)
            before.setAttribute (binding.upToFirstOccurrenceOf ("=", false, false),
                                 binding.fromFirstOccurrenceOf ("=", false, false));

        writeMapFile (before.toString());
        Map map;
        // The menus let the test check that cleared ids also show "---". The dynamic_cast skips
        // ids with no FakeMenu registered.
        FakeMenu menus[4];
        const char* menuIds[] = { "cab-on", "stomp-on", "output-gain", "power-amp-on" };

        for (int i = 0; i < 4; ++i)
            map->registerMenu (menuIds[i], &menus[i]);

        learnAll (*map, { c.learn });

        for (const juce::String id : c.unbound)
        {
            EXPECT_EQ (map->getCodeStrFor (id), "---") << id;
            // A cleared id stays in the file as an empty attribute.
            EXPECT_TRUE (attributesOnDisk().contains (id + "=")) << id;

            if (auto* menu = dynamic_cast<FakeMenu*> (map->getMenuFor (id)))
            {
                EXPECT_EQ (menu->text, "---") << id;
            }
        }

        for (const juce::String binding : c.kept)
        {
            const auto id = binding.upToFirstOccurrenceOf ("=", false, false);
            const auto code = binding.fromFirstOccurrenceOf ("=", false, false);
            EXPECT_EQ (map->getCodeStrFor (id), code) << binding;
            EXPECT_EQ (map->getParameterFor (code), id) << binding;
            EXPECT_TRUE (attributesOnDisk().contains (binding)) << binding;
        }
    }
}

TEST_F (MidiMapStore, ReLearningLeavesTheOldCodeWithoutTarget)
{
    Map map;
    learnAll (*map, { "output-gain=C1", "output-gain=C2" });
    EXPECT_EQ (map->getParameterFor ("C1"), "");
    EXPECT_EQ (map->getParameterFor ("C2"), "output-gain");
}

TEST_F (MidiMapStore, ClearingKeepsAnEmptyAttributeAndShowsNoCode)
{
    {
        Map map;
        FakeMenu menu;
        map->registerMenu ("output-gain", &menu);
        learnAll (*map, { "output-gain=C20" });

        map->clearMidiCode ("output-gain");
        // An id that was never bound is still written, as an empty attribute.
        map->clearMidiCode ("cab-on"); // never bound: its attribute is written empty

        EXPECT_EQ (menu.text, "---");
        EXPECT_EQ (map->getParameterFor ("C20"), "");
        EXPECT_EQ (attributesOnDisk(), juce::StringArray ({ "output-gain=", "cab-on=" }));
    }

    Map map;
    EXPECT_EQ (map->getCodeStrFor ("output-gain"), "---");
    EXPECT_EQ (map->getCodeStrFor ("cab-on"), "---");
}

TEST_F (MidiMapStore, AFileWithAnotherRootNameIsRead)
{
    // The root tag's name is not checked on reading. An empty attribute reads as unbound.
    writeMapFile ("<SomethingElse output-gain=\"C20\" cab-on=\"\"/>");

    Map map;
    EXPECT_FALSE (map->hasFileError());
    EXPECT_EQ (map->getParameterFor ("C20"), "output-gain");
    EXPECT_EQ (map->getCodeStrFor ("cab-on"), "---");
}

TEST_F (MidiMapStore, ABrokenFileLoadsNothingAndIsNeverOverwritten)
{
    // Plain text, a cut-off tag, an unclosed child element, an entity declared in a DOCTYPE and an
    // empty file all count as file errors.
    const char* broken[] = {
        "not xml at all",
        "<Morvalden_MidiMap output-gain=\"C20\" cab-on=\"C6", // cut off
        "<Morvalden_MidiMap output-gain=\"C20\"><x></Morvalden_MidiMap>",
        "<!DOCTYPE m [<!ENTITY a \"C20\">]><Morvalden_MidiMap output-gain=\"&a;\"/>",
        "",
    };

    for (const auto* content : broken)
    {
        SCOPED_TRACE (content);
        writeMapFile (content);
        const auto before = mapFile().loadFileAsString();

        // After an error nothing is loaded. Learning and clearing still change the bindings in
        // memory, but the file keeps its exact bytes.
        Map map;
        EXPECT_TRUE (map->hasFileError());
        EXPECT_EQ (map->getParameterFor ("C20"), "");

        // Learning still works while the store lives, in memory only.
        learnAll (*map, { "cab-on=C64_127" });
        map->clearMidiCode ("output-gain");
        EXPECT_EQ (map->getParameterFor ("C64_127"), "cab-on");
        EXPECT_EQ (mapFile().loadFileAsString(), before);
    }
}

TEST_F (MidiMapStore, AFileBrokenAfterLoadingIsNotOverwritten)
{
    writeMapFile ("<Morvalden_MidiMap output-gain=\"C20\"/>");
    Map map;
    ASSERT_FALSE (map->hasFileError());

    // Another program (or a half-finished edit) breaks the file while the store lives.
    writeMapFile ("<Morvalden_MidiMap output-gain=\"C20\" cab-on=\"C6");
    // The file is checked again at write time, so this learn changes memory but leaves the broken
    // bytes as they are.
    learnAll (*map, { "stomp-on=C64_127" });

    EXPECT_EQ (mapFile().loadFileAsString(), "<Morvalden_MidiMap output-gain=\"C20\" cab-on=\"C6");
    EXPECT_EQ (map->getParameterFor ("C64_127"), "stomp-on");

    // Once the file reads again, the next change writes everything the store knows.
    writeMapFile ("<Morvalden_MidiMap output-gain=\"C20\"/>");
    learnAll (*map, { "cab-on=C65_127" });
    // The bindings already in the file come first, followed by those learned while it was broken,
    // then the new one.
    EXPECT_EQ (attributesOnDisk(), juce::StringArray ({ "output-gain=C20", "stomp-on=C64_127", "cab-on=C65_127" }));
}

TEST_F (MidiMapStore, BindingsAddedToTheFileByAnotherProgramAreKept)
{
    Map map;
    learnAll (*map, { "output-gain=C20" });

    // Another host process writes a binding of its own.
    writeMapFile ("<Morvalden_MidiMap output-gain=\"C20\" cab-mix=\"C30\"/>");
    learnAll (*map, { "cab-on=C64_127" });

    // The store's own bindings are written first, and ids found only in the file are added after
    // them.
    EXPECT_EQ (attributesOnDisk(), juce::StringArray ({ "output-gain=C20", "cab-on=C64_127", "cab-mix=C30" }));
}

TEST_F (MidiMapStore, IdsThatAreNoAttributeNamesWorkInMemoryButAreNeverWritten)
{
    // Ids containing '&', brackets, non-ASCII letters, quotes, angle brackets, '=', '/' or a tab
    // are rejected as attribute names. They can be bound in memory, but the file keeps no
    // attributes at all.
    const char* ids[] = {
        "set_preset_Rock-_-&-_-Roll",
        "set_preset_(Lead)",
        "set_preset_Cr\xc3\xa8me",
        "set_preset_a\"b",
        "set_preset_a<b>",
        "set_preset_a=b",
        "set_preset_a/b",
        "set_preset_a\tb",
    };

    Map map;
    int controller = 1;

    for (const auto* raw : ids)
    {
        const auto id = juce::String (juce::CharPointer_UTF8 (raw));
        SCOPED_TRACE (id);
        EXPECT_FALSE (MidiMapManager::isValidAttributeName (id));

        const auto code = "C" + juce::String (controller++) + "_127";
        map->saveNewMidiCode (id, code);
        EXPECT_EQ (map->getParameterFor (code), id);
        EXPECT_EQ (map->getCodeStrFor (id), code);

        const auto xml = juce::XmlDocument::parse (mapFile());
        ASSERT_NE (xml, nullptr) << mapFile().loadFileAsString();
        EXPECT_EQ (xml->getNumAttributes(), 0);
    }

    for (const auto* valid : { "set_preset_Clean-_-Lead", "output-gain", "a:b.c", "set_preset_2024" })
        EXPECT_TRUE (MidiMapManager::isValidAttributeName (valid)) << valid;

    // The ids accepted include letters, digits, '-', '_', ':' and '.'. The empty id is rejected.
    EXPECT_FALSE (MidiMapManager::isValidAttributeName (""));
}

TEST_F (MidiMapStore, ALargeMapNeitherHoldsUpThePluginNorIsWrittenOver)
{
    // count distinct three-character ids, in descending order (each new name goes to the front
    // of JUCE's sorted pool of names, the parser's slowest case), between two real bindings;
    // padded with blanks to at least bytes.
    auto mapOf = [] (int count, size_t bytes = 0) {
        // Names are a letter followed by two base-62 digits, which allows up to 52 × 62 × 62 =
        // 199,888 distinct ids, more than either case uses.
        const std::string first = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
        const std::string rest = "0123456789" + first;
        const auto restSize = (int) rest.size();

        std::string text = "<Morvalden_MidiMap output-gain=\"C20\"";
        text.reserve (bytes);

        for (int i = count; --i >= 0;)
            text += std::string (" ") + first[(size_t) (i / (restSize * restSize))] + rest[(size_t) (i / restSize % restSize)]
                    + rest[(size_t) (i % restSize)] + "=\"\"";

        text += " cab-on=\"C64_127\"";

        // Spaces pad the text so that, with the closing "/>", it is exactly bytes long.
        if (text.size() + 2 < bytes)
            text.append (bytes - 2 - text.size(), ' ');

        return text + "/>";
    };

    struct Case
    {
        const char* what;
        int ids;
        std::string text;
        bool read;
    };

    // Each empty id adds 7 bytes, for example ` Ab9=""`. The root tag, the two bindings and the
    // closing take 55 of the 60 bytes kept back, so densest ids still fit within maxFileBytes.
    const auto densest = (int) (MidiMapManager::maxFileBytes - 60) / 7;
    // The 1 MiB map is expected to be refused whole.
    const Case cases[] = {
        { "as many ids as the largest map read holds", densest, mapOf (densest, MidiMapManager::maxFileBytes), true },
        { "130,000 ids in 1 MB", 130000, mapOf (130000, 1 << 20), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        writeMapFile (c.text);

        auto processor = std::make_unique<MidiTestProcessor>();
        Map map;
        EXPECT_EQ (map->hasFileError(), ! c.read);
        // A map that is read reports every id, the empty ones included, plus its two bindings. A
        // refused map reports none.
        EXPECT_EQ (map->getSavedParameterIds().size(), c.read ? c.ids + 2 : 0);
        EXPECT_EQ (map->getParameterFor ("C20"), c.read ? "output-gain" : "");
        EXPECT_EQ (map->getParameterFor ("C64_127"), c.read ? "cab-on" : "");

        // A learn is written into a map that was read, and never over one that was not.
        learnAll (*map, { "stomp-on=C65_127" });

        const auto onDisk = mapFile().loadFileAsString();
        // A refused file is left byte for byte, and a read one gains the new binding.
        EXPECT_EQ (onDisk.toStdString() == c.text, ! c.read);
        EXPECT_EQ (onDisk.contains ("stomp-on=\"C65_127\""), c.read);
    }

    // Opening the store, learning a binding and closing it take time in proportion to the
    // map's size, whatever the machine's speed: a map eight times larger costs at most 20 times
    // as much (8 in proportion, 64 if each id walked the list of ids). The least of a few runs
    // of this thread's processor time leaves out other work on the machine. The larger map's
    // names stay in JUCE's pool meanwhile, so neither run pays for filing them there.
    const auto secondsFor = [] (const std::string& text) {
        // Each timing covers reading the file, one learn with its write, and tearing down the
        // store.
        writeMapFile (text);
        const auto start = threadCpuSeconds();
        {
            Map map;
            learnAll (*map, { "stomp-on=C65_127" });
        }
        return threadCpuSeconds() - start;
    };

    const auto larger = mapOf (densest / 2), smaller = mapOf (densest / 16);
    const auto namesHeld = juce::parseXML (larger);
    ASSERT_NE (namesHeld, nullptr);

    // Keeping the least of three runs for each size drops time lost to other work.
    auto largerSeconds = std::numeric_limits<double>::max(), smallerSeconds = largerSeconds;

    for (int run = 0; run < 3; ++run)
    {
        smallerSeconds = std::min (smallerSeconds, secondsFor (smaller));
        largerSeconds = std::min (largerSeconds, secondsFor (larger));
    }

    // The larger map holds eight times the ids of the smaller one.
    EXPECT_LT (largerSeconds, 20.0 * smallerSeconds)
        << densest / 2 << " ids: " << juce::String (1000.0 * largerSeconds, 1) << " ms, " << densest / 16
        << " ids: " << juce::String (1000.0 * smallerSeconds, 1) << " ms";
}

TEST_F (MidiMapStore, MenusAreShownCodesAndForgottenWhenTheyGo)
{
    Map map;
    auto first = std::make_unique<FakeMenu>();
    FakeMenu second;

    map->registerMenu ("set_preset_A", first.get());
    // Registering the same menu under a new id moves it there. After the menu is deleted, both ids
    // answer nullptr, and registering the same pair twice changes nothing.
    map->registerMenu ("set_preset_B", first.get()); // re-keyed when the preset changes
    map->registerMenu ("output-gain", &second);
    map->registerMenu ("output-gain", &second);

    EXPECT_EQ (map->getMenuFor ("set_preset_A"), first.get());
    first.reset();
    EXPECT_EQ (map->getMenuFor ("set_preset_A"), nullptr);
    EXPECT_EQ (map->getMenuFor ("set_preset_B"), nullptr);
    EXPECT_EQ (map->getMenuFor ("output-gain"), &second);

    // A code taken by another id resets the menus that still exist, and only those.
    learnAll (*map, { "set_preset_B=P1", "output-gain=C1", "stomp-on=P1", "cab-mix=C1" });
    // P1 is taken from set_preset_B, whose menu is gone, and C1 from output-gain, whose menu is
    // reset to "---".
    EXPECT_EQ (second.text, "---");
}

TEST (TryReadWriteLockTest, ReadersNeverWaitAndWritersWaitForReaders)
{
    TryReadWriteLock lock;

    ASSERT_TRUE (lock.tryEnterRead());
    ASSERT_TRUE (lock.tryEnterRead());

    std::atomic<bool> writing { false }, mayLeave { false };
    std::thread writer ([&] {
        // The writer waits for the two readers already inside, then holds the lock until told to
        // leave.
        const TryReadWriteLock::ScopedWrite w (lock);
        writing = true;

        while (! mayLeave.load())
            std::this_thread::yield();
    });

    // Once the writer has announced itself, new readers stay out, while the writer waits for
    // the two readers inside.
    while (lock.tryEnterRead())
    {
        lock.exitRead();
        std::this_thread::yield();
    }

    // The loop runs until a read is refused, which shows the writer has announced itself. It is
    // still not writing while two readers remain inside.
    EXPECT_FALSE (writing.load());

    // Releasing both readers lets the writer in.
    lock.exitRead();
    lock.exitRead();

    while (! writing.load())
        std::this_thread::yield();

    // ...and keeps new readers out while it writes.
    EXPECT_FALSE (lock.tryEnterRead());
    mayLeave = true;
    writer.join();
    // Once the writer has left, reading works again.
    EXPECT_TRUE (lock.tryEnterRead());
    lock.exitRead();
}
