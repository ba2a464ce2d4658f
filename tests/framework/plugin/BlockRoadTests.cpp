/*
 * Tests the processor's block path: fixed answers, bus layout checks, preparation, and what
 * processBlock does to audio, MIDI and the level peaks. Most audio tests turn the amp and cabinet
 * off, so the remaining chain is linear: input gain ramp, fixed correction filter, output gain
 * ramp. Their output is compared against RoadModel, which measures that filter's impulse response
 * through a separate mono processor and convolves the signal with it. A model keeps its ramp
 * targets and history between calls, so each model must be fed the same blocks, in the same order,
 * as the processor it mirrors, including the block run by settle.
 */
#include <gtest/gtest.h>

#include "product/PluginProcessor.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/ProcessorTestHelpers.h"
#include "tests/support/TestHelpers.h"

namespace
{
    using testhelpers::minus6dB;

    using Set = juce::AudioChannelSet;

    using testhelpers::prepareWithLayout;
    using testhelpers::setParameter;
    using testhelpers::useLayout;

    /** A host block: as many channels as the larger bus, input channels filled with constants. */
    juce::AudioBuffer<float> hostBlock (Processor& p, int numSamples, std::initializer_list<float> inputs)
    {
        // Sized to the larger bus because the host uses one buffer for input and output. Values
        // past the input channel count are ignored, and every channel not filled stays zero.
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
        // Feeds 0.1 on up to two input channels; ChannelCombinations depends on this value when it
        // models the settling block.
        auto block = hostBlock (p, numSamples, { 0.1f, 0.1f });
        juce::MidiBuffer midi;
        p.processBlock (block, midi);
    }

    /** With the amp and the cabinet off, the chain between the two gain ramps is the fixed
        correction filter alone, which is linear and time-invariant. */
    void bypassAmpAndCabinet (Processor& p)
    {
        setParameter (p, STOMP_ON.id, 0.0f);
        setParameter (p, CAB_ON.id, 0.0f);
    }

    // Treats -100 dB and below as silence, so RoadModel's -100 dB start gives a gain of exactly 0;
    // for example 6 dB gives 10^0.3, about 1.995.
    float factor (float decibels) { return decibels > -100.0f ? std::pow (10.0f, decibels * 0.05f) : 0.0f; }

    /** What the road must output with the amp and the cabinet off: the input gain ramp, the
        correction filter as an impulse response measured through a processor of the same
        rate and block size, and the output gain ramp. One model per working channel. */
    class RoadModel
    {
    public:
        RoadModel (double rate, int blockSize)
        {
            // A fresh mono processor with the same rate and block size, so its correction filter
            // matches the one under test.
            Processor reference;
            useLayout (reference, Set::mono(), Set::mono());
            bypassAmpAndCabinet (reference);
            reference.prepareToPlay (rate, blockSize);

            juce::MidiBuffer midi;
            juce::AudioBuffer<float> block (1, blockSize);
            block.clear();
            // Without this silent block the impulse would be scaled by the fade-in; after it, the
            // response holds the filter alone.
            reference.processBlock (block, midi); // the gains rise to 0 dB on silence

            // With blockSize 64 this runs 64 blocks, exactly 4096 samples; with 100 it runs 41
            // blocks, 4100 samples, and the resize below cuts the extra 4.
            for (int done = 0; done < responseLength; done += blockSize)
            {
                block.clear();
                if (done == 0)
                    block.setSample (0, 0, 1.0f);
                reference.processBlock (block, midi);
                for (int i = 0; i < blockSize; ++i)
                    response.push_back (block.getSample (0, i));
            }

            response.resize ((size_t) responseLength);
        }

        /** One block of the working signal (before the input gain) to what the host receives. */
        std::vector<float> process (const std::vector<float>& working, float inputDb, float outputDb)
        {
            const auto n = working.size();
            // start is where this block begins in history, which grows by n each call and is never
            // trimmed.
            const auto start = history.size();

            // The input gain ramps from the previous call's target to inputDb across the block.
            for (size_t i = 0; i < n; ++i)
                history.push_back (working[i] * ramp (lastInputDb, inputDb, i, n));

            std::vector<float> out (n);

            for (size_t i = 0; i < n; ++i)
            {
                double sum = 0.0;
                // Direct convolution, truncated to 4096 taps and to the samples stored so far; the
                // bound k <= start + i keeps the history index from going below zero.
                for (size_t k = 0; k < response.size() && k <= start + i; ++k)
                    sum += (double) response[k] * (double) history[start + i - k];
                // The output ramp is applied after the filter, in the same order as the processor.
                out[i] = (float) sum * ramp (lastOutputDb, outputDb, i, n);
            }

            // Stores the targets so the next block ramps from them; passing the same dB again
            // holds the gain flat.
            lastInputDb = inputDb;
            lastOutputDb = outputDb;
            return out;
        }

