/*
 * Tests the news feed in layers, from feed address to finished fetch. FeedSource turns a base
 * address into a feed URL and judges links. parseFeed bounds and type-checks raw bytes, and
 * evaluateFeed and evaluateInitVersions pick an item or versions from a parsed feed.
 * checkForWebsiteNews and checkForWebsiteNewsInitVersions run the whole fetch on a
 * NewsFetchThreads owner against a loopback LocalFeedServer. The fetch tests set the server's
 * reply before each check and hand the returned future to collect, whose bounded wait turns a hung
 * fetch into a failure instead of a hang. The last tests time fetches against maxFetchDuration to
 * show deadlines, cancellation and thread joining at work.
 */
#include <gtest/gtest.h>

#include "tests/framework/news/LocalFeedServer.h"
#include "tests/support/SmallStackThread.h"
#include "framework/news/WebsiteNews.h"

using namespace newstest;
using namespace WebsiteNews;

namespace
{
    constexpr int lastNews = 3, lastProductNews = 4, lastUpdateNews = 6;

    // Reports a refused address with the address itself as the message; the fetch tests rely on
    // the server's loopback http address being accepted, as OnlySecureOrLocalBaseAddressesAreTaken
    // shows for 127.0.0.1.
    FeedSource sourceFor (const LocalFeedServer& server)
    {
        auto source = FeedSource::fromBaseAddress (server.getBaseAddress());
        EXPECT_TRUE (source.has_value()) << server.getBaseAddress();
        return *source;
    }

    /** A feed of objects nested `levels` deep: {"a":{"a":...1}}. */
    juce::String nestedObjects (int levels)
    {
        // For levels 2 this is two openings, then 1, then two closing braces: {"a":{"a":1}}. The
        // count of opening brackets always equals levels.
        return juce::String::repeatedString ("{\"a\":", levels) + "1" + juce::String::repeatedString ("}", levels);
    }

    // Uses JUCE's parser directly, without parseFeed's byte and bracket checks, so the evaluate
    // tests start from an already parsed var.
    juce::var json (const juce::String& text)
    {
        return juce::JSON::parse (text);
    }

    /** Seconds since start. */
    double since (std::chrono::steady_clock::time_point start)
    {
        return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }

    /** Waits for a future; a fetch must always end. The bound only matters to a failing test:
        every fetch ends by its own deadline. */
    template <typename Result>
    Result collect (std::future<Result>& future, int seconds = 60)
    {
        // Returning nullptr compiles only because each Result used here is compared with nullptr
        // below, so it is constructible from it; a null result reads as "no result" to the
        // callers.
        if (future.wait_for (std::chrono::seconds (seconds)) != std::future_status::ready)
        {
            ADD_FAILURE() << "the fetch did not end";
            return nullptr;
        }

        // get is reached only once the future is ready, so it does not block; it also leaves the
        // future invalid, so each future is collected once.
        return future.get();
    }
}

TEST (NewsFeedSource, OnlySecureOrLocalBaseAddressesAreTaken)
{
    const std::pair<const char*, const char*> accepted[] = {
        { "https://www.vantic-dsp.com", "https://www.vantic-dsp.com/News.json" },
        { "https://www.vantic-dsp.com/", "https://www.vantic-dsp.com/News.json" },
        { "HTTPS://Feed.Vantic-DSP.com:8443/db/", "https://feed.vantic-dsp.com:8443/db/News.json" },
        { "https://feed.vantic-dsp.com:443", "https://feed.vantic-dsp.com/News.json" },
        { "http://127.0.0.1:8080", "http://127.0.0.1:8080/News.json" },
        { "http://localhost:9", "http://localhost:9/News.json" },
    };

    for (const auto& [base, feed] : accepted)
    {
        const auto source = FeedSource::fromBaseAddress (base);
        ASSERT_TRUE (source.has_value()) << base;
        EXPECT_EQ (source->getFeedUrl().toString (true), feed);
    }

    // These are refused: remote http, other schemes, a missing scheme or host, user info, a query
    // or fragment, a space, port 0, 99999 or a non-numeric port, a host that only starts like a
    // loopback address, a leading hyphen, shell characters in the path, and the empty string.
    const char* refused[] = {
        "http://www.vantic-dsp.com",
        "ftp://www.vantic-dsp.com",
        "file:///etc",
        "www.vantic-dsp.com",
        "https://",
        "https://user@www.vantic-dsp.com",
        "https://www.vantic-dsp.com@evil.example",
        "https://www.vantic-dsp.com/?q=1",
        "https://www.vantic-dsp.com/#x",
        "https://www.vantic dsp.com",
        "https://www.vantic-dsp.com:0",
        "https://www.vantic-dsp.com:99999",
        "https://www.vantic-dsp.com:8a",
        "http://127.0.0.1.evil.example",
        "https://-bad.example",
        "https://www.vantic-dsp.com/$(id)",
        "",
    };

    for (const auto* base : refused)
        EXPECT_FALSE (FeedSource::fromBaseAddress (base).has_value()) << base;
}

