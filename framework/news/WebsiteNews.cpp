/*
 * Turns a configured base address into a feed source, fetches the JSON feed on a NewsFetchThreads
 * thread and picks at most one news item from it. fromBaseAddress accepts only https, or http to a
 * loopback host; isAcceptableLink passes only links with that same scheme, host and port. Both
 * checks go through startCheck, which runs fetchFeed (status 200, no redirects, size caps, stop
 * checks through Fetch), then parseFeed and an evaluator, and delivers the result, or null,
 * through a future. evaluateFeed looks at the product entry first, then the product line, then the
 * global entry, and compares each version with the last one seen.
 */
#include "framework/news/WebsiteNews.h"

#include <algorithm>

namespace WebsiteNews
{
    namespace
    {
        bool isAsciiLetterOrDigit (juce::juce_wchar c) noexcept
        {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        }

        /** Plain URL characters: nothing a shell, a terminal or a quoted attribute would treat
        specially, and no blanks or controls. */
        bool isPlainUrlCharacter (juce::juce_wchar c) noexcept
        {
            // A space, a quote, '<', a backslash or any non-ASCII character fails this test.
            return isAsciiLetterOrDigit (c) || juce::String ("-._~:/?#=&%+,@").containsChar (c);
        }

        int hexValue (juce::juce_wchar c) noexcept
        {
            return juce::CharacterFunctions::getHexDigitValue (c);
        }

        /** Every character plain, and every % followed by two hex digits that escape no control. */
        bool isPlainUrlText (const juce::String& text)
        {
            for (int i = 0; i < text.length(); ++i)
            {
                const auto c = text[i];

                if (! isPlainUrlCharacter (c))
                    return false;

                if (c == '%')
                {
                    // A '%' needs two more characters: in "a%2" (length 3) the '%' sits at 1, and
                    // 1 + 2 >= 3 rejects it.
                    if (i + 2 >= text.length() || hexValue (text[i + 1]) < 0 || hexValue (text[i + 2]) < 0)
                        return false;

                    // "%0A" gives 0 * 16 + 10 = 10 and is rejected below; "%20" gives 32 and
                    // passes. Escapes of 0x80 and above also pass.
                    const auto escaped = hexValue (text[i + 1]) * 16 + hexValue (text[i + 2]);

                    if (escaped < 0x20 || escaped == 0x7f)
                        return false;
                }
            }

            return true;
        }

        int defaultPortFor (const juce::String& scheme) noexcept
        {
            return scheme == "https" ? 443 : 80;
        }

        struct SplitAddress
        {
            juce::String scheme, host, rest;
            int port = 0;
        };

        /** Splits scheme://host[:port]rest; nothing when the address has another form, a user
        part or a host that is not a plain name or number. */
        std::optional<SplitAddress> splitAddress (const juce::String& address)
        {
            // A result of -1 (no "://") or 0 (an empty scheme, as in "://host") is rejected.
            const auto schemeEnd = address.indexOf ("://");

            if (schemeEnd <= 0)
                return std::nullopt;

            SplitAddress split;
            split.scheme = address.substring (0, schemeEnd).toLowerCase();

            const auto afterScheme = address.substring (schemeEnd + 3);
            // The authority ends at the first '/', '?' or '#', and `rest` keeps that character, so
            // `rest` is either empty or starts with one of them.
            auto authorityEnd = afterScheme.indexOfAnyOf ("/?#");

            if (authorityEnd < 0)
                authorityEnd = afterScheme.length();

            const auto authority = afterScheme.substring (0, authorityEnd);
            split.rest = afterScheme.substring (authorityEnd);

            if (authority.containsChar ('@'))
                return std::nullopt;

            // The host and the scheme are lowercased so that isAcceptableLink compares them
            // without regard to case.
            split.host = authority.upToFirstOccurrenceOf (":", false, false).toLowerCase();
            split.port = defaultPortFor (split.scheme);

            if (authority.containsChar (':'))
            {
                const auto portText = authority.fromFirstOccurrenceOf (":", false, false);

                // A port of five digits at most cannot overflow getIntValue; "0" and "99999" are
                // then caught by the range check.
                if (portText.isEmpty() || portText.length() > 5 || ! portText.containsOnly ("0123456789"))
                    return std::nullopt;

                split.port = portText.getIntValue();

                if (split.port < 1 || split.port > 65535)
                    return std::nullopt;
            }

            // Bracketed IPv6 hosts fail the character set, so only names and dotted numbers pass.
            if (split.host.isEmpty() || ! split.host.containsOnly ("abcdefghijklmnopqrstuvwxyz0123456789.-")
                || split.host.startsWithChar ('.') || split.host.startsWithChar ('-'))
                return std::nullopt;

            return split;
        }

