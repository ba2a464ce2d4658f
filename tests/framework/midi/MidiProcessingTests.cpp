/*
 * Tests of MIDI handling: a MidiTestProcessor or Processor is fed MIDI through processBlock while
 * a MidiLearnController on the test's message thread starts, cancels, clears and completes learns.
 * The audio side reports a learned code and clears learnContinuous or learnCommand. The learn's
 * completion runs only when messages are pumped, and only then is the code stored, shown on the
 * FakeMenu and written to the map file. Mapped codes are checked from a written map file or from
 * codes saved straight into the store. The last two tests run processBlock on a second thread, to
 * count allocations and to race learning against mapping.
 */
#include "tests/support/AllocationCounter.h"
#include "tests/framework/midi/MidiTestSupport.h"

#include <thread>

using namespace miditest;

namespace
{
    /** The framework processor on its own, to run its generic block road. */
    struct FrameworkProcessor : VanticLegacyUpdatedProcessor
    {
        // Supplies no editor, so only the base processor's own processBlock is exercised.
        juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    };

    /** Counts the change gestures of one parameter. */
    struct GestureCounter : juce::AudioProcessorParameter::Listener
    {
        // Registers on construction and unregisters on destruction, so a counter built inside a
        // loop body starts each pass at zero.
        explicit GestureCounter (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
        ~GestureCounter() override { parameter.removeListener (this); }

        void parameterValueChanged (int, float) override {}
        // A balanced gesture leaves begun and ended both at 1.
        void parameterGestureChanged (int, bool starting) override { (starting ? begun : ended)++; }

        juce::AudioProcessorParameter& parameter;
        // Atomic, so the counts can be read whichever thread made the callbacks.
        std::atomic<int> begun { 0 }, ended { 0 };
    };