// A link must match the source's scheme, host (case aside) and port, where an explicit 443 matches
// an implied one. Its characters must be plain printable ASCII. A percent escape needs two hex
// digits and may not encode a control character, which is why %20 passes but %0a, %zz and %2 fail.
TEST (NewsFeedSource, LinksMustStayOnTheFeedsSchemeHostAndPortInPlainCharacters)
{
    const auto production = FeedSource::fromBaseAddress ("https://www.vantic-dsp.com");
    const auto local = FeedSource::fromBaseAddress ("http://127.0.0.1:8080");
    ASSERT_TRUE (production.has_value() && local.has_value());

    struct Case
    {
        const char* link;
        bool production, local;
    };

    const Case cases[] = {
        { "https://www.vantic-dsp.com/news/morvalden-1-0", true, false },
        { "https://WWW.VANTIC-DSP.COM", true, false },
        { "https://www.vantic-dsp.com:443/a?b=c&d=e#f", true, false },
        { "https://www.vantic-dsp.com/a%20b", true, false },
        { "http://127.0.0.1:8080/downloads", false, true },
        { "http://www.vantic-dsp.com/news", false, false },           // not https
        { "https://www.vantic-dsp.com.evil.example/", false, false }, // another host
        { "https://evil.example/www.vantic-dsp.com", false, false },
        { "https://www.vantic-dsp.com@evil.example/", false, false }, // user part
        { "https://www.vantic-dsp.com:8443/", false, false },         // another port
        { "http://127.0.0.1:8081/", false, false },
        { "javascript:alert(1)", false, false },
        { "file:///etc/passwd", false, false },
        { "https://www.vantic-dsp.com/$(rm -rf ~)", false, false }, // shell characters
        { "https://www.vantic-dsp.com/a;b", false, false },
        { "https://www.vantic-dsp.com/`id`", false, false },
        { "https://www.vantic-dsp.com/a'b", false, false },
        { "https://www.vantic-dsp.com/a\"b", false, false },
        { "https://www.vantic-dsp.com/a b", false, false },
        { "https://www.vantic-dsp.com/a\nb", false, false },
        { "https://www.vantic-dsp.com/a%0ab", false, false }, // escaped control
        { "https://www.vantic-dsp.com/a%zz", false, false },
        { "https://www.vantic-dsp.com/a%2", false, false },
        { "https://www.vantic-dsp.com/\xc3\xa9", false, false },
        { "https://www.vantic-dsp.comevil/", false, false },
        { "", false, false },
    };

    for (const auto& c : cases)
    {
        // Reading the bytes as UTF-8 makes the non-ASCII case reach the check as the one character
        // it encodes, not as separate byte-sized characters.
        const auto link = juce::String (juce::CharPointer_UTF8 (c.link));
        EXPECT_EQ (production->isAcceptableLink (link), c.production) << c.link;
        EXPECT_EQ (local->isAcceptableLink (link), c.local) << c.link;
    }

    // The prefix plus maxLinkLength path characters exceeds the cap, so an otherwise acceptable
    // link is refused on its length alone.
    EXPECT_FALSE (production->isAcceptableLink ("https://www.vantic-dsp.com/" + juce::String::repeatedString ("a", maxLinkLength)));
}

