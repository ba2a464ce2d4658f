#include "tests/support/AllocationCounter.h"
#include "tests/framework/state/StateTestSupport.h"

#include <thread>

using namespace statetest;

namespace
{
    /** Runs f on a thread of its own, as the host's audio thread would. */
    template <typename Function>
    void onAnotherThread (Function&& f)
    {
        std::thread thread (std::forward<Function> (f));
        thread.join();
    }
}

class PresetBarHandOver : public PresetFolderTest
{};

TEST_F (PresetBarHandOver, MidiPresetActionsDoNothingWithoutABar)
{
    Processor p;
    p.presetManager.savePreset ("Lead", false);

    onAnotherThread ([&] {
        p.presetManager.switchPreset (true);
        p.presetManager.loadPresetFromName ("Lead");
    });

    // A bar that appears afterwards is not handed requests made before it existed: once a
    // later step has come through, it is the only thing the bar was handed.
    RecordingPresetBar bar (p.presetManager);
    onAnotherThread ([&] { p.presetManager.switchPreset (true); });
    EXPECT_EQ (bar.takeCallsOnceThereAre (1), juce::StringArray ("step:next"));
    EXPECT_EQ (p.presetManager.getCurrentPresetName(), "Lead");
}

TEST_F (PresetBarHandOver, AudioThreadRequestsReachTheBarOnTheMessageThread)
{
    Processor p;
    RecordingPresetBar bar (p.presetManager);

    onAnotherThread ([&] {
        p.presetManager.switchPreset (true);
        p.presetManager.switchPreset (true);
        p.presetManager.switchPreset (false);
        p.presetManager.loadPresetFromName ("Clean");
        p.presetManager.parameterChanged ("output-gain", 1.0f);
    });

    // The mark first, then the preset actions one by one in the order they were made.
    EXPECT_EQ (p.presetManager.getCurrentPresetName(), "Default*");
    EXPECT_EQ (bar.takeCallsOnceThereAre (5), juce::StringArray ({ "modified:Default*", "step:next", "step:next",
                                                                   "step:previous", "text:Clean" }));
}

TEST_F (PresetBarHandOver, AudioThreadEntriesNeitherAllocateNorWait)
{
    // The audio thread's way into the manager: host automation of every marking parameter (the
    // first change of each included), and the MIDI preset actions. They run while the message
    // thread holds every lock of the preset and state operations, as it does during a preset
    // load or save, and must come through without waiting for them and without allocating.
    Processor p;
    RecordingPresetBar bar (p.presetManager);
    auto& manager = p.presetManager;
    const juce::String name ("Clean");

    std::vector<juce::RangedAudioParameter*> marking;
    for (const auto& id : { "input-gain", "output-gain", "gate-threshold", "input-transpose", "stomp-on", "power-amp-on",
                            "cab-on", "power-amp-resonance", "power-amp-presence", "cab-mix" })
        marking.push_back (&parameter (p, id));

    juce::WaitableEvent finished;
    std::size_t allocations = 1;
    std::thread audio;

    {
        const juce::ScopedLock shared (StateAndPresetManager::getSharedResourcesLock());
        const juce::ScopedLock presets (manager.presetLock);
        const juce::ScopedLock state (manager.stateLock);

        audio = std::thread ([&] {
            {
                const AllocationCounter counter;

                for (int i = 0; i < 3; ++i)
                {
                    for (auto* parameter : marking)
                        parameter->setValueNotifyingHost (i % 2 == 0 ? 0.8f : 0.2f);

                    manager.switchPreset (i % 2 == 0);
                    manager.loadPresetFromName (name);
                }

                allocations = counter.count();
            }

            finished.signal();
        });

        // Only a failure waits the whole minute; the locks are released afterwards either way.
        EXPECT_TRUE (finished.wait (60000)) << "the audio thread waited for a lock the message thread held";
    }

    audio.join();
    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (manager.getCurrentPresetName(), "Default*");
}

TEST_F (PresetBarHandOver, PresetOperationsTellTheBar)
{
    Processor p;
    RecordingPresetBar bar (p.presetManager);
    auto& manager = p.presetManager;

    auto expectCallsAfter = [&] (auto&& action, const juce::StringArray& expected) {
        bar.takeCalls();
        action();
        EXPECT_EQ (bar.takeCallsOnceThereAre (expected.size()), expected);
    };

    expectCallsAfter ([&] { manager.savePreset ("Lead", false); }, { "list:Lead" });
    expectCallsAfter ([&] { manager.loadPreset ("Lead"); }, { "loaded:deletable", "finished" });
    expectCallsAfter ([&] { setPlain (p, "cab-mix", 0.3f); setPlain (p, "cab-mix", 0.4f); }, { "modified:Lead*", "undo" });
    expectCallsAfter ([&] { manager.deletePreset(); }, { "list:", "cleared" });

    // A host load, good or not, ends with the bar's refresh; a host thread's load is handed over too.
    expectCallsAfter ([&] { setHostState (p, blockOf ("<PARAMETERS PresetName=\"X\"/>")); }, { "finished" });
    expectCallsAfter ([&] { onAnotherThread ([&] { setHostState (p, blockOf ("broken")); }); }, { "finished" });
}

TEST_F (PresetBarHandOver, NothingReachesABarThatHasGone)
{
    Processor p;
    auto bar = std::make_unique<RecordingPresetBar> (p.presetManager);
    EXPECT_TRUE (p.presetManager.hasPresetManagerComponent());

    onAnotherThread ([&] { p.presetManager.switchPreset (true); });
    PresetBarInterface* gone = bar.get();
    bar.reset();
    EXPECT_FALSE (p.presetManager.hasPresetManagerComponent());

    // A late unregistration of the old bar leaves the new one in place.
    RecordingPresetBar current (p.presetManager);
    p.presetManager.clearPresetManagerComponent (gone);
    EXPECT_TRUE (p.presetManager.hasPresetManagerComponent());

    // Once a later step has come through, nothing else has reached the new bar (and nothing
    // the deleted one, which would crash).
    onAnotherThread ([&] { p.presetManager.switchPreset (false); });
    EXPECT_EQ (current.takeCallsOnceThereAre (1), juce::StringArray ("step:previous"));
}
