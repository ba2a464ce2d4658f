#include "tests/framework/state/StateTestSupport.h"
#include "tests/support/HiddenNesting.h"
#include "tests/support/SmallStackThread.h"

#include <future>
#include <random>
#include <thread>

using namespace statetest;

namespace
{
    juce::MemoryBlock randomBytes (std::mt19937& random, size_t size)
    {
        juce::MemoryBlock block (size);

        for (size_t i = 0; i < size; ++i)
            block[i] = (char) random();

        return block;
    }

    /** Random bytes behind a correct magic number and a plausible length, so they reach the parser. */
    juce::MemoryBlock randomBehindHeader (std::mt19937& random, size_t size)
    {
        auto text = randomBytes (random, size);
        juce::MemoryBlock block;
        juce::MemoryOutputStream out (block, false);
        out.writeInt (0x21324356);
        out.writeInt ((int) (random() % (size + 16)));
        out << text;
        out.flush();
        return block;
    }

    /** Hands check a run of blocks of random bytes, half of them behind a correct header. */
    template <typename Check>
    void feedRandomBlocks (std::mt19937& random, int count, Check&& check)
    {
        for (int i = 0; i < count; ++i)
            check (randomBytes (random, random() % 2048), "random bytes");

        for (int i = 0; i < count; ++i)
            check (randomBehindHeader (random, random() % 2048), "random text");
    }

    /** The text of a good block with a few edits that keep it looking like XML: spans cut out
        or repeated, and characters that matter to XML put in. */
    juce::MemoryBlock mutatedText (std::mt19937& random, const juce::String& text)
    {
        auto bytes = text.toStdString();
        const char specials[] = { '<', '>', '/', '"', '=', '&', ';', '!', '?', '-', '1', 'e', ' ', '\0', '\xc3', '\xff' };
        const int edits = 1 + (int) (random() % 4);

        for (int e = 0; e < edits && ! bytes.empty(); ++e)
        {
            const auto at = random() % bytes.size();
            const auto span = 1 + random() % 24;

            switch (random() % 3)
            {
                case 0:
                    bytes.erase (at, span);
                    break;
                case 1:
                    bytes.insert (at, bytes.substr (at, span));
                    break;
                default:
                    bytes.insert (bytes.begin() + (long) at, specials[random() % sizeof (specials)]);
                    break;
            }
        }

        return blockOfBytes (bytes);
    }

    /** What any state the processor accepted must satisfy: every parameter finite and in range. */
    void expectSaneParameters (Processor& p)
    {
        for (auto* param : p.getParameters())
        {
            const auto value = param->getValue();
            ASSERT_TRUE (std::isfinite (value) && value >= 0.0f && value <= 1.0f) << param->getName (64);
        }

        EXPECT_GE (p.presetManager.lastUIWidth.load(), 1000);
        EXPECT_LE (p.presetManager.lastUIWidth.load(), 4000);
        EXPECT_GE (p.presetManager.lastUIHeight.load(), 565);
        EXPECT_LE (p.presetManager.lastUIHeight.load(), 2260);
    }

    void moveAwayFromDefaultsForFuzzing (Processor& p)
    {
        setAll (p, nonDefaultValues());
        ASSERT_TRUE (setHostState (p, blockOf ("<PARAMETERS PresetName=\"Lead\" presetWasModified=\"1\" "
                                               "lastUIWidth=\"1700\" lastUIHeight=\"960\"/>")));
    }
}

class StateFuzz : public PresetFolderTest
{};

TEST_F (StateFuzz, HostStatesOfRandomCutAndEditedBytes)
{
    Processor p;
    moveAwayFromDefaultsForFuzzing (p);
    const auto good = hostState (p);
    const auto goodText = textOf (good);
    std::mt19937 random (20240);
    int accepted = 0;

    auto expectRefused = [&] (const juce::MemoryBlock& block, const char* what) {
        const auto applied = setHostState (p, block);

        if (applied || hostState (p) != good)
        {
            ADD_FAILURE() << what << " of " << block.getSize() << " bytes was applied";
            setHostState (p, good);
        }
    };

    feedRandomBlocks (random, 800, expectRefused);

    // Every cut of the block: only a cut that keeps the whole text may load, and it loads the same state.
    for (size_t length = 0; length < good.getSize(); ++length)
    {
        const juce::MemoryBlock cut (good.getData(), length);
        const auto applied = setHostState (p, cut);
        EXPECT_EQ (hostState (p), good) << "cut to " << length;
        EXPECT_TRUE (! applied || length >= good.getSize() - 1) << "cut to " << length;
    }

    // Edited text may be another valid state; whatever is accepted must be sane.
    for (int i = 0; i < 1500; ++i)
    {
        if (setHostState (p, mutatedText (random, goodText)))
        {
            ++accepted;
            expectSaneParameters (p);
        }

        ASSERT_TRUE (setHostState (p, good));
    }

    EXPECT_EQ (hostState (p), good);
    EXPECT_GT (accepted, 0); // the edits do reach the parameter loop
}

