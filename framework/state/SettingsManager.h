#pragma once

#include <juce_events/juce_events.h>

#include "framework/state/SettingsStore.h"

/** The settings of this product: "Settings.xml" in the product's application-data folder,
    root element named after the plug-in. Created on first use, deleted at shut-down. */
class SettingsManager : public SettingsStore,
                        private juce::DeletedAtShutdown
{
public:
    SettingsManager();
    ~SettingsManager() override;

    JUCE_DECLARE_SINGLETON (SettingsManager, false)
};
