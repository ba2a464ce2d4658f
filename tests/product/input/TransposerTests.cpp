#include <gtest/gtest.h>

#include "product/input/Transposer.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/SignalMeasures.h"
#include "tests/support/TestHelpers.h"

#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <iostream>
#include <limits>
#include <random>
#include <unistd.h>

namespace
{
    constexpr double rate = 44100.0;
    constexpr int maxBlock = 512;

    VanticSpec makeSpec (int channels, int blockSize = maxBlock)
    {
        return { rate, (juce::uint32) blockSize, (juce::uint32) channels };
    }

    /** A long signal, produced and consumed block by block. */
    struct Signal
    {
        std::vector<std::vector<float>> channels;

        Signal (int numChannels, int length) : channels ((size_t) numChannels, std::vector<float> ((size_t) length)) {}

        static Signal sine (int numChannels, int length, double frequency, float amplitude = 0.5f)
        {
            Signal s (numChannels, length);

            for (auto& c : s.channels)
                for (size_t i = 0; i < c.size(); ++i)
                    c[i] = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * (double) i / rate);

            return s;
        }

        int length() const { return (int) channels[0].size(); }
    };

    /** Runs the whole signal through the transposer in blocks of the given sizes (cycled). */
    Signal run (Transposer& t, const Signal& in, const std::vector<int>& blockSizes = { 256 },
                const std::function<void (int start)>& beforeBlock = {})
    {
        Signal out ((int) in.channels.size(), in.length());
        VanticBuffer block ((int) in.channels.size(), 8 * maxBlock);
        size_t k = 0;

        for (int start = 0; start < in.length();)
        {
            const auto n = juce::jmin (blockSizes[k++ % blockSizes.size()], in.length() - start);
            block.setSize ((int) in.channels.size(), n, false, false, true);

            for (size_t c = 0; c < in.channels.size(); ++c)
                block.copyFrom ((int) c, 0, in.channels[c].data() + start, n);

            if (beforeBlock)
                beforeBlock (start);

            t.processBuffer (block);

            for (size_t c = 0; c < in.channels.size(); ++c)
                std::copy (block.getReadPointer ((int) c), block.getReadPointer ((int) c) + n, out.channels[c].begin() + start);

            start += n;
        }

        return out;
    }

    float largestStep (const std::vector<float>& x, int from, int to)
    {
        float step = 0.0f;

        for (int i = from + 1; i < to; ++i)
            step = juce::jmax (step, std::abs (x[(size_t) i] - x[(size_t) i - 1]));

        return step;
    }

    float largestDifference (const std::vector<float>& a, const std::vector<float>& b)
    {
        float difference = 0.0f;

        for (size_t i = 0; i < a.size(); ++i)
            difference = juce::jmax (difference, std::abs (a[i] - b[i]));

        return difference;
    }

    /** Prepares; with transposition on, waits until the worker has built the shifter. */
    void prepare (Transposer& t, int channels, int semitones, int blockSize = maxBlock)
    {
        t.setSemitones (semitones);
        t.prepareWithVanticSpec (makeSpec (channels, blockSize));

        if (semitones != 0)
        {
            ASSERT_TRUE (t.waitForShifter());
        }
    }

    int missedFrames (const Transposer& t)
    {
        const auto* shifter = t.getShifter();
        EXPECT_NE (shifter, nullptr);
        return shifter != nullptr ? shifter->getMissedFrames() : -1;
    }
}

TEST (Transposer, ZeroSemitonesIsBitExactWithNoDelay)
{
    std::mt19937 random (3);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);

    for (int channels : { 1, 2 })
    {
        Transposer t;
        prepare (t, channels, 0);

        Signal in (channels, 44100);

        for (auto& c : in.channels)
            for (auto& x : c)
                x = noise (random);

        const auto out = run (t, in, { 1, 100, 512, 77 });
        EXPECT_EQ (out.channels, in.channels) << channels;

        // Back at 0 after transposing: once the short crossfade is over, bit-exact again.
        t.setSemitones (7);
        run (t, Signal (channels, 1));
        ASSERT_TRUE (t.waitForShifter());
        run (t, in);
        t.setSemitones (0);
        run (t, Signal (channels, 4410));
        EXPECT_EQ (run (t, in, { 256 }).channels, in.channels) << channels;
    }
}

