// The host's control of the LV2 build: patch:Set messages inside a run, values that are no
// numbers, and MIDI through the atom port.

#include "tests/host/Lv2TestSupport.h"

#include <limits>

using namespace lv2host;
using namespace lv2test;
using namespace pluginstate;

namespace
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;

    /** The block lengths of a host that splits blocks of `block` at each change. */
    std::vector<int> splitAt (const std::vector<Change>& changes, size_t length)
    {
        std::vector<size_t> cuts;

        for (size_t start = block; start < length; start += block)
            cuts.push_back (start);

        for (const auto& c : changes)
            if (c.frame > 0)
                cuts.push_back (c.frame);

        std::sort (cuts.begin(), cuts.end());
        cuts.erase (std::unique (cuts.begin(), cuts.end()), cuts.end());

        std::vector<int> lengths;
        size_t from = 0;

        for (const auto cut : cuts)
        {
            lengths.push_back ((int) (cut - from));
            from = cut;
        }

        lengths.push_back ((int) (length - from));
        return lengths;
    }

    /** The patch:Set values the plug-in sent on its output in the last run, by property. */
    std::map<LV2_URID, float> echoedValues (const PluginInstance& instance)
    {
        std::map<LV2_URID, float> values;

        for (const auto& event : instance.outputEvents)
        {
            LV2_URID property = 0;
            float value = 0.0f;

            if (event.patchSet (property, value))
                values[property] = value;
        }

        return values;
    }
}

using Lv2Control = BothBuildsLoaded;

TEST_F (Lv2Control, APatchSetInsideARunSoundsExactlyAsAHostSplitAtItsFrame)
{
    struct Case
    {
        const char* what;
        std::vector<Change> changes;
    };

    const Case cases[] = {
        { "the output gain at frame 17", { { 17, "Output Gain", 6.0f } } },
        { "the amp's gain and the cabinet's switch in one block",
          { { 100, "Morvalden: Gain", 8.5f }, { 300, "Cab: On", 0.0f } } },
        { "at the block's second and last frames", { { 1, "Input Gain", -6.0f }, { 511, "Morvalden: Boost", 1.0f } } },
        { "the gate twice in one block", { { 0, "Gate Threshold", -50.0f }, { 255, "Gate Threshold", -100.0f } } },
        { "two at one frame, and one in a later block",
          { { 200, "Morvalden: Low", 2.0f }, { 200, "Morvalden: High", 8.0f }, { 700, "Power Amp: Presence", 7.0f } } },
    };

    const Channels input { guitar (rate, 4 * block) };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        // Inside the runs of whole blocks, and at the start of the runs of a host that splits.
        const auto inside = newLv2 (rate, block);
        const auto insideOutput = renderLv2 (*inside, input, { block }, { .changes = c.changes });

        const auto split = newLv2 (rate, block);
        const auto splitOutput = renderLv2 (*split, input, splitAt (c.changes, input[0].size()), { .changes = c.changes });

        EXPECT_EQ (difference (insideOutput, splitOutput), "the same");

        // And as the VST3 plays it, its blocks split at the changes.
        vst3host::PluginInstance vst3 (vst3host::componentUid());
        ASSERT_TRUE (vst3.isValid());
        EXPECT_EQ (difference (insideOutput, renderVst3 (vst3, rate, block, input, { block }, { .changes = c.changes })), "the same");
    }
}

TEST_F (Lv2Control, MidiInARunWithAPatchSetKeepsItsFrame)
{
    // A change at frame 17 splits the run; the MIDI on both sides of it comes out at the
    // frames it went in at.
    const auto plugin = newLv2 (rate, block);
    ASSERT_TRUE (plugin->isValid());

    const std::vector<Midi> midi { { 5, { 0x92, 60, 100 } }, { 17, { 0xb0, 7, 90 } }, { 400, { 0x82, 60, 0 } } };
    std::vector<std::pair<int64_t, std::vector<uint8_t>>> out;

    renderLv2 (*plugin, { std::vector<float> (block) }, { block },
               { .changes = { { 17, "Output Gain", 3.0f } }, .midi = midi, .afterBlock = [&] (PluginInstance& p, size_t) {
                    for (const auto& e : p.outputEvents)
                        if (e.isMidi())
                            out.emplace_back (e.frame, e.body);
                } });

    ASSERT_EQ (out.size(), midi.size());

    for (size_t i = 0; i < midi.size(); ++i)
    {
        EXPECT_EQ (out[i].first, (int64_t) midi[i].frame);
        EXPECT_EQ (out[i].second, midi[i].bytes);
    }
}

