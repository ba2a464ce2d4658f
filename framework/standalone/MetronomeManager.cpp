#include "standalone/MetronomeManager.h"

MetronomeManager::MetronomeManager()
{
    startTimerHz (timerHz);
}

MetronomeManager::~MetronomeManager()
{
    stopTimer();
}

void MetronomeManager::setup (Metronome* processorMetronome)
{
    metronome = processorMetronome;
}

void MetronomeManager::startMetronome()
{
    if (metronome != nullptr)
        metronome->startPlaying();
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

    tapTimeoutTicks = 0;
    metronome->clickTapTempo();
}

void MetronomeManager::timerCallback()
{
    if (metronome == nullptr)
        return;

    // Several clicks between two ticks make one report.
    if (metronome->getIsPlaying())
    {
        if (metronome->getIsCurrentlyClicking())
            onMetronomeClick (metronome->getCurrentBeat());

        if (metronome->getIsCurrentlyClickingAccent())
            onMetronomeClickAccent (metronome->getCurrentBeat());
    }

    if (metronome->getIsTappingTempo() && ++tapTimeoutTicks >= tapTimeoutTickCount)
    {
        metronome->stopTapTempo();
        tapTimeoutTicks = 0;
    }

    if (metronome->getNeedsBpmUpdate())
        onBpmUpdate (metronome->getBpm());
}