TEST (Transposer, ShiftsFrequencyByTheSemitoneRatioAtUnchangedLevel)
{
    struct Case
    {
        int semitones;
        double ratio;
    };

    for (auto c : { Case { 12, 2.0 }, Case { -12, 0.5 }, Case { 7, std::pow (2.0, 7.0 / 12.0) }, Case { -5, std::pow (2.0, -5.0 / 12.0) } })
    {
        Transposer t;
        prepare (t, 1, c.semitones);

        const auto in = Signal::sine (1, (int) (2.5 * rate), 220.0);
        const auto out = run (t, in, { 256 });

        // Judge from a quarter second after the latency on.
        const auto from = t.getLatencySamples() + (int) (0.25 * rate);
        const auto to = in.length();
        const auto frequency = signalmeasures::measuredFrequency (out.channels[0], from, to, rate);
        EXPECT_NEAR (frequency / (220.0 * c.ratio), 1.0, 0.005) << c.semitones << " semitones: " << frequency << " Hz";

        const auto levelDb = 20.0 * std::log10 (signalmeasures::rms (out.channels[0], from, to) / signalmeasures::rms (in.channels[0], from, to));
        EXPECT_NEAR (levelDb, 0.0, 1.0) << c.semitones << " semitones";
        EXPECT_EQ (missedFrames (t), 0);
        std::printf ("%+d semitones: %.3f Hz (expected %.3f), level %+.2f dB\n", c.semitones, frequency, 220.0 * c.ratio, levelDb);
    }
}

TEST (Transposer, FixedLatencyAndNoHolesWhateverTheBlockSizes)
{
    // Silence, then a tone: the tone comes out exactly the fixed latency later (give or take the
    // stretcher's analysis window), and once it is there it never drops out, whatever the
    // block sizes in between.
    const auto onset = 10000;
    const auto tone = Signal::sine (1, (int) (3.0 * rate), 220.0);
    Signal in (1, tone.length());

    for (int i = onset; i < in.length(); ++i)
        in.channels[0][(size_t) i] = tone.channels[0][(size_t) (i - onset)];

    std::vector<std::vector<int>> patterns { { 512 }, { 32 }, { 1, 511, 64, 3, 256, 480, 17 }, { 441, 13, 128 } };
    std::mt19937 random (5);
    std::vector<int> randomSizes (300);

    for (auto& n : randomSizes)
        n = std::uniform_int_distribution<int> (1, maxBlock) (random);

    patterns.push_back (randomSizes);
    std::vector<float> firstOutput;

    for (const auto& pattern : patterns)
    {
        Transposer t;
        prepare (t, 1, 7);
        const auto latency = t.getLatencySamples();
        const auto out = run (t, in, pattern);

        int arrival = 0;

        while (std::abs (out.channels[0][(size_t) arrival]) < 0.05f)
            ++arrival;

        EXPECT_NEAR (arrival, onset + latency, 600) << "latency " << latency;
        std::printf ("latency %d samples, tone arrives %d samples after its onset\n", latency, arrival - onset);

        // Steady level from shortly after the arrival to the end: 10 ms windows stay within 3 dB.
        const auto steady = signalmeasures::rms (out.channels[0], onset + latency + 4410, in.length());

        for (int from = onset + latency + 4410; from + 441 <= in.length(); from += 441)
            ASSERT_NEAR (20.0 * std::log10 (signalmeasures::rms (out.channels[0], from, from + 441) / steady), 0.0, 3.0) << "window at " << from;

        EXPECT_EQ (missedFrames (t), 0);

        // The block sizes change nothing but rounding: the stretcher always gets the same chunks
        // (see below), only the high-pass filters flush their tiny states at block ends.
        if (firstOutput.empty())
            firstOutput = out.channels[0];
        else
            EXPECT_LT (largestDifference (out.channels[0], firstOutput), 1.0e-3f);
    }
}

TEST (PitchShifter, OutputDoesNotDependOnTheBlockSizes)
{
    auto in = Signal::sine (1, 60000, 220.0);
    std::fill (in.channels[0].begin(), in.channels[0].begin() + 10000, 0.0f);
    std::vector<float> first;

    for (int blockSize : { 512, 32, 77, 1 })
    {
        PitchShifter shifter;
        shifter.setPitch (1.5f);
        shifter.prepare ({ rate, 512u, 1u });
        auto out = in.channels[0];

        for (int start = 0; start < (int) out.size(); start += blockSize)
        {
            float* channels[] { out.data() + start };
            juce::AudioBuffer<float> view (channels, 1, juce::jmin (blockSize, (int) out.size() - start));
            shifter.process (view);
        }

        if (first.empty())
            first = out;
        else
            EXPECT_EQ (out, first) << blockSize;
    }
}

