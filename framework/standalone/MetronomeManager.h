#pragma once

#include <juce_events/juce_events.h>

#include "standalone/Metronome.h"

#include <functional>

/** The editor's side of the stand-alone metronome: forwards the controls to it and, 60 times
    a second on the message thread, reports what the audio side did: a click, an accented
    click, a tempo found by tap tempo. It also ends a tap-tempo measurement two seconds
    (120 ticks) after the last tap.

    Every editor has one and its timer runs in every build; only the stand-alone app links it
    to the processor's metronome. Unlinked, it forwards nothing and reports nothing. */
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

    /** Links the processor's metronome. */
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

    /** One tick: click reports, the end of a tap-tempo measurement, a tempo change. */
    void timerCallback() override;

    static constexpr int timerHz = 60;
    /** Ticks without a tap after which tap tempo ends (2 s). */
    static constexpr int tapTimeoutTickCount = 120;

private:
    Metronome* metronome = nullptr;
    int tapTimeoutTicks = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MetronomeManager)
};
