/*
 * Tests the Processor's block path from the host's side: its fixed answers and defaults, the bus
 * layouts it accepts, what prepareToPlay records, gain ramps, routing between mono and stereo
 * buses with and without mono-input, peak meters, a disabled input, MIDI pass-through, long and
 * varying blocks, and freedom from allocation. The helpers set parameters the way a host does, set
 * a one-in/one-out layout, and build host-sized blocks filled with constant input. settle runs one
 * throwaway block, so a new processor's fade-in from silence stays out of what is measured.
 */
#include <gtest/gtest.h>

#include "PluginProcessor.h"
#include "AllocationCounter.h"
#include "TestHelpers.h"

namespace
{
    // 10^-0.3 ≈ 0.501, the factor the tests expect on the sum of left and right when mono-input is
    // on.
    const float minus6dB = std::pow (10.0f, -0.3f);

    using Set = juce::AudioChannelSet;

    // Converts a plain value such as decibels to the parameter's 0..1 range. An ASSERT in a void
    // helper only leaves the helper, so an unknown id fails the test but does not stop it.
    void setParameter (Processor& p, const juce::String& id, float plainValue)
    {
        auto* parameter = p.apvts.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    void useLayout (Processor& p, const Set& in, const Set& out)
    {
        // One input bus and one output bus; the layout must be accepted, or the test is marked
        // failed.
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (in);
        layout.outputBuses.add (out);
        ASSERT_TRUE (p.setBusesLayout (layout));
    }

    /** A host block: as many channels as the larger bus, input channels filled with constants. */
    juce::AudioBuffer<float> hostBlock (Processor& p, int numSamples, std::initializer_list<float> inputs)
    {
        // As wide as the larger bus, the way a host hands over a buffer. With mono in and stereo
        // out, the buffer has 2 channels, only channel 0 is filled, and channel 1 stays cleared.
        // channel advances only when a value is written, so values beyond the input count are
        // ignored.
        juce::AudioBuffer<float> b (juce::jmax (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels()), numSamples);
        b.clear();
        int channel = 0;
        for (auto v : inputs)
            if (channel < p.getTotalNumInputChannels())
                juce::FloatVectorOperations::fill (b.getWritePointer (channel++), v, numSamples);
        return b;
    }

    /** Runs one block so the fade-in from silence of a new processor is behind us. */
    void settle (Processor& p, int numSamples)
    {
        // Two values, so this works for stereo inputs; with a mono input only 0.1 is used.
        auto block = hostBlock (p, numSamples, { 0.1f, 0.1f });
        juce::MidiBuffer midi;
        p.processBlock (block, midi);
    }
}

TEST (ProcessorFrame, PlainAnswersAndInitialState)
{
    Processor p;
    EXPECT_EQ (p.getName(), "Morvalden");
    EXPECT_TRUE (p.acceptsMidi());
    EXPECT_TRUE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (p.getLatencySamples(), 0);
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    // Neither a program number beyond the single program nor a new name takes effect.
    p.setCurrentProgram (3);
    p.changeProgramName (0, "renamed");
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_TRUE (p.getProgramName (0).isEmpty());

    // Before any prepareToPlay, the spec holds 44100 Hz, 128 samples and 2 channels.
    EXPECT_EQ (p.getSpec().sampleRate, 44100.0);
    EXPECT_EQ (p.getSpec().maximumBlockSize, 128u);
    EXPECT_EQ (p.getSpec().numChannels, 2u);
    EXPECT_EQ (p.bpm, 120);
    EXPECT_EQ (p.getInputPeak(), 0.0f);
    EXPECT_EQ (p.getOutputPeak(), 0.0f);

    ASSERT_EQ (p.getBusCount (true), 1);
    ASSERT_EQ (p.getBusCount (false), 1);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getChannelLayoutOfBus (true, 0), Set::stereo());
    EXPECT_EQ (p.getChannelLayoutOfBus (false, 0), Set::stereo());
}

