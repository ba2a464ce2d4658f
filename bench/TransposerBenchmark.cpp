// Compares the settings the pitch shifter can run with: the highest rate its stretcher's input
// may run at (higher: less delay, but a shorter window in time) and the delay the rate is
// chosen for. It prints the latency of the live setting for every shift at the usual host
// rates, then for each setting: the latency at a few shifts, how exactly a 220 Hz sine comes
// out an octave up and down, how much of the shifted guitar signal lies off the harmonics it
// should have, and what a block costs. Figures only; the live setting is marked.

#include "product/input/PitchShifter.h"
#include "product/input/RateReducer.h"

#include "tests/support/GuitarSignal.h"
#include "tests/support/SignalMeasures.h"
#include "bench/ThreadCpuTime.h"

#include <juce_events/juce_events.h>
#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using RubberBand::RubberBandStretcher;

namespace
{
    struct Candidate
    {
        std::string name;
        PitchShifter::Settings settings;
    };

    std::vector<Candidate> candidates()
    {
        std::vector<Candidate> list;

        // One analysis rate for every shift.
        for (double rate : { 24000.0, 26000.0, 28000.0, 30000.0 })
        {
            auto settings = PitchShifter::liveSettings();
            settings.lowestAnalysisRate = settings.highestAnalysisRate = rate;
            list.push_back ({ "analysis at " + std::to_string ((int) rate / 1000) + " kHz", settings });
        }

        // Each shift at the lowest rate from 24 kHz that keeps the stretcher within 42 ms,
        // up to 28 kHz.
        auto adaptive = PitchShifter::liveSettings();
        adaptive.lowestAnalysisRate = 24000.0;
        adaptive.highestAnalysisRate = 28000.0;
        adaptive.stretcherDelaySeconds = 0.042;
        list.push_back ({ "24 to 28 kHz, for 42 ms", adaptive });

        // The library's own pitch option that resamples on the stretcher's output even at a
        // scale of 1: what leaving its resampler in would cost.
        auto consistent = PitchShifter::liveSettings();
        consistent.options = (consistent.options & ~RubberBandStretcher::OptionPitchHighQuality) | RubberBandStretcher::OptionPitchHighConsistency;
        list.push_back ({ "28 kHz, library resampler left in", consistent });
        return list;
    }

    bool isLive (const Candidate& c)
    {
        const auto live = PitchShifter::liveSettings();
        return live.options == c.settings.options && juce::exactlyEqual (live.highestAnalysisRate, c.settings.highestAnalysisRate)
               && juce::exactlyEqual (live.lowestAnalysisRate, c.settings.lowestAnalysisRate) && juce::exactlyEqual (live.stretcherDelaySeconds, c.settings.stretcherDelaySeconds);
    }

    /** Runs a signal through a shifter in blocks of 128; returns the output. Also sums the
        CPU time of the blocks and notes the slowest one. */
    std::vector<float> shift (PitchShifter& shifter, const std::vector<float>& in, double* cpuSeconds = nullptr, double* worst = nullptr)
    {
        constexpr int blockSize = 128;
        std::vector<float> out (in);

        for (size_t start = 0; start < out.size(); start += blockSize)
        {
            float* channels[] { out.data() + start };
            juce::AudioBuffer<float> view (channels, 1, (int) std::min ((size_t) blockSize, out.size() - start));
            const auto before = threadCpuSeconds();
            shifter.process (view);
            const auto spent = threadCpuSeconds() - before;

            if (cpuSeconds != nullptr)
                *cpuSeconds += spent;

            if (worst != nullptr)
                *worst = std::max (*worst, spent);
        }

        return out;
    }

