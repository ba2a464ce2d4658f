#include "product/input/PitchShifter.h"

#include "framework/dsp/SampleGuard.h"

#include <rubberband/RubberBandStretcher.h>

#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

using RubberBand::RubberBandStretcher;

namespace
{
    constexpr int numShifts = PitchShifter::highestSemitone - PitchShifter::lowestSemitone + 1;

    // The stretcher is told this rate whatever its input really runs at: at it, its short
    // window is 1024 frames (centred 512 frames in), it reads 256 frames beyond the window and
    // writes 320 frames per hop. The real analysis rate decides what that is in time.
    constexpr size_t stretcherRate = 24000;
    constexpr int windowCentre = 512;
    constexpr int outputHop = 320;

    // What the shifter keeps, and how long a splice takes to fade.
    constexpr double bandTopHz = 10000.0;
    constexpr double fadeSeconds = 0.01;

    // Headroom on each planned latency, for the rounding of the stretcher's hops.
    constexpr double latencyHeadroomSeconds = 0.0003;

    /** Every stretcher gets this logger: without one it writes what it finds odd (a sample that
        is no number, say, thousands of times a second) to standard error, from the audio thread. */
    struct SilentLogger : RubberBandStretcher::Logger
    {
        void log (const char*) override {}
        void log (const char*, double) override {}
        void log (const char*, double, double) override {}
    };

    std::shared_ptr<RubberBandStretcher::Logger> silentLogger()
    {
        static const auto logger = std::make_shared<SilentLogger>();
        return logger;
    }

    double ratioFor (int semitone) { return std::pow (2.0, semitone / 12.0); }

    /** The silence the second lane is led in with: half the stretcher's input hop, so that
        the two lanes' hops (each a good part of a block's work) fall into different blocks
        whenever a hop spans more than two blocks. */
    int staggerFor (double ratio) { return juce::roundToInt (outputHop / (2.0 * ratio)); }

    /** The band the shifter keeps: up to 10 kHz, or less where a rate on the way is too low
        for it (an octave down, 0.35 of the stretcher's output rate). Both resamplers stop at
        half the stretcher's rate on their side, so nothing folds back anywhere: a tone above
        what is kept, which the shift would otherwise carry into the middle of the band, is
        removed. */
    struct Band
    {
        double inputPass, inputStop, outputPass, outputStop;
    };

    Band bandFor (double reducedRate, double analysisRate, double ratio)
    {
        const auto synthesisRate = ratio * analysisRate;
        const auto kept = juce::jmin (bandTopHz, 0.35 * juce::jmin (synthesisRate, reducedRate));
        Band band;
        band.outputPass = kept;
        band.outputStop = synthesisRate <= reducedRate ? 0.5 * synthesisRate : reducedRate - kept;
        band.inputPass = juce::jmin (kept / ratio, 0.35 * juce::jmin (analysisRate, reducedRate));
        band.inputStop = 0.5 * juce::jmin (analysisRate, reducedRate);
        return band;
    }
}

/** What one semitone's engines run with (shared by all engines). */
struct PitchShifter::Shift
{
    double ratio = 1.0;
    double analysisRate = 24000.0;
    std::unique_ptr<FractionalResampler::Design> toStretcher, fromStretcher;
    int latency = 0; // at the reduced rate
    int stagger = 0; // analysis frames the second lane leads in with
};

/** One channel's stretcher at one pitch, from host samples to host samples. */
struct PitchShifter::Engine
{
    RateReducer reducer;
    juce::HeapBlock<float> reduced, analysed, stretched, restored;

    FractionalResampler toStretcher, fromStretcher;
    std::unique_ptr<RubberBandStretcher> stretcher;

    // Analysis-rate input not yet handed to the stretcher; it takes whole chunks of the size
    // it asks for.
    juce::HeapBlock<float> inputStore;
    int storedFrames = 0;

    // Ring of shifted reduced-rate frames waiting for the host; starts with the latency's
    // silence.
    juce::HeapBlock<float> outputQueue;
    int queueCapacity = 0, queueStart = 0, queuedFrames = 0;

    // Stretcher output still to discard (its lead-in), and reduced-rate frames the output
    // already stood in for with silence.
    int framesToDrop = 0;
    int owedFrames = 0;
};

struct PitchShifter::Lane
{
    Engine engines[2];
    juce::HeapBlock<float> inputCopy;
    int index = 0;
    bool active = false;
};

