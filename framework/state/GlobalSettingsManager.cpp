/*
 * Defines the settings singleton that the maker's products share, stored in "Settings.xml".
 */
#include "framework/state/GlobalSettingsManager.h"

#include "framework/state/StateFiles.h"

JUCE_IMPLEMENT_SINGLETON (GlobalSettingsManager)

GlobalSettingsManager::GlobalSettingsManager()
    : SettingsStore (StateFiles::getMakerApplicationSupportFolder().getChildFile ("Settings.xml"), "Data")
{
}

GlobalSettingsManager::~GlobalSettingsManager()
{
    // Lets a later getInstance create a fresh store.
    clearSingletonInstance();
}
