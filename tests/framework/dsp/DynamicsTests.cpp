/*
 * Checks that the inline ballistics followers, peak compressor and state-variable high-pass in
 * Dynamics produce the same floats, bit for bit, as juce::dsp's BallisticsFilter, Compressor and
 * StateVariableTPTFilter. Both sides get the same synthetic guitar-like signal, with the second
 * channel scaled and inverted. The followers are compared sample by sample. The compressor and
 * high-pass are compared after each 100-sample block, with JUCE's compressor run per sample and
 * its filter on the whole block.
 */
#include <gtest/gtest.h>

#include "framework/dsp/Dynamics.h"
#include "tests/support/GuitarSignal.h"

#include <cstring>

// The inline followers, compressor and high-pass stand in for JUCE's processors in the amp and
// the gate; the sound must not move, so they are held to JUCE's output bit for bit.

namespace
{
    /** A plucked-string signal, loud enough in places to cross any threshold used below. */
    std::vector<float> guitar (double sampleRate, int length, float level)
    {
        // The level scales a unit signal, so 0.8 or 1.5 sets the peak directly.
        std::vector<float> samples ((size_t) length);

        for (int i = 0; i < length; ++i)
            samples[(size_t) i] = level * testhelpers::guitarLikeSample (sampleRate, i);

        return samples;
    }

    // memcmp compares representations, so this is stricter than ==: 0.0f and -0.0f differ here,
    // and any last-bit rounding difference fails.
    bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; }
}

TEST (Dynamics, FollowersMatchJuceBallisticsFilter)
{
    struct Case
    {
        double rate;
        float attackMs, releaseMs;
        bool rms;
    };

    // The cases span three sample rates, peak and RMS, a zero attack, and a 0.0005 ms release, far
    // shorter than one sample period (about 0.021 ms at 48 kHz).
    for (auto c : { Case { 44100.0, 10.0f, 150.0f, false }, Case { 48000.0, 0.0f, 50.0f, true }, Case { 96000.0, 50.0f, 500.0f, true },
                    Case { 48000.0, 5.0f, 0.0005f, false } })
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, " << c.attackMs << "/" << c.releaseMs << " ms, rms " << c.rms);
        juce::dsp::BallisticsFilter<float> reference;
        reference.setLevelCalculationType (c.rms ? juce::dsp::BallisticsFilterLevelCalculationType::RMS
                                                 : juce::dsp::BallisticsFilterLevelCalculationType::peak);
        // The reference is prepared for two channels because both channels are fed below; the
        // inline followers are given only the rate.
        reference.prepare ({ c.rate, 512, 2 });
        Dynamics::Follower<float, Dynamics::Level::peak> peak;
        peak.prepare (c.rate);
        Dynamics::Follower<float, Dynamics::Level::rms> rms;
        rms.prepare (c.rate);

        // The lambda is generic because JUCE's filter and the inline followers share the setter
        // names; all three get the same times.
        const auto setTimes = [&] (auto& follower) { follower.setAttackTime (c.attackMs); follower.setReleaseTime (c.releaseMs); };
        setTimes (reference);
        setTimes (peak);
        setTimes (rms);

        const auto input = guitar (c.rate, 4000, 0.8f);

        // The second channel carries -0.5 times the input, so per-channel state is exercised with
        // different and negative values.
        for (int channel : { 0, 1 })
            for (size_t i = 0; i < input.size(); ++i)
            {
                const auto x = channel == 0 ? input[i] : -0.5f * input[i];
                const auto expected = reference.processSample (channel, x);
                // Only the follower matching the case is advanced, so its state moves in step with
                // the reference's.
                const auto actual = c.rms ? rms.processSample (channel, x) : peak.processSample (channel, x);
                ASSERT_TRUE (sameBits (actual, expected)) << channel << ":" << i << " " << actual << " vs " << expected;
            }
    }
}

TEST (Dynamics, CompressorAndHighPassMatchJuce)
{
    struct Case
    {
        double rate;
        float thresholdDb, ratio, attackMs, releaseMs, cutoffHz;
        int channels;
    };

    // The same settings with one and two channels, a gentle 4:1 ratio at 80 Hz, and a 0 dB
    // threshold at 96 kHz.
    for (auto c : { Case { 48000.0, -3.0f, 100.0f, 10.0f, 150.0f, 10.0f, 1 }, Case { 48000.0, -3.0f, 100.0f, 10.0f, 150.0f, 10.0f, 2 },
                    Case { 44100.0, -20.0f, 4.0f, 1.0f, 50.0f, 80.0f, 2 }, Case { 96000.0, 0.0f, 100.0f, 10.0f, 150.0f, 10.0f, 1 } })
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, threshold " << c.thresholdDb << " dB, ratio " << c.ratio << ", "
                                         << c.channels << " channel(s)");
        juce::dsp::Compressor<float> juceCompressor;
        juceCompressor.prepare ({ c.rate, 512, 2 });
        juce::dsp::StateVariableTPTFilter<float> juceHighPass;
        juceHighPass.prepare ({ c.rate, 512, 2 });
        juceHighPass.setType (juce::dsp::StateVariableTPTFilterType::highpass);
        juceHighPass.setCutoffFrequency (c.cutoffHz);

        Dynamics::PeakCompressor compressor;
        compressor.prepare (c.rate);
        Dynamics::StateVariableHighPass highPass;
        highPass.prepare (c.rate, c.cutoffHz);

        // Both compressors take the same four setters, so one generic lambda keeps the settings
        // identical.
        const auto setUp = [&] (auto& k) {
            k.setThreshold (c.thresholdDb);
            k.setRatio (c.ratio);
            k.setAttack (c.attackMs);
            k.setRelease (c.releaseMs);
        };
        setUp (juceCompressor);
        setUp (compressor);

        // Blocks of 100, JUCE's way and the inline way.
        const auto input = guitar (c.rate, 3000, 1.5f);
        // The buffers are reused for every block and are fully overwritten before use.
        juce::AudioBuffer<float> expected (c.channels, 100), actual (c.channels, 100);

        // 3000 samples give exactly 30 blocks of 100, with no remainder.
        for (int start = 0; start + 100 <= (int) input.size(); start += 100)
        {
            for (int channel = 0; channel < c.channels; ++channel)
                for (int i = 0; i < 100; ++i)
                {
                    // Channel 1 gets -0.7 times the signal, so its state differs from channel 0's.
                    const auto x = (channel == 0 ? 1.0f : -0.7f) * input[(size_t) (start + i)];
                    // JUCE's compressor runs sample by sample here, while the inline one runs on
                    // the whole block below; order matters, because the high-pass follows the
                    // compressor on both sides.
                    expected.setSample (channel, i, juceCompressor.processSample (channel, x));
                    actual.setSample (channel, i, x);
                }

            juce::dsp::AudioBlock<float> block (expected);
            juceHighPass.process (juce::dsp::ProcessContextReplacing<float> (block));

            compressor.process (actual.getArrayOfWritePointers(), c.channels, 100);
            highPass.process (actual.getArrayOfWritePointers(), c.channels, 100);
            // Called after each block so the inline filter enters the next block in the same state
            // as JUCE's; any drift would show as a bit mismatch.
            highPass.snapToZero();

            // Checked every block, so the first differing sample is reported with its position.
            for (int channel = 0; channel < c.channels; ++channel)
                for (int i = 0; i < 100; ++i)
                    ASSERT_TRUE (sameBits (actual.getSample (channel, i), expected.getSample (channel, i)))
                        << channel << ":" << start + i << " " << actual.getSample (channel, i) << " vs " << expected.getSample (channel, i);
        }
    }
}
