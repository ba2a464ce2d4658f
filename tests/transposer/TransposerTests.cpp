#include <gtest/gtest.h>

#include "input/Transposer.h"
#include "AllocationCounter.h"

#include <cmath>
#include <random>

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

    /** Frequency from interpolated upward zero crossings over [from, to). */
    double measuredFrequency (const std::vector<float>& x, int from, int to)
    {
        double first = -1.0, last = -1.0;
        int crossings = 0;

        for (int i = from + 1; i < to; ++i)
        {
            if (x[(size_t) i - 1] <= 0.0f && x[(size_t) i] > 0.0f)
            {
                const auto t = (i - 1) + x[(size_t) i - 1] / (x[(size_t) i - 1] - x[(size_t) i]);

                if (crossings++ == 0)
                    first = t;

                last = t;
            }
        }

        return crossings > 1 ? (crossings - 1) * rate / (last - first) : 0.0;
    }

    double rms (const std::vector<float>& x, int from, int to)
    {
        double sum = 0.0;

        for (int i = from; i < to; ++i)
            sum += (double) x[(size_t) i] * x[(size_t) i];

        return std::sqrt (sum / (to - from));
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

    void prepare (Transposer& t, int channels, int semitones, int blockSize = maxBlock)
    {
        t.setSemitones (semitones);
        t.prepareWithVanticSpec (makeSpec (channels, blockSize));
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
        run (t, in);
        t.setSemitones (0);
        run (t, Signal (channels, 4410));
        EXPECT_EQ (run (t, in, { 256 }).channels, in.channels) << channels;
    }
}

TEST (Transposer, ShiftsFrequencyByTheSemitoneRatioAtUnchangedLevel)
{
    struct Case { int semitones; double ratio; };

    for (auto c : { Case { 12, 2.0 }, Case { -12, 0.5 }, Case { 7, std::pow (2.0, 7.0 / 12.0) }, Case { -5, std::pow (2.0, -5.0 / 12.0) } })
    {
        Transposer t;
        prepare (t, 1, c.semitones);

        const auto in = Signal::sine (1, (int) (2.5 * rate), 220.0);
        const auto out = run (t, in, { 256 });

        // Judge from a quarter second after the latency on.
        const auto from = t.getLatencySamples() + (int) (0.25 * rate);
        const auto to = in.length();
        const auto frequency = measuredFrequency (out.channels[0], from, to);
        EXPECT_NEAR (frequency / (220.0 * c.ratio), 1.0, 0.005) << c.semitones << " semitones: " << frequency << " Hz";

        const auto levelDb = 20.0 * std::log10 (rms (out.channels[0], from, to) / rms (in.channels[0], from, to));
        EXPECT_NEAR (levelDb, 0.0, 1.0) << c.semitones << " semitones";
        EXPECT_EQ (t.pitchShifter.getMissedFrames(), 0);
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
        const auto steady = rms (out.channels[0], onset + latency + 4410, in.length());

        for (int from = onset + latency + 4410; from + 441 <= in.length(); from += 441)
            ASSERT_NEAR (20.0 * std::log10 (rms (out.channels[0], from, from + 441) / steady), 0.0, 3.0) << "window at " << from;

        EXPECT_EQ (t.pitchShifter.getMissedFrames(), 0);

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

TEST (Transposer, PitchChangesBetweenBlocksDoNotClick)
{
    Transposer t;
    prepare (t, 2, 7);

    const auto in = Signal::sine (2, (int) (4.0 * rate), 220.0);
    const int sequence[] { 7, 5, -3, 12, -12, 2, -7, 11 };
    const auto out = run (t, in, { 128, 300, 64 }, [&] (int start)
    {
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

    EXPECT_EQ (t.pitchShifter.getMissedFrames(), 0);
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

        run (t, in, sizes, [&] (int start)
        {
            if (start < nextChange)
                return;

            low = ! low;
            t.setSemitones (low ? -12 : (start % 5 == 0 ? 7 : 12));
            nextChange = start + std::uniform_int_distribution<int> (64, 3000) (random);
        });

        EXPECT_EQ (t.pitchShifter.getMissedFrames(), 0) << sampleRate;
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
    EXPECT_NEAR (measuredFrequency (out.channels[0], t.getLatencySamples() + 11025, mono.length()) / 440.0, 1.0, 0.005);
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
        // On, pitch changes, off, on again, a host reset, mono blocks in between.
        if (b % 100 == 0)
            t.setSemitones (std::uniform_int_distribution<int> (-12, 12) (random));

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
    struct Case { double frequency; int semitones; bool keptInBand; };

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
        const auto levelDb = 20.0 * std::log10 (rms (out.channels[0], from, in.length()) / rms (in.channels[0], from, in.length()) + 1.0e-12);
        EXPECT_LT (levelDb, -80.0) << semitones;
        std::printf ("16 kHz %+d semitones: %.1f dB comes out\n", semitones, levelDb);
    }
}
