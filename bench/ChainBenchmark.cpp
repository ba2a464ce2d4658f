// Renders a guitar-like test signal through the whole processor, block by block as a host
// would, and prints how fast it runs: the real-time factor (seconds of audio per second of CPU
// time on this thread) and the slowest blocks against their real-time budget. Figures only.

#include "product/PluginProcessor.h"

#include "tests/support/GuitarSignal.h"
#include "tests/support/PrivateHome.h"
#include "bench/BenchArguments.h"
#include "bench/ProcessThreads.h"
#include "bench/ThreadCpuTime.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace
{
    void setParameter (Processor& p, const juce::String& id, float plainValue)
    {
        auto* parameter = p.apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    struct Settings
    {
        const char* name;
        bool monoInput;
        float gateThresholdDb = -100.0f;
        float transpose = 0.0f;
    };

    /** The slowest block of one setting as a share of its budget, in wall time and in CPU
        time of the rendering thread. */
    struct Worst
    {
        double share = 0.0, cpuShare = 0.0;
        const char* setting = "";
        const char* cpuSetting = "";
    };

    /** Every stage on, power-amp knobs part way up, gate, transposition and mono input as the
        settings say. */
    void setUp (Processor& p, const Settings& settings)
    {
        setParameter (p, STOMP_ON.id, 1.0f);
        setParameter (p, POWERAMP_ON.id, 1.0f);
        setParameter (p, CAB_ON.id, 1.0f);
        setParameter (p, GATE_THRESHOLD_ID, settings.gateThresholdDb);
        setParameter (p, INPUT_TRANSPOSE_ID, settings.transpose);
        setParameter (p, POWERAMP_RESONANCE.id, 4.0f);
        setParameter (p, POWERAMP_PRESENCE.id, 6.0f);
        setParameter (p, PLUGIN_MONO_ID, settings.monoInput ? 1.0f : 0.0f);
    }

    /** The stereo guitar signal, the right channel a little later and softer. */
    juce::AudioBuffer<float> guitarInput (double rate, int numSamples)
    {
        juce::AudioBuffer<float> input (2, numSamples);

        for (int i = 0; i < numSamples; ++i)
        {
            input.setSample (0, i, testhelpers::guitarLikeSample (rate, i));
            input.setSample (1, i, 0.8f * testhelpers::guitarLikeSample (rate, i + 1200));
        }

        return input;
    }

    Worst run (const Settings& settings, double seconds, double rate, int blockSize)
    {
        Processor p;

        // Gate and transposition as the settings say; the boost switch flips every 2 s.
        setUp (p, settings);
        p.prepareToPlay (rate, blockSize);

        // The shifter is built in the background; the figures are for the chain with it.
        if ((int) settings.transpose != 0)
            p.inOutStage.transposer.waitForShifter();

        const auto numBlocks = (int) (seconds * rate / blockSize);
        const auto switchEvery = (int) (2.0 * rate / blockSize);

        // The whole input is made before the clock starts.
        const auto input = guitarInput (rate, numBlocks * blockSize);

        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        std::vector<double> blockSeconds ((size_t) numBlocks), blockCpuSeconds ((size_t) numBlocks);
        std::vector<int> switchBlocks;
        bool boost = false;

        const auto cpuStart = threadCpuSeconds();

        for (int b = 0; b < numBlocks; ++b)
        {
            if (b > 0 && b % switchEvery == 0)
            {
                boost = ! boost;
                setParameter (p, STOMP_BOOST.id, boost ? 1.0f : 0.0f);
                switchBlocks.push_back (b);
            }

            block.copyFrom (0, 0, input, 0, b * blockSize, blockSize);
            block.copyFrom (1, 0, input, 1, b * blockSize, blockSize);

            const auto start = std::chrono::steady_clock::now();
            const auto cpuAtStart = threadCpuSeconds();
            p.processBlock (block, midi);
            blockCpuSeconds[(size_t) b] = threadCpuSeconds() - cpuAtStart;
            blockSeconds[(size_t) b] = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        }

        const auto cpuSeconds = threadCpuSeconds() - cpuStart;
        const auto audioSeconds = (double) numBlocks * blockSize / rate;
        const auto budget = blockSize / rate;

        auto sorted = blockSeconds;
        std::sort (sorted.begin(), sorted.end());
        const auto percentile = [&] (double q) { return sorted[(size_t) (q * (double) (sorted.size() - 1))]; };

        double worstSwitch = 0.0;
        for (auto b : switchBlocks)
            worstSwitch = std::max (worstSwitch, blockSeconds[(size_t) b]);

        // CPU time of the thread excludes the moments the system gave the core to others.
        const auto worstCpuAt = std::max_element (blockCpuSeconds.begin(), blockCpuSeconds.end());
        const auto worstCpu = *worstCpuAt;

        std::printf ("%s\n", settings.name);
        std::printf ("  audio %.1f s in %.3f s of CPU: real-time factor %.1f\n", audioSeconds, cpuSeconds, audioSeconds / cpuSeconds);
        std::printf ("  block budget %.1f us; median %.1f us (%.1f%%), 99.9th %.1f us (%.1f%%), worst %.1f us (%.1f%%)\n",
                     budget * 1e6, percentile (0.5) * 1e6, 100.0 * percentile (0.5) / budget, percentile (0.999) * 1e6,
                     100.0 * percentile (0.999) / budget, sorted.back() * 1e6, 100.0 * sorted.back() / budget);
        std::printf ("  worst block in CPU time of this thread: %.1f us (%.1f%%), block %d\n", worstCpu * 1e6,
                     100.0 * worstCpu / budget, (int) (worstCpuAt - blockCpuSeconds.begin()));
        std::printf ("  worst of the %d blocks where the boost switch changes: %.1f us (%.1f%%)\n",
                     (int) switchBlocks.size(), worstSwitch * 1e6, 100.0 * worstSwitch / budget);

        if (p.inOutStage.transposer.semitones != 0)
        {
            const auto latency = p.inOutStage.transposer.getLatencySamples();
            std::printf ("  transposer latency: %d samples (%.1f ms)\n", latency, 1000.0 * latency / rate);
        }

        return { sorted.back() / budget, worstCpu / budget, settings.name, settings.name };
    }

    /** The real-time factor (CPU time of this thread) of the default setting, prepared for
        blocks of up to announced samples and called with callLength samples at a time. */
    double realTimeFactorForCalls (double seconds, double rate, int announced, int callLength)
    {
        Processor p;
        setUp (p, { "", true });
        p.prepareToPlay (rate, announced);

        const auto numCalls = (int) (seconds * rate / callLength);
        const auto input = guitarInput (rate, numCalls * callLength);
        juce::AudioBuffer<float> block (2, callLength);
        juce::MidiBuffer midi;
        double cpuSeconds = 0.0;

        for (int c = 0; c < numCalls; ++c)
        {
            block.copyFrom (0, 0, input, 0, c * callLength, callLength);
            block.copyFrom (1, 0, input, 1, c * callLength, callLength);

            const auto cpuAtStart = threadCpuSeconds();
            p.processBlock (block, midi);
            cpuSeconds += threadCpuSeconds() - cpuAtStart;
        }

        return (double) numCalls * callLength / rate / cpuSeconds;
    }

    /** What a host's call length costs: the default setting (every stage on, mono input on,
        no gate, no transposition) at 48 and 96 kHz, prepared for blocks of up to 512 and called
        with fewer samples at a time; then calls of 128 whatever maximum the host announced. */
    void callLengths (double seconds)
    {
        std::printf ("real-time factor by call length (mono input on, %.0f s of guitar per figure, CPU time of this thread):\n", seconds);

        // Announced 512 and calls of each length; calls of 128 under each announced maximum.
        const struct
        {
            const char* title;
            std::vector<int> columns;
            bool callsVary;
        } tables[] = {
            { "announced 512, calls of", { 1, 4, 16, 64, 128, 512 }, true },
            { "calls of 128, announced", { 128, 512, 2048, 8192 }, false },
        };

        for (const auto& table : tables)
        {
            std::printf ("  %-23s", table.title);
            for (auto column : table.columns)
                std::printf ("%7d", column);
            std::printf ("\n");

            for (double rate : { 48000.0, 96000.0 })
            {
                std::printf ("  %-23s", (juce::String (rate, 0) + " Hz").toRawUTF8());
                for (auto column : table.columns)
                    std::printf ("%7.1f", table.callsVary ? realTimeFactorForCalls (seconds, rate, 512, column)
                                                          : realTimeFactorForCalls (seconds, rate, column, 128));
                std::printf ("\n");
            }
        }
    }

    /** The same signal through each stage's own processing, one working channel: where a
        block's time goes. */
    void breakdown (double seconds, double rate, int blockSize)
    {
        Processor p;
        p.prepareToPlay (rate, blockSize);

        auto& inOut = p.inOutStage;
        inOut.transposer.setSemitones (7);
        inOut.gate.setThreshold (-60.0f);

        VanticBuffer block (1, blockSize);

        // The first block asks for the shifter; the worker builds it.
        block.clear();
        inOut.transposer.processBuffer (block);
        inOut.transposer.waitForShifter();
        const auto numBlocks = (int) (seconds * rate / blockSize);
        std::array<double, 8> spent {};
        using Clock = std::chrono::steady_clock;

        for (int b = 0; b < numBlocks; ++b)
        {
            for (int i = 0; i < blockSize; ++i)
                block.setSample (0, i, testhelpers::guitarLikeSample (rate, (long long) b * blockSize + i));
            block.setNotClear();

            const std::array<std::function<void()>, 8> stages {
                [&] { inOut.transposer.processBuffer (block); },
                [&] { inOut.denoiser.process (block); },
                [&] {
                    juce::dsp::AudioBlock<float> audio (block);
                    inOut.gate.processEnvelope (juce::dsp::ProcessContextReplacing<float> (audio));
                },
                [&] { p.morvaldenStage.processBuffer (block); },
                [&] { p.powerampStage.processBuffer (block); },
                [&] { p.morvaldenStage.processCorrectionEQ (block); },
                [&] { inOut.gate.applyGains (block); },
                [&] {
                    juce::dsp::AudioBlock<float> audio (block);
                    p.cabStage.convolution.processSafe (juce::dsp::ProcessContextReplacing<float> (audio));
                },
            };

            for (size_t s = 0; s < stages.size(); ++s)
            {
                const auto start = Clock::now();
                stages[s]();
                spent[s] += std::chrono::duration<double> (Clock::now() - start).count();
            }
        }

        const char* names[] = { "transposer (+7 semitones)", "denoiser", "gate detection (envelope pass)",
                                "amp (compressor, neural model, tone stack, volume)", "power amp", "correction filter",
                                "gate gains", "cabinet (two responses, blended)" };
        std::printf ("where a block's time goes (one working channel, mean per block):\n");
        for (size_t s = 0; s < spent.size(); ++s)
            std::printf ("  %-52s %6.1f us\n", names[s], spent[s] / numBlocks * 1e6);
    }

    /** The transposer on its own at the usual host rates, one working channel, blocks of 128:
        what it costs and how late it is. */
    void transposerAlone (double seconds)
    {
        constexpr int blockSize = 128;
        std::printf ("transposer alone (+7 semitones, one channel, blocks of %d, CPU time of this thread):\n", blockSize);

        for (double rate : { 44100.0, 48000.0, 96000.0 })
        {
            Transposer transposer;
            transposer.setSemitones (7);
            transposer.prepareWithVanticSpec ({ rate, (juce::uint32) blockSize, 1u });
            transposer.waitForShifter();

            const auto numBlocks = (int) (seconds * rate / blockSize);
            std::vector<float> input ((size_t) numBlocks * blockSize);
            for (size_t i = 0; i < input.size(); ++i)
                input[i] = testhelpers::guitarLikeSample (rate, (long long) i);

            VanticBuffer block (1, blockSize);
            double cpuSeconds = 0.0;

            for (int b = 0; b < numBlocks; ++b)
            {
                block.copyFrom (0, 0, input.data() + (size_t) b * blockSize, blockSize);
                block.setNotClear();
                const auto cpuAtStart = threadCpuSeconds();
                transposer.processBuffer (block);
                cpuSeconds += threadCpuSeconds() - cpuAtStart;
            }

            const auto latency = transposer.getLatencySamples();
            std::printf ("  %6.0f Hz: %6.1f us per block (%4.1f%% of its budget), real-time factor %5.1f; stretcher input at %.1f kHz;"
                         " latency %d samples (%.1f ms)\n",
                         rate, cpuSeconds / numBlocks * 1e6, 100.0 * cpuSeconds / numBlocks / (blockSize / rate),
                         (double) numBlocks * blockSize / rate / cpuSeconds, transposer.getShifter()->getAnalysisRate() / 1000.0,
                         latency, 1000.0 * latency / rate);
        }
    }

    /** Threads of this process as the system counts them, before and after building prepared
        processors: what the first instance brings (including what every instance of the
        process shares) and what each further one adds. Counted at once and again after the
        news checks of the new instances have ended. */
    void threadsPerInstance()
    {
        const auto before = processthreads::countThreads();
        std::vector<std::unique_ptr<Processor>> instances;

        const auto addInstance = [&] {
            instances.push_back (std::make_unique<Processor>());
            instances.back()->prepareToPlay (48000.0, 128);
        };

        addInstance();
        const auto withOne = processthreads::countThreads();

        for (int i = 0; i < 3; ++i)
            addInstance();

        const auto withFour = processthreads::countThreads();

        // The news checks end within their time limit; wait for them (not for a fixed time).
        for (int i = 0; i < 100 && NewsFetchThreads::getNumLiveThreads() > 0; ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (100));

        const auto settledFour = processthreads::countThreads();
        instances.resize (1);
        const auto settledOne = processthreads::countThreads();

        std::printf ("threads (from /proc): %d before any instance; first instance +%d (+%d once its news check ended);"
                     " each further instance +%.1f (+%.1f once settled)\n",
                     before, withOne - before, settledOne - before, (withFour - withOne) / 3.0, (settledFour - settledOne) / 3.0);
    }

    /** How long prepareToPlay takes on the calling thread (wall time), for fresh processors
        and for a processor prepared again, at the transposes given. */
    void prepareTimes()
    {
        std::printf ("prepareToPlay (wall time of the calling thread, median and slowest of 7):\n");

        for (auto transpose : { 0.0f, 7.0f })
        {
            for (double rate : { 44100.0, 48000.0, 96000.0 })
            {
                std::vector<double> fresh, again;

                for (int i = 0; i < 7; ++i)
                {
                    Processor p;
                    setParameter (p, INPUT_TRANSPOSE_ID, transpose);

                    auto start = std::chrono::steady_clock::now();
                    p.prepareToPlay (rate, 128);
                    fresh.push_back (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());

                    start = std::chrono::steady_clock::now();
                    p.prepareToPlay (rate, 256);
                    again.push_back (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
                }

                std::sort (fresh.begin(), fresh.end());
                std::sort (again.begin(), again.end());
                std::printf ("  transpose %+2.0f, %6.0f Hz: fresh %6.1f ms (slowest %6.1f), prepared again %6.1f ms (slowest %6.1f)\n",
                             transpose, rate, fresh[3] * 1e3, fresh.back() * 1e3, again[3] * 1e3, again.back() * 1e3);
            }
        }
    }
}

int main (int argc, char** argv)
{
    PrivateHome home;
    const juce::ScopedJuceInitialiser_GUI juce;

    const BenchArguments arguments (argc, argv, 60.0);
    const auto seconds = arguments.seconds;

    if (arguments.callsOnly)
    {
        callLengths (std::min (seconds, 5.0));
        return 0;
    }

    const double rate = 48000.0;
    const int blockSize = 128;

    std::printf ("Morvalden chain benchmark: %.0f s of guitar at %.0f Hz, stereo, blocks of %d\n", seconds, rate, blockSize);
    threadsPerInstance();

    Worst worstOfAll;

    for (const auto& settings : { Settings { "stereo in, mono input on (default: one working channel)", true },
                                  Settings { "stereo in, mono input off (two working channels)", false },
                                  Settings { "mono input on, gate at -60 dB, transpose +7", true, -60.0f, 7.0f },
                                  Settings { "mono input off, gate at -60 dB, transpose +7", false, -60.0f, 7.0f } })
    {
        const auto worst = run (settings, seconds, rate, blockSize);

        if (worst.share > worstOfAll.share)
        {
            worstOfAll.share = worst.share;
            worstOfAll.setting = worst.setting;
        }

        if (worst.cpuShare > worstOfAll.cpuShare)
        {
            worstOfAll.cpuShare = worst.cpuShare;
            worstOfAll.cpuSetting = worst.cpuSetting;
        }
    }

    std::printf ("worst block of any setting: %.1f%% of its budget in wall time (%s), %.1f%% in CPU time (%s)\n",
                 100.0 * worstOfAll.share, worstOfAll.setting, 100.0 * worstOfAll.cpuShare, worstOfAll.cpuSetting);

    callLengths (std::min (seconds, 5.0));
    breakdown (std::min (seconds, 10.0), rate, blockSize);
    transposerAlone (std::min (seconds, 10.0));
    prepareTimes();
    return 0;
}
