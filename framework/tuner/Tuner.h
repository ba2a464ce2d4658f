#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <optional>

#include "framework/tuner/PitchMPM.h"

/** The audio-thread half of the tuner.

    While the tuner window has switched it on, every block the processor receives is
    collected here: channels 0 and 1 summed, low-passed and decimated 2:1, 4096 input
    samples at a time. A full collection becomes the 2048-sample analysis window, handed
    to the message thread through the analysisReady flag; the message thread runs the
    pitch detector on it and hands it back by clearing the flag. While the feed is on and
    MUTE is set, every block is silenced for the rest of the chain.

    Audio thread: addDataToTuner only (no allocation, no locks, no waiting).
    Setup thread (prepareToPlay): setSampleRate.
    Message thread: setEnabled, setMuteOutput, the queries and the analysis. */
class Tuner
{
public:
    static constexpr int collectionLength = 4096;
    static constexpr int decimationFactor = 2;
    static constexpr int analysisLength = collectionLength / decimationFactor;

    /** Blocks whose largest absolute sample is at or below this are silent. */
    static constexpr float silenceThreshold = 1.0e-4f;

    /** The low-pass ahead of the decimation: Butterworth, this order and corner. */
    static constexpr int lowPassOrder = 8;
    static constexpr float lowPassCornerHz = 2000.0f;

    /** After a restart, the low-pass runs this long on fresh input before collecting. */
    static constexpr double warmUpSeconds = 0.004;

    Tuner();
    virtual ~Tuner();

    //==============================================================================
    /** Audio thread, once per block, with the host's raw block. */
    void addDataToTuner (juce::AudioBuffer<float>& buffer) noexcept;

    /** Setup thread (prepareToPlay, never during a block): the detector's rate becomes the
        host rate truncated to a whole number and the low-pass is redesigned for it. The
        collection in progress and a window not yet analysed belong to the old rate and
        are dropped. */
    void setSampleRate (double hostSampleRate);

    //==============================================================================
    /** Switching the feed on starts a fresh collection and drops a window left over from
        before, so nothing played while the tuner was off is analysed. */
    void setEnabled (bool shouldBeOn) noexcept;
    bool isEnabled() const noexcept { return enabled.load(); }

    /** Acts only while the feed is on: then every block is silenced. */
    void setMuteOutput (bool shouldMute) noexcept { muteOutput.store (shouldMute); }
    bool isMuteOutputOn() const noexcept { return muteOutput.load(); }

    /** True when the last block seen while the feed was on was silent. */
    bool isInputSilent() const noexcept { return inputSilent.load(); }

    /** True while a window waits for the message thread. */
    bool isAnalysisReady() const noexcept { return analysisReady.load (std::memory_order_acquire); }

    /** Runs the pitch detector on the waiting window and hands the window back. Returns
        nothing when no current window waits, else the detector's result: its rate over
        the period in window samples (twice the played frequency, as the window holds
        every second input sample while the rate is the host's), or PitchMPM::noPitch. */
    std::optional<float> analysePendingWindow();

    /** Passes the waiting window (analysisLength samples) to use and hands it back.
        Returns false, without calling use, when no current window waits. */
    template <typename Use>
    bool takeAnalysisWindow (Use&& use)
    {
        if (! analysisReady.load (std::memory_order_acquire))
            return false;

        const auto current = windowGeneration == feedGeneration.load (std::memory_order_acquire);

        if (current)
            use (analysisBuffer.getReadPointer (0), analysisBuffer.getNumSamples());

        analysisReady.store (false, std::memory_order_release);
        return current;
    }

    /** Input samples that pass, after the feed is switched on or the rate changes, before
        collection begins. */
    int getWarmUpLength() const noexcept { return warmUpLength; }

    PitchMPM& getPitchDetector() noexcept { return pitchDetector; }

private:
    void designLowPass (double hostSampleRate);
    void restartCollection() noexcept;
    void handOverCollection() noexcept;

    std::atomic<bool> inputSilent { true };
    std::atomic<bool> enabled { false };
    std::atomic<bool> muteOutput { false };
    std::atomic<bool> analysisReady { false };

    // Decimated collection: every second low-passed input sample. writeIndex counts input
    // samples, 0 to collectionLength.
    std::array<float, analysisLength> accumulator {};
    int writeIndex = 0;

    PitchMPM pitchDetector { analysisLength, 44100.0f };
    juce::AudioBuffer<float> analysisBuffer { 1, analysisLength };

    std::array<juce::dsp::IIR::Filter<float>, lowPassOrder / 2> lowPass;
    int warmUpLength = 0;
    int warmUpRemaining = 0; // audio thread

    // Bumped whenever collected audio goes stale (feed switched on, new sample rate). The
    // audio thread restarts its collection when it sees a new value, and a window made
    // under an older value is dropped unread.
    std::atomic<juce::uint32> feedGeneration { 0 };
    juce::uint32 collectionGeneration = 0; // audio thread
    juce::uint32 windowGeneration = 0;     // written by the audio thread before it publishes

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tuner)
};