    /** Learns one code for id through the block road and the message loop, as the editor
        would: start the learn, play the messages, let the completion run. */
    juce::String learn (MidiTestProcessor& p, MidiLearnController& learner, const juce::String& id,
                        std::initializer_list<juce::MidiMessage> messages, FakeMenu& menu)
    {
        // EXPECT rather than ASSERT, because the helper must still return a string for the caller
        // to compare.
        EXPECT_TRUE (learner.controllerMidiLearnStarted (p.apvts, id, &menu));
        p.play (messages);
        // The completion runs only on the message thread, so messages are pumped until the learner
        // reports it is no longer learning.
        EXPECT_TRUE (testhelpers::pumpMessagesUntil ([&] { return ! learner.isLearning(); }));
        return learner.getMidiMap().getCodeStrFor (id);
    }
}

// Each test starts with no map file, through MidiMapFileTest::SetUp.
class MidiProcessing : public MidiMapFileTest
{};

TEST_F (MidiProcessing, AKnobLearnedFromController20FollowsItAcrossItsRange)
{
    MidiTestProcessor p;
    MidiLearnController learner (p.midiMessageProcessor);
    FakeMenu menu;
    auto* gain = p.apvts.getParameter (OUTPUT_GAIN_ID);

    ASSERT_TRUE (learner.controllerMidiLearnStarted (p.apvts, OUTPUT_GAIN_ID, &menu));
    // A knob starts a continuous learn, so only learnContinuous is raised.
    EXPECT_FALSE (p.midiMessageProcessor.learnCommand.load());
    EXPECT_TRUE (p.midiMessageProcessor.learnContinuous.load());

    // The learning message itself moves nothing.
    p.play ({ cc (20, 5, 3) });
    EXPECT_FLOAT_EQ (p.plainValue (OUTPUT_GAIN_ID), 0.0f);
    // The audio side drops the flag once it has reported the controller.
    EXPECT_FALSE (p.midiMessageProcessor.learnContinuous.load());

    // The completion runs on the message thread.
    EXPECT_TRUE (attributesOnDisk().isEmpty());
    ASSERT_TRUE (testhelpers::pumpMessagesUntil ([&] { return ! learner.isLearning(); }));

    // A continuous code carries no value: "C20", not "C20_3".
    EXPECT_EQ (attributesOnDisk(), juce::StringArray ({ "output-gain=C20" }));
    EXPECT_EQ (menu.text, "C20");
    EXPECT_EQ (menu.learnsEnded, 1);
    // The done flag is taken once: the second call finds it already consumed.
    EXPECT_TRUE (learner.takeLearnDone());
    EXPECT_FALSE (learner.takeLearnDone());
    EXPECT_FALSE (learner.isLearning());

    // Controller value to expected normalised value, value / 127; for example 64 gives about
    // 0.504.
    const std::pair<int, float> values[] = { { 0, 0.0f }, { 64, 64.0f / 127.0f }, { 127, 1.0f } };

    for (const auto& [value, normalised] : values)
    {
        GestureCounter gestures (*gain);
        // The channel is 1 + value % 16: 1 for 0 and 64, 16 for 127.
        p.play ({ cc (20, value, 1 + value % 16) }); // any channel
        // Compared through a round trip, so that any snapping the parameter's range applies is
        // allowed for.
        EXPECT_FLOAT_EQ (p.normalisedValue (OUTPUT_GAIN_ID), gain->convertTo0to1 (gain->convertFrom0to1 (normalised)));
        EXPECT_NEAR (p.plainValue (OUTPUT_GAIN_ID), gain->convertFrom0to1 (normalised), 1.0e-4f);
        // Each handled message wraps its change in exactly one begin/end gesture.
        EXPECT_EQ (gestures.begun.load(), 1);
        EXPECT_EQ (gestures.ended.load(), 1);
    }

    // The last value, 127, leaves the gain at the top of its range.
    EXPECT_FLOAT_EQ (p.plainValue (OUTPUT_GAIN_ID), 12.0f);
}

TEST_F (MidiProcessing, ASwitchLearnedWhilePressedTogglesOnPressOnly)
{
    MidiTestProcessor p;
    MidiLearnController learner (p.midiMessageProcessor);
    FakeMenu menu;

    // A switch learned from a pressed controller keeps the value in its code: "C64_127".
    EXPECT_EQ (learn (p, learner, CAB_ON.id, { cc (64, 127) }, menu), "C64_127");
    EXPECT_EQ (attributesOnDisk(), juce::StringArray ({ "cab-on=C64_127" }));
    EXPECT_EQ (p.plainValue (CAB_ON.id), 1.0f);

    // Only value 127 matches C64_127, so each press toggles the switch and the release at value 0
    // does nothing.
    p.play ({ cc (64, 127) });
    EXPECT_EQ (p.plainValue (CAB_ON.id), 0.0f);
    p.play ({ cc (64, 0) });
    EXPECT_EQ (p.plainValue (CAB_ON.id), 0.0f);
    p.play ({ cc (64, 127) });
    EXPECT_EQ (p.plainValue (CAB_ON.id), 1.0f);
}

TEST_F (MidiProcessing, AProgramChangeIsLearnedForASwitchAndTogglesIt)
{
    MidiTestProcessor p;
    MidiLearnController learner (p.midiMessageProcessor);
    FakeMenu menu;

    // A program change is learned as "P" plus its number.
    EXPECT_EQ (learn (p, learner, STOMP_BOOST.id, { pc (5) }, menu), "P5");
    EXPECT_EQ (attributesOnDisk(), juce::StringArray ({ "morvalden-boost=P5" }));

    // Played on channel 9, it still matches P5 and toggles the switch on, then off again.
    p.play ({ pc (5, 9) });
    EXPECT_EQ (p.plainValue (STOMP_BOOST.id), 1.0f);
    p.play ({ pc (5) });
    EXPECT_EQ (p.plainValue (STOMP_BOOST.id), 0.0f);
}

TEST_F (MidiProcessing, LearnsWaitForTheRightKindOfMessage)
{
    MidiTestProcessor p;
    MidiLearnController learner (p.midiMessageProcessor);
    FakeMenu menu;
    auto& map = learner.getMidiMap();
    // Codes bound before the learns start, to show which bound messages still act and which never
    // do.
    map.saveNewMidiCode (POWERAMP_ON.id, "P3");
    map.saveNewMidiCode (CAB_MIX.id, "C120");
    map.saveNewMidiCode (STOMP_ON.id, "C123_0");

    // Each of these is refused by every learn; allSoundOff is controller 120 and cc (123, 0) is
    // controller 123.
    const auto ignoredByEveryLearn = { juce::MidiMessage::noteOn (1, 60, 0.5f), juce::MidiMessage::noteOff (1, 60),
                                       juce::MidiMessage::pitchWheel (1, 9000), juce::MidiMessage::aftertouchChange (1, 60, 9),
                                       juce::MidiMessage::channelPressureChange (1, 9), juce::MidiMessage::allSoundOff (1),
                                       juce::MidiMessage::allNotesOff (1), cc (123, 0) };

    // A switch waits for a trigger. (A code reported by now would complete the learn here.)
    ASSERT_TRUE (learner.controllerMidiLearnStarted (p.apvts, STOMP_BOOST.id, &menu));
    p.play (ignoredByEveryLearn);
    // Called directly instead of pumping: with nothing reported, the learn stays open.
    learner.completeReportedLearn();
    EXPECT_TRUE (p.midiMessageProcessor.learnCommand.load());
    EXPECT_EQ (menu.text, "");

    // A knob waits for a controller; a program change meanwhile runs its own action.
    ASSERT_TRUE (learner.controllerMidiLearnStarted (p.apvts, OUTPUT_GAIN_ID, &menu));
    p.play (ignoredByEveryLearn);
    // The program change is not taken by the knob learn; it goes to its own mapping.
    p.play ({ pc (3) });
    learner.completeReportedLearn();
    EXPECT_TRUE (p.midiMessageProcessor.learnContinuous.load());
    EXPECT_EQ (p.plainValue (POWERAMP_ON.id), 0.0f);
    // The knob stays unbound, shown as "---".
    EXPECT_EQ (map.getCodeStrFor (OUTPUT_GAIN_ID), "---");

    // Controllers 120 and 123 never act, even when a file binds them.
    learner.cancelMidiLearn();
    // CAB_MIX is bound to C120 and STOMP_ON to C123_0, yet both keep their values.
    p.play ({ juce::MidiMessage::allSoundOff (1), cc (123, 0) });
    EXPECT_FLOAT_EQ (p.plainValue (CAB_MIX.id), 0.5f);
    EXPECT_EQ (p.plainValue (STOMP_ON.id), 1.0f);

    // Messages without a code never act.
    map.saveNewMidiCode (OUTPUT_GAIN_ID, "C60");
    // C60 binds controller 60; a note 60 and a pitch wheel produce no controller code, so the gain
    // stays at 0.
    p.play ({ juce::MidiMessage::noteOn (1, 60, 1.0f), juce::MidiMessage::pitchWheel (1, 16383) });
    EXPECT_FLOAT_EQ (p.plainValue (OUTPUT_GAIN_ID), 0.0f);
}

TEST_F (MidiProcessing, MappedActionsFollowTheirTargets)
{
    // Controller 7 is bound continuously to output gain and as a trigger to cab mix. Controller 10
    // carries three "_value_" targets, one with a non-numeric tail and one naming nothing.
    // "no-such-id" names no parameter.
    writeMapFile ("<Morvalden_MidiMap output-gain=\"C7\" cab-mix=\"C7_127\" morvalden-gain=\"P6\""
                  " input-gain=\"C9_5\" output-gain_value_-6=\"C10_1\" cab-mix_value_x=\"C10_2\""
                  " nothing_value_3=\"C10_3\" no-such-id=\"C11\"/>");
    MidiTestProcessor p;

    // A controller with both a continuous and a trigger binding acts continuously, for every value.
    p.play ({ cc (7, 127) });
    EXPECT_FLOAT_EQ (p.plainValue (OUTPUT_GAIN_ID), 12.0f);
    // The trigger binding C7_127 of cab mix is passed over in favour of the continuous one.
    EXPECT_FLOAT_EQ (p.plainValue (CAB_MIX.id), 0.5f);

    // A program change does nothing to a knob.
    p.play ({ pc (6) });
    EXPECT_FLOAT_EQ (p.plainValue (STOMP_GAIN.id), 5.0f);

    // A trigger binding of a knob sets it from the message's value.
    p.play ({ cc (9, 5) });
    // Value 5 maps to -12 + 24 · 5 / 127, about -11.06.
    EXPECT_NEAR (p.plainValue (INPUT_GAIN_ID), -12.0f + 24.0f * 5.0f / 127.0f, 0.06f);
    p.play ({ cc (9, 6) });
    // Value 6 does not match C9_5, so the gain keeps its last value.
    EXPECT_NEAR (p.plainValue (INPUT_GAIN_ID), -12.0f + 24.0f * 5.0f / 127.0f, 0.06f);

    // "_value_" targets set a plain value; a tail that is no number means 0.
    p.play ({ cc (10, 1) });
    EXPECT_FLOAT_EQ (p.plainValue (OUTPUT_GAIN_ID), -6.0f);
    // Set away from 0 first, so the tail "x" setting 0 is a visible change.
    p.setPlainValue (CAB_MIX.id, 0.7f);
    p.play ({ cc (10, 2) });
    EXPECT_FLOAT_EQ (p.plainValue (CAB_MIX.id), 0.0f);

    // Targets that name nothing do nothing.
    p.play ({ cc (10, 3), cc (11, 100) });
    EXPECT_FLOAT_EQ (p.plainValue (OUTPUT_GAIN_ID), -6.0f);
}

TEST_F (MidiProcessing, PresetActionsReachThePresetBarOnlyWhileOneExists)
{
    // The id "set_preset_Clean-_-Lead" reaches the bar as the preset name "Clean Lead".
    writeMapFile ("<Morvalden_MidiMap switch_preset_previous=\"C1_127\" switch_preset_next=\"P2\""
                  " set_preset_Clean-_-Lead=\"C3_127\"/>");
    MidiTestProcessor p;

    // Without a preset bar (no editor) the actions are dropped: a bar that comes afterwards
    // gets only what is played while it exists.
    p.play ({ cc (1, 127), pc (2), cc (3, 127) });
    // Pumped before the bar exists, so any action posted without a bar has had its chance to
    // arrive.
    testhelpers::pumpMessages (60);

    statetest::RecordingPresetBar bar (p.presetManager);

    // Played on the message thread, each action reaches the bar through the message queue.
    for (const auto& message : { pc (2), cc (1, 127), cc (3, 127) })
    {
        p.play ({ message });
        // Delivered after each message, so the bar sees the actions in the order they were played.
        ASSERT_TRUE (testhelpers::deliverPostedMessages());
    }

    EXPECT_EQ (bar.takeCalls(), juce::StringArray ({ "step:next", "step:previous", "text:Clean Lead" }));
}

TEST_F (MidiProcessing, LearningPresetActionsGivesTriggerCodes)
{
    MidiTestProcessor p;
    MidiLearnController learner (p.midiMessageProcessor);
    FakeMenu menu;

    // A preset action is learned as a trigger, so learnCommand is raised.
    ASSERT_TRUE (learner.presetMidiLearnStarted ("set_preset_Clean-_-Lead", &menu));
    EXPECT_TRUE (p.midiMessageProcessor.learnCommand.load());
    p.play ({ cc (80, 100) });
    ASSERT_TRUE (testhelpers::pumpMessagesUntil ([&] { return ! learner.isLearning(); }));
    // The trigger code keeps the controller's value, 100.
    EXPECT_EQ (menu.text, "C80_100");
    EXPECT_EQ (attributesOnDisk(), juce::StringArray ({ "set_preset_Clean-_-Lead=C80_100" }));

    // Empty ids and unknown parameters refuse to start, leaving no learn open.
    EXPECT_FALSE (learner.presetMidiLearnStarted ("", &menu));
    EXPECT_FALSE (learner.controllerMidiLearnStarted (p.apvts, "", &menu));
    EXPECT_FALSE (learner.controllerMidiLearnStarted (p.apvts, "no-such-parameter", &menu));
    EXPECT_FALSE (learner.isLearning());

    // A "_value_" target starts a trigger learn even when started as a controller learn.
    EXPECT_TRUE (learner.controllerMidiLearnStarted (p.apvts, "output-gain_value_3", &menu));
    EXPECT_TRUE (p.midiMessageProcessor.learnCommand.load());
    learner.cancelMidiLearn();
}

TEST_F (MidiProcessing, CancelAndClearEndTheLearn)
{
    MidiTestProcessor p;
    MidiLearnController learner (p.midiMessageProcessor);
    FakeMenu menu;
    // Registered, so store changes for output gain show on this menu.
    learner.getMidiMap().registerMenu (OUTPUT_GAIN_ID, &menu);
    learner.getMidiMap().saveNewMidiCode (OUTPUT_GAIN_ID, "C20");

    // A code reported just before CANCEL is not stored.
    ASSERT_TRUE (learner.controllerMidiLearnStarted (p.apvts, OUTPUT_GAIN_ID, &menu));
    // Controller 21 is reported but not completed before the cancel, so C20 survives.
    p.play ({ cc (21, 1) });
    learner.cancelMidiLearn();
    testhelpers::pumpMessages (40);
    EXPECT_EQ (learner.getMidiMap().getCodeStrFor (OUTPUT_GAIN_ID), "C20");
    EXPECT_FALSE (learner.takeLearnDone());
    EXPECT_EQ (menu.learnsEnded, 1);

    // CLEAR removes the code being learned.
    ASSERT_TRUE (learner.controllerMidiLearnStarted (p.apvts, OUTPUT_GAIN_ID, &menu));
    // CLEAR ends the learn, shows "---" and writes an empty attribute for the id.
    learner.clearMidiCode();
    EXPECT_FALSE (learner.isLearning());
    EXPECT_EQ (menu.text, "---");
    EXPECT_EQ (attributesOnDisk(), juce::StringArray ({ "output-gain=" }));

    // With the code removed, controller 20 no longer moves the gain.
    p.play ({ cc (20, 127) });
    EXPECT_FLOAT_EQ (p.plainValue (OUTPUT_GAIN_ID), 0.0f);
}

TEST_F (MidiProcessing, ClosingTheEditorMidLearnEndsTheLearnSafely)
{
    MidiTestProcessor p;
    p.midiMessageProcessor.midiMap->saveNewMidiCode (OUTPUT_GAIN_ID, "C20");

    {
        FakeMenu menu;
        // The learner is destroyed at the end of this scope while still learning; its destructor
        // ends the learn.
        MidiLearnController learner (p.midiMessageProcessor);
        ASSERT_TRUE (learner.controllerMidiLearnStarted (p.apvts, CAB_MIX.id, &menu));
    }

    // The next controller message performs its mapped action; nothing is learned.
    EXPECT_FALSE (p.midiMessageProcessor.learnContinuous.load());
    p.play ({ cc (20, 127) });
    testhelpers::pumpMessages (40);
    // C20 drives output gain to its top value, 12.
    EXPECT_FLOAT_EQ (p.plainValue (OUTPUT_GAIN_ID), 12.0f);
    EXPECT_EQ (p.midiMessageProcessor.midiMap->getCodeStrFor (CAB_MIX.id), "---");

    // A code reported but not yet picked up when the editor closes is dropped.
    {
        FakeMenu menu;
        MidiLearnController learner (p.midiMessageProcessor);
        ASSERT_TRUE (learner.controllerMidiLearnStarted (p.apvts, CAB_MIX.id, &menu));
        // Reported on the audio side, but the learner is gone before any message is pumped.
        p.play ({ cc (30, 1) });
    }

    testhelpers::pumpMessages (40);
    EXPECT_EQ (p.midiMessageProcessor.midiMap->getCodeStrFor (CAB_MIX.id), "---");
    // Only the code saved before either learn is on disk.
    EXPECT_EQ (attributesOnDisk(), juce::StringArray ({ "output-gain=C20" }));
}

TEST_F (MidiProcessing, TheBlockRoadsPassTheirMidiThroughAndHandleEachEventOnce)
{
    writeMapFile ("<Morvalden_MidiMap cab-mix=\"C20\" stomp-on=\"C21_127\"/>");

    // Events at positions 3, 40, 90, 150 and 250. With 64-sample slices of the 256-sample block,
    // the first two share the first slice and each later event falls in a later slice.
    const auto makeMidi = [] {
        juce::MidiBuffer midi;
        midi.addEvent (cc (20, 10), 3);
        midi.addEvent (juce::MidiMessage::noteOn (2, 64, 0.8f), 40);
        // A 12-byte system-exclusive message, which must pass through untouched.
        const juce::uint8 sysex[] = { 0xf0, 0x7d, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0xf7 };
        midi.addEvent (sysex, (int) sizeof (sysex), 90);
        midi.addEvent (cc (21, 127), 150);
        midi.addEvent (cc (20, 127), 250);
        return midi;
    };

    // Equal only when positions, sizes and bytes all match, in order.
    const auto sameEvents = [] (const juce::MidiBuffer& a, const juce::MidiBuffer& b) {
        if (a.getNumEvents() != b.getNumEvents())
            return false;

        for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
        {
            const auto x = *i, y = *j;

            if (x.samplePosition != y.samplePosition || x.numBytes != y.numBytes
                || std::memcmp (x.data, y.data, (size_t) x.numBytes) != 0)
                return false;
        }

        return true;
    };

    Processor product;
    FrameworkProcessor framework;

    // The product and the bare framework processor each go through the same checks.
    for (auto* p : { static_cast<VanticLegacyUpdatedProcessor*> (&product), static_cast<VanticLegacyUpdatedProcessor*> (&framework) })
    {
        // Prepared for 64 samples, handed 256: the product slices the audio, never the MIDI.
        p->prepareToPlay (48000.0, 64);
        GestureCounter gestures (*p->apvts.getParameter (CAB_MIX.id));
        juce::AudioBuffer<float> audio (2, 256);
        audio.clear();
        auto midi = makeMidi();

        p->processBlock (audio, midi);

        EXPECT_TRUE (sameEvents (midi, makeMidi()));
        // Controller 20 appears twice, so two gestures show that each event was handled once.
        EXPECT_EQ (gestures.begun.load(), 2);
        EXPECT_FLOAT_EQ (p->apvts.getRawParameterValue (CAB_MIX.id)->load(), 1.0f);
        // STOMP_ON starts at 1, as in LearnsWaitForTheRightKindOfMessage: one toggle leaves 0, and
        // a second handling would have restored 1.
        EXPECT_EQ (p->apvts.getRawParameterValue (STOMP_ON.id)->load(), 0.0f);
    }
}

TEST_F (MidiProcessing, WithoutInputChannelsNoEventIsHandled)
{
    writeMapFile ("<Morvalden_MidiMap cab-mix=\"C20\"/>");
    Processor p;
    auto layout = p.getBusesLayout();
    // With the input bus disabled, processBlock handles no event: cab mix keeps its 0.5 and the
    // event stays in the buffer.
    layout.inputBuses.getReference (0) = juce::AudioChannelSet::disabled();
    ASSERT_TRUE (p.setBusesLayout (layout));
    p.prepareToPlay (48000.0, 64);

    juce::AudioBuffer<float> audio (2, 64);
    audio.clear();
    juce::MidiBuffer midi;
    midi.addEvent (cc (20, 127), 0);
    p.processBlock (audio, midi);

    EXPECT_FLOAT_EQ (p.apvts.getRawParameterValue (CAB_MIX.id)->load(), 0.5f);
    EXPECT_EQ (midi.getNumEvents(), 1);
}

TEST_F (MidiProcessing, HandlingMidiOnTheAudioThreadDoesNotAllocate)
{
    // Covers a continuous knob, a toggled switch, a program change and a "_value_" target.
    writeMapFile ("<Morvalden_MidiMap cab-mix=\"C20\" stomp-on=\"C21_127\" morvalden-boost=\"P4\""
                  " output-gain_value_3=\"C22_1\"/>");
    MidiTestProcessor p;
    MidiLearnController learner (p.midiMessageProcessor);
    FakeMenu menu;

    juce::MidiBuffer midi;
    midi.addEvent (cc (20, 99), 0);
    midi.addEvent (cc (21, 127), 1);
    midi.addEvent (pc (4), 2);
    midi.addEvent (cc (22, 1), 3);
    // Event 4 is unmapped; the note and the system-exclusive message that follow have no code at
    // all.
    midi.addEvent (cc (99, 1), 4); // unmapped
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 5);
    const juce::uint8 sysex[] = { 0xf0, 0x7d, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0xf7 };
    midi.addEvent (sysex, (int) sizeof (sysex), 6);

