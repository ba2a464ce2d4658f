#include <gtest/gtest.h>

#include "tests/support/ProcessorTestHelpers.h"
#include "tests/support/SignalMeasures.h"

#include <cmath>
#include <functional>
#include <vector>

using testhelpers::setParameter;

namespace
{
    constexpr double roadRate = 48000.0;
    constexpr int blockSize = 128;

    /** Mono in and out, the amp and the cabinet off: what reaches the output is the input
        through the transposer and the (linear) correction filter. */
    void setUp (Processor& p, float transpose)
    {
        testhelpers::useLayout (p, juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono());
        setParameter (p, STOMP_ON.id, 0.0f);
        setParameter (p, CAB_ON.id, 0.0f);
        setParameter (p, INPUT_TRANSPOSE_ID, transpose);
        p.prepareToPlay (roadRate, blockSize);

        // Prepared with transposition on, the worker builds the shifter; a host would play on.
        if ((int) transpose != 0)
        {
            ASSERT_TRUE (p.inOutStage.transposer.waitForShifter());
        }
    }

    /** Runs `seconds` of a 220 Hz sine (or silence) through the processor; returns the output. */
    std::vector<float> play (Processor& p, double seconds, float amplitude, long long& position)
    {
        std::vector<float> out;
        juce::AudioBuffer<float> block (1, blockSize);
        juce::MidiBuffer midi;

        for (int b = 0; b < (int) (seconds * roadRate) / blockSize; ++b, position += blockSize)
        {
            for (int i = 0; i < blockSize; ++i)
                block.setSample (0, i, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * 220.0 * (double) (position + i) / roadRate));

            p.processBlock (block, midi);
            out.insert (out.end(), block.getReadPointer (0), block.getReadPointer (0) + blockSize);
        }

        return out;
    }

}

TEST (TransposeRoad, TheProcessorPlaysTheTransposedPitch)
{
    struct Case
    {
        float transpose;
        double ratio;
    };

    for (auto c : { Case { 7.0f, std::pow (2.0, 7.0 / 12.0) }, Case { -12.0f, 0.5 } })
    {
        Processor p;
        setUp (p, c.transpose);
        long long position = 0;
        const auto out = play (p, 2.0, 0.25f, position);

        const auto from = (size_t) (p.inOutStage.transposer.getLatencySamples() + (int) (0.25 * roadRate));
        EXPECT_NEAR (signalmeasures::measuredFrequency (out, from, out.size(), roadRate) / (220.0 * c.ratio), 1.0, 0.005) << c.transpose;
    }
}

TEST (TransposeRoad, TheStageAppliesTheParameterAtPrepareAndFromTheNextBlock)
{
    Processor p;
    setUp (p, 7.0f);
    EXPECT_EQ (p.inOutStage.transposer.semitones, 7);
    EXPECT_FLOAT_EQ (p.inOutStage.transposer.getPitchRatio(), std::pow (2.0f, 7.0f / 12.0f));

    long long position = 0;
    play (p, 0.1, 0.25f, position);

    setParameter (p, INPUT_TRANSPOSE_ID, -12.0f);
    EXPECT_EQ (p.inOutStage.transposer.semitones, 7);

    play (p, 0.01, 0.25f, position);
    EXPECT_EQ (p.inOutStage.transposer.semitones, -12);
    EXPECT_FLOAT_EQ (p.inOutStage.transposer.getPitchRatio(), 0.5f);
}

TEST (TransposeRoad, NothingHeardBeforeComesBack)
{
    // After the host's reset, and after the transposition was off and back on, silence in
    // gives silence out: the tone the shifter held is gone.
    for (bool hostReset : { true, false })
    {
        SCOPED_TRACE (hostReset ? "host reset" : "off and on");
        Processor p;
        setUp (p, 7.0f);
        long long position = 0;
        play (p, 1.0, 0.5f, position);

        if (hostReset)
        {
            p.reset();
        }
        else
        {
            setParameter (p, INPUT_TRANSPOSE_ID, 0.0f);
            play (p, 0.5, 0.0f, position);
            setParameter (p, INPUT_TRANSPOSE_ID, 7.0f);
        }

        const auto out = play (p, 1.0, 0.0f, position);
        float loudest = 0.0f;

        for (auto x : out)
            loudest = juce::jmax (loudest, std::abs (x));

        EXPECT_LT (loudest, 1.0e-6f);
    }
}

TEST (TransposeRoad, ANonZeroTransposeSetOutsideTheAudioThreadHasTheShifterBuiltBeforePlayback)
{
    // A session or preset that loads with transposition on must not play dry while the
    // shifter is built after playback starts: the shifter is asked for as soon as a non-zero
    // count is set, from whatever thread sets it. No block is processed here.
    struct Case
    {
        const char* name;
        std::function<void (Processor&)> set;
    };

    const Case cases[] {
        { "state load", [] (Processor& p) {
             Processor saved;
             setParameter (saved, INPUT_TRANSPOSE_ID, 5.0f);
             juce::MemoryBlock state;
             saved.getStateInformation (state);
             p.setStateInformation (state.getData(), (int) state.getSize());
         } },
        { "host or editor", [] (Processor& p) { setParameter (p, INPUT_TRANSPOSE_ID, -3.0f); } },
    };

    for (const auto& c : cases)
    {
        Processor p;
        setUp (p, 0.0f);
        EXPECT_EQ (p.inOutStage.transposer.getShifter(), nullptr) << c.name;

        c.set (p);
        EXPECT_NE ((int) p.apvts.getRawParameterValue (INPUT_TRANSPOSE_ID)->load(), 0) << c.name;
        EXPECT_TRUE (p.inOutStage.transposer.waitForShifter()) << c.name;
        EXPECT_NE (p.inOutStage.transposer.getShifter(), nullptr) << c.name;
    }
}