TEST (PitchShifter, WritesNothingToStandardErrorWhateverItHears)
{
    // The stretcher reports what it finds odd (a sample that is no number, say); it runs on
    // the audio thread, where nothing may be written to the console. Bad, silent and
    // full-scale input, at shifts down and up: standard error stays empty.
    PitchShifter shifter;
    shifter.setPitch (std::pow (2.0f, 5.0f / 12.0f));
    shifter.prepare ({ rate, 512u, 1u });

    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();
    const std::function<float (int)> inputs[] {
        [=] (int i) { return i % 4096 == 100 ? nan : 0.5f * std::sin (0.03f * (float) i); },
        [=] (int i) { return i % 2048 < 512 ? nan : 0.0f; },
        [=] (int i) { return i % 3000 == 7 ? (i % 2 == 0 ? inf : -inf) : 0.25f * std::sin (0.01f * (float) i); },
        [] (int i) { return i % 5000 == 3 ? 1.0e30f : 0.0f; },
        [] (int) { return 0.0f; },
        [] (int i) { return (i / 50) % 2 == 0 ? 1.0f : -1.0f; },
    };

    const auto log = juce::File::createTempFile (".stderr");
    std::fflush (stderr);
    const auto saved = ::dup (2);
    const auto file = ::open (log.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE (saved, 0);
    ASSERT_GE (file, 0);
    ::dup2 (file, 2);
    ::close (file);

    std::vector<float> block (512);
    int position = 0;

    for (auto semitones : { 5, -12, 12 })
    {
        shifter.setPitch (std::pow (2.0f, (float) semitones / 12.0f));
        shifter.reset();

        for (const auto& input : inputs)
            for (int b = 0; b < (int) (2.0 * rate) / 512; ++b)
            {
                for (auto& x : block)
                    x = input (position++);

                float* channels[] { block.data() };
                juce::AudioBuffer<float> view (channels, 1, (int) block.size());
                shifter.process (view);
            }
    }

    std::fflush (stderr);
    std::cerr.flush();
    ::dup2 (saved, 2);
    ::close (saved);

    const auto written = log.loadFileAsString();
    log.deleteFile();
    EXPECT_TRUE (written.isEmpty()) << written.length() << " characters, beginning: " << written.substring (0, 200);
}

TEST (Transposer, PitchChangesBetweenBlocksDoNotClick)
{
    Transposer t;
    prepare (t, 2, 7);

    const auto in = Signal::sine (2, (int) (4.0 * rate), 220.0);
    const int sequence[] { 7, 5, -3, 12, -12, 2, -7, 11 };
    const auto out = run (t, in, { 128, 300, 64 }, [&] (int start) {
        t.setSemitones (sequence[(start / (int) (0.5 * rate)) % 8]);
    });

    // A 0.5 amplitude sine of at most 440 Hz moves at most 0.031 per sample; a click would jump
    // by a sizeable part of the amplitude.
    const auto naturalStep = 0.5 * juce::MathConstants<double>::twoPi * 440.0 / rate;

    for (auto& channel : out.channels)
    {
        const auto step = largestStep (channel, t.getLatencySamples(), in.length());
        EXPECT_LT (step, 1.5 * naturalStep);
        std::printf ("largest sample-to-sample step %.4f (a clean 440 Hz sine: %.4f)\n", step, naturalStep);
    }

    EXPECT_EQ (missedFrames (t), 0);
}

TEST (Transposer, KeepsItsLatencyThroughRapidPitchChanges)
{
    // Jumps between the extremes as fast as every 64 samples, random block sizes: the stretcher
    // never falls behind the planned latency.
    for (double sampleRate : { 44100.0, 96000.0 })
    {
        Transposer t;
        t.setSemitones (12);
        t.prepareWithVanticSpec ({ sampleRate, (juce::uint32) maxBlock, 1u });
        ASSERT_TRUE (t.waitForShifter());

        std::mt19937 random (17);
        Signal in (1, (int) (3.0 * sampleRate));

        for (int i = 0; i < in.length(); ++i)
            in.channels[0][(size_t) i] = (i / 3000) % 3 == 0 ? std::uniform_real_distribution<float> (-0.5f, 0.5f) (random)
                                                             : 0.4f * std::sin (0.05f * (float) i);

        std::vector<int> sizes (500);

        for (auto& n : sizes)
            n = std::uniform_int_distribution<int> (1, maxBlock) (random);

        int nextChange = 0;
        bool low = false;

        run (t, in, sizes, [&] (int start) {
            if (start < nextChange)
                return;

            low = ! low;
            t.setSemitones (low ? -12 : (start % 5 == 0 ? 7 : 12));
            nextChange = start + std::uniform_int_distribution<int> (64, 3000) (random);
        });

        EXPECT_EQ (missedFrames (t), 0) << sampleRate;
        std::printf ("%.0f Hz: latency %d samples (%.1f ms)\n", sampleRate, t.getLatencySamples(), 1000.0 * t.getLatencySamples() / sampleRate);
    }
}

TEST (Transposer, NoStaleAudioAfterResetOrWhenSwitchedBackOn)
{
    const auto tone = Signal::sine (1, 22050, 220.0);
    const Signal silence (1, 44100);

    // The host's reset.
    {
        Transposer t;
        prepare (t, 1, 7);
        run (t, tone);
        t.reset();
        const auto out = run (t, silence);
        EXPECT_EQ (juce::FloatVectorOperations::findMaximum (out.channels[0].data(), silence.length()), 0.0f);
        EXPECT_EQ (juce::FloatVectorOperations::findMinimum (out.channels[0].data(), silence.length()), 0.0f);
    }

    // Transposition off while the shifter still holds the tone, then back on.
    {
        Transposer t;
        prepare (t, 1, 7);
        run (t, tone);
        t.setSemitones (0);
        run (t, Signal (1, 512));
        t.setSemitones (-5);
        const auto out = run (t, silence);
        EXPECT_EQ (juce::FloatVectorOperations::findMaximum (out.channels[0].data(), silence.length()), 0.0f);
        EXPECT_EQ (juce::FloatVectorOperations::findMinimum (out.channels[0].data(), silence.length()), 0.0f);
    }
}

TEST (Transposer, LongBlocksAreSlicedAndMonoBlocksUseOneChannel)
{
    const auto in = Signal::sine (2, 30000, 330.0);

    // Blocks of up to three times the prepared size give the same output as prepared-size ones.
    Transposer sliced, plain;
    prepare (sliced, 2, -12, 256);
    prepare (plain, 2, -12, 256);
    EXPECT_EQ (run (sliced, in, { 768, 700, 100 }).channels, run (plain, in, { 256 }).channels);

    // Prepared for stereo, fed a mono working buffer: the one channel is shifted.
    Transposer t;
    prepare (t, 2, 12);
    const auto mono = Signal::sine (1, (int) (2.0 * rate), 220.0);
    const auto out = run (t, mono);
    EXPECT_NEAR (signalmeasures::measuredFrequency (out.channels[0], t.getLatencySamples() + 11025, mono.length(), rate) / 440.0, 1.0, 0.005);
}

TEST (Transposer, AudioThreadWorkDoesNotAllocate)
{
    Transposer t;
    prepare (t, 2, 0, 256);

    juce::AudioBuffer<float> storage (2, 256);
    const auto tone = Signal::sine (2, 256, 220.0);
    std::mt19937 random (9);

    AllocationCounter allocations;

    for (int b = 0; b < 800; ++b)
    {
        // On, pitch changes, off, on again, a host reset, mono blocks in between. The first
        // block that wants transposition only raises the request; the test then waits for the
        // worker's build, as a host's audio thread would simply go on.
        if (b % 100 == 0)
            t.setSemitones (b == 0 ? 5 : std::uniform_int_distribution<int> (-12, 12) (random));

        if (b == 1)
        {
            ASSERT_TRUE (t.waitForShifter());
        }

        if (b == 450)
            t.reset();

        const auto channels = (b / 50) % 3 == 2 ? 1 : 2;
        VanticBuffer block (storage.getArrayOfWritePointers(), channels, 256);

        for (int c = 0; c < channels; ++c)
            block.copyFrom (c, 0, tone.channels[(size_t) c].data(), 256);

        t.processBuffer (block);
    }

    EXPECT_EQ (allocations.count(), 0u);
}

namespace
{
    /** Levels in a stretch of a signal against a reference sine's peak level, from a windowed
        spectrum: at a frequency, and the strongest component away from it. */
    struct Spectrum
    {
        static constexpr int order = 15, size = 1 << order;
        std::vector<float> magnitudes;

        Spectrum (const std::vector<float>& x, int from)
            : magnitudes (2 * (size_t) size, 0.0f)
        {
            std::copy (x.begin() + from, x.begin() + from + size, magnitudes.begin());
            juce::dsp::WindowingFunction<float> (size, juce::dsp::WindowingFunction<float>::blackmanHarris, false)
                .multiplyWithWindowingTable (magnitudes.data(), size);
            juce::dsp::FFT (order).performFrequencyOnlyForwardTransform (magnitudes.data(), true);
        }

        int bin (double frequency) const { return juce::roundToInt (frequency * size / rate); }

        float peakAround (double frequency, double halfWidth) const
        {
            float peak = 0.0f;

            for (int k = juce::jmax (1, bin (frequency - halfWidth)); k <= juce::jmin (size / 2, bin (frequency + halfWidth)); ++k)
                peak = juce::jmax (peak, magnitudes[(size_t) k]);

            return peak;
        }

        /** The strongest component from 50 Hz up, leaving out `halfWidth` around `frequency`. */
        float strongestAwayFrom (double frequency, double halfWidth, double* where) const
        {
            float peak = 0.0f;

            for (int k = bin (50.0); k <= size / 2; ++k)
            {
                const auto f = k * rate / size;

                if (std::abs (f - frequency) > halfWidth && magnitudes[(size_t) k] > peak)
                {
                    peak = magnitudes[(size_t) k];
                    *where = f;
                }
            }

            return peak;
        }
    };
}

TEST (Transposer, TonesNearTheTopOfTheBandShiftCleanly)
{
    // High tones shifted up and down: the shifted tone comes out at its level when it stays
    // within the band the shifter keeps (up to 9.3 kHz at 44.1 kHz; above the cut it is
    // removed), and no other component comes within 40 dB of the input. A tone that folded
    // back at the reduced rate would come out near the input's level; what does come out is
    // the stretcher's own modulation sidebands, around -48 dB some 110 Hz either side of a
    // tone shifted up.
    struct Case
    {
        double frequency;
        int semitones;
        bool keptInBand;
    };

    for (auto c : { Case { 6000.0, 7, true }, Case { 9000.0, -5, true }, Case { 4000.0, 12, true }, Case { 9000.0, 7, false },
                    Case { 8000.0, 12, false } })
    {
        Transposer t;
        prepare (t, 1, c.semitones);
        const auto in = Signal::sine (1, (int) (2.0 * rate), c.frequency);
        const auto out = run (t, in, { 256 });

        const auto from = t.getLatencySamples() + (int) (0.25 * rate);
        const Spectrum input (in.channels[0], from), output (out.channels[0], from);
        const auto reference = input.peakAround (c.frequency, 20.0);
        const auto shifted = c.frequency * std::pow (2.0, c.semitones / 12.0);

        double strayAt = 0.0;
        const auto imageDb = juce::Decibels::gainToDecibels (output.peakAround (shifted, 20.0) / reference, -200.0f);
        const auto strayDb = juce::Decibels::gainToDecibels (output.strongestAwayFrom (shifted, 100.0, &strayAt) / reference, -200.0f);

        if (c.keptInBand)
        {
            EXPECT_NEAR (imageDb, 0.0, 1.0) << c.frequency << " Hz, " << c.semitones << " semitones";
        }

        EXPECT_LT (strayDb, -40.0) << c.frequency << " Hz, " << c.semitones << " semitones: at " << strayAt << " Hz";
        std::printf ("%.0f Hz %+d semitones: shifted tone at %.0f Hz %.1f dB, strongest other component %.1f dB at %.0f Hz\n",
                     c.frequency, c.semitones, shifted, imageDb, strayDb, strayAt);
    }
}

TEST (Transposer, ContentAboveTheCutIsRemovedNotFoldedBack)
{
    // A 16 kHz tone, well above what the shifter keeps: folded back to the reduced rate it
    // would land at 6 kHz and be shifted into the middle of the guitar's band. Nothing of it
    // may come out.
    for (int semitones : { -12, -5, 7 })
    {
        Transposer t;
        prepare (t, 1, semitones);
        const auto in = Signal::sine (1, (int) (1.5 * rate), 16000.0);
        const auto out = run (t, in, { 100, 31 });
        const auto from = t.getLatencySamples() + (int) (0.25 * rate);
        const auto levelDb = 20.0 * std::log10 (signalmeasures::rms (out.channels[0], from, in.length()) / signalmeasures::rms (in.channels[0], from, in.length()) + 1.0e-12);
        EXPECT_LT (levelDb, -80.0) << semitones;
        std::printf ("16 kHz %+d semitones: %.1f dB comes out\n", semitones, levelDb);
    }
}

namespace
{
    /** Runs a sine through a transposer prepared for `sampleRate` (one channel, blocks of 128),
        switching the transposition at the given block-start times (seconds) to the given
        counts; returns the output. Each time the shifter is first asked for, the test waits
        for the worker to build it before the next block, as if that much time had passed. */
    std::vector<float> switchedSine (Transposer& t, double sampleRate, double seconds,
                                     const std::vector<std::pair<double, int>>& switches)
    {
        constexpr int blockSize = 128;
        std::vector<float> out ((size_t) (seconds * sampleRate));
        size_t next = 0;

        for (size_t start = 0; start < out.size(); start += blockSize)
        {
            const auto n = (int) std::min ((size_t) blockSize, out.size() - start);

            for (int i = 0; i < n; ++i)
                out[start + (size_t) i] = 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 220.0 * (double) (start + (size_t) i) / sampleRate);

            while (next < switches.size() && (double) start >= switches[next].first * sampleRate)
                t.setSemitones (switches[next++].second);

            float* channels[] { out.data() + start };
            VanticBuffer block (channels, 1, n);
            const auto hadShifter = t.getShifter() != nullptr;
            t.processBuffer (block);

            if (! hadShifter && t.semitones != 0)
            {
                EXPECT_TRUE (t.waitForShifter());
            }
        }

        return out;
    }

    /** The longest run of samples whose 5 ms RMS window (centred) lies below `threshold`. */
    int longestQuietStretch (const std::vector<float>& x, int window, float threshold, int from, int to)
    {
        int longest = 0, current = 0;

        for (int centre = from; centre < to; ++centre)
        {
            const auto level = signalmeasures::rms (x, centre - window / 2, centre + window / 2);
            current = level < threshold ? current + 1 : 0;
            longest = juce::jmax (longest, current);
        }

        return longest;
    }
}