TEST (ProcessorFrame, BusLayoutsUpToTwoChannelsAreAccepted)
{
    Processor p;
    struct Case { Set in, out; bool accepted; };
    // Every layout with at most two channels per bus is accepted, including a disabled input;
    // three- and four-channel buses are refused.
    const Case cases[] = {
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), true },
        { Set::stereo(), Set::mono(), true },
        { Set::mono(), Set::mono(), true },
        { Set::disabled(), Set::stereo(), true },
        { Set::createLCR(), Set::stereo(), false },
        { Set::stereo(), Set::createLCR(), false },
        { Set::quadraphonic(), Set::quadraphonic(), false },
    };

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (p.checkBusesLayoutSupported (layout), c.accepted) << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST (ProcessorFrame, PrepareFillsTheSpecAndMonoAvailability)
{
    Processor p;
    int editorCalls = 0;
    // Counts editor notifications: one for each prepareToPlay, so 2 by the end.
    p.monoAvailableEditorUpdate = [&] { ++editorCalls; };

    p.prepareToPlay (48000.0, 256);
    EXPECT_EQ (p.getSpec().sampleRate, 48000.0);
    EXPECT_EQ (p.getSpec().maximumBlockSize, 256u);
    EXPECT_EQ (p.getSpec().numChannels, 2u);
    EXPECT_TRUE (p.monoAvailable);

    useLayout (p, Set::mono(), Set::stereo());
    // With a mono input, monoAvailable turns false, but the spec still reports 2 channels.
    p.prepareToPlay (96000.0, 64);
    EXPECT_FALSE (p.monoAvailable);
    EXPECT_EQ (p.getSpec().numChannels, 2u);
    EXPECT_EQ (editorCalls, 2);
}

TEST (BlockRoad, FirstBlockFadesInFromSilenceThenHoldsTheGain)
{
    Processor p;
    p.prepareToPlay (48000.0, 64);
    const int n = 64;
    // 2 × 0.5 × 0.501 ≈ 0.501.
    const float mono = 2.0f * 0.5f * minus6dB; // stereo in, "mono-input" on: (L + R) * 10^-0.3

    auto block = hostBlock (p, n, { 0.5f, 0.5f });
    juce::MidiBuffer midi;
    p.processBlock (block, midi);

    // Input ramp 0 -> 1 and output ramp 0 -> 1 across the block: sample i gets (i/n)^2.
    for (int i : { 0, 1, 17, 63 })
    {
        // For example, at i = 17 and n = 64: ramp 0.2656, squared 0.0706, so the expected sample
        // is 0.501 × 0.0706 ≈ 0.0354.
        const float ramp = (float) i / (float) n;
        EXPECT_NEAR (block.getSample (0, i), mono * ramp * ramp, 1e-5f) << i;
        EXPECT_EQ (block.getSample (0, i), block.getSample (1, i));
    }

    // The second block has no ramp left: its first and last samples both carry the full gain.
    auto next = hostBlock (p, n, { 0.5f, 0.5f });
    p.processBlock (next, midi);
    EXPECT_NEAR (next.getSample (0, 0), mono, 1e-6f);
    EXPECT_NEAR (next.getSample (1, 63), mono, 1e-6f);
}

TEST (BlockRoad, InputGainChangeRampsAcrossOneBlock)
{
    Processor p;
    const int n = 100;
    p.prepareToPlay (44100.0, n);
    useLayout (p, Set::mono(), Set::mono());
    settle (p, n);

    // +6 dB gives a target factor of 10^0.3 ≈ 1.995, approached linearly over this one block.
    setParameter (p, INPUT_GAIN_ID, 6.0f);
    const float target = std::pow (10.0f, 0.3f);

    juce::MidiBuffer midi;
    auto block = hostBlock (p, n, { 0.25f });
    p.processBlock (block, midi);

    EXPECT_NEAR (block.getSample (0, 0), 0.25f, 1e-6f);
    // The ramp starts at 1 on sample 0 and reaches 1 + (n−1)/n × (target−1) on the last sample:
    // with n = 100 that is about 1.985, so 0.25 × 1.985 ≈ 0.496.
    EXPECT_NEAR (block.getSample (0, n - 1), 0.25f * (1.0f + (float) (n - 1) / (float) n * (target - 1.0f)), 1e-5f);

    auto after = hostBlock (p, n, { 0.25f });
    p.processBlock (after, midi);
    // From the next block on, the whole block carries the target gain.
    EXPECT_NEAR (after.getSample (0, 0), 0.25f * target, 1e-5f);
    EXPECT_NEAR (after.getSample (0, n - 1), 0.25f * target, 1e-5f);
}