PitchShifter::Settings PitchShifter::liveSettings() noexcept
{
    // The finer engine keeps low strings in tune and chords clean, and its level does not
    // depend on what it heard before; its short window gives it the lowest delay it has. The
    // stretcher only stretches time (at a pitch scale of 1 this pitch option leaves its own
    // resampler out), and all the work happens on the calling thread.
    Settings s;
    s.lowestAnalysisRate = 28000.0;
    s.highestAnalysisRate = 28000.0;
    s.options = RubberBandStretcher::OptionProcessRealTime
                | RubberBandStretcher::OptionEngineFiner
                | RubberBandStretcher::OptionWindowShort
                | RubberBandStretcher::OptionPitchHighQuality
                | RubberBandStretcher::OptionFormantShifted
                | RubberBandStretcher::OptionChannelsApart
                | RubberBandStretcher::OptionThreadingNever;
    return s;
}

PitchShifter::PitchShifter() = default;
PitchShifter::~PitchShifter() = default;

int PitchShifter::semitoneFor (float ratio) noexcept
{
    const auto semitone = ratio > 0.0f ? (int) std::lround (12.0 * std::log2 ((double) ratio)) : 0;
    return juce::jlimit (lowestSemitone, highestSemitone, semitone);
}

const PitchShifter::Shift& PitchShifter::shiftFor (int semitone) const noexcept
{
    return shifts[(size_t) (juce::jlimit (lowestSemitone, highestSemitone, semitone) - lowestSemitone)];
}

void PitchShifter::prepare (const juce::dsp::ProcessSpec& spec)
{
    numLanes = juce::jlimit (1, 2, (int) spec.numChannels);
    maximumBlockSize = juce::jmax (1, (int) spec.maximumBlockSize);

    // Down to 44.1 or 48 kHz by halvings; the resamplers take it from there.
    const auto hostRate = juce::jmax (1.0, spec.sampleRate);
    const auto halvings = juce::jmax (0, RateReducer::stagesFor (hostRate) - 1);
    reduction = 1 << halvings;
    const auto reducedRate = hostRate / reduction;
    hostSampleRate = hostRate;

    for (auto& lane : lanes)
        lane.reset();

    for (int i = 0; i < numLanes; ++i)
    {
        lanes[i] = std::make_unique<Lane>();
        lanes[i]->index = i;
        lanes[i]->inputCopy.calloc ((size_t) maximumBlockSize);

        for (auto& engine : lanes[i]->engines)
        {
            engine.reducer.prepare (halvings, maximumBlockSize);
            engine.stretcher = std::make_unique<RubberBandStretcher> (stretcherRate, 1, silentLogger(), settings.options, 1.0, 1.0);
        }
    }

    // The largest chunk the stretcher asks for (at its start) or is led in with, doubled.
    auto& probe = *lanes[0]->engines[0].stretcher;
    int largestRequest = 1;

    for (auto ratio : { 0.5, 2.0 })
    {
        probe.setTimeRatio (ratio);
        largestRequest = juce::jmax (largestRequest, (int) probe.getSamplesRequired(), (int) probe.getPreferredStartPad());
    }

    maxChunk = 2 * largestRequest;
    silenceLength = maxChunk;
    silence.calloc ((size_t) silenceLength);
    scratchLength = maxChunk;
    scratch.calloc ((size_t) scratchLength);
    tone.malloc ((size_t) maxChunk);

    for (int i = 0; i < maxChunk; ++i)
        tone[i] = 0.25f * std::sin (0.05f * (float) i);

    for (int i = 0; i < numLanes; ++i)
        for (auto& engine : lanes[i]->engines)
        {
            engine.stretcher->setMaxProcessSize ((size_t) maxChunk);
            warmUp (*engine.stretcher);
        }

    planShifts (reducedRate);

    // Every store sized for the largest need over all shifts.
    const auto reducedBlock = lanes[0]->engines[0].reducer.getMaximumReducedBlockSize();
    int analysedSize = 1, restoredSize = 1, rowLength = 8, largestLatency = 0;

    for (int s = 0; s < numShifts; ++s)
    {
        const auto& shift = shifts[(size_t) s];
        analysedSize = juce::jmax (analysedSize, shift.toStretcher->maximumOutput (reducedBlock));
        restoredSize = juce::jmax (restoredSize, shift.fromStretcher->maximumOutput (scratchLength));
        rowLength = juce::jmax (rowLength, shift.toStretcher->rowLength, shift.fromStretcher->rowLength);
        largestLatency = juce::jmax (largestLatency, shift.latency);
    }

    for (int i = 0; i < numLanes; ++i)
        for (auto& engine : lanes[i]->engines)
        {
            engine.reduced.calloc ((size_t) reducedBlock);
            engine.analysed.calloc ((size_t) analysedSize);
            engine.inputStore.calloc ((size_t) (maxChunk + analysedSize));
            engine.stretched.calloc ((size_t) scratchLength);
            engine.restored.calloc ((size_t) restoredSize);
            engine.toStretcher.prepare (rowLength, reducedBlock);
            engine.fromStretcher.prepare (rowLength, scratchLength);

            // The latency's silence, a block, and what a few hops can add at once.
            engine.queueCapacity = largestLatency + reducedBlock + 4 * restoredSize;
            engine.outputQueue.calloc ((size_t) engine.queueCapacity);
        }

    reducerLatency = lanes[0]->engines[0].reducer.getLatencySamples();
    spareOutput.calloc ((size_t) maximumBlockSize);
    fadeStep = 1.0f / (float) juce::jmax (1, juce::roundToInt (fadeSeconds * hostRate));

    missedFrames = 0;
    heardSinceRestart = true;
    playing = 0;
    playingSemitone = semitoneFor (pitchRatio);
    reset();
}

