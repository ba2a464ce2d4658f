#pragma once

#include <juce_core/juce_core.h>

#include <chrono>
#include <future>
#include <memory>
#include <optional>

#include "framework/news/NewsFetchThreads.h"

/** The kind of a news item. */
enum class WebsiteNewsType {
    update = 0,     // a newer version of this product
    global = 1,     // news for all of the maker's products
    productLine = 2 // news for this product's line
};

/** The maker's news feed: where it is fetched from, what a feed may contain, and the
    background checks that read it.

    The feed is untrusted input. The fetch follows no redirects, caps the body size and the
    total time, and takes only a JSON object with a limited number of brackets. Every field
    is type-checked (a field of the wrong type counts as missing), texts lose their control
    characters, and a link is accepted only when it stays on the feed's own scheme, host and
    port and is written in plain URL characters, because it is later opened in a web browser. */
namespace WebsiteNews
{
    /** One news item. */
    struct WebsiteState
    {
        int version = 0;
        juce::String text;
        juce::String url; // the address the notification opens; empty or an accepted link
        juce::URL link;   // from the entry's "Link"; read nowhere
        WebsiteNewsType type = WebsiteNewsType::global;
    };

    /** The result of a full check: the item to show, or null. */
    using WebsiteNewsInfo = std::unique_ptr<WebsiteState>;

    /** The versions a first-run check records. */
    struct InitVersions
    {
        int global = 0;
        int productLine = 0;
        int product = 0;
    };

    /** The result of a first-run check, or null when the fetch failed. */
    using InitWebsiteNewsInfo = std::unique_ptr<InitVersions>;

    /** The feed's top-level members. */
    inline const juce::String productEntryName { JucePlugin_Name };
    inline const juce::String productLineEntryName { "group_TolveSeries" };
    inline const juce::String globalEntryName { "Global" };

    /** The path of the feed below its base address. */
    inline const juce::String feedPath { "/News.json" };

    /** The maker's site, the feed's base address unless the settings name another. */
    inline const juce::String defaultFeedBaseAddress { "https://www.vantic-dsp.com" };

    constexpr int connectionTimeoutMs = 1000;
    constexpr std::chrono::milliseconds maxFetchDuration { 5000 };
    constexpr size_t maxFeedBytes = 64 * 1024;

    /** The most '[' and '{' a feed may hold, wherever they stand, strings included. JUCE's JSON
        parser recurses once for every array or object, and each opens at one of them, so this
        bounds the nesting however strings are quoted ('...' as well as "..."). One level takes
        192 bytes of stack for an object and 160 for an array (measured in the Release build,
        and the same in the sanitizer build, which leaves JUCE uninstrumented; about 340 in a
        Debug build of JUCE): parsing the deepest feed allowed takes under 60 KB of the fetch
        thread's stack all told, well inside even a 256 KB one. A real feed holds a handful. */
    constexpr int maxFeedOpeningBrackets = 256;

    constexpr int maxTextLength = 300;
    constexpr int maxLinkLength = 2048;

    //==============================================================================
    /** A feed's base address and the rule for the links its items may carry.

        The base is "https://" + host (with an optional port and path); plain "http://" is
        taken only for a loopback host (127.x.x.x or localhost), as local tests use. Links
        must have the base's scheme, host and port, no user part, and only plain URL
        characters: letters, digits and - . _ ~ : / ? # = & % + , @ (with every % starting
        an escape of two hex digits that is no control character). */
    class FeedSource
    {
    public:
        /** The source for a base address, or nothing when the address is not acceptable. */
        static std::optional<FeedSource> fromBaseAddress (const juce::String& baseAddress);

        /** The base address + "/News.json". */
        juce::URL getFeedUrl() const;

        bool isAcceptableLink (const juce::String& link) const;

        const juce::String& getScheme() const noexcept { return scheme; }
        const juce::String& getHost() const noexcept { return host; }
        int getPort() const noexcept { return port; }

    private:
        FeedSource() = default;

        juce::String scheme, host, path;
        int port = 0;
    };

    //==============================================================================
    /** Reads a feed body: valid UTF-8 JSON, at most maxFeedBytes, with at most
        maxFeedOpeningBrackets '[' and '{', with an object at the top. Nothing otherwise. */
    std::optional<juce::var> parseFeed (const juce::MemoryBlock& body);

    /** Builds an item from a feed entry, reading "Link", "text" and "url" as strings. */
    WebsiteState makeWebsiteNewsState (int version, const juce::var& entry, WebsiteNewsType type);

    /** The full check on a parsed feed: an update of this product first (only when its
        "pluginVersion" differs from the running version), else product-line news, else
        global news, each only when newer than the stored version. An item whose "url" is
        not an acceptable link is not shown. */
    WebsiteNewsInfo evaluateFeed (const juce::var& feed, const FeedSource& source,
                                  int lastNews, int lastProductNews, int lastUpdateNews);

    /** The first-run check on a parsed feed: the three entries' versions, 0 when missing. */
    InitWebsiteNewsInfo evaluateInitVersions (const juce::var& feed);

    /** One GET of the feed; nothing on any failure (no connection, a status other than 200,
        a redirect, too large, too slow, cancelled, not a feed). Blocks: call it on a fetch
        thread. */
    std::optional<juce::var> fetchFeed (const juce::URL& feedUrl, NewsFetchThreads::Fetch& fetch);

    //==============================================================================
    /** Starts a full check on a thread of threads. */
    std::future<WebsiteNewsInfo> checkForWebsiteNews (NewsFetchThreads& threads, const FeedSource& source,
                                                      int lastNews, int lastProductNews, int lastUpdateNews);

    /** Starts a first-run check on a thread of threads. */
    std::future<InitWebsiteNewsInfo> checkForWebsiteNewsInitVersions (NewsFetchThreads& threads, const FeedSource& source);
}
