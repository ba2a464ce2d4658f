#include "input/PitchShifter.h"

#include <rubberband/RubberBandStretcher.h>

#include <cstring>

using RubberBand::RubberBandStretcher;

struct PitchShifter::Lane
{
    // Takes the host's samples down to the stretcher's rate and its output back up.
    RateReducer reducer;
    juce::HeapBlock<float> reduced;

    std::unique_ptr<RubberBandStretcher> stretcher;

    // Input not yet handed to the stretcher; it takes whole chunks of the size it asks for.
    juce::HeapBlock<float> inputStore;
    int storedFrames = 0;

    // Ring of shifted frames waiting for the host; starts with the stretcher latency's silence.
    juce::HeapBlock<float> outputQueue;
    int queueCapacity = 0, queueStart = 0, queuedFrames = 0;

    // Stretcher output still to be discarded: its start delay after a restart, and any
    // frames the output already stood in for with silence.
    int framesToDrop = 0;

    // Extra silence this lane is led in with, so that the lanes' stretchers do their work in
    // different host blocks.
    int stagger = 0;

    bool active = false;
};

namespace
{
    // The transpose range, an octave either way. The stretcher's delay is largest an octave
    // down; the fixed latency is planned for that.
    constexpr double lowestPitch = 0.5;
    constexpr double highestPitch = 2.0;
}

PitchShifter::Settings PitchShifter::liveSettings() noexcept
{
    // The finer engine keeps low strings in tune and chords clean, and its level does not
    // depend on what it heard before; its short window gives it the lowest delay it has. The
    // pitch method is the one that glides without clicks when the transpose changes, and all
    // the work happens on the calling thread.
    return { RubberBandStretcher::OptionProcessRealTime
           | RubberBandStretcher::OptionEngineFiner
           | RubberBandStretcher::OptionWindowShort
           | RubberBandStretcher::OptionPitchHighConsistency
           | RubberBandStretcher::OptionFormantShifted
           | RubberBandStretcher::OptionChannelsApart
           | RubberBandStretcher::OptionThreadingNever,
             -1 };
}

PitchShifter::PitchShifter() = default;
PitchShifter::~PitchShifter() = default;

void PitchShifter::prepare (const juce::dsp::ProcessSpec& spec)
{
    numLanes = juce::jlimit (1, 2, (int) spec.numChannels);
    maximumBlockSize = juce::jmax (1, (int) spec.maximumBlockSize);

    const auto hostRate = juce::jmax (1.0, spec.sampleRate);
    const auto reductionStages = settings.reductionStages >= 0 ? settings.reductionStages : RateReducer::stagesFor (hostRate);
    reduction = 1 << reductionStages;
    const auto rate = (size_t) juce::jmax (1.0, hostRate / reduction);

    for (int i = 0; i < 2; ++i)
    {
        lanes[i].reset();

        if (i < numLanes)
        {
            lanes[i] = std::make_unique<Lane>();
            lanes[i]->reducer.prepare (reductionStages, maximumBlockSize);
            lanes[i]->stretcher = std::make_unique<RubberBandStretcher> (rate, 1, settings.options, 1.0, (double) pitchRatio);
        }
    }

    // From here on, sizes and counts are at the stretcher's rate unless they say otherwise.
    const auto reducedBlockSize = lanes[0]->reducer.getMaximumReducedBlockSize();

    // The largest chunk the stretcher asks for (at its start) or is led in with, doubled.
    auto& probe = *lanes[0]->stretcher;
    int largestRequest = 1;

    for (auto ratio : { lowestPitch, highestPitch })
    {
        probe.setPitchScale (ratio);
        largestRequest = juce::jmax (largestRequest, (int) probe.getSamplesRequired(), (int) probe.getPreferredStartPad());
    }

    probe.setPitchScale ((double) pitchRatio);
    maxChunk = 2 * largestRequest;

    silenceLength = maxChunk;
    silence.calloc ((size_t) silenceLength);
    scratchLength = maxChunk;
    scratch.calloc ((size_t) scratchLength);
    tone.malloc ((size_t) maxChunk);

    for (int i = 0; i < maxChunk; ++i)
        tone[i] = 0.25f * std::sin (0.05f * (float) i);

    // The stretcher works a hop at a time (about 13 ms of input at an unchanged pitch with its
    // short window), each lane in the block where its hop completes. Leading the second lane
    // in with about a third of a hop more silence puts its hops into other blocks than the
    // first lane's, which halves the slowest blocks; the output stays aligned (the extra
    // silence is dropped) and the latency the same.
    const auto staggerFrames = juce::roundToInt (0.0045 * rate);

    for (int i = 0; i < numLanes; ++i)
    {
        auto& lane = *lanes[i];
        lane.stagger = i * staggerFrames;
        lane.stretcher->setMaxProcessSize ((size_t) maxChunk);
        lane.reduced.calloc ((size_t) reducedBlockSize);
        lane.inputStore.calloc ((size_t) (maxChunk + reducedBlockSize));
        warmUp (lane);
    }

    stretcherLatency = 0;

    for (int i = 0; i < numLanes; ++i)
        stretcherLatency = juce::jmax (stretcherLatency, planLatency (*lanes[i]));

    latency = reduction * stretcherLatency + lanes[0]->reducer.getLatencySamples();

    for (int i = 0; i < numLanes; ++i)
    {
        auto& lane = *lanes[i];
        lane.queueCapacity = stretcherLatency + reducedBlockSize + 4 * maxChunk;
        lane.outputQueue.calloc ((size_t) lane.queueCapacity);
    }

    appliedRatio = pitchRatio;
    missedFrames = 0;
    heardSinceRestart = true;
    reset();
}