TEST (Transposer, SwitchingOnAndOffLeavesNoGapAndNoClick)
{
    // A 220 Hz sine; transposition switched on (+7), off, on again (the shifter is then
    // already built) and off. Around each switch: no 5 ms stretch more than 40 dB below the
    // input, and no sample step larger than the steady signal's own (dry or shifted) plus a
    // small margin.
    for (double sampleRate : { 44100.0, 48000.0, 96000.0 })
    {
        Transposer t;
        t.prepareWithVanticSpec ({ sampleRate, 128u, 1u });
        EXPECT_EQ (t.getShifter(), nullptr);

        const std::vector<std::pair<double, int>> switches { { 0.5, 7 }, { 1.5, 0 }, { 2.0, 7 }, { 3.0, 0 } };
        const auto out = switchedSine (t, sampleRate, 3.5, switches);

        const auto window = (int) (0.005 * sampleRate);
        const auto inputRms = 0.5f / std::sqrt (2.0f);
        const auto quiet = longestQuietStretch (out, window, 0.01f * inputRms, window, (int) out.size() - window);
        EXPECT_LT (quiet, window) << sampleRate << " Hz: " << quiet << " samples below -40 dB";

        // The steady signals' own largest steps: dry before the first switch, shifted after
        // the first fade.
        const auto latency = t.getLatencySamples();
        const auto dryStep = largestStep (out, 0, (int) (0.5 * sampleRate));
        const auto wetStep = largestStep (out, (int) (0.5 * sampleRate) + latency + (int) (0.1 * sampleRate), (int) (1.5 * sampleRate));
        const auto steadyStep = juce::jmax (dryStep, wetStep);
        const auto step = largestStep (out, 0, (int) out.size());
        EXPECT_LT (step, steadyStep + 0.005f) << sampleRate << " Hz";

        // The shifted signal did come: a fifth up, from the latency after the switch on.
        EXPECT_GT (latency, 0);
        const auto from = (int) (0.5 * sampleRate) + latency + (int) (0.1 * sampleRate);
        EXPECT_NEAR (signalmeasures::measuredFrequency (out, from, (int) (1.5 * sampleRate), rate) * sampleRate / 44100.0 / 220.0,
                     std::pow (2.0, 7.0 / 12.0), 0.005)
            << sampleRate << " Hz";

        std::printf ("%.0f Hz: latency %d samples, longest quiet stretch %d samples, largest step %.4f (steady %.4f)\n",
                     sampleRate, latency, quiet, step, steadyStep);
    }
}