// A feed is accepted only as a top-level JSON object within maxFeedBytes and
// maxFeedOpeningBrackets, in valid UTF-8 and without NUL bytes. An empty object still counts as a
// feed.
TEST (NewsFeedFormat, FeedsAreTypeCheckedAndBounded)
{
    // Passes the text's UTF-8 bytes without a terminating zero, the way a network body arrives.
    const auto parse = [] (const juce::String& text) { return parseFeed (juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8())); };

    EXPECT_TRUE (parse ("{\"Global\": {\"version\": 1}}").has_value());
    EXPECT_TRUE (parse ("{}").has_value());

    // nestedObjects (maxFeedOpeningBrackets + 1) is one bracket over the limit, while
    // TheDeepestFeedAllowedParsesOnASmallStack shows the limit itself passes. The 5000-deep array
    // is refused by the same count.
    const juce::String refused[] = {
        "",
        "[]",
        "7",
        "\"text\"",
        "null",
        "{\"Global\": ",
        "{'Global': 1}",
        "not json",
        juce::String::repeatedString ("[", 5000) + juce::String::repeatedString ("]", 5000),
        nestedObjects (maxFeedOpeningBrackets + 1),
        // Brackets count wherever they stand, strings included.
        "{\"Global\": {\"text\": \"" + juce::String::repeatedString ("[", maxFeedOpeningBrackets) + "\"}}",
        "{\"pad\": \"" + juce::String::repeatedString ("x", (int) maxFeedBytes) + "\"}",
        // JUCE's parser also reads '...' strings: to a reader that knows only "...", the
        // quote inside one opens a string that never ends, and the brackets are its text.
        "{\"a\":'\"',\"b\":" + juce::String::repeatedString ("[", 65000),
    };

    for (const auto& text : refused)
        EXPECT_FALSE (parse (text).has_value()) << text.substring (0, 60);

    // The size minus one drops the literal's terminator, so only the invalid bytes can decide the
    // outcome.
    const char invalidUtf8[] = "{\"Global\": {\"text\": \"\xff\xfe\"}}";
    EXPECT_FALSE (parseFeed (juce::MemoryBlock (invalidUtf8, sizeof (invalidUtf8) - 1)).has_value());

    // The zero sits after a complete object, so a reader stopping at it would see a valid feed;
    // keeping every byte makes the zero itself cause the refusal.
    const char withZero[] = "{\"Global\": 1}\0{}";
    EXPECT_FALSE (parseFeed (juce::MemoryBlock (withZero, sizeof (withZero) - 1)).has_value());

    // A few brackets in a text are fine.
    EXPECT_TRUE (parse ("{\"Global\": {\"text\": \"[New] {beta} \\\"[\"}}").has_value());
}