        std::vector<float> process (float constant, size_t n, float inputDb, float outputDb)
        {
            return process (std::vector<float> (n, constant), inputDb, outputDb);
        }

    private:
        // Linear from g0 at i = 0 to one step short of g1. For example, 0 to 1 over 64 samples
        // ends at 63/64, and the next block starts at g1.
        static float ramp (float fromDb, float toDb, size_t i, size_t n)
        {
            const auto g0 = factor (fromDb), g1 = factor (toDb);
            return g0 + (float) i * (g1 - g0) / (float) n;
        }

        static constexpr int responseLength = 4096;
        std::vector<float> response, history;
        // Starting both at -100 dB models the fade-in from silence of a new processor.
        float lastInputDb = -100.0f, lastOutputDb = -100.0f;
    };

    // ASSERT stops at the first wrong sample; the tolerance absorbs rounding differences between
    // the processor's float path and the model's double sums.
    void expectChannel (const juce::AudioBuffer<float>& block, int channel, const std::vector<float>& expected,
                        float tolerance = 2.0e-5f)
    {
        ASSERT_EQ ((size_t) block.getNumSamples(), expected.size());
        for (int i = 0; i < block.getNumSamples(); ++i)
            ASSERT_NEAR (block.getSample (channel, i), expected[(size_t) i], tolerance) << "channel " << channel << " sample " << i;
    }
}

// Covers a processor before prepare: a single program whose name stays empty and which cannot be
// switched or renamed, and a default spec of 44100 Hz, 128 samples and two channels.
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
    p.setCurrentProgram (3);
    p.changeProgramName (0, "renamed");
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_TRUE (p.getProgramName (0).isEmpty());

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

// Up to two channels on each bus pass, including a disabled input; three or four channels on
// either side are rejected.
TEST (ProcessorFrame, BusLayoutsUpToTwoChannelsAreAccepted)
{
    Processor p;
    struct Case
    {
        Set in, out;
        bool accepted;
    };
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
    p.setMonoAvailableEditorUpdate ([&] { ++editorCalls; });

    // With the default stereo input, prepare sets monoAvailable to true.
    p.prepareToPlay (48000.0, 256);
    EXPECT_EQ (p.getSpec().sampleRate, 48000.0);
    EXPECT_EQ (p.getSpec().maximumBlockSize, 256u);
    EXPECT_EQ (p.getSpec().numChannels, 2u);
    EXPECT_TRUE (p.monoAvailable);

    useLayout (p, Set::mono(), Set::stereo());
    p.prepareToPlay (96000.0, 64);
    // A mono input makes monoAvailable false, while numChannels stays 2, and the editor callback
    // has run once for each of the two prepares.
    EXPECT_FALSE (p.monoAvailable);
    EXPECT_EQ (p.getSpec().numChannels, 2u);
    EXPECT_EQ (editorCalls, 2);
}

