#include <gtest/gtest.h>

#include "tests/support/GuitarSignal.h"
#include "tests/support/ProcessorTestHelpers.h"

#include <cmath>
#include <vector>

using testhelpers::setParameter;

namespace
{
    constexpr double roadRate = 48000.0;
    constexpr int roadBlockSize = 256;

    /** A processor with mono in and out, the amp on, the cabinet off and the gains at 0 dB. */
    void setUp (Processor& p, float gateThresholdDb)
    {
        testhelpers::useLayout (p, juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono());
        setParameter (p, STOMP_ON.id, 1.0f);
        setParameter (p, CAB_ON.id, 0.0f);
        setParameter (p, INPUT_GAIN_ID, 0.0f);
        setParameter (p, OUTPUT_GAIN_ID, 0.0f);
        setParameter (p, GATE_THRESHOLD_ID, gateThresholdDb);
        p.prepareToPlay (roadRate, roadBlockSize);
    }

    void fillGuitar (juce::AudioBuffer<float>& block, long long position)
    {
        for (int i = 0; i < block.getNumSamples(); ++i)
            block.setSample (0, i, testhelpers::guitarLikeSample (roadRate, position + i));
    }
}

TEST (GateRoad, AtMinus100TheDenoiserAndGateDoNotRunAboveItBothDo)
{
    for (float threshold : { -100.0f, -99.9f })
    {
        SCOPED_TRACE (threshold);
        Processor p;
        setUp (p, threshold);

        const auto seeds = p.inOutStage.denoiser.ditherState[0];
        juce::AudioBuffer<float> block (1, roadBlockSize);
        juce::MidiBuffer midi;

        for (int b = 0; b < 100; ++b)
        {
            fillGuitar (block, (long long) b * roadBlockSize);
            p.processBlock (block, midi);
        }

        const auto& gains = p.inOutStage.gate.getGains();
        const auto gateRan = gains.getMagnitude (0, 0, roadBlockSize) > 0.0f; // cleared by prepare
        const auto denoiserRan = p.inOutStage.denoiser.ditherState[0] != seeds;

        EXPECT_EQ (gateRan, threshold > -100.0f);
        EXPECT_EQ (denoiserRan, threshold > -100.0f);

        // Just above -100 dB the gate is wide open for a guitar: every gain is exactly 1.
        if (gateRan)
        {
            EXPECT_EQ (juce::FloatVectorOperations::findMinimum (gains.getReadPointer (0), roadBlockSize), 1.0f);
        }
    }
}

TEST (GateRoad, GainsComeFromTheDetectorAndActAfterTheAmp)
{
    // Two processors hear the same tone bursts: one without the gate, one with it at -20 dB.
    // The bursts are loud (-6 dB) and quiet (-26 dB, still above the denoiser's quiet
    // threshold, so the denoiser only adds its dither). The gated output must be the ungated
    // output times the gate's gains, sample by sample: the gains act after the nonlinear amp
    // (and the correction filter), not on what goes into it.
    Processor open, gated;
    setUp (open, -100.0f);
    setUp (gated, -20.0f);

    juce::AudioBuffer<float> a (1, roadBlockSize), b (1, roadBlockSize);
    juce::MidiBuffer midi;
    double worstError = 0.0, peak = 0.0;
    std::vector<float> gainsInQuietParts;
    float smallestGain = 1.0f;

    // Half a second loud, a second quiet, three times over.
    const auto cycle = (int) (1.5 * roadRate), loudLength = (int) (0.5 * roadRate);

    for (int block = 0; block < 3 * cycle / roadBlockSize; ++block)
    {
        for (int i = 0; i < roadBlockSize; ++i)
        {
            const auto n = block * roadBlockSize + i;
            const auto level = n % cycle < loudLength ? 0.5f : 0.05f;
            a.setSample (0, i, level * (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * n / roadRate));
        }

        b.makeCopyOf (a, true);
        open.processBlock (a, midi);
        gated.processBlock (b, midi);

        const auto* gains = gated.inOutStage.gate.getGains().getReadPointer (0);

        for (int i = 0; i < roadBlockSize; ++i)
        {
            worstError = juce::jmax (worstError, (double) std::abs (b.getSample (0, i) - a.getSample (0, i) * gains[i]));
            peak = juce::jmax (peak, (double) std::abs (a.getSample (0, i)));
            smallestGain = juce::jmin (smallestGain, gains[i]);

            // The last 0.3 s of each quiet part: the gate has closed down.
            const auto n = block * roadBlockSize + i;
            if (n % cycle >= cycle - (int) (0.3 * roadRate))
                gainsInQuietParts.push_back (gains[i]);
        }
    }

    EXPECT_LT (worstError, 1.0e-4 * peak);

    // The quiet parts are 6 dB below the threshold: the gain is nine times as far down, about
    // -54 dB.
    double meanDb = 0.0;

    for (auto g : gainsInQuietParts)
        meanDb += 20.0 * std::log10 (juce::jmax (1.0e-30, (double) g)) / (double) gainsInQuietParts.size();

    EXPECT_NEAR (meanDb, -54.0, 4.0);
    EXPECT_LT (smallestGain, 0.01f);
    std::printf ("gate at -20 dB, bursts at -26 dB: mean gain %.1f dB in the settled quiet parts\n", meanDb);
}

TEST (GateRoad, HostResetRestartsTheGateAndDenoiser)
{
    Processor p;
    setUp (p, -30.0f);

    juce::AudioBuffer<float> block (1, roadBlockSize);
    juce::MidiBuffer midi;

    for (int b = 0; b < 50; ++b)
    {
        fillGuitar (block, (long long) b * roadBlockSize);
        p.processBlock (block, midi);
    }

    p.inOutStage.denoiser.hold[0] = 0.0;
    p.reset();

    EXPECT_EQ (p.inOutStage.denoiser.hold[0], 2.0);
    EXPECT_NE (p.inOutStage.denoiser.ditherState[0], 0u);
    EXPECT_EQ (p.inOutStage.gate.getGains().getMagnitude (0, roadBlockSize), 0.0f);
}
