// Times the stand-alone application's tools on the audio thread: the studio environment's room
// convolution and the metronome, block by block, against each block's real-time budget. Then
// starts the stand-alone app itself, leaves it idle without audio and counts how often each of
// its threads wakes, as the system reports it. Figures only.

#include "framework/standalone/Metronome.h"
#include "framework/standalone/StudioEnv.h"

#include "tests/support/BuildPaths.h"
#include "bench/BenchArguments.h"
#include "bench/ProcessThreads.h"
#include "bench/ThreadCpuTime.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <functional>
#include <random>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>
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
        double worstCpu = 0.0;
        int worstCpuBlock = 0;

        for (int b = 0; b < numBlocks; ++b)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    block.setSample (ch, i, noise (random));

            const auto start = std::chrono::steady_clock::now();
            const auto cpuAtStart = threadCpuSeconds();
            process (block);
            const auto cpu = 1.0e6 * (threadCpuSeconds() - cpuAtStart);

            if (cpu > worstCpu)
            {
                worstCpu = cpu;
                worstCpuBlock = b;
            }
            const auto end = std::chrono::steady_clock::now();
            microseconds.push_back (std::chrono::duration<double, std::micro> (end - start).count());
        }

        double total = 0.0;
        for (auto t : microseconds)
            total += t;

        std::sort (microseconds.begin(), microseconds.end());
        const auto budget = 1.0e6 * blockSize / rate;
        const auto at = [&] (double fraction) { return microseconds[(size_t) (fraction * (double) (microseconds.size() - 1))]; };

        std::printf ("%-20s %6.0f Hz %5d: real-time factor %7.1f | median %7.1f us (%5.1f%%), 99.9%% %7.1f us (%5.1f%%), worst %7.1f us (%5.1f%%) of %7.1f us;"
                     " worst in CPU time of this thread %7.1f us (%5.1f%%), block %d\n",
                     name, rate, blockSize, seconds * 1.0e6 / total,
                     at (0.5), 100.0 * at (0.5) / budget, at (0.999), 100.0 * at (0.999) / budget,
                     microseconds.back(), 100.0 * microseconds.back() / budget, budget, worstCpu, 100.0 * worstCpu / budget, worstCpuBlock);
    }

    /** The studio environment's real-time factor (CPU time of this thread) on stereo noise at
        48 kHz when the host announces a maximum block and sends shorter blocks. */
    void roomByCallLength (double seconds)
    {
        constexpr double rate = 48000.0;
        const int lengths[] = { 1, 16, 128, 512 };

        std::printf ("studio environment by call length, 48000 Hz, real-time factor in CPU time of this thread:\n");
        std::printf ("  calls of         ");
        for (auto length : lengths)
            std::printf ("%8d", length);
        std::printf ("\n");

        for (int announced : { 512, 8192 })
        {
            std::printf ("  announced %5d  ", announced);

            for (auto length : lengths)
            {
                StudioEnv room;
                room.prepareWithVanticSpec ({ rate, (juce::uint32) announced, 2 });

                juce::AudioBuffer<float> block (2, length);
                std::mt19937 random (3);
                std::uniform_real_distribution<float> noise (-0.3f, 0.3f);
                const auto numCalls = (int) (seconds * rate / length);
                double cpuSeconds = 0.0;

                for (int c = 0; c < numCalls; ++c)
                {
                    for (int ch = 0; ch < 2; ++ch)
                        for (int i = 0; i < length; ++i)
                            block.setSample (ch, i, noise (random));

                    const auto cpuAtStart = threadCpuSeconds();
                    room.processBuffer (block);
                    cpuSeconds += threadCpuSeconds() - cpuAtStart;
                }

                std::printf ("%8.1f", (double) numCalls * length / rate / cpuSeconds);
            }

            std::printf ("\n");
        }
    }

    /** A child process started with fork and exec, ended (by its own id) when this goes. */
    struct Child
    {
        explicit Child (const std::vector<std::string>& command)
        {
            std::fflush (stdout); // or the child would print what this process has buffered
            pid = ::fork();

            if (pid == 0)
            {
                std::vector<char*> args;
                for (const auto& a : command)
                    args.push_back (const_cast<char*> (a.c_str()));
                args.push_back (nullptr);

                // The app's own messages (no sound card, no MIDI) would mix with the figures.
                if (std::freopen ("/dev/null", "w", stdout) == nullptr || std::freopen ("/dev/null", "w", stderr) == nullptr)
                    ::_exit (126);

                ::execv (args[0], args.data());
                ::_exit (127);
            }
        }

        ~Child()
        {
            if (pid > 0)
            {
                ::kill (pid, SIGTERM);
                ::waitpid (pid, nullptr, 0);
            }
        }

        bool isRunning() const { return pid > 0 && ::waitpid (pid, nullptr, WNOHANG) == 0; }

        pid_t pid = -1;
    };

    /** The stand-alone app, idle without audio: wake-ups per second of each of its threads. A
        virtual display is started when there is no display to open the window on. */
    void idleAppWakeups (double seconds)
    {
        const std::string app = buildpaths::standaloneApp;
        std::unique_ptr<Child> display;

        if (std::getenv ("DISPLAY") == nullptr || *std::getenv ("DISPLAY") == 0)
        {
            const std::string xvfb = "/usr/bin/Xvfb";

            if (::access (xvfb.c_str(), X_OK) != 0)
            {
                std::printf ("idle stand-alone app: no display and no Xvfb, not measured\n");
                return;
            }

            const auto number = ":" + std::to_string (90 + (int) (::getpid() % 100));
            display = std::make_unique<Child> (std::vector<std::string> { xvfb, number, "-screen", "0", "1280x1024x24", "-nolisten", "tcp" });
            ::setenv ("DISPLAY", number.c_str(), 1);
            std::this_thread::sleep_for (std::chrono::seconds (1));
        }

        // A private home: the app starts from its defaults and touches no user's files.
        char home[] = "/tmp/morvalden-bench-home-XXXXXX";
        if (::mkdtemp (home) != nullptr)
            ::setenv ("HOME", home, 1);

        Child appProcess ({ app });
        std::this_thread::sleep_for (std::chrono::seconds (4)); // start-up and news check settle

        if (! appProcess.isRunning())
        {
            std::printf ("idle stand-alone app: %s did not keep running, not measured\n", app.c_str());
            return;
        }

        const auto wakeups = processthreads::measureWakeups (appProcess.pid, std::chrono::milliseconds ((int) (seconds * 1000.0)));
        double total = 0.0;
        for (const auto& w : wakeups)
            total += w.perSecond;

        std::printf ("idle stand-alone app, no audio (%.0f s, %d threads): %.0f wake-ups per second in all\n",
                     seconds, (int) wakeups.size(), total);

        for (const auto& w : wakeups)
            std::printf ("  thread %-8d %-16s %7.1f per second\n", w.tid, w.name.c_str(), w.perSecond);

        std::error_code ignored;
        std::filesystem::remove_all (home, ignored);
    }
}

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;

    const BenchArguments arguments (argc, argv, 20.0);
    const auto seconds = arguments.seconds;

    if (arguments.callsOnly)
    {
        roomByCallLength (juce::jmin (seconds, 5.0));
        return 0;
    }

    const struct
    {
        double rate;
        int blockSize;
    } settings[] = { { 44100.0, 128 }, { 48000.0, 256 }, { 96000.0, 512 } };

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

    roomByCallLength (juce::jmin (seconds, 5.0));
    idleAppWakeups (juce::jmin (seconds, 10.0));
    return 0;
}
