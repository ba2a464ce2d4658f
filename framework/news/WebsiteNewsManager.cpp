/*
 * Collects the getter's results on the message thread in two steps: first the first-run versions,
 * then the news item. Each step has its own deadline. poll re-arms the timer while the result is
 * still pending and the deadline has not passed; otherwise it moves on. A first-run result is only
 * recorded. A news item is recorded on its first sighting and shown after that.
 * setWebsiteNewsChecked then stores the version that was shown and hides the notification.
 */
#include "framework/news/WebsiteNewsManager.h"

#include "framework/news/WebsiteNewsGetter.h"

WebsiteNewsManager::WebsiteNewsManager (WebsiteNewsGetter* getter)
    : websiteNewsGetter (getter)
{
}

WebsiteNewsManager::~WebsiteNewsManager()
{
    stopTimer();
}

void WebsiteNewsManager::checkWebsiteNewsAsync (std::shared_ptr<WebsiteNewsManager>& manager)
{
    // The weak pointer makes sure that a manager destroyed before the delay ends is never called.
    juce::Timer::callAfterDelay (collectionDelayMs, [weak = std::weak_ptr<WebsiteNewsManager> (manager)] {
        if (const auto alive = weak.lock())
            alive->collectWebsiteNews();
    });
}

// Stores the version that showOrRecord kept for this type.
void WebsiteNewsManager::setWebsiteNewsChecked (WebsiteNewsType type)
{
    switch (type)
    {
        case WebsiteNewsType::update:
            WebsiteNewsSettings::storeSeenVersion (type, updateVersion);
            break;
        case WebsiteNewsType::productLine:
            WebsiteNewsSettings::storeSeenVersion (type, productLineNewsVersion);
            break;
        case WebsiteNewsType::global:
            WebsiteNewsSettings::storeSeenVersion (type, globalNewsVersion);
            break;
    }

    setNotificationVisible (false);
}

void WebsiteNewsManager::collectWebsiteNews()
{
    if (websiteNewsGetter == nullptr || isCollecting())
        return;

    // This always starts with the first-run step. If no first-run check is pending, that step ends
    // at once and the news step runs in the same call.
    beginStep (Step::firstRunVersions);
    poll();
}

void WebsiteNewsManager::timerCallback()
{
    poll();
}

void WebsiteNewsManager::beginStep (Step next)
{
    step = next;
    deadline = currentTimeMs() + resultDeadlineMs;
}

void WebsiteNewsManager::poll()
{
    if (step == Step::firstRunVersions)
    {
        // A zero wait, so the message thread never blocks.
        if (const auto versions = websiteNewsGetter->getInitWebsiteNews (0))
        {
            // Nothing is shown on a first run.
            WebsiteNewsSettings::recordFirstRunVersions (*versions);
        }
        else if (websiteNewsGetter->hasPendingInitNews() && currentTimeMs() < deadline)
        {
            // The timer calls poll again, and step keeps track of where it was.
            startTimer (pollIntervalMs);
            return;
        }

        // This is reached on a result, on a check that ended with nothing, or when the deadline
        // has passed.
        beginStep (Step::newsItem);
    }

    if (step == Step::newsItem)
    {
        if (const auto item = websiteNewsGetter->getWebsiteNews (0))
        {
            showOrRecord (*item);
        }
        else if (websiteNewsGetter->hasPendingWebsiteNews() && currentTimeMs() < deadline)
        {
            startTimer (pollIntervalMs);
            return;
        }
    }

    // Taken, or left pending for the next editor.
    step = Step::idle;
    stopTimer();
}

void WebsiteNewsManager::showOrRecord (const WebsiteNews::WebsiteState& item)
{
    // The first item of a type is only recorded, never shown.
    if (! WebsiteNewsSettings::hasSeenVersion (item.type))
    {
        WebsiteNewsSettings::storeSeenVersion (item.type, item.version);
        return;
    }

    // The address is opened in a browser: only one that the feed's own link rule accepts.
    const auto& source = websiteNewsGetter->getFeedSource();
    // A link that is rejected, or a feed with no source, falls back to homePage.
    const auto address = source.has_value() && source->isAcceptableLink (item.url) ? item.url : homePage;

    setNotificationType (item.type);
    setNotificationURL (address);
    setNotificationText (item.type == WebsiteNewsType::update ? updateText : item.text);

    // The version is kept so that setWebsiteNewsChecked can store it later.
    switch (item.type)
    {
        case WebsiteNewsType::update:
            updateVersion = item.version;
            break;
        case WebsiteNewsType::productLine:
            productLineNewsVersion = item.version;
            break;
        case WebsiteNewsType::global:
            globalNewsVersion = item.version;
            break;
    }

    setNotificationVisible (true);
}