TEST_F (Lv2Control, ANonFiniteValueByPatchSetGivesTheParametersDefault)
{
    const float nonFinite[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity() };

    // For every parameter: the state afterwards is the one its default gives.
    for (const auto& parameter : Bundle::get().parameters)
    {
        SCOPED_TRACE (parameter.label);
        const auto away = parameter.defaultValue > (parameter.minimum + parameter.maximum) / 2 ? parameter.minimum : parameter.maximum;

        const auto plugin = newLv2 (rate, block);
        ASSERT_TRUE (plugin->isValid());
        const Channels silence { std::vector<float> (block) };
        auto set = [&] (float value) { renderLv2 (*plugin, silence, { block }, { .changes = { { 0, parameter.label, value } } }); };

        set (away);
        set (parameter.defaultValue);
        const auto atDefault = stateText (*plugin);

        for (const auto value : nonFinite)
        {
            set (away);
            set (value);
            EXPECT_EQ (stateText (*plugin), atDefault) << value;
        }
    }
}

TEST_F (Lv2Control, MidiThroughTheAtomPortDrivesTheMidiMapAndPassesOnAsInTheVst3)
{
    // Bindings a user learned: the output gain on controller 20, the cabinet's switch on
    // program 5, the amp's gain set to 2 by controller 22 at 127.
    const MidiMapFile map ("output-gain=\"C20\" cab-on=\"P5\" morvalden-gain_value_2=\"C22_127\"");

    const std::vector<Midi> midi { { 5, { 0x92, 60, 64 } }, { 10, { 0xb0, 20, 64 } }, { 20, { 0xc0, 5 } }, { 30, { 0xb0, 22, 127 } } };

    const auto lv2 = newLv2 (rate, 256);
    ASSERT_TRUE (lv2->isValid());
    std::vector<std::pair<int64_t, std::vector<uint8_t>>> passedOn;
    std::map<LV2_URID, float> echoed;

    renderLv2 (*lv2, { std::vector<float> (256) }, { 256 }, { .midi = midi, .afterBlock = [&] (PluginInstance& p, size_t) {
                                                                   for (const auto& e : p.outputEvents)
                                                                       if (e.isMidi())
                                                                           passedOn.emplace_back (e.frame, e.body);
                                                                   echoed = echoedValues (p);
                                                               } });

    // Every message comes out at its frame.
    ASSERT_EQ (passedOn.size(), midi.size());

    for (size_t i = 0; i < midi.size(); ++i)
    {
        EXPECT_EQ (passedOn[i].first, (int64_t) midi[i].frame);
        EXPECT_EQ (passedOn[i].second, midi[i].bytes);
    }

    // The mapped actions ran, and the host hears of the values they set.
    const auto lv2State = stateText (*lv2);
    const auto& b = Bundle::get();
    const std::tuple<const char*, const char*, double> expected[] = {
        { "output-gain", "Output Gain", 0.1 }, // 64 of 127 across -12 to 12 dB, in steps of 0.1
        { "cab-on", "Cab: On", 0.0 },
        { "morvalden-gain", "Morvalden: Gain", 2.0 },
    };

    for (const auto& [id, label, value] : expected)
    {
        EXPECT_NEAR (parameterValue (lv2State, id), value, 1e-6) << id;
        ASSERT_EQ (echoed.count (b.uridOf (label)), 1u) << label;
        EXPECT_NEAR (echoed.at (b.uridOf (label)), value, 1e-6) << label;
    }

    // The VST3 given the same messages as a host sends them: the controllers through its MIDI
    // mapping's parameters, the program change and the note as events.
    vst3host::PluginInstance vst3 (vst3host::componentUid());
    ASSERT_TRUE (vst3.isValid());
    auto mapping = Steinberg::U::cast<Steinberg::Vst::IMidiMapping> (vst3.controller);
    ASSERT_NE (mapping, nullptr);
    Steinberg::Vst::ParamID cc20 = 0, cc22 = 0;
    ASSERT_EQ (mapping->getMidiControllerAssignment (0, 0, 20, cc20), Steinberg::kResultTrue);
    ASSERT_EQ (mapping->getMidiControllerAssignment (0, 0, 22, cc22), Steinberg::kResultTrue);

    ASSERT_TRUE (vst3.setArrangement (Steinberg::Vst::SpeakerArr::kMono, Steinberg::Vst::SpeakerArr::kStereo));
    ASSERT_TRUE (vst3.start (rate, 256));
    Channels in (1, std::vector<float> (256)), out (2, std::vector<float> (256));
    vst3host::ParameterChanges changes;
    changes.set (cc20, 64.0 / 127.0, 10);
    changes.set (cc22, 1.0, 30);

    vst3host::EventList events, outEvents;
    Steinberg::Vst::Event note {};
    note.type = Steinberg::Vst::Event::kNoteOnEvent;
    note.sampleOffset = 5;
    note.noteOn.channel = 2;
    note.noteOn.pitch = 60;
    note.noteOn.velocity = 64.0f / 127.0f;
    events.addEvent (note);

    Steinberg::Vst::Event program {};
    program.type = Steinberg::Vst::Event::kLegacyMIDICCOutEvent;
    program.sampleOffset = 20;
    program.midiCCOut.controlNumber = Steinberg::Vst::kCtrlProgramChange;
    program.midiCCOut.value = 5;
    events.addEvent (program);

    ASSERT_EQ (vst3.process (in, out, 256, &changes, &events, &outEvents), Steinberg::kResultOk);
    vst3.stop();

    const auto vst3State = splitState (vst3.getState()).text;

    for (const auto& [id, label, value] : expected)
        EXPECT_EQ (parameterValue (lv2State, id), parameterValue (vst3State, id)) << id;
}