TEST_F (StateFuzz, PresetFilesOfRandomCutAndEditedBytes)
{
    const auto fuzzFile = presetFolder().getChildFile ("Fuzz.xml");
    fuzzFile.create();

    Processor p;
    setAll (p, nonDefaultValues());
    p.presetManager.presetWasModified = false;
    ASSERT_TRUE (p.presetManager.savePreset ("Good", false));
    juce::MemoryBlock good;
    presetFolder().getChildFile ("Good.xml").loadFileAsData (good);

    setPlain (p, "morvalden-gain", 1.2f);
    setPlain (p, "cab-mix", 0.66f);
    const auto before = hostState (p);
    std::mt19937 random (777);

    auto load = [&] (const juce::MemoryBlock& bytes) {
        fuzzFile.replaceWithData (bytes.getData(), bytes.getSize());
        return p.presetManager.loadPreset ("Fuzz");
    };

    auto expectRefused = [&] (const juce::MemoryBlock& bytes, const char* what) {
        if (load (bytes) || hostState (p) != before)
        {
            ADD_FAILURE() << what << " of " << bytes.getSize() << " bytes was loaded";
            setHostState (p, before);
        }
    };

    feedRandomBlocks (random, 300, expectRefused);

    for (size_t length = 0; length + 1 < good.getSize(); ++length)
        expectRefused (juce::MemoryBlock (good.getData(), length), "cut file");

    for (int i = 0; i < 500; ++i)
    {
        if (load (mutatedText (random, textOf (good))))
            expectSaneParameters (p);

        ASSERT_TRUE (setHostState (p, before));
    }

    EXPECT_EQ (hostState (p), before);
}

TEST_F (StateFuzz, NestingHiddenFromATagReaderNeverLoads)
{
    const auto craftedFile = presetFolder().getChildFile ("Crafted.xml");
    ASSERT_TRUE (craftedFile.create());

    Processor p;
    moveAwayFromDefaultsForFuzzing (p);
    const auto before = hostState (p);

    // Deep enough to overflow any thread's stack in JUCE's recursive parser, and within the
    // size a host state or a preset file may have. Loaded on the small stack a host may give,
    // so a parser that followed the nesting ends the test program on any machine.
    for (const auto& [hidingPlace, text] : hiddennesting::documents (hiddennesting::levelsPastAnyStack))
    {
        SCOPED_TRACE (hidingPlace);
        const auto block = blockOfBytes (text);
        ASSERT_LT (block.getSize(), StateAndPresetManager::maxStateBytes);
        ASSERT_TRUE (craftedFile.replaceWithData (block.getData(), block.getSize()));

        bool loadedAsHostState = true, loadedAsPreset = true;

        ASSERT_TRUE (testhelpers::runOnThreadWithStack (testhelpers::smallHostStackBytes, [&] {
            loadedAsHostState = setHostState (p, block);
            loadedAsPreset = p.presetManager.loadPreset ("Crafted");
        }));

        EXPECT_FALSE (loadedAsHostState);
        EXPECT_FALSE (loadedAsPreset);
        EXPECT_EQ (hostState (p), before);
    }
}