    /** Share of a guitar signal's power that lies away from the harmonics its notes should
        have (each note's eight harmonics, times the ratio), in dB: frames of about a third of
        a second through the second round of notes, from 20 ms after each note arrives. */
    double offHarmonicDb (const std::vector<float>& x, double rate, double ratio, int latency)
    {
        constexpr double notes[] = { 82.41, 110.0, 146.83, 196.0 };
        constexpr double noteLength = 1.5;
        const auto order = rate > 100000.0 ? 16 : rate > 60000.0 ? 15
                                                                 : 14;
        const auto size = 1 << order;
        juce::dsp::FFT fft (order);
        juce::dsp::WindowingFunction<float> window ((size_t) size, juce::dsp::WindowingFunction<float>::blackmanHarris, false);
        std::vector<float> frame (2 * (size_t) size);
        double off = 0.0, total = 0.0;

        for (int note = 4; note < 8; ++note)
        {
            const auto f0 = ratio * notes[note % 4];

            for (double offset = 0.02; offset + (double) size / rate < noteLength; offset += 0.25)
            {
                const auto from = (size_t) ((note * noteLength + offset) * rate) + (size_t) latency;

                if (from + (size_t) size > x.size())
                    continue;

                std::fill (frame.begin(), frame.end(), 0.0f);
                std::copy (x.begin() + (long) from, x.begin() + (long) from + size, frame.begin());
                window.multiplyWithWindowingTable (frame.data(), (size_t) size);
                fft.performFrequencyOnlyForwardTransform (frame.data(), true);

                for (int k = 1; k < size / 2; ++k)
                {
                    const auto f = k * rate / size;

                    if (f < 30.0 || f > 9000.0)
                        continue;

                    const auto power = (double) frame[(size_t) k] * frame[(size_t) k];
                    const auto harmonic = std::round (f / f0);
                    const auto near = harmonic >= 1.0 && harmonic <= 8.0 && std::abs (f - harmonic * f0) <= 14.0 + 0.01 * f;
                    total += power;
                    off += near ? 0.0 : power;
                }
            }
        }

        return 10.0 * std::log10 (off / total + 1.0e-20);
    }

    /** The quietest and the loudest 10 ms stretch (RMS) from `from` on, against a reference
        RMS, as the larger of the two deviations in dB. */
    double levelRangeDb (const std::vector<float>& x, size_t from, double rate, double reference)
    {
        const auto window = (size_t) (0.01 * rate);
        double worst = 0.0;

        for (auto start = from; start + window <= x.size(); start += window)
        {
            double sum = 0.0;

            for (auto i = start; i < start + window; ++i)
                sum += (double) x[i] * x[i];

            const auto db = 20.0 * std::log10 (std::sqrt (sum / (double) window) / reference + 1.0e-9);
            worst = std::abs (db) > std::abs (worst) ? db : worst;
        }

        return worst;
    }

    std::vector<float> guitar (double rate, double seconds, double ratio = 1.0)
    {
        std::vector<float> x ((size_t) (seconds * rate));

        for (size_t i = 0; i < x.size(); ++i)
            x[i] = testhelpers::guitarLikeSample (rate, (long long) i, ratio);

        return x;
    }

    std::vector<float> sine (double rate, double seconds, double frequency)
    {
        std::vector<float> x ((size_t) (seconds * rate));

        for (size_t i = 0; i < x.size(); ++i)
            x[i] = 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * (double) i / rate);