void PitchShifter::runToneChunk (RubberBandStretcher& stretcher, int& produced, int& toDrop)
{
    const auto required = juce::jlimit (1, maxChunk, (int) stretcher.getSamplesRequired());
    const float* input[] { tone.get() };
    stretcher.process (input, (size_t) required, false);

    for (auto available = stretcher.available(); available > 0; available = stretcher.available())
    {
        float* output[] { scratch.get() };
        const auto got = (int) stretcher.retrieve (output, (size_t) juce::jmin (available, scratchLength));
        const auto dropped = juce::jmin (got, toDrop);
        toDrop -= dropped;
        produced += got - dropped;
    }
}

void PitchShifter::warmUp (Lane& lane)
{
    // The stretcher sizes some work buffers for a pitch ratio the first time it meets it.
    // Walking through every semitone in both directions, across restarts, here leaves it
    // nothing to allocate on the audio thread later.
    auto& stretcher = *lane.stretcher;
    int produced = 0, toDrop = 0;

    auto visitAllSemitones = [&] (int from, int to)
    {
        const auto step = from < to ? 1 : -1;

        for (int semitones = from; semitones != to + step; semitones += step)
        {
            stretcher.setPitchScale (std::pow (2.0, semitones / 12.0));
            runToneChunk (stretcher, produced, toDrop);
            runToneChunk (stretcher, produced, toDrop);
        }
    };

    for (int pass = 0; pass < 2; ++pass)
    {
        visitAllSemitones (-12, 12);
        stretcher.reset();
        runToneChunk (stretcher, produced, toDrop);
    }

    visitAllSemitones (12, -12);
    stretcher.reset();
    stretcher.setPitchScale ((double) pitchRatio);
}

int PitchShifter::planLatency (Lane& lane)
{
    // Runs the stretcher the way process() does, from a restart, along pitch paths that
    // include its slowest setting (an octave down) and quick jumps between the extremes, and
    // finds how far its output can trail the input. Input waits in the store until a whole
    // chunk is there, so just before a chunk is handed over the input is ahead by the frames
    // handed over so far plus that chunk less one.
    struct Step { double ratio; int chunks; };
    const std::vector<std::vector<Step>> paths {
        { { lowestPitch, 40 } },
        { { 1.0, 8 }, { lowestPitch, 20 } },
        { { highestPitch, 8 }, { lowestPitch, 12 }, { highestPitch, 2 }, { lowestPitch, 12 }, { highestPitch, 1 }, { lowestPitch, 12 } },
        { { lowestPitch, 8 }, { highestPitch, 2 }, { lowestPitch, 8 }, { highestPitch, 1 }, { lowestPitch, 8 } },
    };

    auto& stretcher = *lane.stretcher;
    int worst = 0;

    for (const auto& path : paths)
    {
        stretcher.reset();
        stretcher.setPitchScale (path.front().ratio);

        int produced = 0, toDrop = leadIn (stretcher, lane.stagger), fed = 0;

        for (const auto& step : path)
        {
            stretcher.setPitchScale (step.ratio);

            for (int k = 0; k < step.chunks; ++k)
            {
                const auto required = juce::jlimit (1, maxChunk, (int) stretcher.getSamplesRequired());
                worst = juce::jmax (worst, fed + required - 1 - produced);
                runToneChunk (stretcher, produced, toDrop);
                fed += required;
            }
        }
    }

    stretcher.reset();
    stretcher.setPitchScale ((double) pitchRatio);

    // A sixteenth more as headroom.
    return worst + worst / 16 + 1;
}

void PitchShifter::reset()
{
    // Nothing heard since the last restart at this pitch: restarting again would only repeat
    // the stretcher's lead-in work.
    if (! heardSinceRestart && juce::exactlyEqual (appliedRatio, pitchRatio))
        return;

    heardSinceRestart = false;
    appliedRatio = pitchRatio;

    for (int i = 0; i < numLanes; ++i)
        restartLane (*lanes[i]);
}

void PitchShifter::restartLane (Lane& lane)
{
    lane.reducer.reset();

    auto& stretcher = *lane.stretcher;
    stretcher.reset();
    stretcher.setPitchScale ((double) appliedRatio);

    lane.framesToDrop = leadIn (stretcher, lane.stagger);

    lane.storedFrames = 0;
    lane.queueStart = 0;
    lane.queuedFrames = stretcherLatency;
    juce::FloatVectorOperations::clear (lane.outputQueue.get(), stretcherLatency);

    collectOutput (lane);
    lane.active = true;
}