TEST (Transposer, WhileNotTransposingTheBackgroundWorkerSleeps)
{
    // The worker promises an idle process no wake-ups. A transposer at 0 semitones (the
    // default) wants nothing from it: once prepared, the worker sleeps with no time set to
    // wake, and a thousand blocks of the audio thread at 0 wake it no more.
    juce::SharedResourcePointer<BackgroundWorker> worker;
    Transposer t;
    t.prepareWithVanticSpec (makeSpec (2, 128));
    ASSERT_TRUE (worker->waitUntilAsleep (testhelpers::eventCapMs)) << "the worker keeps waking itself";
    const auto wakes = worker->getWakeCount();

    VanticBuffer block (2, 128);

    for (int b = 0; b < 1000; ++b)
    {
        testhelpers::fillSine (block, 220.0, rate, 0.5f, b * 128);
        t.setSemitones (0);
        t.processBuffer (block);
    }

    EXPECT_TRUE (worker->waitUntilAsleep (testhelpers::eventCapMs));
    EXPECT_EQ (worker->getWakeCount(), wakes);
}

TEST (Transposer, PreparesWithoutTheShifterAndPassesTheDrySignalUntilItIsThere)
{
    // Prepared at 0 semitones nothing is built. Switched on, the audio thread only raises a
    // request, allocating nothing: the input passes bit-exact until the worker has built the
    // shifter and, after that, until the shifted signal comes out.
    Transposer t;
    t.prepareWithVanticSpec (makeSpec (1, 256));
    EXPECT_EQ (t.getShifter(), nullptr);
    EXPECT_FALSE (t.waitForShifter()); // nothing asked for

    const auto in = Signal::sine (1, 3 * 44100, 220.0);
    Signal out (1, in.length());
    int startedAt = -1;
    VanticBuffer block (1, 256);

    {
        AllocationCounter allocations;

        for (int start = 0; start + 256 <= in.length(); start += 256)
        {
            if (start == 22016)
                t.setSemitones (7);

            // Some blocks later the build is done (here the test waits for it; a host's audio
            // thread would simply have gone on).
            if (start == 44032)
            {
                ASSERT_TRUE (t.waitForShifter());
            }

            if (startedAt < 0 && t.getShifter() != nullptr)
                startedAt = start;

            block.copyFrom (0, 0, in.channels[0].data() + start, 256);
            t.processBuffer (block);
            std::copy (block.getReadPointer (0), block.getReadPointer (0) + 256, out.channels[0].begin() + start);
        }

        EXPECT_EQ (allocations.count(), 0u);
    }

    ASSERT_GT (startedAt, 22016);
    const auto dryUntil = juce::jmin (in.length(), startedAt + t.getLatencySamples());
    EXPECT_TRUE (std::equal (in.channels[0].begin(), in.channels[0].begin() + dryUntil, out.channels[0].begin()));

    if (dryUntil + 22050 < in.length())
    {
        EXPECT_NEAR (signalmeasures::measuredFrequency (out.channels[0], dryUntil + 4410, in.length(), rate) / 220.0, std::pow (2.0, 7.0 / 12.0), 0.005);
    }
}