    juce::AudioBuffer<float> audio (2, MidiTestProcessor::blockSize);
    audio.clear();
    p.processBlock (audio, midi); // the first change of a marking parameter marks the preset

    std::atomic<bool> mappedDone { false }, learnStarted { false };
    std::thread audioThread ([&] {
        {
            // Counts allocations only while the eight blocks run.
            const AllocationCounter counter;

            for (int i = 0; i < 8; ++i)
                p.processBlock (audio, midi);

            EXPECT_EQ (counter.count(), 0u) << "mapped actions";
        }

        mappedDone = true;

        // Waits until the message thread has started a learn, so the next block makes a learn
        // report.
        while (! learnStarted.load())
            std::this_thread::yield();

        // A learn report, made while the message thread has started a learn.
        juce::MidiBuffer learning;
        learning.addEvent (cc (40, 1), 0);

        const AllocationCounter counter;
        // Reporting controller 40 must not allocate; storing "C40" happens later, in the pump on
        // the message thread.
        p.processBlock (audio, learning);
        EXPECT_EQ (counter.count(), 0u) << "learn report";
    });

    while (! mappedDone.load())
        std::this_thread::yield();

    // Started only after the mapped blocks finish, so those blocks run with no learn open.
    EXPECT_TRUE (learner.controllerMidiLearnStarted (p.apvts, CAB_MIX.id, &menu));
    learnStarted = true;
    audioThread.join();
    ASSERT_TRUE (testhelpers::pumpMessagesUntil ([&] { return ! learner.isLearning(); }));
    EXPECT_EQ (learner.getMidiMap().getCodeStrFor (CAB_MIX.id), "C40");
}