TEST_F (Lv2Control, OnAnOutputWithLittleRoomEveryEventIsWholeAndTheValuesLeftOverFollowInTheNextRuns)
{
    // The host asks for every value (patch:Get) and sends a note, offering room for a few
    // events at most: what the plug-in writes lies wholly inside the room, and the values
    // that did not fit come in the runs after, until the host has all of them.
    const auto& b = Bundle::get();

    for (const uint32_t room : { 100u, 200u, 500u, 1000u })
    {
        SCOPED_TRACE (testing::Message() << room << " bytes");
        const auto plugin = newLv2 (rate, block);
        ASSERT_TRUE (plugin->isValid());
        plugin->outputCapacity = room;
        Channels in { std::vector<float> (block) }, out (2, std::vector<float> (block));
        std::map<LV2_URID, float> answered;

        EventSequence ask;
        ask.patchGet (0).midi (3, { 0x90, 60, 100 });
        plugin->run (in, out, block, &ask);

        for (int run = 0; run < 20; ++run)
        {
            EXPECT_TRUE (plugin->outputIntact) << "run " << run;

            for (const auto& [property, value] : echoedValues (*plugin))
                answered[property] = value;

            plugin->run (in, out, block);
        }

        EXPECT_EQ (answered.size(), b.parameters.size());

        for (const auto& p : b.parameters)
            if (answered.count (p.urid) == 1)
                EXPECT_EQ (answered.at (p.urid), p.defaultValue) << p.label;
    }
}

TEST_F (Lv2Control, AnEventThatReachesPastItsSequenceIsNotReadAndTheOnesBeforeItAct)
{
    // The host's sequence ends where its readable memory ends; its last event claims more
    // than the sequence holds. The plug-in reads nothing past the end (the program would
    // stop), leaves that event alone and acts on the change before it.
    const auto& b = Bundle::get();
    const auto gain = b.uridOf ("Output Gain");

    struct Case
    {
        const char* what;
        std::function<void (EventSequence&)> last;
        uint32_t extraBytes; // claimed beyond what the event holds
    };

    const Case cases[] = {
        { "a patch:Set a property longer", [&] (EventSequence& s) { s.patchSet (9, b.uridOf ("Input Gain"), 3.0f); }, 8 },
        { "a patch:Set a megabyte longer", [&] (EventSequence& s) { s.patchSet (9, b.uridOf ("Input Gain"), 3.0f); }, 1u << 20 },
        { "a patch:Get longer", [&] (EventSequence& s) { s.patchGet (9); }, 64 },
        { "a system-exclusive message longer", [&] (EventSequence& s) { s.midi (9, { 0xf0, 0x7d, 0x01, 0x02 }); }, 4096 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EventSequence events;
        events.patchSet (2, gain, 6.0f);
        c.last (events);
        const GuardedSequence guarded (*events.get());
        guarded.lastEvent()->body.size += c.extraBytes;

        const auto plugin = newLv2 (rate, block);
        ASSERT_TRUE (plugin->isValid());
        Channels in { guitar (rate, block) }, out (2, std::vector<float> (block));
        plugin->run (in, out, block, guarded.get());

        const auto text = stateText (*plugin);
        EXPECT_NEAR (parameterValue (text, "output-gain"), 6.0, 1e-6);
        EXPECT_EQ (parameterValue (text, "input-gain"), 0.0);
        EXPECT_TRUE (signalmeasures::allNormalOrZero (out));
    }
}

TEST_F (Lv2Control, ASequenceClaimingMoreThanTheHostsSequenceSizeIsReadNoFurtherThanThat)
{
    // The host's buffer is as long as the sequence size it announced (bufsz:sequenceSize) and
    // ends where its readable memory ends; the sequence in it claims twice as much. The
    // plug-in reads no further than the announced size (past the change it holds, the
    // buffer's rest is zeros) and acts on the change.
    const auto plugin = newLv2 (rate, block);
    ASSERT_TRUE (plugin->isValid());
    EventSequence events;
    events.patchSet (2, Bundle::get().uridOf ("Output Gain"), 6.0f);
    const GuardedSequence guarded (*events.get(), plugin->sequenceSize());
    guarded.get()->atom.size = (uint32_t) (2 * plugin->sequenceSize());

    Channels in { guitar (rate, block) }, out (2, std::vector<float> (block));
    plugin->run (in, out, block, guarded.get());

    EXPECT_NEAR (parameterValue (stateText (*plugin), "output-gain"), 6.0, 1e-6);
    EXPECT_TRUE (signalmeasures::allNormalOrZero (out));
}