TEST (Transposer, OfflineTheShifterIsBuiltOnTheSpot)
{
    // A render faster than real time must not depend on the worker's timing: prepared with
    // transposition on, or switched on later, the shifter is there at once.
    Transposer prepared;
    prepared.setNonRealtime (true);
    prepared.setSemitones (-5);
    prepared.prepareWithVanticSpec (makeSpec (2));
    EXPECT_NE (prepared.getShifter(), nullptr);

    Transposer switched;
    switched.setNonRealtime (true);
    switched.prepareWithVanticSpec (makeSpec (2));
    EXPECT_EQ (switched.getShifter(), nullptr);
    switched.setSemitones (3);
    run (switched, Signal (2, 64));
    EXPECT_NE (switched.getShifter(), nullptr);
}

TEST (Transposer, BuildsSurviveReprepareAndDestruction)
{
    // Builds still under way when the transposer is prepared again for another spec, or
    // destroyed, are dropped safely; the worker goes on serving the others.
    for (int i = 0; i < 4; ++i)
    {
        auto t = std::make_unique<Transposer>();
        t->setSemitones (7);
        t->prepareWithVanticSpec ({ 44100.0, 256u, 2u });
        t->prepareWithVanticSpec ({ 96000.0, 512u, 1u });

        if (i % 2 == 0)
            t.reset();
        else
            run (*t, Signal (1, 512));
    }

    Transposer last;
    prepare (last, 1, 7);
    EXPECT_NE (last.getShifter(), nullptr);

    // Prepared again for the same spec, the built shifter is kept.
    const auto* built = last.getShifter();
    last.prepareWithVanticSpec (makeSpec (1));
    EXPECT_EQ (last.getShifter(), built);
}