void PitchShifter::planShifts (double reducedRate)
{
    // How far the stretcher's output trails its input, in analysis frames, per semitone and for
    // both lanes' lead-ins. It does not depend on the rates (the stretcher never learns them),
    // so the process works it out once per set of options.
    using Lags = std::array<double, numShifts>;
    static std::mutex cacheLock;
    static std::map<int, Lags> cache;

    Lags lags {};
    {
        const std::scoped_lock lock (cacheLock);
        const auto found = cache.find (settings.options);

        if (found != cache.end())
        {
            lags = found->second;
        }
        else
        {
            // On a stretcher of its own: the engines' stretchers all go through the same
            // warm-up and nothing else, so that shifters built alike sound alike.
            RubberBandStretcher stretcher (stretcherRate, 1, silentLogger(), settings.options, 1.0, 1.0);
            stretcher.setMaxProcessSize ((size_t) maxChunk);

            for (int s = 0; s < numShifts; ++s)
            {
                const auto ratio = ratioFor (s + lowestSemitone);
                const auto stagger = staggerFor (ratio);
                lags[(size_t) s] = juce::jmax (stretcherLag (stretcher, ratio, 0), stretcherLag (stretcher, ratio, stagger));
            }

            cache[settings.options] = lags;
        }
    }

    shifts = std::make_unique<Shift[]> ((size_t) numShifts);

    for (int s = 0; s < numShifts; ++s)
    {
        auto& shift = shifts[(size_t) s];
        shift.ratio = ratioFor (s + lowestSemitone);

        // The lowest rate that keeps the stretcher within its share of the delay, within the
        // range where its window stays long enough.
        shift.analysisRate = juce::jlimit (settings.lowestAnalysisRate, settings.highestAnalysisRate,
                                           lags[(size_t) s] / settings.stretcherDelaySeconds);
        const auto synthesisRate = shift.ratio * shift.analysisRate;

        const auto band = bandFor (reducedRate, shift.analysisRate, shift.ratio);
        shift.toStretcher = std::make_unique<FractionalResampler::Design> (reducedRate, shift.analysisRate, band.inputPass, band.inputStop);
        shift.fromStretcher = std::make_unique<FractionalResampler::Design> (synthesisRate, reducedRate, band.outputPass, band.outputStop);
        shift.stagger = staggerFor (shift.ratio);

        // The input resampler's delay, the stretcher's, the output resampler's, a sample of
        // rounding at each of the three rates, and the headroom.
        const auto seconds = shift.toStretcher->delaySeconds + lags[(size_t) s] / shift.analysisRate
                             + shift.fromStretcher->delaySeconds + 1.0 / shift.analysisRate + 1.0 / synthesisRate
                             + latencyHeadroomSeconds;
        shift.latency = (int) std::ceil (seconds * reducedRate) + 1;
    }
}

