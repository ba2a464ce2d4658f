#pragma once

#include <juce_events/juce_events.h>

#include "framework/news/WebsiteNewsGetter.h"
#include "framework/state/GlobalSettingsManager.h"
#include "framework/state/SettingsManager.h"

namespace newstest
{
    inline GlobalSettingsManager& global() { return *GlobalSettingsManager::getInstance(); }
    inline SettingsManager& product() { return *SettingsManager::getInstance(); }

    /** No versions seen: the next processor's check is a first run. */
    inline void forgetSeenVersions()
    {
        global().removeSetting (WebsiteNewsSettings::lastNewsKey);
        global().removeSetting (WebsiteNewsSettings::lastProductNewsKey);
        product().removeSetting (WebsiteNewsSettings::lastUpdateNewsKey);
    }

    /** Versions already seen, so the next processor runs a full check. */
    inline void rememberVersions (int lastNews, int lastProductNews, int lastUpdate)
    {
        global().setIntSetting (WebsiteNewsSettings::lastNewsKey, lastNews);
        global().setIntSetting (WebsiteNewsSettings::lastProductNewsKey, lastProductNews);
        product().setIntSetting (WebsiteNewsSettings::lastUpdateNewsKey, lastUpdate);
    }

    /** Runs the message loop until a timer started now with the given delay has fired; JUCE
        fires timers in the order they fall due. */
    inline void runTimersDueWithin (int delayMs)
    {
        bool fired = false;
        juce::Timer::callAfterDelay (delayMs, [&fired] { fired = true; });

        while (! fired)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
}