TEST (Transposer, OddMaximumBlockSizesAtEveryRate)
{
    // Prepared for block sizes that are not multiples of the rate reduction, fed blocks of
    // that size and shorter ones: the shifted tone comes out in tune, and the stretcher never
    // falls behind.
    for (double sampleRate : { 44100.0, 88200.0, 96000.0, 192000.0 })
    {
        for (int maximum : { 1, 2, 5, 441, 1001 })
        {
            Transposer t;
            t.setSemitones (12);
            t.prepareWithVanticSpec ({ sampleRate, (juce::uint32) maximum, 1u });
            ASSERT_TRUE (t.waitForShifter());

            const auto length = t.getLatencySamples() + (int) (0.6 * sampleRate);
            std::vector<float> x ((size_t) length);

            for (size_t i = 0; i < x.size(); ++i)
                x[i] = 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 220.0 * (double) i / sampleRate);

            const int sizes[] { maximum, 1, juce::jmax (1, maximum - 1) };

            for (int start = 0, k = 0; start < length; ++k)
            {
                const auto n = juce::jmin (sizes[k % 3], length - start);
                float* channels[] { x.data() + start };
                VanticBuffer block (channels, 1, n);
                t.processBuffer (block);
                start += n;
            }

            const auto from = t.getLatencySamples() + (int) (0.2 * sampleRate);
            EXPECT_NEAR (signalmeasures::measuredFrequency (x, from, length, rate) * sampleRate / 44100.0 / 440.0, 1.0, 0.005)
                << sampleRate << " Hz, blocks of up to " << maximum;
            EXPECT_EQ (missedFrames (t), 0) << sampleRate << " Hz, blocks of up to " << maximum;
        }
    }
}

