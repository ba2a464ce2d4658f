#pragma once

#include <juce_events/juce_events.h>

#include "framework/news/WebsiteNews.h"

/** Where the news check keeps what it has seen, in the settings files. */
namespace WebsiteNewsSettings
{
    /** Maker-wide: the version of the last global item seen. */
    inline const juce::String lastNewsKey { "last_news_checked" };

    /** Maker-wide: the version of the last product-line item seen. */
    inline const juce::String lastProductNewsKey { WebsiteNews::productLineEntryName + "_last_product_news_checked" };

    /** This product's: the version of the last update notice seen. */
    inline const juce::String lastUpdateNewsKey { "last_update_news_checked" };

    /** Maker-wide, optional: the feed's base address, replacing the maker's site. */
    inline const juce::String feedAddressKey { "news_feed_address" };

    /** The configured base address, or the maker's site when none is set. */
    juce::String getFeedBaseAddress();

    /** Records the versions of a first run, so nothing published before is shown as new. */
    void recordFirstRunVersions (const WebsiteNews::InitVersions& versions);

    /** Whether the key that records items of this type exists. */
    bool hasSeenVersion (WebsiteNewsType type);

    /** Records version as the last item of this type seen. */
    void storeSeenVersion (WebsiteNewsType type, int version);
}

/** Each processor's news check: one background fetch of the feed, started when the
    processor is built and collected later by the editor on the message thread.

    The check is a full one when the settings hold the three versions already seen, and a
    first-run one (only the current versions) otherwise. The fetch runs on a thread owned by
    the process-wide NewsFetchThreads, with copies of everything it needs, so the processor
    may go while it runs; when the last processor goes, a running fetch is cancelled and
    joined. */
class WebsiteNewsGetter
{
public:
    /** Reads the feed address from the settings (message thread). */
    WebsiteNewsGetter();
    virtual ~WebsiteNewsGetter();

    /** Chooses and starts the one check of this processor. */
    void checkForNewProductsOnWebsite();

    /** The first-run versions once they have arrived, waiting at most timeoutMs; null when
        no first-run check is pending or it is not ready in time (it then stays pending).
        The editor asks with a zero wait: it never blocks the message thread. */
    virtual WebsiteNews::InitWebsiteNewsInfo getInitWebsiteNews (int timeoutMs);

    /** The item to show once the full check has ended, waiting at most timeoutMs; null as above. */
    virtual WebsiteNews::WebsiteNewsInfo getWebsiteNews (int timeoutMs);

    /** Whether a first-run check, or a full check, has started and not yet been taken. */
    bool hasPendingInitNews() const noexcept { return initNewsFuture.valid(); }
    bool hasPendingWebsiteNews() const noexcept { return websiteNewsFuture.valid(); }

    /** Where the feed comes from and which links its items may carry; nothing when the
        configured base address was refused. */
    const std::optional<WebsiteNews::FeedSource>& getFeedSource() const noexcept { return feedSource; }

    /** The feed address; empty when the configured base address was refused. */
    const juce::URL& getFeedUrl() const noexcept { return feedUrl; }

private:
    juce::SharedResourcePointer<NewsFetchThreads> fetchThreads;
    std::optional<WebsiteNews::FeedSource> feedSource;
    juce::URL feedUrl;
    std::future<WebsiteNews::WebsiteNewsInfo> websiteNewsFuture;
    std::future<WebsiteNews::InitWebsiteNewsInfo> initNewsFuture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WebsiteNewsGetter)
};
