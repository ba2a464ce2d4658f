// Times the stand-alone application's tools on the audio thread: the studio environment's room
// convolution and the metronome, block by block, against each block's real-time budget.
// Figures only.

#include "standalone/Metronome.h"
#include "standalone/StudioEnv.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

namespace
{
    /** Runs seconds of blocks through process and prints the real-time factor and block times. */
    void timeBlocks (const char* name, double rate, int blockSize, double seconds,
                     const std::function<void (juce::AudioBuffer<float>&)>& process)
    {
        const auto numBlocks = (int) (seconds * rate / blockSize);
        juce::AudioBuffer<float> block (2, blockSize);
        std::mt19937 random (3);
        std::uniform_real_distribution<float> noise (-0.3f, 0.3f);
        std::vector<double> microseconds;
        microseconds.reserve ((size_t) numBlocks);

        for (int b = 0; b < numBlocks; ++b)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    block.setSample (ch, i, noise (random));

            const auto start = std::chrono::steady_clock::now();
            process (block);
            const auto end = std::chrono::steady_clock::now();
            microseconds.push_back (std::chrono::duration<double, std::micro> (end - start).count());
        }

        double total = 0.0;
        for (auto t : microseconds)
            total += t;

        std::sort (microseconds.begin(), microseconds.end());
        const auto budget = 1.0e6 * blockSize / rate;
        const auto at = [&] (double fraction) { return microseconds[(size_t) (fraction * (double) (microseconds.size() - 1))]; };

        std::printf ("%-20s %6.0f Hz %5d: real-time factor %7.1f | median %7.1f us (%5.1f%%), 99.9%% %7.1f us (%5.1f%%), worst %7.1f us (%5.1f%%) of %7.1f us\n",
                     name, rate, blockSize, seconds * 1.0e6 / total,
                     at (0.5), 100.0 * at (0.5) / budget, at (0.999), 100.0 * at (0.999) / budget,
                     microseconds.back(), 100.0 * microseconds.back() / budget, budget);
    }
}

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto seconds = argc > 1 ? juce::jmax (1.0, std::atof (argv[1])) : 20.0;

    const struct { double rate; int blockSize; } settings[] = { { 44100.0, 128 }, { 48000.0, 256 }, { 96000.0, 512 } };

    for (const auto& s : settings)
    {
        StudioEnv room;
        room.prepareWithVanticSpec ({ s.rate, (juce::uint32) s.blockSize, 2 });
        timeBlocks ("studio environment", s.rate, s.blockSize, seconds, [&] (auto& block) { room.processBuffer (block); });

        Metronome metronome;
        metronome.setup (s.rate, s.blockSize);
        metronome.setBpm (240);
        metronome.switchNotesValue();
        metronome.switchNotesValue(); // sixteenths: the most clicks there can be
        metronome.startPlaying();
        timeBlocks ("metronome", s.rate, s.blockSize, seconds, [&] (auto& block) { metronome.process (block); });
    }

    return 0;
}