namespace
{
    /** Where the energy of x[from, to) is centred, in samples. */
    double energyCentre (const std::vector<float>& x, int from, int to)
    {
        double sum = 0.0, moment = 0.0;

        for (int i = from; i < to; ++i)
        {
            const auto e = (double) x[(size_t) i] * x[(size_t) i];
            sum += e;
            moment += e * i;
        }

        return moment / sum;
    }
}

TEST (Transposer, TheLatencyFollowsTheShiftAndIsTheRealDelay)
{
    // A tone burst with a smooth (Gaussian) envelope comes out centred where its input was
    // centred plus the latency the shifter reports, at every shift: the reported figure is the
    // delay a player hears. A fifth and an octave up stay within 45 ms; an octave down takes
    // longest.
    for (double sampleRate : { 44100.0, 48000.0, 96000.0 })
    {
        double upwardWorst = 0.0, octaveDown = 0.0;

        for (int semitones : { 12, 7, 1, -1, -7, -12 })
        {
            Transposer t;
            t.setSemitones (semitones);
            t.prepareWithVanticSpec ({ sampleRate, 256u, 1u });
            ASSERT_TRUE (t.waitForShifter());

            std::vector<float> x ((size_t) (1.6 * sampleRate));

            for (size_t i = 0; i < x.size(); ++i)
            {
                const auto time = (double) i / sampleRate - 0.8;
                x[i] = (float) (0.5 * std::sin (juce::MathConstants<double>::twoPi * 330.0 * (double) i / sampleRate)
                                * std::exp (-0.5 * time * time / (0.03 * 0.03)));
            }

            for (size_t start = 0; start < x.size(); start += 256)
            {
                float* channels[] { x.data() + start };
                VanticBuffer block (channels, 1, (int) std::min ((size_t) 256, x.size() - start));
                t.processBuffer (block);
            }

            const auto latency = t.getLatencySamples();
            const auto delay = energyCentre (x, (int) (0.5 * sampleRate), (int) x.size()) - 0.8 * sampleRate;
            const auto latencyMs = 1000.0 * latency / sampleRate;
            EXPECT_NEAR (delay, latency, 0.002 * sampleRate) << sampleRate << " Hz, " << semitones << " semitones";
            EXPECT_EQ (missedFrames (t), 0);

            if (semitones >= 7)
                upwardWorst = juce::jmax (upwardWorst, latencyMs);

            if (semitones == -12)
                octaveDown = latencyMs;

            std::printf ("%.0f Hz %+d semitones: latency %.1f ms, burst delayed by %.1f ms\n", sampleRate, semitones, latencyMs,
                         1000.0 * delay / sampleRate);
        }

        EXPECT_LE (upwardWorst, 45.0) << sampleRate;
        EXPECT_GT (octaveDown, upwardWorst) << sampleRate;
    }
}

TEST (Transposer, SplicesToANewPitchWithoutADip)
{
    // A change between two shifts crossfades from the playing engine to a fresh one at the new
    // pitch once that one is there: the level of a steady sine stays put through each change
    // (10 ms windows within 3 dB), and each new pitch is reached.
    Transposer t;
    prepare (t, 1, 7, 128);
    const auto in = Signal::sine (1, (int) (3.2 * rate), 220.0);
    const std::vector<std::pair<int, int>> changes { { (int) (0.8 * rate), 12 }, { (int) (1.6 * rate), -12 }, { (int) (2.4 * rate), 5 } };
    size_t next = 0;

    const auto out = run (t, in, { 128 }, [&] (int start) {
        if (next < changes.size() && start >= changes[next].first)
            t.setSemitones (changes[next++].second);
    });

    const auto window = (int) (0.01 * rate);
    const auto steady = signalmeasures::rms (out.channels[0], (int) (0.4 * rate), (int) (0.8 * rate));

    for (int from = (int) (0.4 * rate); from + window <= in.length(); from += window / 2)
        ASSERT_NEAR (20.0 * std::log10 (signalmeasures::rms (out.channels[0], from, from + window) / steady), 0.0, 3.0) << "window at " << from;

    const int expected[] { 7, 12, -12, 5 };

    for (int k = 0; k < 4; ++k)
    {
        // The last quarter second before the next change (or the end).
        const auto to = k < 3 ? changes[(size_t) k].first : in.length();
        const auto frequency = signalmeasures::measuredFrequency (out.channels[0], to - (int) (0.25 * rate), to, rate);
        EXPECT_NEAR (frequency / (220.0 * std::pow (2.0, expected[k] / 12.0)), 1.0, 0.005) << expected[k] << " semitones";
    }

    EXPECT_EQ (missedFrames (t), 0);
}
