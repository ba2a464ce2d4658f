#include <gtest/gtest.h>

#include "tests/framework/state/StateTestSupport.h"
#include "tests/framework/news/LocalFeedServer.h"
#include "tests/framework/news/NewsSettingsSupport.h"
#include "product/PluginProcessor.h"
#include "framework/news/WebsiteNewsGetter.h"
#include "framework/state/GlobalSettingsManager.h"
#include "framework/state/SettingsManager.h"

using namespace newstest;
using namespace WebsiteNewsSettings;

namespace
{
    // A fetch ends by its own deadline at the latest; waiting for its result longer than that
    // only matters to a test that fails.
    constexpr int resultCapMs = 60000;

    const auto feedWithVersions = juce::String (R"({"Morvalden": {"version": 7, "pluginVersion": "0.9.5"},
                                                    "group_TolveSeries": {"version": 5}, "Global": {"version": 11}})");

    void forgetNewsSettings()
    {
        GlobalSettingsManager::getInstance()->removeSetting (lastNewsKey);
        GlobalSettingsManager::getInstance()->removeSetting (lastProductNewsKey);
        GlobalSettingsManager::getInstance()->removeSetting (feedAddressKey);
        SettingsManager::getInstance()->removeSetting (lastUpdateNewsKey);
    }
}

class NewsGetter : public testing::Test
{
protected:
    LocalFeedServer server;

    void SetUp() override
    {
        ASSERT_TRUE (server.isListening());
        ASSERT_TRUE (statetest::isInsidePrivateHome (GlobalSettingsManager::getInstance()->getSettingsFile()));
        forgetNewsSettings();
        GlobalSettingsManager::getInstance()->setStringSetting (feedAddressKey, server.getBaseAddress());
    }

    void TearDown() override { forgetNewsSettings(); }
};

TEST_F (NewsGetter, AFirstRunRecordsTheCurrentVersionsAndTheNextProcessorChecksForNews)
{
    server.setReply ({ .body = feedWithVersions });

    {
        // The processor starts the fetch when it is built.
        Processor p;
        EXPECT_EQ (p.websiteNewsGetter.getWebsiteNews (0), nullptr);

        const auto versions = p.websiteNewsGetter.getInitWebsiteNews (resultCapMs);
        ASSERT_NE (versions, nullptr);
        EXPECT_EQ (versions->global, 11);
        EXPECT_EQ (versions->productLine, 5);
        EXPECT_EQ (versions->product, 7);

        // Taken once.
        EXPECT_EQ (p.websiteNewsGetter.getInitWebsiteNews (0), nullptr);

        recordFirstRunVersions (*versions);
    }

    EXPECT_EQ (GlobalSettingsManager::getInstance()->getIntSettingFor ("last_news_checked"), 11);
    EXPECT_EQ (GlobalSettingsManager::getInstance()->getIntSettingFor ("group_TolveSeries_last_product_news_checked"), 5);
    EXPECT_EQ (SettingsManager::getInstance()->getIntSettingFor ("last_update_news_checked"), 7);

    // The feed has news now; the next processor runs a full check.
    server.setReply ({ .body = R"({"Global": {"version": 12, "text": "Hello", "url": ")" + server.getBaseAddress() + R"(/hello"}})" });
    Processor next;
    EXPECT_EQ (next.websiteNewsGetter.getInitWebsiteNews (0), nullptr);

    const auto item = next.websiteNewsGetter.getWebsiteNews (resultCapMs);
    ASSERT_NE (item, nullptr);
    EXPECT_EQ (item->type, WebsiteNewsType::global);
    EXPECT_EQ (item->version, 12);
    EXPECT_EQ (item->text, "Hello");
    EXPECT_EQ (item->url, server.getBaseAddress() + "/hello");
    EXPECT_EQ (server.getRequestLines().size(), 2);

    EXPECT_TRUE (hasSeenVersion (WebsiteNewsType::global));
    storeSeenVersion (WebsiteNewsType::global, item->version);
    EXPECT_EQ (GlobalSettingsManager::getInstance()->getIntSettingFor ("last_news_checked"), 12);
}