int PitchShifter::leadIn (RubberBandStretcher& stretcher, int extra)
{
    // Silence ahead of the first input frame; dropping the start delay (and the extra
    // silence) from the output then lines the output up with that frame.
    const auto pad = (int) stretcher.getPreferredStartPad() + extra;
    const auto startDelay = (int) stretcher.getStartDelay() + extra;

    for (int done = 0; done < pad;)
    {
        const auto n = juce::jmin (pad - done, silenceLength);
        const float* input[] { silence.get() };
        stretcher.process (input, (size_t) n, false);
        done += n;
    }

    return startDelay;
}

void PitchShifter::collectOutput (Lane& lane)
{
    auto& stretcher = *lane.stretcher;

    for (;;)
    {
        const auto available = stretcher.available();

        if (available <= 0)
            return;

        const auto freeFrames = lane.queueCapacity - lane.queuedFrames;

        if (lane.framesToDrop > 0 || freeFrames == 0)
        {
            // Discarded output: the start delay, frames already stood in for, or (never in
            // normal operation) more than the queue can hold.
            const auto limit = lane.framesToDrop > 0 ? juce::jmin (lane.framesToDrop, scratchLength) : scratchLength;
            float* channels[] { scratch.get() };
            const auto got = (int) stretcher.retrieve (channels, (size_t) juce::jmin (available, limit));

            if (got <= 0)
                return;

            lane.framesToDrop = juce::jmax (0, lane.framesToDrop - got);
            continue;
        }

        const auto writePosition = (lane.queueStart + lane.queuedFrames) % lane.queueCapacity;
        const auto contiguous = juce::jmin (freeFrames, lane.queueCapacity - writePosition);
        float* channels[] { lane.outputQueue.get() + writePosition };
        const auto got = (int) stretcher.retrieve (channels, (size_t) juce::jmin (available, contiguous));

        if (got <= 0)
            return;

        lane.queuedFrames += got;
    }
}

void PitchShifter::processSlice (Lane& lane, float* samples, int numSamples)
{
    auto& stretcher = *lane.stretcher;

    std::memcpy (lane.inputStore.get() + lane.storedFrames, samples, sizeof (float) * (size_t) numSamples);
    lane.storedFrames += numSamples;

    for (;;)
    {
        const auto required = (int) stretcher.getSamplesRequired();
        const auto chunk = juce::jmin (required > 0 ? required : lane.storedFrames, maxChunk);

        if (chunk <= 0 || lane.storedFrames < chunk)
            break;

        const float* channels[] { lane.inputStore.get() };
        stretcher.process (channels, (size_t) chunk, false);

        lane.storedFrames -= chunk;
        std::memmove (lane.inputStore.get(), lane.inputStore.get() + chunk, sizeof (float) * (size_t) lane.storedFrames);

        collectOutput (lane);
    }

    // Serve the block from the queue front.
    const auto served = juce::jmin (numSamples, lane.queuedFrames);
    const auto firstPart = juce::jmin (served, lane.queueCapacity - lane.queueStart);
    std::memcpy (samples, lane.outputQueue.get() + lane.queueStart, sizeof (float) * (size_t) firstPart);
    std::memcpy (samples + firstPart, lane.outputQueue.get(), sizeof (float) * (size_t) (served - firstPart));
    lane.queueStart = (lane.queueStart + served) % lane.queueCapacity;
    lane.queuedFrames -= served;

    if (served < numSamples)
    {
        // The stretcher fell behind: stand in with silence and skip as many of its frames
        // later, so the latency stays what it was.
        const auto missing = numSamples - served;
        juce::FloatVectorOperations::clear (samples + served, missing);
        lane.framesToDrop += missing;
        missedFrames += missing;
    }
}

void PitchShifter::process (juce::AudioBuffer<float>& buffer)
{
    process (juce::dsp::AudioBlock<float> (buffer));
}

void PitchShifter::process (const juce::dsp::AudioBlock<float>& block)
{
    const auto numChannels = (int) block.getNumChannels();
    const auto numSamples = (int) block.getNumSamples();

    if (numLanes == 0)
    {
        block.clear();
        return;
    }

    if (! juce::exactlyEqual (pitchRatio, appliedRatio))
    {
        appliedRatio = pitchRatio;

        for (int i = 0; i < numLanes; ++i)
            lanes[i]->stretcher->setPitchScale ((double) appliedRatio);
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
            restartLane (lane);

        auto* samples = block.getChannelPointer ((size_t) i);

        for (int start = 0; start < numSamples; start += maximumBlockSize)
        {
            auto* slice = samples + start;
            const auto sliceLength = juce::jmin (maximumBlockSize, numSamples - start);
            const auto numReduced = lane.reducer.reduce (slice, sliceLength, lane.reduced.get());
            processSlice (lane, lane.reduced.get(), numReduced);
            lane.reducer.restore (lane.reduced.get(), numReduced, slice, sliceLength);
        }
    }

    for (int channel = fedLanes; channel < numChannels; ++channel)
        juce::FloatVectorOperations::clear (block.getChannelPointer ((size_t) channel), numSamples);
}