        bool isLoopbackHost (const juce::String& host)
        {
            return host == "localhost" || (host.startsWith ("127.") && host.containsOnly ("0123456789."));
        }

        /** An entry of the feed when it is an object; void otherwise. */
        juce::var entryOf (const juce::var& feed, const juce::String& name)
        {
            const auto* root = feed.getDynamicObject();

            if (root == nullptr)
                return {};

            const auto& entry = root->getProperty (name);
            // A missing name or a non-object value yields a void var, and every field reader then
            // returns its empty result.
            return entry.getDynamicObject() != nullptr ? entry : juce::var();
        }

        /** A whole number that fits an int; nothing for any other value or a missing field. */
        std::optional<int> intField (const juce::var& entry, const juce::String& name)
        {
            const auto* object = entry.getDynamicObject();

            if (object == nullptr)
                return std::nullopt;

            const auto& value = object->getProperty (name);

            // Doubles, even 3.0, and numeric strings count as missing.
            if (! (value.isInt() || value.isInt64()))
                return std::nullopt;

            const auto number = (juce::int64) value;

            // The range check comes before the narrowing cast, so the int is never truncated.
            if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
                return std::nullopt;

            return (int) number;
        }

        /** A string field; the empty string for a missing field or one of another type. */
        juce::String stringField (const juce::var& entry, const juce::String& name)
        {
            const auto* object = entry.getDynamicObject();

            if (object == nullptr)
                return {};

            const auto& value = object->getProperty (name);
            return value.isString() ? value.toString() : juce::String();
        }

        /** A text for a one-line notification: no control or direction-changing characters,
        no surrounding blanks, not longer than maxTextLength. */
        juce::String plainText (const juce::String& text)
        {
            juce::String result;

            for (auto p = text.getCharPointer(); ! p.isEmpty();)
            {
                const auto c = p.getAndAdvance();
                // C0 controls, DEL and the C1 range.
                const auto isControl = c < 0x20 || (c >= 0x7f && c < 0xa0);
                // These are the directional marks, embeddings, overrides and isolates.
                const auto changesDirection = (c >= 0x200e && c <= 0x200f) || (c >= 0x202a && c <= 0x202e)
                                              || (c >= 0x2066 && c <= 0x2069);

                if (! isControl && ! changesDirection)
                    result += c;
            }

            // Trimming after filtering also removes blanks that a dropped character had kept from
            // the edges. The cut counts characters, not bytes.
            return result.trim().substring (0, maxTextLength);
        }

        /** Runs fetch and evaluate on a fetch thread and hands the result over through a future;
        null when no thread could be started, the fetch failed or anything threw. */
        template <typename Result, typename Evaluate>
        std::future<Result> startCheck (NewsFetchThreads& threads, const FeedSource& source, Evaluate evaluate)
        {
            // Held by a shared_ptr because std::function needs a copyable callable and
            // std::promise is only movable.
            auto promise = std::make_shared<std::promise<Result>>();
            auto future = promise->get_future();

            const auto started = threads.launch ([promise, feedUrl = source.getFeedUrl(), evaluate] (NewsFetchThreads::Fetch& fetch) {
                Result result;

                try
                {
                    // On a failed fetch, result keeps its default value, which is null.
                    if (const auto feed = fetchFeed (feedUrl, fetch))
                        result = evaluate (*feed);
                }
                catch (...)
                {
                    // With this, the promise gets exactly one value on every path, so the future
                    // never ends in a broken promise.
                    result = nullptr;
                }

                promise->set_value (std::move (result));
            },
                                                 maxFetchDuration);

            // When launch fails the job never ran, so this is the only set_value. Result must
            // accept nullptr.
            if (! started)
                promise->set_value (nullptr);

            return future;
        }
    }