// Parses a feed exactly at the bracket limit on a thread with only smallHostStackBytes of stack.
// This shows the limit is low enough for the parser's nesting there; the ASSERT needs
// runOnThreadWithStack to report success.
TEST (NewsFeedFormat, TheDeepestFeedAllowedParsesOnASmallStack)
{
    std::optional<juce::var> deepest;

    ASSERT_TRUE (testhelpers::runOnThreadWithStack (testhelpers::smallHostStackBytes, [&deepest] {
        const auto text = nestedObjects (maxFeedOpeningBrackets);
        deepest = parseFeed (juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
    }));

    EXPECT_TRUE (deepest.has_value());
}

// These cases trace the precedence. A product entry newer than 6 wins, unless its pluginVersion
// names the running version, which suppresses all news. Otherwise product-line news newer than 4
// beats global news newer than 3. Text is trimmed and stripped of control characters, and a
// non-string text or url becomes empty. A field named Link is ignored. A url the source refuses
// drops the whole check rather than falling through to a lower entry.
TEST (NewsFeedFormat, FullChecksFollowTheirPrecedence)
{
    const auto source = *FeedSource::fromBaseAddress ("https://www.vantic-dsp.com");

    struct Case
    {
        const char* what;
        const char* feed;
        std::optional<WebsiteNewsType> type;
        int version;
        const char* text;
        const char* url;
    };

    const Case cases[] = {
        { "an update of this product comes first",
          R"({"Morvalden": {"version": 7, "pluginVersion": "1.0.0", "url": "https://www.vantic-dsp.com/dl", "text": "x"},
              "group_TolveSeries": {"version": 9, "text": "line"}, "Global": {"version": 9, "text": "all"}})",
          WebsiteNewsType::update, 7, "x", "https://www.vantic-dsp.com/dl" },
        { "a newer product entry naming the running version suppresses all news",
          R"({"Morvalden": {"version": 7, "pluginVersion": "0.9.5"},
              "group_TolveSeries": {"version": 9, "text": "line"}, "Global": {"version": 9, "text": "all"}})",
          std::nullopt, 0, "", "" },
        { "product-line news comes before global news",
          R"({"Morvalden": {"version": 6, "pluginVersion": "1.0.0"},
              "group_TolveSeries": {"version": 5, "text": "New amp in the series", "url": "https://www.vantic-dsp.com/tolve"},
              "Global": {"version": 9, "text": "all"}})",
          WebsiteNewsType::productLine, 5, "New amp in the series", "https://www.vantic-dsp.com/tolve" },
        { "global news when nothing else is newer",
          R"({"group_TolveSeries": {"version": 4}, "Global": {"version": 4, "text": "  Sale\u0007 now\n", "Link": "https://evil.example"}})",
          WebsiteNewsType::global, 4, "Sale now", "" },
        { "nothing newer", R"({"Morvalden": {"version": 6}, "group_TolveSeries": {"version": 4}, "Global": {"version": 3}})",
          std::nullopt, 0, "", "" },
        { "entries without a version are not newer", R"({"Morvalden": {"pluginVersion": "2.0"}, "Global": {"text": "x"}})",
          std::nullopt, 0, "", "" },
        { "a version of the wrong type counts as missing",
          R"({"Morvalden": {"version": "99", "pluginVersion": "2.0"}, "Global": {"version": 4.5, "text": "x"},
              "group_TolveSeries": {"version": true}})",
          std::nullopt, 0, "", "" },
        { "a version beyond an int counts as missing", R"({"Global": {"version": 99999999999, "text": "x"}})",
          std::nullopt, 0, "", "" },
        { "an entry that is no object is ignored",
          R"({"Morvalden": [7], "group_TolveSeries": "x", "Global": {"version": 5, "text": 12, "url": ["x"]}})",
          WebsiteNewsType::global, 5, "", "" },
        { "an item with a hostile link is not shown",
          R"~({"Global": {"version": 5, "text": "x", "url": "javascript:alert(1)"}})~",
          std::nullopt, 0, "", "" },
        { "an update with a link to another host is not shown, and hides the news behind it",
          R"({"Morvalden": {"version": 8, "pluginVersion": "1.0", "url": "https://evil.example/update.pkg"},
              "Global": {"version": 9, "text": "all"}})",
          std::nullopt, 0, "", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto feed = json (c.feed);
        ASSERT_TRUE (feed.isObject());

        const auto item = evaluateFeed (feed, source, lastNews, lastProductNews, lastUpdateNews);
        // An item is expected exactly when the case names a type; if this fails, the field checks
        // below are skipped.
        ASSERT_EQ (item != nullptr, c.type.has_value());

        if (item != nullptr)
        {
            EXPECT_EQ (item->type, *c.type);
            EXPECT_EQ (item->version, c.version);
            EXPECT_EQ (item->text, c.text);
            EXPECT_EQ (item->url, c.url);
            EXPECT_TRUE (item->link.isEmpty());
        }
    }

    // 1000 characters exceed maxTextLength, so the text comes back cut to exactly that length; the
    // item itself is kept.
    const auto longText = evaluateFeed (json ("{\"Global\": {\"version\": 9, \"text\": \"" + juce::String::repeatedString ("a", 1000) + "\"}}"),
                                        source, lastNews, lastProductNews, lastUpdateNews);
    ASSERT_NE (longText, nullptr);
    EXPECT_EQ (longText->text.length(), maxTextLength);
}

