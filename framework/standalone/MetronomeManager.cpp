/*
 * Forwards the editor's controls to the linked metronome and polls it from a message-thread timer,
 * turning its flags into click, accent and tempo callbacks. Every control does nothing while
 * unlinked. Linking, starting playback or tapping starts the timer through startReportingIfNeeded.
 * Each tick also ends a tap-tempo measurement after 120 ticks without a tap, and stops the timer
 * after six ticks with nothing to report.
 */
#include "framework/standalone/MetronomeManager.h"

MetronomeManager::MetronomeManager() = default;

MetronomeManager::~MetronomeManager()
{
    stopTimer();
}

void MetronomeManager::setup (Metronome* processorMetronome)
{
    metronome = processorMetronome;
    startReportingIfNeeded();
}

bool MetronomeManager::hasSomethingToReport() const
{
    return metronome != nullptr && (metronome->getIsPlaying() || metronome->getIsTappingTempo());
}

void MetronomeManager::startReportingIfNeeded()
{
    if (! hasSomethingToReport())
        return;

    // A start or tap during the idle countdown gets the full six ticks (100 ms at 60 Hz) again.
    idleTicks = 0;

    if (! isTimerRunning())
        startTimerHz (timerHz);
}

void MetronomeManager::startMetronome()
{
    if (metronome != nullptr)
        metronome->startPlaying();

    startReportingIfNeeded();
}

void MetronomeManager::stopMetronome()
{
    if (metronome != nullptr)
        metronome->stopPlaying();
}

void MetronomeManager::setBpm (int bpm)
{
    if (metronome != nullptr)
        metronome->setBpm (bpm);
}

void MetronomeManager::setGainValue (float decibels)
{
    if (metronome != nullptr)
        metronome->setGainValue (decibels);
}

bool MetronomeManager::getIsMetronomePlaying() const
{
    return metronome != nullptr && metronome->getIsPlaying();
}

int MetronomeManager::getBpm() const
{
    // Unlinked, the getters report a stopped metronome at 120 BPM and a gain of 0.
    return metronome != nullptr ? metronome->getBpm() : 120;
}

float MetronomeManager::getGainValue() const
{
    return metronome != nullptr ? metronome->getGainValue() : 0.0f;
}

void MetronomeManager::clickTapTempo()
{
    if (metronome == nullptr)
        return;

    // Each tap restarts the count, so taps less than two seconds apart keep one measurement
    // running.
    tapTimeoutTicks = 0;
    metronome->clickTapTempo();
    startReportingIfNeeded();
}

void MetronomeManager::timerCallback()
{
    if (metronome == nullptr)
    {
        stopTimer();
        return;
    }

    // Several clicks between two ticks make one report.
    if (metronome->getIsPlaying())
    {
        if (metronome->getIsCurrentlyClicking())
            onMetronomeClick (metronome->getCurrentBeat());

        if (metronome->getIsCurrentlyClickingAccent())
            onMetronomeClickAccent (metronome->getCurrentBeat());
    }

    // Counted once per tick: with the last tap just before tick 1, tick 120 (2 s at 60 Hz) ends
    // the measurement.
    if (metronome->getIsTappingTempo() && ++tapTimeoutTicks >= tapTimeoutTickCount)
    {
        metronome->stopTapTempo();
        // Zeroed so the next measurement starts its count from nothing.
        tapTimeoutTicks = 0;
    }

    if (metronome->getNeedsBpmUpdate())
        onBpmUpdate (metronome->getBpm());

    // Stopped or done measuring: once a block under way at the stop has had time to report,
    // the audio side raises nothing more until the next start or tap.
    if (hasSomethingToReport())
        idleTicks = 0;
    else if (++idleTicks >= idleTicksBeforeStop)
        stopTimer();
}