void PitchShifter::warmUp (RubberBandStretcher& stretcher)
{
    // The stretcher sizes some work buffers for a ratio the first time it meets it. Walking
    // through every semitone's ratio in both directions, across restarts, here leaves it
    // nothing to allocate on the audio thread later.
    auto runChunk = [&] {
        const auto required = juce::jlimit (1, maxChunk, (int) stretcher.getSamplesRequired());
        const float* input[] { tone.get() };
        stretcher.process (input, (size_t) required, false);

        for (auto available = stretcher.available(); available > 0; available = stretcher.available())
        {
            float* output[] { scratch.get() };
            stretcher.retrieve (output, (size_t) juce::jmin (available, scratchLength));
        }
    };

    auto visitAll = [&] (int from, int to) {
        const auto step = from < to ? 1 : -1;

        for (int semitone = from; semitone != to + step; semitone += step)
        {
            stretcher.setTimeRatio (ratioFor (semitone));
            runChunk();
            runChunk();
        }
    };

    for (int pass = 0; pass < 2; ++pass)
    {
        visitAll (lowestSemitone, highestSemitone);
        stretcher.reset();
        runChunk();
    }

    visitAll (highestSemitone, lowestSemitone);
    stretcher.reset();
}

int PitchShifter::leadIn (RubberBandStretcher& stretcher, double ratio, int stagger)
{
    // Silence ahead of the first input frame, which then sits at the window centre of a frame
    // (`pad` in). A frame centred `c` frames in comes out centred c times the ratio later, so
    // the first frame's output stands at the window centre plus the rest of the lead-in times
    // the ratio: that much output is dropped.
    const auto pad = (int) stretcher.getPreferredStartPad() + stagger;

    for (int done = 0; done < pad;)
    {
        const auto n = juce::jmin (pad - done, silenceLength);
        const float* input[] { silence.get() };
        stretcher.process (input, (size_t) n, false);
        done += n;
    }

    return (int) std::lround ((pad - windowCentre) * ratio + windowCentre);
}

double PitchShifter::stretcherLag (RubberBandStretcher& stretcher, double ratio, int stagger)
{
    // Runs the stretcher the way the engines do, from a restart, and finds how far its output
    // (counted back in input frames) can trail the input. Input waits in the store until a
    // whole chunk is there, so just before a chunk is handed over the input is ahead by the
    // frames handed over so far plus that chunk less one.
    stretcher.reset();
    stretcher.setTimeRatio (ratio);
    auto toDrop = leadIn (stretcher, ratio, stagger);
    double worst = 0.0;
    long long fed = 0, produced = 0;

    for (int k = 0; k < 48; ++k)
    {
        const auto required = juce::jlimit (1, maxChunk, (int) stretcher.getSamplesRequired());
        worst = juce::jmax (worst, (double) (fed + required - 1) - (double) produced / ratio);

        const float* input[] { tone.get() };
        stretcher.process (input, (size_t) required, false);
        fed += required;

        for (auto available = stretcher.available(); available > 0; available = stretcher.available())
        {
            float* output[] { scratch.get() };
            const auto got = (int) stretcher.retrieve (output, (size_t) juce::jmin (available, scratchLength));
            const auto dropped = juce::jmin (got, toDrop);
            toDrop -= dropped;
            produced += got - dropped;
        }
    }

    stretcher.reset();
    return worst;
}

int PitchShifter::getLatencySamples() const noexcept
{
    if (shifts == nullptr)
        return 0;

    return shiftFor (playingSemitone).latency * reduction + reducerLatency;
}

int PitchShifter::getLatencySamplesFor (float ratio) const noexcept
{
    if (shifts == nullptr)
        return 0;

    return shiftFor (semitoneFor (ratio)).latency * reduction + reducerLatency;
}

double PitchShifter::getAnalysisRate() const noexcept
{
    return shifts != nullptr ? shiftFor (playingSemitone).analysisRate : 0.0;
}

void PitchShifter::reset()
{
    const auto wanted = semitoneFor (pitchRatio);

    // Nothing heard since the last restart at this pitch: restarting again would only repeat
    // the stretcher's lead-in work.
    if (! heardSinceRestart && wanted == playingSemitone && ! splicing)
        return;

    heardSinceRestart = false;
    playingSemitone = wanted;
    splicing = false;
    fadeGain = 0.0f;

    for (int i = 0; i < numLanes; ++i)
    {
        restart (lanes[i]->engines[playing], playingSemitone, i);
        lanes[i]->active = true;
    }
}

