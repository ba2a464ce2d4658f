/*
 * Runs the whole processor chain under road conditions. It checks that blocks never allocate while
 * parameters move, that output stays finite and normal from 1 kHz to 192 kHz, how mono and stereo
 * layouts route to the outputs, and that a folded stereo input matches its pre-summed mono
 * equivalent. Each test builds a Processor, sets its bus layout, prepares it, and feeds
 * guitar-like blocks whose sample position carries across blocks so the signal stays continuous.
 */
#include "tests/product/ChainTestSupport.h"

#include "tests/support/AllocationCounter.h"
#include "tests/support/GuitarSignal.h"

using namespace chaintest;

namespace
{
    /** Every parameter the chain reads, with two values to alternate between. */
    struct Move
    {
        // Parameter id that the round sets.
        juce::String id;
        // The two values alternated by round parity: even rounds take b, odd rounds take a. In the
        // one-at-a-time phase each entry is touched once, so round 0 sets input gain to 4.5 while
        // round 1 sets output gain to its a value of 0.
        float a, b;
    };

    const Move moves[] = {
        { INPUT_GAIN_ID, 0.0f, 4.5f },
        { OUTPUT_GAIN_ID, 0.0f, -3.0f },
        { GATE_THRESHOLD_ID, -100.0f, -50.0f },
        { INPUT_TRANSPOSE_ID, 0.0f, 7.0f },
        { STOMP_ON.id, 1.0f, 0.0f },
        { POWERAMP_ON.id, 1.0f, 0.0f },
        { CAB_ON.id, 1.0f, 0.0f },
        { STOMP_BOOST.id, 0.0f, 1.0f },
        { STOMP_LOW.id, 5.0f, 1.0f },
        { STOMP_MID.id, 5.0f, 9.0f },
        { STOMP_HIGH.id, 5.0f, 0.0f },
        { STOMP_VOLUME.id, 5.0f, 8.0f },
        { STOMP_GAIN.id, 5.0f, 10.0f },
        { POWERAMP_RESONANCE.id, 0.0f, 10.0f },
        { POWERAMP_PRESENCE.id, 0.0f, 7.0f },
        { CAB_MIX.id, 0.5f, 0.0f },
        { PLUGIN_MONO_ID, 1.0f, 0.0f },
    };
}

TEST (ChainRoad, AfterPrepareNoBlockAllocates)
{
    // Blocks of every size up to the prepared maximum, with every parameter moving between
    // blocks (switches, knobs, the cabinet blend, both at once), in every channel layout.
    struct Case
    {
        // Input and output bus layouts applied by useLayout before prepareToPlay.
        Set in, out;
    };
    const Case cases[] = { { Set::stereo(), Set::stereo() }, { Set::mono(), Set::stereo() }, { Set::stereo(), Set::mono() }, { Set::mono(), Set::mono() } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.in.getDescription() << " -> " << c.out.getDescription());
        Processor p;
        useLayout (p, c.in, c.out);
        // The maximum block size is 512, and every entry in sizes stays at or below it.
        p.prepareToPlay (48000.0, 512);

        juce::MidiBuffer midi;
        // Storage is allocated once, outside the counted region; each round wraps a view of its
        // first n samples.
        juce::AudioBuffer<float> storage (2, 512);
        long long position = 0;
        // Includes 1, odd sizes and one short of the maximum, so partial and tiny blocks are mixed
        // with full ones.
        const int sizes[] = { 512, 1, 64, 511, 300, 128, 7, 512, 33 };

        for (int round = 0; round < 40; ++round)
        {
            // Cycles through the nine sizes, e.g. round 10 gives sizes[1] = 1.
            const int n = sizes[round % (int) std::size (sizes)];
            juce::AudioBuffer<float> block (storage.getArrayOfWritePointers(), 2, n);
            for (int i = 0; i < n; ++i)
                block.setSample (0, i, testhelpers::guitarLikeSample (48000.0, position + i));
            // The right channel gets the same guitar signal as the left.
            block.copyFrom (1, 0, block, 0, 0, n);
            position += n;

            // One parameter at a time, then all of them at once.
            if (round < (int) std::size (moves))
                setParameter (p, moves[round].id, (round % 2 == 0) ? moves[round].b : moves[round].a);
            else if (round % 3 == 0)
                for (const auto& m : moves)
                    setParameter (p, m.id, (round % 2 == 0) ? m.b : m.a);

            // Created after parameters are set and the buffer is filled, so only allocations
            // inside processBlock are counted.
            AllocationCounter allocations;
            p.processBlock (block, midi);
            ASSERT_EQ (allocations.count(), 0u) << "round " << round << ", block of " << n;
            ASSERT_TRUE (testhelpers::allNormalOrZero (block)) << "round " << round;
        }
    }
}

