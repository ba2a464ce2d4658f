/*
 * Keeps the seen news versions in the settings and runs one background check per processor. Update
 * notices are kept in this product's settings store, while product-line and global news are kept
 * in the maker-wide store; seenVersionKey holds that mapping, and every read and write goes
 * through it. The constructor turns the configured base address into a FeedSource.
 * checkForNewProductsOnWebsite then starts either a full check or a first-run check, and each of
 * the two get methods takes its check's result once it is ready.
 */
#include "framework/news/WebsiteNewsGetter.h"

#include "framework/state/GlobalSettingsManager.h"
#include "framework/state/SettingsManager.h"

#include <juce_audio_processors/utilities/juce_PluginDescriptionScope.h>

namespace WebsiteNewsSettings
{
    namespace
    {
        // Holds references, not copies, so one is used only within the call that made it.
        struct KeyAndStore
        {
            const juce::String& key;
            SettingsStore& store;
        };

        // Every value reaches a return: global breaks out of the switch to the last return, as
        // would any value outside the enum.
        KeyAndStore seenVersionKey (WebsiteNewsType type)
        {
            switch (type)
            {
                case WebsiteNewsType::update:
                    return { lastUpdateNewsKey, *SettingsManager::getInstance() };
                case WebsiteNewsType::productLine:
                    return { lastProductNewsKey, *GlobalSettingsManager::getInstance() };
                case WebsiteNewsType::global:
                    break;
            }

            return { lastNewsKey, *GlobalSettingsManager::getInstance() };
        }
    }

    juce::String getFeedBaseAddress()
    {
        // Trimmed, so a setting of only spaces counts as unset and the maker's site is used.
        const auto configured = GlobalSettingsManager::getInstance()->getStringSettingFor (feedAddressKey).trim();
        return configured.isNotEmpty() ? configured : WebsiteNews::defaultFeedBaseAddress;
    }

    // The product version goes under the update key, into this product's own store.
    void recordFirstRunVersions (const WebsiteNews::InitVersions& versions)
    {
        storeSeenVersion (WebsiteNewsType::global, versions.global);
        storeSeenVersion (WebsiteNewsType::productLine, versions.productLine);
        storeSeenVersion (WebsiteNewsType::update, versions.product);
    }

    // Tests whether the key exists, not its value: a stored 0 still counts as seen.
    bool hasSeenVersion (WebsiteNewsType type)
    {
        const auto target = seenVersionKey (type);
        return target.store.settingExists (target.key);
    }

    void storeSeenVersion (WebsiteNewsType type, int version)
    {
        const auto target = seenVersionKey (type);
        target.store.setIntSetting (target.key, version);
    }
}

//==============================================================================
WebsiteNewsGetter::WebsiteNewsGetter()
{
    // A processor that only describes the plug-in (made at build time, on the builder's
    // machine) reads no settings and fetches nothing: it has no feed.
    if (juce::PluginDescriptionScope::isActive())
        return;

    // An address that is refused leaves feedSource empty and feedUrl default, and then no check is
    // ever started.
    feedSource = WebsiteNews::FeedSource::fromBaseAddress (WebsiteNewsSettings::getFeedBaseAddress());

    if (feedSource.has_value())
        feedUrl = feedSource->getFeedUrl();
}

WebsiteNewsGetter::~WebsiteNewsGetter() = default;

void WebsiteNewsGetter::checkForNewProductsOnWebsite()
{
    // A refused feed address (not https, or not a plain address) fetches nothing.
    if (! feedSource.has_value() || websiteNewsFuture.valid() || initNewsFuture.valid())
        return;

    using namespace WebsiteNewsSettings;
    auto& global = *GlobalSettingsManager::getInstance();
    auto& product = *SettingsManager::getInstance();

    // A full check runs only when all three keys exist. If this product's key is missing but the
    // maker-wide keys are set, the first-run check runs, and recording its result overwrites all
    // three keys.
    if (global.settingExists (lastNewsKey) && global.settingExists (lastProductNewsKey)
        && product.settingExists (lastUpdateNewsKey))
    {
        // The stored versions are read here and passed by value, so the fetch thread never touches
        // the settings.
        websiteNewsFuture = WebsiteNews::checkForWebsiteNews (*fetchThreads, *feedSource,
                                                              global.getIntSettingFor (lastNewsKey),
                                                              global.getIntSettingFor (lastProductNewsKey),
                                                              product.getIntSettingFor (lastUpdateNewsKey));
    }
    else
    {
        initNewsFuture = WebsiteNews::checkForWebsiteNewsInitVersions (*fetchThreads, *feedSource);
    }
}

namespace
{
    // Waits for the future and takes its result: null when no check is pending or the result is
    // not ready in time, and in that case the future stays valid for a later call.
    template <typename Result>
    Result takeWhenReady (std::future<Result>& future, int timeoutMs)
    {
        if (! future.valid())
            return nullptr;

        // A negative timeout is clamped to 0, so -5 means one check with no wait.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (juce::jmax (0, timeoutMs));

        if (future.wait_until (deadline) != std::future_status::ready)
            return nullptr;

        // get() consumes the future, so the matching hasPending method returns false afterwards.
        return future.get();
    }
}

WebsiteNews::InitWebsiteNewsInfo WebsiteNewsGetter::getInitWebsiteNews (int timeoutMs)
{
    return takeWhenReady (initNewsFuture, timeoutMs);
}

WebsiteNews::WebsiteNewsInfo WebsiteNewsGetter::getWebsiteNews (int timeoutMs)
{
    return takeWhenReady (websiteNewsFuture, timeoutMs);
}