void PitchShifter::restart (Engine& engine, int semitone, int laneIndex)
{
    const auto& shift = shiftFor (semitone);
    engine.reducer.reset();
    engine.toStretcher.use (*shift.toStretcher);
    engine.fromStretcher.use (*shift.fromStretcher);

    auto& stretcher = *engine.stretcher;
    stretcher.reset();
    stretcher.setTimeRatio (shift.ratio);
    engine.framesToDrop = leadIn (stretcher, shift.ratio, laneIndex * shift.stagger);

    engine.storedFrames = 0;
    engine.owedFrames = 0;
    engine.queueStart = 0;
    engine.queuedFrames = shift.latency;
    juce::FloatVectorOperations::clear (engine.outputQueue.get(), shift.latency);

    collectOutput (engine);
}

void PitchShifter::spliceTowards (int semitone)
{
    // The other engines start afresh at the new pitch; once their output is there and has
    // settled, they fade in over the playing ones. A fresh stretcher's output comes up to its
    // full level over half its window on the way in and half on the way out (the overlap-add
    // of its first frames).
    const auto& shift = shiftFor (semitone);
    const auto settleSeconds = windowCentre / shift.analysisRate + windowCentre / (shift.ratio * shift.analysisRate);
    splicing = true;
    spliceSemitone = semitone;
    fadeGain = 0.0f;
    fillLeft = shift.latency * reduction + reducerLatency + juce::roundToInt (settleSeconds * hostSampleRate);

    for (int i = 0; i < numLanes; ++i)
        restart (lanes[i]->engines[1 - playing], semitone, i);
}

void PitchShifter::collectOutput (Engine& engine)
{
    auto& stretcher = *engine.stretcher;

    for (;;)
    {
        const auto available = stretcher.available();

        if (available <= 0)
            return;

        float* channels[] { engine.stretched.get() };
        const auto got = (int) stretcher.retrieve (channels, (size_t) juce::jmin (available, scratchLength));

        if (got <= 0)
            return;

        // The lead-in's output is discarded.
        const auto dropped = juce::jmin (got, engine.framesToDrop);
        engine.framesToDrop -= dropped;

        if (got == dropped)
            continue;

        auto made = engine.fromStretcher.process (engine.stretched.get() + dropped, got - dropped, engine.restored.get());
        const auto* from = engine.restored.get();

        // Frames the output already stood in for are skipped, so the latency stays what it was.
        const auto owed = juce::jmin (made, engine.owedFrames);
        engine.owedFrames -= owed;
        from += owed;
        made -= owed;

        // Never in normal operation: more than the queue can hold is dropped.
        made = juce::jmin (made, engine.queueCapacity - engine.queuedFrames);

        while (made > 0)
        {
            const auto writePosition = (engine.queueStart + engine.queuedFrames) % engine.queueCapacity;
            const auto contiguous = juce::jmin (made, engine.queueCapacity - writePosition);
            std::memcpy (engine.outputQueue.get() + writePosition, from, sizeof (float) * (size_t) contiguous);
            engine.queuedFrames += contiguous;
            from += contiguous;
            made -= contiguous;
        }
    }
}

void PitchShifter::runEngine (Engine& engine, const float* input, float* output, int numSamples)
{
    // Host rate down to the reduced rate, and into the stretcher's input store at its rate.
    const auto numReduced = engine.reducer.reduce (input, numSamples, engine.reduced.get());
    engine.storedFrames += engine.toStretcher.process (engine.reduced.get(), numReduced, engine.inputStore.get() + engine.storedFrames);

    auto& stretcher = *engine.stretcher;

    for (;;)
    {
        const auto required = (int) stretcher.getSamplesRequired();
        const auto chunk = juce::jmin (required > 0 ? required : engine.storedFrames, maxChunk);

        if (chunk <= 0 || engine.storedFrames < chunk)
            break;

        const float* channels[] { engine.inputStore.get() };
        stretcher.process (channels, (size_t) chunk, false);

        engine.storedFrames -= chunk;
        std::memmove (engine.inputStore.get(), engine.inputStore.get() + chunk, sizeof (float) * (size_t) engine.storedFrames);

        collectOutput (engine);
    }

    // Serve the block from the queue front.
    auto* reduced = engine.reduced.get();
    const auto served = juce::jmin (numReduced, engine.queuedFrames);
    const auto firstPart = juce::jmin (served, engine.queueCapacity - engine.queueStart);
    std::memcpy (reduced, engine.outputQueue.get() + engine.queueStart, sizeof (float) * (size_t) firstPart);
    std::memcpy (reduced + firstPart, engine.outputQueue.get(), sizeof (float) * (size_t) (served - firstPart));
    engine.queueStart = (engine.queueStart + served) % engine.queueCapacity;
    engine.queuedFrames -= served;

    if (served < numReduced)
    {
        // The stretcher fell behind: stand in with silence and skip as many of its frames
        // later, so the latency stays what it was.
        const auto missing = numReduced - served;
        juce::FloatVectorOperations::clear (reduced + served, missing);
        engine.owedFrames += missing;
        missedFrames += missing;
    }

    engine.reducer.restore (reduced, numReduced, output, numSamples);
}