TEST (ChainRoad, CleanOutputAtEveryRateFrom1kHzTo192kHz)
{
    // Extreme knob settings at every rate, including rates where the filter frequencies have
    // to be capped: never a NaN, an infinity or a subnormal, and the guitar comes through.
    const double rates[] = { 1000.0, 1500.0, 2000.0, 4000.0, 8000.0, 11025.0, 16000.0, 22050.0, 32000.0,
                             44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };

    // 15 rates times two knob settings gives 30 separately prepared processors.
    for (double rate : rates)
        for (float knob : { 0.0f, 10.0f })
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz, knobs at " << knob);
            Processor p;
            for (const auto& id : { STOMP_LOW.id, STOMP_MID.id, STOMP_HIGH.id, STOMP_GAIN.id, POWERAMP_RESONANCE.id,
                                    POWERAMP_PRESENCE.id })
                setParameter (p, id, knob);
            // Knobs at 0 give boost off and cab mix 0; knobs at 10 give boost on and cab mix 1.
            setParameter (p, STOMP_BOOST.id, knob > 5.0f ? 1.0f : 0.0f);
            setParameter (p, CAB_MIX.id, knob / 10.0f);
            // Parameters are set before prepare, so prepare sees the extreme values.
            p.prepareToPlay (rate, 256);

            juce::MidiBuffer midi;
            juce::AudioBuffer<float> block (2, 256);
            float peak = 0.0f;
            // Half a second of signal. At 1000 Hz that is 500 samples, which the loop covers with
            // two full 256-sample blocks.
            const auto total = (long long) (rate * 0.5);

            for (long long position = 0; position < total; position += 256)
            {
                for (int i = 0; i < 256; ++i)
                    block.setSample (0, i, testhelpers::guitarLikeSample (rate, position + i));
                block.copyFrom (1, 0, block, 0, 0, 256);
                p.processBlock (block, midi);
                ASSERT_TRUE (testhelpers::allNormalOrZero (block)) << "at sample " << position;
                peak = std::max (peak, block.getMagnitude (0, 256));
            }

            // The signal must come through, not be silenced, while staying bounded.
            EXPECT_GT (peak, 1e-3f);
            EXPECT_LT (peak, 16.0f);
        }
}

TEST (ChainRoad, MonoWorkingSignalReachesBothOutputsAndStereoStaysApart)
{
    struct Case
    {
        Set in, out;
        // Passed to prepareWithLayout as the mono working-signal setting.
        bool monoInput;
        // Expected result: whether both outputs match sample for sample.
        bool channelsEqual;
    };
    const Case cases[] = {
        { Set::stereo(), Set::stereo(), true, true },   // folded to one working channel
        { Set::mono(), Set::stereo(), true, true },     // the one channel on both outputs
        { Set::stereo(), Set::stereo(), false, false }, // left and right processed apart
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.in.getDescription() << " -> " << c.out.getDescription() << ", mono " << c.monoInput);
        Processor p;
        prepareWithLayout (p, c.in, c.out, c.monoInput, 48000.0, 128);

        juce::MidiBuffer midi;
        juce::AudioBuffer<float> block (2, 128);
        // Starts true and is and-ed over every sample of all 40 blocks, so one differing sample
        // makes it false.
        bool equal = true;
        float rightPeak = 0.0f;

        for (int blockIndex = 0; blockIndex < 40; ++blockIndex)
        {
            for (int i = 0; i < 128; ++i)
            {
                const auto t = blockIndex * 128 + i;
                block.setSample (0, i, testhelpers::guitarLikeSample (48000.0, t));
                // Half amplitude and 4000 samples later than the left channel, so the two channels
                // only match if they were folded together.
                block.setSample (1, i, 0.5f * testhelpers::guitarLikeSample (48000.0, t + 4000));
            }
            p.processBlock (block, midi);

            for (int i = 0; i < 128; ++i)
                equal = equal && juce::exactlyEqual (block.getSample (0, i), block.getSample (1, i));
            rightPeak = std::max (rightPeak, block.getMagnitude (1, 0, 128));
        }

        EXPECT_EQ (equal, c.channelsEqual);
        // The right output must carry signal, not just match a silent left.
        EXPECT_GT (rightPeak, 1e-3f);
    }
}

TEST (ChainRoad, StereoInputWithMonoOnSoundsLikeItsFoldedSum)
{
    Processor folded, mono;
    useLayout (folded, Set::stereo(), Set::stereo());
    useLayout (mono, Set::mono(), Set::stereo());
    for (auto* p : { &folded, &mono })
        p->prepareToPlay (44100.0, 64);

    // 10^-0.3 is about 0.501, i.e. 20·log10 gives -6 dB applied to each channel before summing.
    const auto g = std::pow (10.0f, -0.3f);
    juce::MidiBuffer midi;

    for (int blockIndex = 0; blockIndex < 60; ++blockIndex)
    {
        // Only channel 0 of sum is written; channel 1 stays cleared.
        juce::AudioBuffer<float> stereo (2, 64), sum (2, 64);
        sum.clear();
        for (int i = 0; i < 64; ++i)
        {
            const auto left = testhelpers::guitarLikeSample (44100.0, blockIndex * 64 + i);
            // Inverted, scaled by 0.7 and offset by 333 samples, so right is not a copy of left.
            const auto right = -0.7f * testhelpers::guitarLikeSample (44100.0, blockIndex * 64 + i + 333);
            stereo.setSample (0, i, left);
            stereo.setSample (1, i, right);
            sum.setSample (0, i, left * g + right * g);
        }

        folded.processBlock (stereo, midi);
        mono.processBlock (sum, midi);

        // Exact equality requires the folding in folded to produce the same floats as left * g +
        // right * g computed here.
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 64; ++i)
                ASSERT_EQ (stereo.getSample (channel, i), sum.getSample (channel, i)) << blockIndex << ":" << channel << ":" << i;
    }
}
