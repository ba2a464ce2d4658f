#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class Tuner;
class TunerWindow;
class VanticBackgroundVeil;

/** The editor's side of the tuner: opens and closes the tuner window, switches the
    processor's tuner feed on while the window is open, forwards MUTE, and polls for new
    analyses on the editor's timer.

    The editor owns the manager, the window, the TUNER button and the veil; the processor's
    tuner outlives them all. Message thread only. */
class TunerManager
{
public:
    TunerManager (Tuner* processorTuner, TunerWindow* window, juce::Button* tunerButton, VanticBackgroundVeil* veil);

    /** Switches the feed off: an editor that closes with the window open leaves it off. */
    virtual ~TunerManager();

    /** Wires the window's open, close and MUTE callbacks and the TUNER button's click. */
    void setLambdas();

    /** The poll, on every tick of the editor's timer: while the window is open, silence
        counts as no pitch and a waiting analysis window is analysed and shown. */
    void getTunerPitch();

    /** Lays the popups out again (the editor's placeLegacyPopups); does nothing until set. */
    std::function<void()> placeTunerWindow = [] {};

private:
    Tuner* tuner;
    TunerWindow* tunerWindow;
    juce::Button* tunerButton;
    VanticBackgroundVeil* veil;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TunerManager)
};