    //==============================================================================
    std::optional<FeedSource> FeedSource::fromBaseAddress (const juce::String& baseAddress)
    {
        // Length and character checks come before splitting, so every later check sees plain
        // ASCII.
        if (baseAddress.isEmpty() || baseAddress.length() > maxLinkLength || ! isPlainUrlText (baseAddress))
            return std::nullopt;

        const auto split = splitAddress (baseAddress);

        if (! split.has_value())
            return std::nullopt;

        const auto secure = split->scheme == "https";

        // Plain http is allowed only to "localhost" or a "127." address.
        if (! secure && ! (split->scheme == "http" && isLoopbackHost (split->host)))
            return std::nullopt;

        // A base has a path at most: no query, fragment or escapes.
        if (split->rest.containsAnyOf ("?#%"))
            return std::nullopt;

        FeedSource source;
        source.scheme = split->scheme;
        source.host = split->host;
        source.port = split->port;
        source.path = split->rest.trimCharactersAtEnd ("/");
        return source;
    }

    juce::URL FeedSource::getFeedUrl() const
    {
        auto address = scheme + "://" + host;

        if (port != defaultPortFor (scheme))
            address << ":" << port;

        return juce::URL (address + path + feedPath);
    }

    bool FeedSource::isAcceptableLink (const juce::String& link) const
    {
        if (link.isEmpty() || link.length() > maxLinkLength || ! isPlainUrlText (link))
            return false;

        const auto split = splitAddress (link);

        if (! split.has_value())
            return false;

        if (split->rest.isNotEmpty() && ! split->rest.startsWithChar ('/') && ! split->rest.startsWithChar ('?')
            && ! split->rest.startsWithChar ('#'))
            return false;

        // The path is not compared, so any path on the same scheme, host and port passes.
        return split->scheme == scheme && split->host == host && split->port == port;
    }

    //==============================================================================
    std::optional<juce::var> parseFeed (const juce::MemoryBlock& body)
    {
        const auto size = body.getSize();
        const auto* bytes = static_cast<const char*> (body.getData());

        // Empty, oversized, NUL-holding or invalid UTF-8 bodies are rejected before any parsing.
        if (size == 0 || size > maxFeedBytes || std::memchr (bytes, 0, size) != nullptr
            || ! juce::CharPointer_UTF8::isValidString (bytes, (int) size))
            return std::nullopt;

        // The parser recurses once per level; a deep feed would only exhaust the thread's stack.
        const auto openingBrackets = std::count_if (bytes, bytes + size, [] (char c) { return c == '[' || c == '{'; });

        // Brackets inside strings are counted as well, so this count bounds the nesting depth from
        // above.
        if (openingBrackets > maxFeedOpeningBrackets)
            return std::nullopt;

        const auto text = juce::String::fromUTF8 (bytes, (int) size);

        juce::var feed;

        // The root must be an object; entryOf depends on that.
        if (juce::JSON::parse (text, feed).failed() || feed.getDynamicObject() == nullptr)
            return std::nullopt;

        return feed;
    }

    WebsiteState makeWebsiteNewsState (int version, const juce::var& entry, WebsiteNewsType type)
    {
        WebsiteState state;
        state.version = version;
        state.text = plainText (stringField (entry, "text"));
        state.url = stringField (entry, "url");
        state.link = juce::URL (stringField (entry, "Link"));
        state.type = type;
        return state;
    }