TEST_F (StateFuzz, ThreadsSavingLoadingAndScanningAtOnceNeverDeadlock)
{
    Processor p;
    RecordingPresetBar bar (p.presetManager);
    auto& manager = p.presetManager;

    for (const auto* name : { "A", "B", "C" })
    {
        manager.presetWasModified = false;
        manager.savePreset (name, false);
    }

    const auto good = hostState (p);
    std::atomic<bool> stop { false }, finished { false };
    std::atomic<int> hostRounds { 0 }, instanceRounds { 0 }, audioRounds { 0 };

    // A deadlock would otherwise hang the test program until the test driver kills it. Five
    // minutes: far beyond what the rounds below take on a loaded machine, so only a deadlock ends here.
    std::thread watchdog ([&] {
        for (int i = 0; i < 3000 && ! finished.load(); ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (100));

        if (! finished.load())
        {
            std::fprintf (stderr, "threads stuck: the locks were taken in conflicting orders\n");
            std::_Exit (1);
        }
    });

    // The host saves and restores state on its own thread, other instances come and go (each
    // scans the folder and refreshes every manager), and the audio thread automates and sends
    // MIDI preset actions, all while the message thread works with presets.
    auto hostThread = std::async (std::launch::async, [&] {
        while (! stop.load())
        {
            juce::MemoryBlock state;
            p.getStateInformation (state);
            p.setStateInformation (state.getData(), (int) state.getSize());
            p.setStateInformation (good.getData(), (int) good.getSize());
            ++hostRounds;
        }
    });

    auto instances = std::async (std::launch::async, [&] {
        while (! stop.load())
        {
            Processor other;
            ++instanceRounds;
        }
    });

    auto audioThread = std::async (std::launch::async, [&] {
        for (int i = 0; ! stop.load(); ++i)
        {
            setPlain (p, i % 2 == 0 ? "output-gain" : "morvalden-gain", (float) (i % 10));
            manager.switchPreset (i % 3 == 0);
            ++audioRounds;
            std::this_thread::yield();
        }
    });

    // However loaded the machine, the message thread goes on until every other thread has
    // done its share of rounds alongside it.
    auto everyoneHasWorked = [&] (int i) {
        return i >= 100 && hostRounds.load() >= 20 && instanceRounds.load() >= 5 && audioRounds.load() >= 1000;
    };

    for (int i = 0; ! everyoneHasWorked (i); ++i)
    {
        manager.presetWasModified = false;
        manager.savePreset ("Temp" + juce::String (i % 5), false);
        manager.loadPreset ("Temp" + juce::String ((i + 2) % 5));
        manager.stepPreset (i % 2 == 0);
        manager.deletePreset();
        testhelpers::pumpMessages (1);
    }

    stop = true;

    for (auto* task : { &hostThread, &instances, &audioThread })
        task->wait();

    finished = true;
    watchdog.join();

    ASSERT_TRUE (testhelpers::deliverPostedMessages());

    for (const auto& call : bar.takeCalls())
        ASSERT_FALSE (call.startsWith ("off message thread")) << call;

    EXPECT_TRUE (setHostState (p, good));
}

TEST_F (StateFuzz, AHostSaveOnAnotherThreadWaitsWhileTheBarUndoesOrRedoesAStep)
{
    // A host's save hands the parameters' latest values to the tree through the undo history,
    // on whatever thread the host saves on; the bar's undo and redo walk the same history on
    // the message thread. Were both at work at once, the history would be torn (seen as a
    // crash now and then when a host saved while undo was pressed). So while a step is undone
    // or redone, the lock a save takes is held: a host thread finds it taken.
    Processor p;
    auto& manager = p.presetManager;

    manager.undoManager.beginNewTransaction();
    setPlain (p, "output-gain", 3.0f);
    juce::MemoryBlock saved;
    p.getStateInformation (saved); // hands the new value to the tree: one step to undo

    struct Probe final : juce::ValueTree::Listener
    {
        std::function<void()> onChange;
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { onChange(); }
    };

    int changes = 0, savesThatCouldStart = 0;
    Probe probe;
    probe.onChange = [&] {
        ++changes;
        std::async (std::launch::async, [&] {
            if (manager.stateLock.tryEnter())
            {
                ++savesThatCouldStart;
                manager.stateLock.exit();
            }
        }).wait();
    };

    manager.apvts.state.addListener (&probe);
    EXPECT_TRUE (manager.undo());
    EXPECT_TRUE (manager.redo());
    manager.apvts.state.removeListener (&probe);

    EXPECT_GE (changes, 2);
    EXPECT_EQ (savesThatCouldStart, 0);
}