// A first-run check reads only each entry's version. A version of the wrong type, a missing entry
// or an entry that is not an object gives 0 for that field, yet the result is still non-null.
TEST (NewsFeedFormat, FirstRunChecksReadTheCurrentVersions)
{
    const auto all = evaluateInitVersions (json (R"({"Global": {"version": 12}, "group_TolveSeries": {"version": 4},
                                                     "Morvalden": {"version": 7, "pluginVersion": "1.0"}})"));
    ASSERT_NE (all, nullptr);
    EXPECT_EQ (all->global, 12);
    EXPECT_EQ (all->productLine, 4);
    EXPECT_EQ (all->product, 7);

    const auto some = evaluateInitVersions (json (R"({"Global": {"version": "12"}, "Morvalden": 7})"));
    ASSERT_NE (some, nullptr);
    EXPECT_EQ (some->global, 0);
    EXPECT_EQ (some->productLine, 0);
    EXPECT_EQ (some->product, 0);
}

//==============================================================================
class NewsFetch : public testing::Test
{
protected:
    // This is the loopback server for the test; SetUp stops the test if it is not listening.
    LocalFeedServer server;
    // Declared after server, so it is destroyed first: its fetch threads are cancelled and joined
    // while the server still exists.
    NewsFetchThreads threads;

    void SetUp() override { ASSERT_TRUE (server.isListening()); }

    // A nullptr result means either no newer item or a failed fetch; the tests below tell these
    // apart only by the reply they set.
    WebsiteNewsInfo fullCheck()
    {
        auto future = checkForWebsiteNews (threads, sourceFor (server), lastNews, lastProductNews, lastUpdateNews);
        return collect (future);
    }

    InitWebsiteNewsInfo firstRunCheck()
    {
        auto future = checkForWebsiteNewsInitVersions (threads, sourceFor (server));
        return collect (future);
    }
};

// Each kind of check costs exactly one GET of /News.json. The update's url points at the server's
// own address, so it matches the local source's scheme, host and port and is kept.
TEST_F (NewsFetch, AFeedFromTheServerIsReadWithOneGet)
{
    const auto base = server.getBaseAddress();
    server.setReply ({ .body = R"({"Morvalden": {"version": 7, "pluginVersion": "1.0.0", "url": ")" + base + R"(/update"},
                               "group_TolveSeries": {"version": 5}, "Global": {"version": 11}})" });

    const auto versions = firstRunCheck();
    ASSERT_NE (versions, nullptr);
    EXPECT_EQ (versions->global, 11);
    EXPECT_EQ (versions->productLine, 5);
    EXPECT_EQ (versions->product, 7);

    const auto item = fullCheck();
    ASSERT_NE (item, nullptr);
    EXPECT_EQ (item->type, WebsiteNewsType::update);
    EXPECT_EQ (item->version, 7);
    EXPECT_EQ (item->url, base + "/update");

    EXPECT_EQ (server.getRequestLines(), juce::StringArray ({ "GET /News.json HTTP/1.1", "GET /News.json HTTP/1.1" }));
}

