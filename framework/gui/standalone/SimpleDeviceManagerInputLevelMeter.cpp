/*
 * Polls the device manager's input level on a timer and hands it to the look-and-feel's meter
 * drawing; only the timer writes level, and paint only reads it.
 */
#include "framework/gui/standalone/SimpleDeviceManagerInputLevelMeter.h"

#include <cmath>

SimpleDeviceManagerInputLevelMeter::SimpleDeviceManagerInputLevelMeter (juce::AudioDeviceManager& m)
    : manager (m),
      levelGetter (m.getInputLevelGetter())
{
    startTimerHz (20);
}

void SimpleDeviceManagerInputLevelMeter::timerCallback()
{
    if (! isShowing())
    {
        level = 0.0f;
        return;
    }

    const auto newLevel = (float) levelGetter->getCurrentLevel();

    if (std::abs (level - newLevel) > 0.005f)
    {
        level = newLevel;
        repaint();
    }
}

void SimpleDeviceManagerInputLevelMeter::paint (juce::Graphics& g)
{
    // A level of 0 gives a log of minus infinity, so exp returns 0 and the meter draws empty.
    getLookAndFeel().drawLevelMeter (g, getWidth(), getHeight(), std::exp (std::log (level) / 3.0f));
}