TEST_F (MidiProcessing, LearningAndMappingRaceWithoutHarm)
{
    MidiTestProcessor p;
    std::atomic<bool> running { true };

    std::thread audioThread ([&] {
        juce::AudioBuffer<float> audio (2, MidiTestProcessor::blockSize);
        juce::MidiBuffer midi;

        for (int i = 0; running.load(); ++i)
        {
            midi.clear();
            // Cycles controllers 20 to 22 and programs 0 to 3, the same messages the store is
            // rebound to below.
            midi.addEvent (cc (20 + i % 3, i % 128), 0);
            midi.addEvent (pc (i % 4), 1);
            audio.clear();
            p.processBlock (audio, midi);
        }
    });

    auto& map = *p.midiMessageProcessor.midiMap;
    FakeMenu menu;

    for (int round = 0; round < 60; ++round)
    {
        // A fresh learner each round; its destruction at the end of the round ends any learn still
        // open.
        MidiLearnController learner (p.midiMessageProcessor);
        map.saveNewMidiCode (OUTPUT_GAIN_ID, "C" + juce::String (20 + round % 3));
        map.saveNewMidiCode (CAB_ON.id, "P" + juce::String (round % 4));
        learner.controllerMidiLearnStarted (p.apvts, round % 2 == 0 ? CAB_MIX.id : STOMP_ON.id, &menu);
        testhelpers::pumpMessages (5);

        // Every third round clears the code being learned instead of waiting for it.
        if (round % 3 == 0)
            learner.clearMidiCode();
    }

    running = false;
    audioThread.join();

    // Whatever was learned last, the file and the store agree.
    const auto xml = juce::XmlDocument::parse (mapFile());
    ASSERT_NE (xml, nullptr);

    for (const auto* id : { OUTPUT_GAIN_ID.toRawUTF8(), CAB_ON.id.toRawUTF8(), CAB_MIX.id.toRawUTF8(), STOMP_ON.id.toRawUTF8() })
    {
        const auto code = map.getCodeStrFor (id);
        // A cleared code is written as an empty attribute, so an empty value counts as "---".
        EXPECT_EQ (xml->getStringAttribute (id, "---").isEmpty() ? juce::String ("---") : xml->getStringAttribute (id, "---"), code) << id;
    }
}