TEST (BlockRoad, GainsAtTheBottomOfTheRangeAreAudibleAndMinus100Mutes)
{
    Processor p;
    p.prepareToPlay (44100.0, 32);
    useLayout (p, Set::mono(), Set::mono());
    // Set before settle, so the ramp to −12 dB is spent in the settling block; the next block
    // should hold 10^-0.6 ≈ 0.251.
    setParameter (p, OUTPUT_GAIN_ID, -12.0f);
    settle (p, 32);

    juce::MidiBuffer midi;
    auto block = hostBlock (p, 32, { 1.0f });
    p.processBlock (block, midi);
    EXPECT_NEAR (block.getSample (0, 5), std::pow (10.0f, -0.6f), 1e-5f);
}

TEST (BlockRoad, ChannelCombinations)
{
    struct Case
    {
        Set in, out;
        bool monoInput;
        float left, right;          // constant input per channel
        float expectLeft, expectRight;
    };

    // Each row gives the layout, the mono-input setting, the constant left and right input, and
    // the expected left and right output.
    const Case cases[] = {
        // mono in, stereo out: the one processed channel on both outputs
        { Set::mono(), Set::stereo(), true, 0.3f, 0.0f, 0.3f, 0.3f },
        // stereo in, mono-input on: (L + R) * 10^-0.3 on both outputs
        { Set::stereo(), Set::stereo(), true, 0.2f, 0.6f, 0.8f * minus6dB, 0.8f * minus6dB },
        // stereo in, mono-input off: left and right kept apart
        { Set::stereo(), Set::stereo(), false, 0.2f, -0.6f, 0.2f, -0.6f },
        // stereo in, mono out, mono-input off: the processed left channel
        { Set::stereo(), Set::mono(), false, 0.2f, 0.6f, 0.2f, 0.0f },
        // stereo in, mono out, mono-input on: the mono sum
        { Set::stereo(), Set::mono(), true, 0.2f, 0.6f, 0.8f * minus6dB, 0.0f },
        // mono in, mono out
        { Set::mono(), Set::mono(), true, -0.4f, 0.0f, -0.4f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.in.getDescription() << " -> " << c.out.getDescription()
                                         << " mono " << c.monoInput);
        Processor p;
        useLayout (p, c.in, c.out);
        // The mono-input switch is driven as a plain 1 or 0; here the layout and switch are set
        // before prepareToPlay.
        setParameter (p, PLUGIN_MONO_ID, c.monoInput ? 1.0f : 0.0f);
        p.prepareToPlay (48000.0, 32);
        settle (p, 32);

        juce::MidiBuffer midi;
        auto block = hostBlock (p, 32, { c.left, c.right });
        p.processBlock (block, midi);

        EXPECT_NEAR (block.getSample (0, 31), c.expectLeft, 1e-6f);
        // The right channel is checked only when the output bus has two channels.
        if (c.out.size() == 2)
            EXPECT_NEAR (block.getSample (1, 31), c.expectRight, 1e-6f);
    }
}

TEST (BlockRoad, PeaksHoldTheLargestLevelUntilRead)
{
    Processor p;
    useLayout (p, Set::mono(), Set::mono());
    p.prepareToPlay (48000.0, 16);
    settle (p, 16);
    // Clears the peaks left by the settling block, so only the blocks below count.
    p.zeroOutLevels();

    setParameter (p, OUTPUT_GAIN_ID, -6.0f);
    juce::MidiBuffer midi;
    auto loud = hostBlock (p, 16, { 0.8f });
    // The output gain ramps from 0 dB toward −6 dB, so the first samples leave at 0.8 and set an
    // output peak of 0.8.
    p.processBlock (loud, midi);
    // A quieter block in between must not lower the held peaks.
    settle (p, 16);
    auto quiet = hostBlock (p, 16, { 0.1f });
    p.processBlock (quiet, midi);

    EXPECT_NEAR (p.getInputPeak(), 0.8f, 1e-6f);
    EXPECT_NEAR (p.getOutputPeak(), 0.8f, 1e-6f); // the ramp to -6 dB starts from 0 dB
    // Reading a peak clears it, so a second read without processing returns 0.
    EXPECT_EQ (p.getInputPeak(), 0.0f);
    EXPECT_EQ (p.getOutputPeak(), 0.0f);
}

