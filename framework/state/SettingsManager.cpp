/*
 * Makes this product's single settings store on first use and clears the singleton's pointer when
 * it is destroyed.
 */
#include "framework/state/SettingsManager.h"

#include "framework/state/StateFiles.h"

JUCE_IMPLEMENT_SINGLETON (SettingsManager)

SettingsManager::SettingsManager()
    : SettingsStore (StateFiles::getProductApplicationSupportFolder().getChildFile ("Settings.xml"), JucePlugin_Name)
{
}

SettingsManager::~SettingsManager()
{
    clearSingletonInstance();
}