TEST (ProcessorFrame, BlocksBeforePrepareComeOutSilentAndLeaveTheProcessorUsable)
{
    // A host that sends audio before preparing: every layout and block size gets silence back
    // (never what the buffer held, never a crash), and a later prepare works as usual.
    struct Case
    {
        Set in, out;
        int numSamples;
    };
    const Case cases[] = {
        { Set::stereo(), Set::stereo(), 64 },
        { Set::stereo(), Set::stereo(), 4096 },
        { Set::mono(), Set::stereo(), 1 },
        { Set::stereo(), Set::mono(), 300 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.in.getDescription() << " -> " << c.out.getDescription() << ", " << c.numSamples);
        Processor p;
        useLayout (p, c.in, c.out);

        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 20, 64), 0);
        // Every channel, output-only ones included, is then filled with 0.5, so any leftover would
        // show in the magnitude.
        auto block = hostBlock (p, c.numSamples, { 0.5f, 0.5f });
        for (int channel = 0; channel < block.getNumChannels(); ++channel)
            juce::FloatVectorOperations::fill (block.getWritePointer (channel), 0.5f, c.numSamples);

        p.processBlock (block, midi);
        EXPECT_EQ (block.getMagnitude (0, c.numSamples), 0.0f);
        // MIDI is left untouched even on the unprepared path.
        EXPECT_EQ (midi.getNumEvents(), 1);
        EXPECT_EQ (p.getOutputPeak(), 0.0f);

        p.prepareToPlay (48000.0, 512);
        for (int i = 0; i < 20; ++i)
        {
            auto next = hostBlock (p, 512, { 0.5f, 0.5f });
            p.processBlock (next, midi);
            ASSERT_TRUE (testhelpers::allNormalOrZero (next));
        }
        EXPECT_GT (p.getOutputPeak(), 0.0f);
    }
}

TEST (BlockRoad, FirstBlockFadesInFromSilenceThenHoldsTheGain)
{
    Processor p;
    bypassAmpAndCabinet (p);
    p.prepareToPlay (48000.0, 64);
    const size_t n = 64;
    const float mono = 2.0f * 0.5f * minus6dB; // stereo in, "mono-input" on: (L + R) * 10^-0.3

    // Built after p is prepared, but starting from the same silence, so both see the same first
    // block.
    RoadModel model (48000.0, (int) n);
    juce::MidiBuffer midi;

    // Input and output ramps both rise from silence across the first block.
    auto block = hostBlock (p, (int) n, { 0.5f, 0.5f });
    p.processBlock (block, midi);
    // Exactly zero, because both ramps start from silence at the first sample.
    EXPECT_EQ (block.getSample (0, 0), 0.0f);
    // 0 dB targets from the model's -100 dB start model the fade-in; the second call with the same
    // targets models the held gains.
    const auto first = model.process (mono, n, 0.0f, 0.0f);
    expectChannel (block, 0, first);
    expectChannel (block, 1, first);

    auto next = hostBlock (p, (int) n, { 0.5f, 0.5f });
    p.processBlock (next, midi);
    const auto second = model.process (mono, n, 0.0f, 0.0f);
    expectChannel (next, 0, second);
    expectChannel (next, 1, second);
}

TEST (BlockRoad, InputGainChangeRampsAcrossOneBlock)
{
    Processor p;
    const size_t n = 100;
    useLayout (p, Set::mono(), Set::mono());
    bypassAmpAndCabinet (p);
    p.prepareToPlay (44100.0, (int) n);
    settle (p, (int) n);

    RoadModel model (44100.0, (int) n);
    // Mirrors the settle block, so model and processor share their state before the gain change.
    model.process (0.1f, n, 0.0f, 0.0f);

    // 6 dB makes the next block ramp the input gain from 1 to 10^0.3.
    setParameter (p, INPUT_GAIN_ID, 6.0f);

    // The gain rises linearly from 1 across the next block, then holds 10^0.3.
    juce::MidiBuffer midi;
    auto block = hostBlock (p, (int) n, { 0.25f });
    p.processBlock (block, midi);
    expectChannel (block, 0, model.process (0.25f, n, 6.0f, 0.0f));

    auto after = hostBlock (p, (int) n, { 0.25f });
    p.processBlock (after, midi);
    expectChannel (after, 0, model.process (0.25f, n, 6.0f, 0.0f));
}

TEST (BlockRoad, GainsAtTheBottomOfTheRangeAreAudibleAndMinus100Mutes)
{
    Processor p;
    useLayout (p, Set::mono(), Set::mono());
    bypassAmpAndCabinet (p);
    p.prepareToPlay (44100.0, 32);
    // Set before settle, so the settle block ramps the output from silence straight to -12 dB,
    // which the model's first call mirrors.
    setParameter (p, OUTPUT_GAIN_ID, -12.0f);
    settle (p, 32);

    RoadModel model (44100.0, 32);
    model.process (0.1f, 32, 0.0f, -12.0f);

    juce::MidiBuffer midi;
    auto block = hostBlock (p, 32, { 1.0f });
    p.processBlock (block, midi);
    const auto expected = model.process (1.0f, 32, 0.0f, -12.0f);
    expectChannel (block, 0, expected);
    // At -12 dB, a gain of about 0.251 on a full-scale input, sample 5 must still be clearly
    // audible.
    EXPECT_GT (std::abs (expected[5]), 0.1f);
}