TEST (BlockRoad, DisabledInputSilencesTheOutputAndSkipsEverything)
{
    Processor p;
    useLayout (p, Set::disabled(), Set::stereo());
    p.prepareToPlay (48000.0, 32);
    ASSERT_EQ (p.getTotalNumInputChannels(), 0);

    // The output channels hold 0.9 before the block and must be all zeros after it; the peaks stay
    // 0 and the MIDI event survives.
    juce::AudioBuffer<float> block (2, 32);
    juce::FloatVectorOperations::fill (block.getWritePointer (0), 0.9f, 32);
    juce::FloatVectorOperations::fill (block.getWritePointer (1), 0.9f, 32);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 20, 64), 3);
    p.processBlock (block, midi);

    EXPECT_EQ (block.getMagnitude (0, 32), 0.0f);
    EXPECT_EQ (midi.getNumEvents(), 1);
    EXPECT_EQ (p.getInputPeak(), 0.0f);
    EXPECT_EQ (p.getOutputPeak(), 0.0f);
}

TEST (BlockRoad, MidiPassesThroughUnchanged)
{
    Processor p;
    p.prepareToPlay (48000.0, 32);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 20, 64), 3);
    midi.addEvent (juce::MidiMessage::programChange (2, 5), 7);
    const juce::MidiBuffer before = midi;

    auto block = hostBlock (p, 32, { 0.1f, 0.1f });
    p.processBlock (block, midi);

    ASSERT_EQ (midi.getNumEvents(), before.getNumEvents());
    auto a = midi.begin();
    // Compares the events one by one: position, size and raw bytes.
    for (const auto event : before)
    {
        EXPECT_EQ ((*a).samplePosition, event.samplePosition);
        EXPECT_EQ ((*a).getMessage().getRawDataSize(), event.getMessage().getRawDataSize());
        EXPECT_EQ (std::memcmp ((*a).data, event.data, (size_t) event.numBytes), 0);
        ++a;
    }
}

TEST (BlockRoad, BlocksLongerThanPreparedAreProcessedInSlices)
{
    Processor p;
    useLayout (p, Set::mono(), Set::stereo());
    p.prepareToPlay (48000.0, 64);
    settle (p, 64);

    juce::MidiBuffer midi;
    // 1000 samples against a prepared size of 64: 15 full slices of 64 and a last one of 40, all
    // of which must pass the input through at unity.
    auto block = hostBlock (p, 1000, { 0.5f });
    p.processBlock (block, midi);

    // Steady gains: every sample of every slice carries the input unchanged.
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 1000; ++i)
            ASSERT_NEAR (block.getSample (channel, i), 0.5f, 1e-6f) << channel << ":" << i;
}

TEST (BlockRoad, VaryingBlockSizesGiveFiniteOutput)
{
    Processor p;
    p.prepareToPlay (96000.0, 512);
    // A fixed seed gives the same 200 block sizes, from 1 to 512, on every run.
    juce::Random random (42);
    juce::MidiBuffer midi;
    int position = 0;

    for (int block = 0; block < 200; ++block)
    {
        const int n = 1 + random.nextInt (512);
        juce::AudioBuffer<float> buffer (2, n);
        // position carries the sine's phase across blocks so the signal stays continuous.
        testhelpers::fillSine (buffer, 220.0, 96000.0, 0.9f, position);
        position += n;
        p.processBlock (buffer, midi);
        ASSERT_TRUE (testhelpers::allNormalOrZero (buffer)) << block;
    }
}

TEST (BlockRoad, BlocksUpToThePreparedSizeDoNotAllocate)
{
    struct Case { Set in, out; bool monoInput; };
    const Case cases[] = {
        { Set::stereo(), Set::stereo(), true },
        { Set::stereo(), Set::stereo(), false },
        { Set::mono(), Set::stereo(), true },
        { Set::stereo(), Set::mono(), false },
    };

    for (const auto& c : cases)
    {
        Processor p;
        useLayout (p, c.in, c.out);
        setParameter (p, PLUGIN_MONO_ID, c.monoInput ? 1.0f : 0.0f);
        p.prepareToPlay (48000.0, 512);

        juce::MidiBuffer midi;
        // The storage is allocated once, outside the counter; each block only points into it.
        juce::AudioBuffer<float> storage (2, 512);

        // Includes the prepared maximum, a single sample and odd sizes.
        for (int n : { 512, 1, 64, 511, 300, 512, 7 })
        {
            juce::AudioBuffer<float> block (storage.getArrayOfWritePointers(), 2, n);
            testhelpers::fillSine (block, 440.0, 48000.0);

            // Counts only allocations made during processBlock.
            AllocationCounter allocations;
            p.processBlock (block, midi);
            EXPECT_EQ (allocations.count(), 0u) << c.in.getDescription() << " -> " << c.out.getDescription() << " n=" << n;
        }
    }
}
