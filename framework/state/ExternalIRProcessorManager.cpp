/*
 * Keeps three parallel per-slot lists (names, folders, sample rates), all grown together by the
 * constructor, and shares the last impulse-response folder with every slot through the product
 * settings.
 */
#include "framework/state/ExternalIRProcessorManager.h"

#include "framework/state/SettingsManager.h"

ExternalIRProcessorManager::ExternalIRProcessorManager (int numSlots)
{
    for (int i = 0; i < numSlots; ++i)
    {
        irNames.add ({});
        irDirectories.add ({});
        irSampleRates.add (0.0);
    }
}

juce::String ExternalIRProcessorManager::getIRDirectoryFor (int slot) const
{
    if (const auto directory = irDirectories[slot]; directory.isNotEmpty())
        return directory;

    auto* settings = SettingsManager::getInstance();

    if (settings->settingExists (lastDirectorySetting))
        return settings->getStringSettingFor (lastDirectorySetting);

    return {};
}

void ExternalIRProcessorManager::setAllIRData (int slot, double sampleRate, juce::StringRef name, juce::StringRef directory)
{
    irNames.set (slot, name);
    irDirectories.set (slot, directory);

    if (slot >= 0)
        irSampleRates.set (slot, sampleRate);

    // Stored on every call, even when the folder is empty, so a later slot without a folder of its
    // own falls back to this one.
    SettingsManager::getInstance()->setStringSetting (lastDirectorySetting, directory);
}
