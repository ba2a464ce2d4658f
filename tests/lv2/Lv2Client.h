#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "lv2/core/lv2.h"

/** The LV2 client JUCE builds into the bundle (with our patch), compiled into this test
    program: lv2_descriptor() is the bundle's entry point, and these reach behind it. */
namespace lv2client
{
    /** The processor an instance made by lv2_descriptor (0)->instantiate plays. */
    juce::AudioProcessor& processorOf (LV2_Handle instance);

    /** Writes the bundle's TTL files beside libraryPath, as the build's helper program does;
        true when every file was written. */
    bool writeDescription (const juce::File& libraryPath);
}
