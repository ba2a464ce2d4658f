#pragma once

#include <gtest/gtest.h>

#include "framework/news/WebsiteNewsGetter.h"
#include "framework/state/GlobalSettingsManager.h"

/** Keeps the news checks of every editor of a test program off the network: the feed address
    is a closed port of this machine unless a test sets its own. Register it as a global test
    environment, or call SetUp before the first processor is built. */
struct NoNewsFromTheNetwork : testing::Environment
{
    void SetUp() override
    {
        GlobalSettingsManager::getInstance()->setStringSetting (WebsiteNewsSettings::feedAddressKey, "http://127.0.0.1:9");
    }
};
