#pragma once

#include <juce_core/juce_core.h>

/** Bookkeeping for user-loaded impulse responses: the name, folder and sample rate of each
    slot, and a callback run after a slot was restored from a saved state. */
class ExternalIRProcessorManager
{
public:
    /** Starts with numSlots empty slots (empty name and folder, sample rate 0). */
    explicit ExternalIRProcessorManager (int numSlots = 0);

    /** Called with the slot number after a slot was restored; does nothing unless replaced. */
    std::function<void (int)> onIRLoaded = [] (int) {};

    juce::StringArray irNames;
    juce::StringArray irDirectories;
    juce::Array<double> irSampleRates;

    /** The slot's folder; without one the last folder an impulse response came from (the
        product setting "Last-IR-Directory"), else an empty string. */
    juce::String getIRDirectoryFor (int slot) const;

    /** Stores the slot's data (a slot past the end is appended) and remembers the folder as
        the product setting "Last-IR-Directory". */
    void setAllIRData (int slot, double sampleRate, juce::StringRef name, juce::StringRef directory);

    static inline const juce::String lastDirectorySetting { "Last-IR-Directory" };
};