// A full check gives nullptr on a non-success status, an unfollowed redirect, malformed or
// non-object JSON, and a body over maxFeedBytes, whether sent at once or in 16384-byte pieces a
// millisecond apart. A first run fails the same way in every case but the last.
TEST_F (NewsFetch, FailuresGiveNothing)
{
    const auto base = server.getBaseAddress();
    const auto feed = juce::String (R"({"Global": {"version": 9, "text": "x"}})");

    struct Case
    {
        const char* what;
        Reply reply;
        // Defaults to true, so only the hostile-link case has to opt out.
        bool failsFirstRunToo = true;
    };

    const Case cases[] = {
        { "not found", { .status = 404, .body = feed } },
        { "server error", { .status = 500, .body = feed } },
        { "a redirect is not followed", { .status = 302, .body = feed, .location = base + "/elsewhere.json" } },
        { "malformed JSON", { .body = "{\"Global\": {\"version\": 9," } },
        { "not an object", { .body = "[1, 2, 3]" } },
        { "too large", { .body = "{\"pad\": \"" + juce::String::repeatedString ("x", (int) maxFeedBytes) + "\"}" } },
        { "too large without a length", { .body = "{\"pad\": \"" + juce::String::repeatedString ("x", (int) maxFeedBytes) + "\"}", .trickleBytes = 16384, .trickleIntervalMs = 1 } },
        // A first run records versions only and never opens a link.
        { "a hostile link", { .body = R"({"Global": {"version": 9, "text": "x", "url": "https://evil.example/"}})" }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        server.setReply (c.reply);
        EXPECT_EQ (fullCheck(), nullptr);
        EXPECT_EQ (firstRunCheck() == nullptr, c.failsFirstRunToo);
    }
}

// The inner server is built and destroyed at once, leaving an address with no server behind it.
// The fetch must end with nullptr in under five seconds, far below any wait for maxFetchDuration.
TEST_F (NewsFetch, ARefusedConnectionGivesNothing)
{
    juce::String closedBase;

    {
        LocalFeedServer gone;
        closedBase = gone.getBaseAddress();
    }

    const auto source = FeedSource::fromBaseAddress (closedBase);
    ASSERT_TRUE (source.has_value());

    const auto start = std::chrono::steady_clock::now();
    auto future = checkForWebsiteNewsInitVersions (threads, *source);
    EXPECT_EQ (collect (future), nullptr);
    EXPECT_LT (since (start), 5.0);
}

TEST_F (NewsFetch, ASlowServerCannotHoldTheFetchBeyondItsDeadline)
{
    // Converts maxFetchDuration to seconds, whatever chrono duration type it has.
    const auto deadline = std::chrono::duration<double> (maxFetchDuration).count();

    struct Case
    {
        const char* what;
        Reply reply;
        bool endsAtTheDeadline;
    };

    const Case cases[] = {
        // 5 kB a second: fast enough for any stall detection even when the server is slowed down
        // a lot, endless, and below the size cap until well after the deadline.
        { "a body trickling for ever", { .body = "{", .trickleBytes = 50, .trickleIntervalMs = 10, .endless = true }, true },
        { "a header trickling for ever", { .trickleBytes = 50, .trickleIntervalMs = 10, .endlessHeader = true }, false },
        // Silence may be cut short by the network stack's own stall detection.
        { "a reply that starts too late", { .body = R"({"Global": {"version": 9}})", .delayMs = 20000 }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        server.setReply (c.reply);

        const auto start = std::chrono::steady_clock::now();
        auto future = checkForWebsiteNewsInitVersions (threads, sourceFor (server));
        EXPECT_EQ (collect (future), nullptr);

        // Held to the end, the trickles would never end and the late reply would come after
        // 20 s: ending within a few seconds of the deadline (slack for a loaded machine) shows
        // the deadline at work.
        const auto took = since (start);
        // The upper bound applies to every case; the ten seconds of slack keep a slow machine from
        // failing the test.
        EXPECT_LT (took, deadline + 10.0);

        // Only the endless body must run up to the deadline, with 0.5 s of slack. The header and
        // late-reply cases may end earlier by stall detection, so they get only the upper bound.
        if (c.endsAtTheDeadline)
        {
            EXPECT_GE (took, deadline - 0.5);
        }
    }
}

// Destroying a NewsFetchThreads must cancel and join its running fetches. After the inner block,
// the live-thread count is back to its baseline, the drop took clearly less than maxFetchDuration,
// and the future is already ready with nullptr.
TEST_F (NewsFetch, DroppingTheOwnerCancelsAndJoinsRunningFetches)
{
    server.setReply ({ .body = "{", .trickleBytes = 50, .trickleIntervalMs = 10, .endless = true });
    // The count is process-wide (a static call), so the test compares against a baseline instead
    // of zero.
    const auto before = NewsFetchThreads::getNumLiveThreads();

    std::future<InitWebsiteNewsInfo> future;
    std::chrono::steady_clock::time_point dropped;

    {
        NewsFetchThreads owner;
        future = checkForWebsiteNewsInitVersions (owner, sourceFor (server));
        ASSERT_TRUE (server.waitForRequests (1)); // the fetch is reading the endless reply
        EXPECT_EQ (NewsFetchThreads::getNumLiveThreads(), before + 1);
        dropped = std::chrono::steady_clock::now();
    }

    // Without the cancel, the owner would wait for the fetch's deadline.
    EXPECT_EQ (NewsFetchThreads::getNumLiveThreads(), before);
    EXPECT_LT (since (dropped), std::chrono::duration<double> (maxFetchDuration).count() - 1.0);
    // Uses a zero wait, because the result must already be set by the time the owner's destructor
    // has returned.
    ASSERT_EQ (future.wait_for (std::chrono::seconds (0)), std::future_status::ready);
    EXPECT_EQ (future.get(), nullptr);
}

// Dropping the future does not cancel the fetch. While the fixture's threads owner lives, the
// fetch still reads the reply delayed by 500 ms to its end, and the server counts it as finished.
TEST_F (NewsFetch, AFetchOutlivesItsRequesterWhileTheOwnerLives)
{
    server.setReply ({ .body = R"({"Global": {"version": 2}})", .delayMs = 500 });

    {
        // The requester (a processor) goes at once; its future is dropped unread.
        auto future = checkForWebsiteNewsInitVersions (threads, sourceFor (server));
    }

    const auto start = std::chrono::steady_clock::now();

    // Polls in 10 ms steps for at most 60 s, so a fetch that never finishes fails the test instead
    // of hanging it.
    while (server.getNumFinishedReplies() == 0 && since (start) < 60.0)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));

    EXPECT_EQ (server.getNumFinishedReplies(), 1);
}

// The body is launched with a 1000 ms deadline but never checks it. It returns at once if attach
// refuses the stream, and it calls detach before the stream, a local of the lambda, is destroyed.
// isError turning true is the sign that the cancel reached the stream.
TEST (NewsFetchThreadsTest, TheWatchdogCancelsAStreamPastItsDeadline)
{
    NewsFetchThreads owner;
    std::atomic<bool> cancelledFromOutside { false };
    const auto start = std::chrono::steady_clock::now();

    // A fetch that never looks at its deadline itself, waiting on a stream that never ends:
    // only the watchdog's cancel can release it.
    ASSERT_TRUE (owner.launch ([&] (NewsFetchThreads::Fetch& fetch) {
        // The false argument makes this a GET rather than a POST; the loop below only polls the
        // stream's error state.
        juce::WebInputStream stream (juce::URL ("http://127.0.0.1:9/News.json"), false);

        if (! fetch.attach (stream))
            return;

        // The 20 s bound lets the body end by itself if no cancel comes, so a missing watchdog
        // fails the test instead of hanging it.
        while (! stream.isError() && since (start) < 20.0)
            std::this_thread::sleep_for (std::chrono::milliseconds (5));

        cancelledFromOutside = stream.isError();
        fetch.detach();
    },
                               std::chrono::milliseconds (1000)));

    // Waits, for at most 60 s, until the launched thread has finished.
    while (NewsFetchThreads::getNumLiveThreads() > 0 && since (start) < 60.0)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));

    // Uncancelled, the fetch would only give up after 20 s.
    EXPECT_TRUE (cancelledFromOutside.load());
    // The cancel may not come before roughly the 1000 ms deadline (50 ms slack) and must come well
    // before the body's own 20 s limit.
    EXPECT_GE (since (start), 0.95);
    EXPECT_LT (since (start), 10.0);
}
