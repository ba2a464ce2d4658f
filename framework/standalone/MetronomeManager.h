#pragma once

#include <juce_events/juce_events.h>

#include "framework/standalone/Metronome.h"

#include <functional>

/** The editor's side of the stand-alone metronome: forwards the controls to it and, 60 times
    a second on the message thread, reports what the audio side did: a click, an accented
    click, a tempo found by tap tempo. It also ends a tap-tempo measurement two seconds
    (120 ticks) after the last tap.

    The timer runs only while there is something to report: from a start of the metronome or
    a tap until it has been neither playing nor measuring taps for a few ticks (a block that
    was under way at the stop may still raise a report). An idle app is not woken 60 times a
    second for nothing.

    Every editor has one; only the stand-alone app links it to the processor's metronome.
    Unlinked, it forwards nothing, reports nothing and its timer never runs. */
class MetronomeManager : public juce::Timer
{
public:
    MetronomeManager();
    ~MetronomeManager() override;

    /** Called with the beat of an unaccented click. */
    std::function<void (int beat)> onMetronomeClick = [] (int) {};
    /** Called with the beat of an accented click. */
    std::function<void (int beat)> onMetronomeClickAccent = [] (int) {};
    /** Called with the new tempo after the audio side changed it. */
    std::function<void (int bpm)> onBpmUpdate = [] (int) {};

    /** Links the processor's metronome; one that already plays or measures taps is reported from now on. */
    void setup (Metronome* processorMetronome);

    void startMetronome();
    void stopMetronome();
    void setBpm (int bpm);
    void setGainValue (float decibels);

    /** Unlinked: false, 120 and 0. */
    bool getIsMetronomePlaying() const;
    int getBpm() const;
    float getGainValue() const;

    /** A tap of the tap-tempo button: restarts the two-second wait for the next one. */
    void clickTapTempo();

    /** One tick: click reports, the end of a tap-tempo measurement, a tempo change; the
        timer stops after idleTicksBeforeStop ticks without playing or measuring taps. */
    void timerCallback() override;

    /** Whether the audio side can raise a report: the metronome plays or measures taps. */
    bool hasSomethingToReport() const;

    static constexpr int timerHz = 60;
    /** Ticks without a tap after which tap tempo ends (2 s). */
    static constexpr int tapTimeoutTickCount = 120;
    /** Ticks without playing or tapping after which the timer stops (100 ms). */
    static constexpr int idleTicksBeforeStop = 6;

private:
    /** Starts the timer when there is something to report and it is not running yet. */
    void startReportingIfNeeded();

    Metronome* metronome = nullptr;
    int tapTimeoutTicks = 0;
    int idleTicks = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MetronomeManager)
};
