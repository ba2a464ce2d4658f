#pragma once

#include <juce_events/juce_events.h>

#include "framework/news/WebsiteNews.h"

#include <functional>
#include <memory>

class WebsiteNewsGetter;

/** The editor's side of the news: collects the result of the fetch the processor started,
    records the versions of a first run, and hands an unseen item to the notification strip
    through the four callbacks the editor installs. The strip's link and DISMISS mark the
    item as seen (setWebsiteNewsChecked).

    The collection starts 500 ms after the editor opens and never blocks: the getter is
    asked with a zero wait, on a short timer, until its result has arrived or 2000 ms have
    passed since the collection (first-run versions) or since the first-run step ended (the
    item). A result that is not ready by then stays in the getter for the next editor.

    The editor holds the manager through a std::shared_ptr; the scheduled start holds only a
    weak one, so it does nothing once the editor has gone. Message thread only. */
class WebsiteNewsManager : private juce::Timer
{
public:
    explicit WebsiteNewsManager (WebsiteNewsGetter* getter);
    ~WebsiteNewsManager() override;

    /** Schedules the collection 500 ms from now, for as long as the manager lives. */
    static void checkWebsiteNewsAsync (std::shared_ptr<WebsiteNewsManager>& manager);

    /** Records the item shown as seen under its type's key, then hides the strip. */
    void setWebsiteNewsChecked (WebsiteNewsType type);

    /** The scheduled step: takes what has arrived and, while a result is still due, keeps
        looking on the timer. */
    void collectWebsiteNews();

    /** True from the collection until its results have been taken or given up. */
    bool isCollecting() const noexcept { return step != Step::idle; }

    /** One look at the getter, as the timer takes it. */
    void timerCallback() override;

    std::function<void (bool)> setNotificationVisible = [] (bool) {};
    std::function<void (juce::String)> setNotificationURL = [] (juce::String) {};
    std::function<void (juce::String)> setNotificationText = [] (juce::String) {};
    std::function<void (WebsiteNewsType)> setNotificationType = [] (WebsiteNewsType) {};

    /** Versions of the items being shown, by type. */
    int globalNewsVersion = 1;
    int productLineNewsVersion = 1;
    int updateVersion = 1;

    /** A steady clock in milliseconds for the deadlines; replaceable for tests. */
    std::function<double()> currentTimeMs = [] { return juce::Time::getMillisecondCounterHiRes(); };

    static constexpr int collectionDelayMs = 500;
    static constexpr int resultDeadlineMs = 2000;
    static constexpr int pollIntervalMs = 50;

    /** The text shown for an update. */
    static inline const juce::String updateText { "Update available!" };

    /** The maker's home page: what the strip links to when an item names no address. */
    static inline const juce::String homePage { WebsiteNews::defaultFeedBaseAddress };

private:
    enum class Step {
        idle,
        firstRunVersions,
        newsItem
    };

    void poll();
    void beginStep (Step next);
    void showOrRecord (const WebsiteNews::WebsiteState& item);

    WebsiteNewsGetter* websiteNewsGetter;
    Step step = Step::idle;
    double deadline = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WebsiteNewsManager)
};
