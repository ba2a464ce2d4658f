#pragma once

#include <juce_events/juce_events.h>

#include "framework/state/SettingsStore.h"

/** The settings shared by all of the maker's products: "Settings.xml" in the maker's
    application-data folder, root element "Data". Created on first use, deleted at shut-down. */
class GlobalSettingsManager : public SettingsStore,
                              private juce::DeletedAtShutdown
{
public:
    GlobalSettingsManager();
    ~GlobalSettingsManager() override;

    JUCE_DECLARE_SINGLETON (GlobalSettingsManager, false)
};