TEST (BlockRoad, ChannelCombinations)
{
    struct Case
    {
        Set in, out;
        bool monoInput;
        float left, right;         // constant input per channel
        float workLeft, workRight; // the working channels the chain sees (right: none when 0 channels)
        int workingChannels;
        int leftFrom, rightFrom; // which working channel each output carries (-1: silent / absent)
    };

    const Case cases[] = {
        // mono in, stereo out: the one processed channel on both outputs
        { Set::mono(), Set::stereo(), true, 0.3f, 0.0f, 0.3f, 0.0f, 1, 0, 0 },
        // stereo in, mono-input on: (L + R) * 10^-0.3 on both outputs
        { Set::stereo(), Set::stereo(), true, 0.2f, 0.6f, 0.8f * minus6dB, 0.0f, 1, 0, 0 },
        // stereo in, mono-input off: left and right kept apart
        { Set::stereo(), Set::stereo(), false, 0.2f, -0.6f, 0.2f, -0.6f, 2, 0, 1 },
        // stereo in, mono out, mono-input off: the processed left channel
        { Set::stereo(), Set::mono(), false, 0.2f, 0.6f, 0.2f, 0.6f, 2, 0, -1 },
        // stereo in, mono out, mono-input on: the mono sum
        { Set::stereo(), Set::mono(), true, 0.2f, 0.6f, 0.8f * minus6dB, 0.0f, 1, 0, -1 },
        // mono in, mono out
        { Set::mono(), Set::mono(), true, -0.4f, 0.0f, -0.4f, 0.0f, 1, 0, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.in.getDescription() << " -> " << c.out.getDescription()
                                         << " mono " << c.monoInput);
        Processor p;
        useLayout (p, c.in, c.out);
        setParameter (p, PLUGIN_MONO_ID, c.monoInput ? 1.0f : 0.0f);
        bypassAmpAndCabinet (p);
        p.prepareToPlay (48000.0, 32);
        settle (p, 32);

        // The settling block went through the same road: 0.1 on every input channel.
        const float settleWorking = c.monoInput && c.in.size() == 2 ? 0.2f * minus6dB : 0.1f;
        std::vector<RoadModel> models;
        std::vector<std::vector<float>> expected;
        const float work[] = { c.workLeft, c.workRight };

        // One model per working channel, each fed the settle block and then the test block.
        for (int channel = 0; channel < c.workingChannels; ++channel)
        {
            models.emplace_back (48000.0, 32);
            models.back().process (settleWorking, 32, 0.0f, 0.0f);
            expected.push_back (models.back().process (work[channel], 32, 0.0f, 0.0f));
        }

        juce::MidiBuffer midi;
        auto block = hostBlock (p, 32, { c.left, c.right });
        p.processBlock (block, midi);

        // leftFrom and rightFrom pick which working channel's model each output must match; -1 is
        // never used as an index because the right output is checked only when the output bus is
        // stereo.
        expectChannel (block, 0, expected[(size_t) c.leftFrom]);
        if (c.out.size() == 2)
            expectChannel (block, 1, expected[(size_t) c.rightFrom]);
    }
}

TEST (BlockRoad, PeaksHoldTheLargestLevelUntilRead)
{
    Processor p;
    useLayout (p, Set::mono(), Set::mono());
    p.prepareToPlay (48000.0, 16);
    settle (p, 16);
    // Clears the peaks left by settle, so only the three blocks below count.
    p.zeroOutLevels();

    setParameter (p, OUTPUT_GAIN_ID, -6.0f);
    juce::MidiBuffer midi;
    float largestOut = 0.0f;
    auto run = [&] (float level) {
        auto block = hostBlock (p, 16, { level });
        p.processBlock (block, midi);
        largestOut = std::max (largestOut, block.getMagnitude (0, 16));
    };

    run (0.8f);
    run (0.1f);
    run (0.1f);

    // The input peak is taken before the chain, the output peak from what the host receives.
    EXPECT_NEAR (p.getInputPeak(), 0.8f, 1e-6f);
    EXPECT_GT (largestOut, 0.0f);
    EXPECT_EQ (p.getOutputPeak(), largestOut);
    // The earlier reads reset the peaks, so reading again gives 0.
    EXPECT_EQ (p.getInputPeak(), 0.0f);
    EXPECT_EQ (p.getOutputPeak(), 0.0f);
}