        return x;
    }

    void prepare (PitchShifter& shifter, const Candidate& c, double rate, float ratio, double* seconds = nullptr)
    {
        shifter.setSettings (c.settings);
        shifter.setPitch (ratio);
        const auto start = std::chrono::steady_clock::now();
        shifter.prepare ({ rate, 128u, 1u });

        if (seconds != nullptr)
            *seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }

    float ratioFor (int semitones) { return std::pow (2.0f, (float) semitones / 12.0f); }

    const double detunings[] { 1.0, std::pow (2.0, 1.0 / 48.0), std::pow (2.0, 2.0 / 48.0), std::pow (2.0, 3.0 / 48.0) };
}

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto cpuSeconds = argc > 1 ? std::max (1.0, std::atof (argv[1])) : 10.0;
    const double rates[] { 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 };

    std::printf ("Pitch shifter settings (* marks the live one)\n\n");
    std::printf ("Live setting: latency in ms at each shift and host rate, and the stretcher's input rate in kHz:\n");
    std::printf ("  %9s", "shift");
    for (auto rate : rates)
        std::printf (" %7.1f k", rate / 1000.0);
    std::printf ("  analysis\n");

    {
        std::vector<std::unique_ptr<PitchShifter>> shifters;

        for (auto rate : rates)
        {
            shifters.push_back (std::make_unique<PitchShifter>());
            shifters.back()->prepare ({ rate, 128u, 1u });
        }

        for (int semitones = 12; semitones >= -12; --semitones)
        {
            if (semitones == 0)
                continue;

            std::printf ("  %+9d", semitones);
            for (size_t r = 0; r < shifters.size(); ++r)
                std::printf (" %9.1f", 1000.0 * shifters[r]->getLatencySamplesFor (ratioFor (semitones)) / rates[r]);

            shifters.front()->setPitch (ratioFor (semitones));
            shifters.front()->reset();
            std::printf ("  %8.1f\n", shifters.front()->getAnalysisRate() / 1000.0);
        }
    }

    for (double rate : { 48000.0, 44100.0, 96000.0 })
    {
        std::printf ("\nAt %.0f Hz: latency at +12, +1, -1 and -12 (ms), 220 Hz sine shifted by +12 and -12 (frequency error,"
                     " largest 10 ms level deviation), guitar signal shifted (power off its harmonics, averaged over four tunings a"
                     " quarter semitone apart; the ideal shifted signal gives the floor), one channel in blocks of 128 at +7 (CPU time per block, mean and slowest, as a share of"
                     " the block's budget), time to prepare:\n",
                     rate);

        const auto floorDb = [&] (double ratio) { return offHarmonicDb (guitar (rate, 12.5, ratio), rate, ratio, 0); };
        std::printf ("  %-42s %23s %8s %8s %8s %8s %8s %8s %8s %12s %14s %9s\n", "", "latency +12 +1 -1 -12", "+12 err", "-12 err", "+12 lvl", "-12 lvl", "+7 off", "+12 off", "-12 off",
                     "mean block", "slowest block", "prepare");
        std::printf ("  %-42s %23s %8s %8s %8s %8s %7.1fdB %7.1fdB %7.1fdB\n", "ideal shift (floor)", "", "", "", "", "", floorDb (std::pow (2.0, 7.0 / 12.0)),
                     floorDb (2.0), floorDb (0.5));

        for (const auto& c : candidates())
        {
            double errors[2] {}, levels[2] {};

            for (int i = 0; i < 2; ++i)
            {
                const auto ratio = i == 0 ? 2.0f : 0.5f;
                PitchShifter shifter;
                prepare (shifter, c, rate, ratio);
                const auto in = sine (rate, 2.5, 220.0);
                const auto out = shift (shifter, in);
                const auto from = (size_t) shifter.getLatencySamples() + (size_t) (0.25 * rate);
                errors[i] = 100.0 * (signalmeasures::measuredFrequency (out, from, out.size(), rate) / (220.0 * ratio) - 1.0);
                levels[i] = levelRangeDb (out, from, rate, std::sqrt (0.125));
            }

            double offDb[3] {};
            const double ratios[] { std::pow (2.0, 7.0 / 12.0), 2.0, 0.5 };

            for (int i = 0; i < 3; ++i)
            {
                // Averaged (in power) over the guitar retuned by quarter semitones: how cleanly
                // a note comes out depends on where its harmonics fall between the stretcher's
                // frequency bins, so one tuning alone can flatter a setting or wrong it by
                // several dB.
                double share = 0.0;

                for (auto detune : detunings)
                {
                    PitchShifter shifter;
                    prepare (shifter, c, rate, (float) ratios[i]);
                    share += std::pow (10.0, 0.1 * offHarmonicDb (shift (shifter, guitar (rate, 12.5, detune)), rate, ratios[i] * detune, shifter.getLatencySamples()));
                }

                offDb[i] = 10.0 * std::log10 (share / (double) std::size (detunings));
            }

            PitchShifter shifter;
            double prepareSeconds = 0.0, spent = 0.0, worst = 0.0;
            prepare (shifter, c, rate, (float) ratios[0], &prepareSeconds);
            const auto in = guitar (rate, cpuSeconds);
            shift (shifter, in, &spent, &worst);
            const auto numBlocks = (double) in.size() / 128.0;
            const auto budget = 128.0 / rate;

            const auto ms = [&] (int semitones) { return 1000.0 * shifter.getLatencySamplesFor (ratioFor (semitones)) / rate; };
            std::printf ("  %-41s%c  %5.1f %5.1f %5.1f %5.1f %+7.3f%% %+7.3f%% %+6.1fdB %+6.1fdB %7.1fdB %7.1fdB %7.1fdB %6.1f us %3.1f%% %6.1f us %4.1f%% %6.1f ms\n",
                         c.name.c_str(), isLive (c) ? '*' : ' ', ms (12), ms (1), ms (-1), ms (-12), errors[0], errors[1], levels[0], levels[1], offDb[0], offDb[1], offDb[2],
                         spent / numBlocks * 1e6, 100.0 * spent / numBlocks / budget, worst * 1e6, 100.0 * worst / budget,
                         prepareSeconds * 1e3);
        }
    }

    return 0;
}
