#pragma once

#include <juce_dsp/juce_dsp.h>

#include "input/RateReducer.h"

#include <memory>

namespace RubberBand
{
    class RubberBandStretcher;
}

/** Shifts the pitch of a live signal by a frequency ratio (0.5 to 2) at unchanged speed.

    The stretcher runs at a reduced rate between 22 and 44 kHz: at 44.1 or 48 kHz each channel
    is taken down to half the rate, at 88.2 or 96 kHz to a quarter (see RateReducer), shifted
    there and brought back up. That keeps everything up to 10 kHz (9.3 kHz at 44.1 kHz) and
    halves the work or better; what lies above is removed, not folded back. This shifter sits
    on the guitar in front of the amp and cabinet, which leave nothing of that range audible.

    Each channel has its own real-time stretcher lane: incoming audio, once reduced, is pushed
    into an input store and handed to the stretcher in the chunks it asks for, and everything
    the stretcher yields goes into an output queue that the host blocks are served from. The
    queue starts with a fixed latency's worth of silence, chosen in prepare() to cover the
    stretcher's worst delay over the whole pitch range, so the output follows the input by
    exactly getLatencySamples() (which includes the rate reduction's filters) whatever the
    host's block sizes and pitch changes; it never gets a silent hole in the middle of the
    audio.

    prepare() allocates; process(), setPitch() and reset() do not.
*/
class PitchShifter : public juce::dsp::ProcessorBase
{
public:
    PitchShifter();
    ~PitchShifter() override;

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void process (const juce::dsp::ProcessContextReplacing<float>&) override {}

    /** Forgets all buffered audio: the next output is the latency's silence followed by what
        comes in from now on. */
    void reset() override;

    /** Shifts the block in place. Any length; channels beyond the prepared ones are cleared. A
        channel that was not fed in the previous block starts afresh. */
    void process (juce::AudioBuffer<float>& buffer);
    void process (const juce::dsp::AudioBlock<float>& block);

    /** The frequency ratio; it acts from the next process() call on. */
    void setPitch (float ratio) noexcept { pitchRatio = ratio; }
    float getPitch() const noexcept { return pitchRatio; }

    /** Input-to-output delay in samples at the host rate, fixed by prepare(). */
    int getLatencySamples() const noexcept { return latency; }

    /** How many times lower than the host's the stretcher's rate is (1, 2 or 4, ...). */
    int getRateReduction() const noexcept { return reduction; }

    /** Frames that had to be output as silence because the stretcher fell behind the fixed
        latency (0 in normal operation; the alignment is kept even then), in host samples. */
    int getMissedFrames() const noexcept { return missedFrames * reduction; }

    /** How the stretcher runs: its options and how many times the host rate is halved before
        it (-1: as RateReducer::stagesFor() chooses for the host rate). */
    struct Settings
    {
        int options = 0;
        int reductionStages = -1;
    };

    /** The settings used for live guitar. */
    static Settings liveSettings() noexcept;

    /** Settings for the next prepare(); the benchmark compares others. */
    void setSettings (Settings newSettings) noexcept { settings = newSettings; }

private:
    struct Lane;

    void processSlice (Lane& lane, float* samples, int numSamples);
    void restartLane (Lane& lane);
    void warmUp (Lane& lane);
    int planLatency (Lane& lane);
    void runToneChunk (RubberBand::RubberBandStretcher& stretcher, int& produced, int& toDrop);
    int leadIn (RubberBand::RubberBandStretcher& stretcher, int extra);
    void collectOutput (Lane& lane);

    Settings settings = liveSettings();
    std::unique_ptr<Lane> lanes[2];
    int numLanes = 0;
    int maximumBlockSize = 0;
    int reduction = 1;
    int maxChunk = 0;
    int stretcherLatency = 0; // at the stretcher's rate
    int latency = 0;
    int missedFrames = 0;
    bool heardSinceRestart = false;

    float pitchRatio = 1.0f;
    float appliedRatio = 1.0f;

    juce::HeapBlock<float> silence, scratch, tone;
    int silenceLength = 0, scratchLength = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PitchShifter)
};