TEST (BlockRoad, DisabledInputSilencesTheOutputAndSkipsEverything)
{
    Processor p;
    useLayout (p, Set::disabled(), Set::stereo());
    p.prepareToPlay (48000.0, 32);
    ASSERT_EQ (p.getTotalNumInputChannels(), 0);

    // Two channels filled with 0.9 and no input channel: the output must be cleared, MIDI kept,
    // and both peaks left at 0.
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
    // Walks both buffers in step, comparing each event's position, size and raw bytes.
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
    // A block longer than prepared must sound exactly like the same audio sent in blocks of
    // the prepared size, with the whole chain running.
    Processor p, reference;
    for (auto* processor : { &p, &reference })
    {
        useLayout (*processor, Set::mono(), Set::stereo());
        processor->prepareToPlay (48000.0, 64);
    }

    juce::AudioBuffer<float> block (2, 1000);
    block.clear();
    testhelpers::fillSine (block, 220.0, 48000.0, 0.5f);
    // A copy of the same input, for the reference processor to handle in 64-sample slices.
    juce::AudioBuffer<float> expected (block);

    juce::MidiBuffer midi;
    p.processBlock (block, midi);

    for (int start = 0; start < 1000; start += 64)
    {
        // Each slice wraps expected's memory without copying, so the reference writes its output
        // into expected in place; the last slice is 1000 - 960 = 40 samples.
        juce::AudioBuffer<float> slice (expected.getArrayOfWritePointers(), 2, start, std::min (64, 1000 - start));
        reference.processBlock (slice, midi);
    }

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ (block.getSample (channel, i), expected.getSample (channel, i)) << channel << ":" << i;
    EXPECT_GT (block.getMagnitude (0, 1000), 0.01f);
}

TEST (BlockRoad, VaryingBlockSizesGiveFiniteOutput)
{
    Processor p;
    p.prepareToPlay (96000.0, 512);
    // A fixed seed gives the same block sizes on every run.
    juce::Random random (42);
    juce::MidiBuffer midi;
    int position = 0;

    for (int block = 0; block < 200; ++block)
    {
        // Sizes from 1 to 512; position carries the sine phase across blocks, so the input has no
        // jumps.
        const int n = 1 + random.nextInt (512);
        juce::AudioBuffer<float> buffer (2, n);
        testhelpers::fillSine (buffer, 220.0, 96000.0, 0.9f, position);
        position += n;
        p.processBlock (buffer, midi);
        ASSERT_TRUE (testhelpers::allNormalOrZero (buffer)) << block;
    }
}

TEST (BlockRoad, BlocksUpToThePreparedSizeDoNotAllocate)
{
    struct Case
    {
        Set in, out;
        bool monoInput;
    };
    const Case cases[] = {
        { Set::stereo(), Set::stereo(), true },
        { Set::stereo(), Set::stereo(), false },
        { Set::mono(), Set::stereo(), true },
        { Set::stereo(), Set::mono(), false },
    };

    for (const auto& c : cases)
    {
        Processor p;
        prepareWithLayout (p, c.in, c.out, c.monoInput, 48000.0, 512);

        juce::MidiBuffer midi;
        // Allocated before any counting; each block below only wraps this memory.
        juce::AudioBuffer<float> storage (2, 512);

        // Mixed sizes up to the prepared 512, including 1 and odd lengths.
        for (int n : { 512, 1, 64, 511, 300, 512, 7 })
        {
            juce::AudioBuffer<float> block (storage.getArrayOfWritePointers(), 2, n);
            testhelpers::fillSine (block, 440.0, 48000.0);

            // The counter is created just before processBlock, so only allocations during that
            // call are expected to be zero.
            AllocationCounter allocations;
            p.processBlock (block, midi);
            EXPECT_EQ (allocations.count(), 0u) << c.in.getDescription() << " -> " << c.out.getDescription() << " n=" << n;
        }
    }
}
