#pragma once

#include <juce_dsp/juce_dsp.h>

#include "product/input/FractionalResampler.h"
#include "product/input/RateReducer.h"

#include <memory>

namespace RubberBand
{
    class RubberBandStretcher;
}

/** Shifts the pitch of a live signal by whole semitones (an octave either way) at unchanged
    speed.

    The stretcher only stretches time; the pitch comes from resampling around it. For a
    frequency ratio p the input is resampled to an analysis rate f, stretched in time by p, and
    the result, p times as many samples, is resampled from p f back to the host rate: every
    frequency comes out p times higher, at the original speed. Both resamplers also band-limit:
    what is kept is the band up to 10 kHz (less where the rates leave less), as before the amp
    and cabinet nothing above that is audible.

    The analysis rate is chosen per semitone. The stretcher's delay is a fixed number of its
    input frames plus a fixed number of output frames (its window reaches ahead of the input it
    has read, and its overlap-add behind the output it has written), so a higher rate means
    less delay but a shorter window in time: below 28 kHz its window (1024 frames) still holds
    three periods of the low E string, which it needs to keep low notes clean. So each shift
    runs at the lowest rate (from 24 kHz) that keeps the delay within the target, and at 28 kHz
    where the target cannot be met: upward shifts then follow by at most about 45 ms, downward
    ones by more (up to about 64 ms an octave down).

    The delay therefore follows the shift. Each channel has two engines (a stretcher with its
    two resamplers and an output queue): one plays, and when the pitch changes the other starts
    afresh at the new pitch; once its output is there, the two crossfade (a splice, like a tape
    edit: the audio skips or repeats the difference of the two delays, smoothly). A change
    while the new engine is still filling restarts it at the newest pitch.

    At 88.2 kHz and above the host rate is first halved (see RateReducer) down to 44.1 or
    48 kHz; the resamplers work from there.

    prepare() allocates and takes a while (it builds and warms up four stretchers); process(),
    setPitch() and reset() do not allocate.
*/
class PitchShifter : public juce::dsp::ProcessorBase
{
public:
    PitchShifter();
    ~PitchShifter() override;

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void process (const juce::dsp::ProcessContextReplacing<float>&) override {}

    /** Forgets all buffered audio and restarts at the pitch last set: the next output is the
        latency's silence followed by what comes in from now on. */
    void reset() override;

    /** Shifts the block in place. Any length; channels beyond the prepared ones are cleared. A
        channel that was not fed in the previous block starts afresh. */
    void process (juce::AudioBuffer<float>& buffer);
    void process (const juce::dsp::AudioBlock<float>& block);

    /** The frequency ratio, rounded to the nearest whole semitone from -12 to +12. From the
        next process() call on, the output splices over to it after its delay. */
    void setPitch (float ratio) noexcept { pitchRatio = ratio; }
    float getPitch() const noexcept { return pitchRatio; }

    /** Input-to-output delay in host samples of the engine playing now (after a reset: at
        the pitch last set). */
    int getLatencySamples() const noexcept;

    /** The delay at the given frequency ratio (rounded to a semitone), in host samples. */
    int getLatencySamplesFor (float ratio) const noexcept;

    /** The rate the stretcher's input runs at for the engine playing now, in Hz. */
    double getAnalysisRate() const noexcept;

    /** Frames that had to be output as silence because an engine fell behind its latency (0
        in normal operation; the alignment is kept even then), in host samples. */
    int getMissedFrames() const noexcept { return missedFrames * reduction; }

    /** How the stretcher runs: its options, the highest and lowest analysis rates, and the
        stretcher's share of the delay that the rate is chosen for. */
    struct Settings
    {
        int options = 0;
        double highestAnalysisRate = 28000.0;
        double lowestAnalysisRate = 24000.0;
        double stretcherDelaySeconds = 0.042;
    };

    /** The settings used for live guitar. */
    static Settings liveSettings() noexcept;

    /** Settings for the next prepare(); the benchmark compares others. */
    void setSettings (Settings newSettings) noexcept { settings = newSettings; }

    static constexpr int lowestSemitone = -12, highestSemitone = 12;

private:
    struct Shift;
    struct Engine;
    struct Lane;

    static int semitoneFor (float ratio) noexcept;
    const Shift& shiftFor (int semitone) const noexcept;
    void planShifts (double reducedRate);
    void warmUp (RubberBand::RubberBandStretcher& stretcher);
    double stretcherLag (RubberBand::RubberBandStretcher& stretcher, double ratio, int stagger);
    int leadIn (RubberBand::RubberBandStretcher& stretcher, double ratio, int stagger);
    void restart (Engine& engine, int semitone, int stagger);
    void runEngine (Engine& engine, const float* input, float* output, int numSamples);
    void collectOutput (Engine& engine);
    void spliceTowards (int semitone);
    void processReduced (Lane& lane, float* samples, int numSamples);

    Settings settings = liveSettings();
    std::unique_ptr<Shift[]> shifts;
    std::unique_ptr<Lane> lanes[2];
    int numLanes = 0;
    int maximumBlockSize = 0;
    int reduction = 1;
    int reducerLatency = 0;
    double hostSampleRate = 44100.0;
    int missedFrames = 0;
    bool heardSinceRestart = false;

    float pitchRatio = 1.0f;

    // The engines all lanes play (0 or 1) and the splice under way: the other engines fill at
    // `spliceSemitone` for `fillLeft` more reduced-rate samples, then fade in by `fadeGain`.
    int playing = 0;
    int playingSemitone = 0;
    bool splicing = false;
    int spliceSemitone = 0;
    int fillLeft = 0;
    float fadeGain = 0.0f;
    float fadeStep = 1.0f;

    juce::HeapBlock<float> silence, scratch, tone, spareOutput;
    int silenceLength = 0, scratchLength = 0, maxChunk = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PitchShifter)
};