TEST_F (NewsGetter, AFeedNestingDeepBehindAQuoteIsRefusedAndShowsNothing)
{
    // New global news, then brackets that a reader of "..." strings alone takes for the text
    // of a string opened by the quote inside '"'; JUCE's parser reads them as nesting.
    const auto crafted = R"({"Global": {"version": 12, "text": "Hello"}, "a": '"', "b": )" + juce::String::repeatedString ("[", 65000);
    ASSERT_LE ((size_t) crafted.getNumBytesAsUTF8(), WebsiteNews::maxFeedBytes);
    server.setReply ({ .body = crafted });

    {
        Processor firstRun;
        EXPECT_EQ (firstRun.websiteNewsGetter.getInitWebsiteNews (resultCapMs), nullptr);
        EXPECT_FALSE (firstRun.websiteNewsGetter.hasPendingInitNews()); // the check has ended
    }

    EXPECT_FALSE (hasSeenVersion (WebsiteNewsType::global));

    rememberVersions (11, 5, 7);
    Processor p;
    EXPECT_EQ (p.websiteNewsGetter.getWebsiteNews (resultCapMs), nullptr);
    EXPECT_FALSE (p.websiteNewsGetter.hasPendingWebsiteNews());
    EXPECT_EQ (server.getRequestLines().size(), 2);
}

TEST_F (NewsGetter, AFailedFirstRunStoresNothingAndIsTriedAgain)
{
    server.setReply ({ .status = 404, .body = feedWithVersions });

    {
        WebsiteNewsGetter getter;
        getter.checkForNewProductsOnWebsite();
        EXPECT_EQ (getter.getInitWebsiteNews (resultCapMs), nullptr);
    }

    EXPECT_FALSE (hasSeenVersion (WebsiteNewsType::global));
    EXPECT_FALSE (hasSeenVersion (WebsiteNewsType::productLine));
    EXPECT_FALSE (hasSeenVersion (WebsiteNewsType::update));

    server.setReply ({ .body = feedWithVersions });
    WebsiteNewsGetter again;
    again.checkForNewProductsOnWebsite();
    EXPECT_NE (again.getInitWebsiteNews (resultCapMs), nullptr);
}

TEST_F (NewsGetter, AResultNotReadyInTimeStaysPendingForALaterCall)
{
    // The server holds its answer until the test lets it go: while the fetch waits for it, the
    // result cannot be there, however fast or slow the machine.
    server.setReply ({ .body = feedWithVersions, .held = true });

    WebsiteNewsGetter getter;
    getter.checkForNewProductsOnWebsite();
    getter.checkForNewProductsOnWebsite(); // one fetch per getter, however often asked
    ASSERT_TRUE (server.waitForRequests (1));

    EXPECT_EQ (getter.getInitWebsiteNews (0), nullptr);

    server.releaseHeldReplies();
    EXPECT_NE (getter.getInitWebsiteNews (resultCapMs), nullptr);
    EXPECT_EQ (server.getRequestLines().size(), 1);
}

TEST_F (NewsGetter, TheFeedAddressIsASettingWithTheMakersSiteAsDefault)
{
    GlobalSettingsManager::getInstance()->removeSetting (feedAddressKey);
    EXPECT_EQ (WebsiteNewsGetter().getFeedUrl().toString (true), "https://www.vantic-dsp.com/News.json");

    GlobalSettingsManager::getInstance()->setStringSetting (feedAddressKey, "https://feeds.vantic-dsp.com/morvalden");
    EXPECT_EQ (WebsiteNewsGetter().getFeedUrl().toString (true), "https://feeds.vantic-dsp.com/morvalden/News.json");

    // A plain-http address of a remote host is refused: nothing is fetched from it.
    for (const auto* refused : { "http://www.vantic-dsp.com", "https://x.example/$(reboot)" })
    {
        GlobalSettingsManager::getInstance()->setStringSetting (feedAddressKey, refused);
        WebsiteNewsGetter getter;
        EXPECT_TRUE (getter.getFeedUrl().isEmpty()) << refused;
        getter.checkForNewProductsOnWebsite();
        EXPECT_EQ (getter.getInitWebsiteNews (100), nullptr);
    }

    EXPECT_TRUE (server.getRequestLines().isEmpty());
}

TEST_F (NewsGetter, ProcessorsCanGoWhileTheirFetchRunsAndTheLastOneJoinsIt)
{
    // A feed that would take longer than the whole deadline.
    server.setReply ({ .body = "{", .trickleBytes = 50, .trickleIntervalMs = 10, .endless = true });
    const auto before = NewsFetchThreads::getNumLiveThreads();

    {
        Processor keeper; // keeps the process-wide owner alive

        {
            Processor shortLived;
        }

        EXPECT_GE (NewsFetchThreads::getNumLiveThreads(), before + 1);
    }

    // The last processor has gone: no fetch thread is left running.
    EXPECT_EQ (NewsFetchThreads::getNumLiveThreads(), before);
}
