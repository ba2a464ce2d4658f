#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include "framework/gui/widgets/FloatPrecision.h"

/** The device panel's input level meter. Twenty times a second it reads the device
    manager's input level, which the audio callback feeds, and repaints when the level moved
    by more than 0.005; while it is not showing its level rests at 0. The look-and-feel's
    level meter draws it, with the level skewed to its cube root so that quiet playing shows. */
class SimpleDeviceManagerInputLevelMeter : public FloatPrecisionComponent,
                                           public juce::Timer
{
public:
    explicit SimpleDeviceManagerInputLevelMeter (juce::AudioDeviceManager&);

    void paint (juce::Graphics&) override;
    void timerCallback() override;

    juce::AudioDeviceManager& manager;
    juce::AudioDeviceManager::LevelMeter::Ptr levelGetter;
    float level = 0.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimpleDeviceManagerInputLevelMeter)
};