void PitchShifter::process (juce::AudioBuffer<float>& buffer)
{
    process (juce::dsp::AudioBlock<float> (buffer));
}

void PitchShifter::process (const juce::dsp::AudioBlock<float>& block)
{
    const auto numChannels = (int) block.getNumChannels();
    const auto numSamples = (int) block.getNumSamples();

    if (numLanes == 0 || shifts == nullptr)
    {
        block.clear();
        return;
    }

    // A sample that is no number would stay in the stretcher's state, and its median filters
    // report each one on standard error, bypassing any logger: it goes in as silence.
    SampleGuard::repair (block);

    // A new pitch starts a splice; one that comes while the new engines are still filling
    // restarts them (or calls the splice off); one that comes while they fade in waits.
    const auto wanted = semitoneFor (pitchRatio);

    if (! splicing)
    {
        if (wanted != playingSemitone)
            spliceTowards (wanted);
    }
    else if (fadeGain <= 0.0f && wanted != spliceSemitone)
    {
        if (wanted == playingSemitone)
            splicing = false;
        else
            spliceTowards (wanted);
    }

    const auto fedLanes = juce::jmin (numChannels, numLanes);
    heardSinceRestart = true;

    for (int i = 0; i < numLanes; ++i)
    {
        auto& lane = *lanes[i];

        if (i >= fedLanes)
        {
            lane.active = false;
            continue;
        }

        // A lane that sat out a block holds stale audio; it starts afresh.
        if (! lane.active)
        {
            restart (lane.engines[playing], playingSemitone, i);

            if (splicing)
                restart (lane.engines[1 - playing], spliceSemitone, i);

            lane.active = true;
        }
    }

    for (int start = 0; start < numSamples; start += maximumBlockSize)
    {
        const auto sliceLength = juce::jmin (maximumBlockSize, numSamples - start);
        const auto held = splicing ? juce::jmin (sliceLength, fillLeft) : sliceLength;
        auto gain = fadeGain;

        for (int i = 0; i < fedLanes; ++i)
        {
            auto& lane = *lanes[i];
            auto* samples = block.getChannelPointer ((size_t) i) + start;

            if (! splicing)
            {
                runEngine (lane.engines[playing], samples, samples, sliceLength);
                continue;
            }

            std::memcpy (lane.inputCopy.get(), samples, sizeof (float) * (size_t) sliceLength);
            runEngine (lane.engines[playing], samples, samples, sliceLength);
            runEngine (lane.engines[1 - playing], lane.inputCopy.get(), spareOutput.get(), sliceLength);

            // The first `held` samples stay with the playing engines; from there the new
            // ones fade in. The two are at different pitches, so the fade keeps their summed
            // power rather than their amplitude.
            const auto* incoming = spareOutput.get();
            gain = fadeGain;

            for (int k = held; k < sliceLength; ++k)
            {
                gain = juce::jmin (1.0f, gain + fadeStep);
                const auto angle = gain * juce::MathConstants<float>::halfPi;
                samples[k] = std::cos (angle) * samples[k] + std::sin (angle) * incoming[k];
            }
        }

        if (! splicing)
            continue;

        if (fedLanes == 0)
            gain = juce::jmin (1.0f, fadeGain + fadeStep * (float) (sliceLength - held));

        fillLeft -= held;
        fadeGain = held < sliceLength ? gain : fadeGain;

        if (fadeGain >= 1.0f)
        {
            playing = 1 - playing;
            playingSemitone = spliceSemitone;
            splicing = false;
            fadeGain = 0.0f;
        }
    }

    for (int channel = fedLanes; channel < numChannels; ++channel)
        juce::FloatVectorOperations::clear (block.getChannelPointer ((size_t) channel), numSamples);
}