    WebsiteNewsInfo evaluateFeed (const juce::var& feed, const FeedSource& source,
                                  int lastNews, int lastProductNews, int lastUpdateNews)
    {
        auto makeItem = [&source] (int version, const juce::var& entry, WebsiteNewsType type) -> WebsiteNewsInfo {
            auto state = makeWebsiteNewsState (version, entry, type);

            // The link is opened in a browser: an item that would open anything else is dropped.
            if (state.url.isNotEmpty() && ! source.isAcceptableLink (state.url))
                return nullptr;

            // A link that fails the check is cleared and the item is kept; an empty link fails it
            // too and stays empty.
            if (! source.isAcceptableLink (state.link.toString (true)))
                state.link = juce::URL();

            return std::make_unique<WebsiteState> (std::move (state));
        };

        // A newer product entry ends the search. If its pluginVersion equals this build's, the
        // result is null and the product line and global entries are not looked at: with
        // lastUpdateNews 3, version 4 and an equal pluginVersion, nothing is shown.
        if (const auto product = entryOf (feed, productEntryName); product.getDynamicObject() != nullptr)
        {
            // A missing or non-integer version falls back to the last one seen, which is not
            // newer, so the next entry is tried.
            const auto version = intField (product, "version").value_or (lastUpdateNews);

            if (version > lastUpdateNews)
            {
                // A missing pluginVersion reads as empty, so it also counts as different.
                if (stringField (product, "pluginVersion") != JucePlugin_VersionString)
                    return makeItem (version, product, WebsiteNewsType::update);

                return nullptr;
            }
        }

        if (const auto productLine = entryOf (feed, productLineEntryName); productLine.getDynamicObject() != nullptr)
        {
            const auto version = intField (productLine, "version").value_or (lastProductNews);

            if (version > lastProductNews)
                return makeItem (version, productLine, WebsiteNewsType::productLine);
        }

        if (const auto global = entryOf (feed, globalEntryName); global.getDynamicObject() != nullptr)
        {
            const auto version = intField (global, "version").value_or (lastNews);

            if (version > lastNews)
                return makeItem (version, global, WebsiteNewsType::global);
        }

        return nullptr;
    }

    InitWebsiteNewsInfo evaluateInitVersions (const juce::var& feed)
    {
        auto versionOf = [&feed] (const juce::String& name) {
            // A missing entry or version reads as 0.
            return intField (entryOf (feed, name), "version").value_or (0);
        };

        auto versions = std::make_unique<InitVersions>();
        versions->global = versionOf (globalEntryName);
        versions->productLine = versionOf (productLineEntryName);
        versions->product = versionOf (productEntryName);
        return versions;
    }

    //==============================================================================
    std::optional<juce::var> fetchFeed (const juce::URL& feedUrl, NewsFetchThreads::Fetch& fetch)
    {
        juce::WebInputStream stream (feedUrl, false);
        // With no redirects, the request cannot leave the host that fromBaseAddress checked.
        stream.withConnectionTimeout (connectionTimeoutMs).withNumRedirectsToFollow (0);

        // Attached before connecting, so a cancel can also end the connect.
        if (! fetch.attach (stream))
            return std::nullopt;

        // Declared after the stream, so the guard is destroyed first and detaches before the
        // stream is destroyed on every return path.
        const juce::ScopeGuard detach { [&fetch] { fetch.detach(); } };

        // A cancelled connect can still return, so the stop flag is checked again after it.
        if (! stream.connect (nullptr) || fetch.shouldStop() || stream.getStatusCode() != 200)
            return std::nullopt;

        // An unknown length reads as -1 and passes; the read loop enforces the cap instead.
        if (stream.getTotalLength() > (juce::int64) maxFeedBytes)
            return std::nullopt;

        juce::MemoryBlock body;
        char chunk[512];

        while (! stream.isExhausted())
        {
            if (fetch.shouldStop())
                return std::nullopt;

            const auto got = stream.read (chunk, (int) sizeof (chunk));

            if (got <= 0)
                break;

            body.append (chunk, (size_t) got);

            // Checked after each append, so the body holds at most maxFeedBytes + 511 bytes when
            // it is rejected.
            if (body.getSize() > maxFeedBytes)
                return std::nullopt;
        }

        // A read ended by a cancel can look like the end of the stream, so the stop flag is
        // checked again.
        if (stream.isError() || fetch.shouldStop())
            return std::nullopt;

        return parseFeed (body);
    }

    //==============================================================================
    std::future<WebsiteNewsInfo> checkForWebsiteNews (NewsFetchThreads& threads, const FeedSource& source,
                                                      int lastNews, int lastProductNews, int lastUpdateNews)
    {
        // The source is captured by copy because the fetch thread may outlive the caller's
        // FeedSource.
        return startCheck<WebsiteNewsInfo> (threads, source, [source, lastNews, lastProductNews, lastUpdateNews] (const juce::var& feed) {
            return evaluateFeed (feed, source, lastNews, lastProductNews, lastUpdateNews);
        });
    }

    std::future<InitWebsiteNewsInfo> checkForWebsiteNewsInitVersions (NewsFetchThreads& threads, const FeedSource& source)
    {
        return startCheck<InitWebsiteNewsInfo> (threads, source, [] (const juce::var& feed) {
            return evaluateInitVersions (feed);
        });
    }
}
