#pragma once

#include <juce_dsp/juce_dsp.h>

#include "product/input/PitchShifter.h"
#include "framework/processor/BackgroundWorker.h"
#include "framework/processor/VanticBuffer.h"
#include "framework/processor/PrepareRecord.h"

#include <atomic>
#include <memory>

/** Transposes the guitar by whole semitones right after the input gain.

    At 0 semitones the block passes untouched and costs nothing. Otherwise the pitch shifter
    runs and a fourth-order 30 Hz high-pass (two second-order sections) cleans its output.

    The shifter takes a good part of a second to build and warm up, so prepare does not build
    it: the first time transposition is wanted (at prepare, as soon as any thread sets a
    non-zero count through wantShifter, or when the audio thread first sees one) the process's
    background worker builds it, and the dry signal passes meanwhile. So a session loaded with
    transposition on has it built before playback starts. Offline (a host rendering faster
    than real time) it is built on the spot instead, so a render never depends on the
    worker's timing. While nothing is wanted the worker is never woken.

    Switching the transposition on starts the shifter afresh and keeps the dry signal until
    the shifted one is there (the shifter's latency), then crossfades; switching it off
    crossfades back. So a switch never leaves a gap, and nothing the shifter heard before
    comes back.
*/
class Transposer : public juce::dsp::ProcessorBase
{
public:
    using HighPass = juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>, juce::dsp::IIR::Coefficients<float>>;

    Transposer();
    ~Transposer() override;

    void prepare (const juce::dsp::ProcessSpec&) override {}
    void process (const juce::dsp::ProcessContextReplacing<float>&) override {}

    /** Clears the high-passes and restarts the shifter from the next block (dry until the
        shifted signal is there again); does not allocate. */
    void reset() override;

    /** Sizes the dry path; starts building the shifter on the worker when the count is
        already non-zero (at once, offline). A shifter built for the same spec is kept. */
    void prepareWithVanticSpec (const VanticSpec& spec);

    /** Lets go of the shifter and stops waiting for a request (the host released its
        resources). */
    void release();

    /** Sets the semitone count (the owner passes the integer part of the transpose value).
        Acts from the next block on; audio thread, no allocation. */
    void setSemitones (int newSemitones) noexcept;

    /** Offline, a wanted shifter is built on the calling thread rather than waited for. */
    void setNonRealtime (bool isNonRealtime) noexcept { nonRealtime.store (isNonRealtime); }

    /** Any thread, the audio thread too (no allocation, no lock): asks the worker to build the
        shifter now, for a non-zero count that was just set (a loaded state, a preset, the
        editor, automation), so that it is there by the time the audio thread wants it. A
        request made before the first prepare is served by it. */
    void wantShifter() noexcept;

    void processBuffer (VanticBuffer& buffer);

    /** The frequency ratio 2^(semitones / 12) last set for a non-zero count. */
    float getPitchRatio() const noexcept { return pitchRatio; }

    /** The built shifter, or nullptr while there is none (not wanted yet, or being built). */
    const PitchShifter* getShifter() const noexcept;

    /** The shifter's delay at the shift it plays now (0 while there is none): the output is
        this late while transposing. */
    int getLatencySamples() const noexcept;

    /** Blocks until a shifter that has been asked for is built; false if none was asked for
        since the last prepare. For tests and offline use, never on the audio thread. */
    bool waitForShifter();

    double sampleRate = 44100.0;
    HighPass highPass1, highPass2;
    int semitones = 0;

private:
    struct ShifterSlot;

    void requestShifter (bool onAudioThread);

    // Raised by wantShifter on any thread; the worker's watch of the current slot takes it.
    // Shared with the watches, and never replaced, so no thread ever sees it change under it.
    const std::shared_ptr<std::atomic<bool>> shifterWanted = std::make_shared<std::atomic<bool>> (false);
    void processSlice (juce::dsp::AudioBlock<float> block);
    static void build (ShifterSlot& slot);

    // The worker is declared first so that it outlives the slot's release.
    juce::SharedResourcePointer<BackgroundWorker> worker;
    std::shared_ptr<ShifterSlot> slot;

    juce::AudioBuffer<float> dryCopy;
    int maximumBlockSize = 0;
    int crossfadeSamples = 1;
    float pitchRatio = 1.0f;
    float wetGain = 0.0f;

    // Audio thread: the shifter in use, whether it is being fed, and how many more samples
    // stay dry after a restart before the shifted signal is there.
    PitchShifter* shifter = nullptr;
    bool shifterRunning = false;
    int drySamplesLeft = 0;

    // Written by the host's thread, read by the audio thread.
    std::atomic<bool> nonRealtime { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Transposer)
};
