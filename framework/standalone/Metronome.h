#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include "framework/processor/VanticBuffer.h"

/** The stand-alone application's metronome: plays the embedded click into the output at a
    tempo of its own, sample-accurately, with beats per bar, subdivisions, accents, a click
    gain, tap tempo and a speed trainer.

    Threads: the controls (start, stop, tempo, gain, taps, ...) are called on the message
    thread and only write atomics; process() runs on the audio thread, owns the clock and
    takes the controls over at the start of each block. The click is decoded and resampled
    when the metronome is built and in setup(), never on the audio thread.
*/
class Metronome
{
public:
    Metronome();

    /** Decodes the click for both the normal and the accented beat at the current rate.
        Every sound choice plays the same click. */
    void loadMetronomeSound (int soundIndex);

    /** Prepare time: stores the rate and resamples the click to it. */
    void setup (double newSampleRate, int maximumBlockSize);

    /** Audio thread: measures taps and, while playing, adds the clicks of this block to
        channels 0 and 1. Every click that falls inside the block is played. */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    //==============================================================================
    void startPlaying() noexcept;
    void stopPlaying() noexcept;
    void setBpm (int newBpm) noexcept;
    void setNumberOfBeats (int beats) noexcept;
    void switchNotesValue() noexcept;
    void switchDotAccent (int beat) noexcept;
    void switchChosenSound() noexcept;
    void setTrainerJumpValue (int bpmPerStep) noexcept;
    void setTrainerIntervalValue (int barsPerStep) noexcept;
    void setTrainerIsOn (bool shouldBeOn) noexcept;
    void setGainValue (float decibels) noexcept;
    void clickTapTempo() noexcept;
    void stopTapTempo() noexcept;

    int getBpm() const noexcept { return bpm.load(); }
    int getNumberOfBeats() const noexcept { return numberOfBeats.load(); }
    int getNotesValue() const noexcept { return notesValue.load(); }
    bool getDotAccent (int beat) const noexcept;
    int getChosenSound() const noexcept { return chosenSound.load(); }
    int getTrainerJumpValue() const noexcept { return trainerJumpValue.load(); }
    int getTrainerIntervalValue() const noexcept { return trainerIntervalValue.load(); }
    bool getTrainerIsOn() const noexcept { return trainerIsOn.load(); }
    bool getIsPlaying() const noexcept { return isPlaying.load(); }
    bool getIsTappingTempo() const noexcept { return isTappingTempo.load(); }
    int getCurrentBeat() const noexcept { return currentBeat.load(); }

    /** The click gain in dB that the clicks are played with. */
    float getGainValue() const noexcept { return gainValue.load(); }

    /** Each returns its flag and clears it. */
    bool getIsCurrentlyClicking() noexcept { return isCurrentlyClicking.exchange (false); }
    bool getIsCurrentlyClickingAccent() noexcept { return isCurrentlyClickingAccent.exchange (false); }
    bool getNeedsBpmUpdate() noexcept { return needsBpmUpdate.exchange (false); }

    /** Clicks per beat for a subdivision: 0 quarters 1, 1 eighths 2, 2 sixteenths 4, 3 triplets 3. */
    static int clicksPerBeat (int subdivision) noexcept;

    static constexpr int maxBeats = 13;
    static constexpr int minTempo = 60, maxTempo = 240;
    static constexpr int maxTapIntervals = 5;
    static constexpr int minTaps = 2;

private:
    /** One sounding click: the sample at the current rate and how much of it has played. */
    struct Voice
    {
        VanticBuffer sample;
        int position = 0;

        void load (double sampleRate, juce::WavAudioFormat& format);
        void restart() noexcept { position = 0; }
        void silence() noexcept { position = sample.getNumSamples(); }
        bool isSounding() const noexcept { return position < sample.getNumSamples(); }

        /** Adds the next frames into block samples [from, to), sample i scaled by gain0 + i * gainStep. */
        void render (juce::AudioBuffer<float>& block, int from, int to, float gain0, float gainStep) noexcept;
    };

    void processTapTempo (int numSamples) noexcept;
    void processClicks (juce::AudioBuffer<float>& buffer) noexcept;
    void restartClock() noexcept;
    bool updateTiming() noexcept;
    juce::int64 nextSpacing() noexcept;
    void triggerClick() noexcept;
    void stepTrainer (int clicksInBeat) noexcept;

    juce::WavAudioFormat wavFormat;
    Voice click, accent;
    double sampleRate = 44100.0;

    // Controls: written by the message thread, taken over by the audio thread.
    std::atomic<bool> isPlaying { false }, restartRequested { false };
    std::atomic<int> bpm { 120 }, numberOfBeats { 4 }, notesValue { 0 }, chosenSound { 0 };
    std::array<std::atomic<bool>, maxBeats> dotAccents {};
    std::atomic<int> trainerJumpValue { 10 }, trainerIntervalValue { 1 };
    std::atomic<bool> trainerIsOn { false }, trainerResetRequested { false };
    std::atomic<float> gainValue { 0.0f };
    std::atomic<bool> isTappingTempo { false }, tapClicked { false }, countingSinceTap { false }, tapResetRequested { false };
    std::atomic<int> tapCount { 0 };

    // Reports: written by the audio thread, read (and cleared) by the message thread.
    std::atomic<bool> needsBpmUpdate { false }, isCurrentlyClicking { false }, isCurrentlyClickingAccent { false };
    std::atomic<int> currentBeat { 0 };

    // The clock, audio thread only. The click spacing is kept as an exact fraction
    // samplesPerClick + spacingRemainder / spacingDenominator; the remainders add up in
    // fractionAccumulator and every time they make a whole sample, that click comes one
    // sample later. Click k thus sounds exactly floor (k * spacing) samples after the first.
    int appliedBpm = 60, appliedNotesValue = 0, appliedNumberOfBeats = 4;
    bool timingDirty = false;
    juce::int64 samplesPerClick = 0, spacingRemainder = 0, spacingDenominator = 1, fractionAccumulator = 0;
    bool isFirstClick = true, hasClicked = false;
    juce::int64 samplesToNextClick = 0; // from the start of the current block
    juce::int64 samplesSinceClick = 0;  // from the last click to the start of the current block
    int beatIndex = 0, subdivisionCounter = 0;
    int trainerClickCount = 0, trainerBarCount = 0;
    float gainDb = 0.0f, previousGainDb = 0.0f;

    // Tap tempo, audio thread only: the newest intervals first, in samples.
    std::array<int, maxTapIntervals> tapIntervals {};
    int usedIntervals = 1;
    int samplesSinceTap = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Metronome)
};
