/*
 * Runs WebsiteNewsManager, the WebsiteNewsPopup strip and the getter together against a
 * LocalFeedServer, through the Processor and NewsEditor test helpers. A collection starts with
 * collectWebsiteNews, or with checkWebsiteNewsAsync after collectionDelayMs. Each timerCallback
 * then asks the getter for a result until one arrives or resultDeadlineMs has passed on the
 * manager's currentTimeMs clock, which the tests freeze so that only the time they add counts.
 * Seen versions live in the global and product settings, which SetUp and TearDown clear.
 * Dismissing the strip or following its link records the shown item's version as seen.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/framework/state/StateTestSupport.h"
#include "tests/framework/news/LocalFeedServer.h"
#include "tests/framework/news/NewsSettingsSupport.h"
#include "product/PluginProcessor.h"
#include "tests/framework/gui/overlays/TunerNewsTestSupport.h"
#include "framework/news/WebsiteNewsGetter.h"

using namespace guitest;
using namespace newstest;
using namespace tunernewstest;
using namespace WebsiteNewsSettings;

namespace
{
    // Runs before and after every test, so no test inherits another's seen versions or feed
    // address.
    void forgetNewsSettings()
    {
        forgetSeenVersions();
        global().removeSetting (feedAddressKey);
    }

    /** Freezes the manager's clock, so only an arrived result ends a collection. */
    void freezeClock (WebsiteNewsManager& manager, double& now)
    {
        // The clock reads the caller's variable by reference, so the test moves time by changing
        // now. The variable must therefore outlive every timerCallback made with this clock.
        manager.currentTimeMs = [&now] { return now; };
    }

    /** Looks at the getter on the manager's timer, with the message loop running in between,
        until the collection has ended; the cap only keeps a broken fetch from hanging. */
    void finishCollection (WebsiteNewsManager& manager)
    {
        // The predicate both advances the collection and reports whether it has ended, so each
        // look at the getter is followed by a check.
        guitest::runUntil ([&manager] {
            manager.timerCallback();
            return ! manager.isCollecting();
        });

        // runUntil may give up at its cap; this assertion turns that into a failure.
        ASSERT_FALSE (manager.isCollecting());
    }

    /** The whole collection of one editor, from the scheduled step on, with a frozen clock. */
    void collect (NewsEditor& editor)
    {
        // A clock stuck at 0 never reaches resultDeadlineMs, and unlike freezeClock it needs no
        // variable that has to outlive the manager.
        editor.manager->currentTimeMs = [] { return 0.0; };
        editor.manager->collectWebsiteNews();
        finishCollection (*editor.manager);
    }

    /** A getter that records every wait it is asked for. */
    struct WaitRecordingGetter : WebsiteNewsGetter
    {
        // Records each timeout and then forwards to the real getter, so behaviour is unchanged and
        // waits lists every timeout in call order.
        WebsiteNews::InitWebsiteNewsInfo getInitWebsiteNews (int timeoutMs) override
        {
            waits.push_back (timeoutMs);
            return WebsiteNewsGetter::getInitWebsiteNews (timeoutMs);
        }

        WebsiteNews::WebsiteNewsInfo getWebsiteNews (int timeoutMs) override
        {
            waits.push_back (timeoutMs);
            return WebsiteNewsGetter::getWebsiteNews (timeoutMs);
        }

        std::vector<int> waits;
    };

    // Its versions (global 11, group 5, product 7) are the ones rememberVersions (11, 5, 7) marks
    // as seen. After a first run stores them, a full check against this feed finds nothing newer.
    const auto feedWithVersions = juce::String (R"({"Morvalden": {"version": 7, "pluginVersion": "0.9.5"},
                                                    "group_TolveSeries": {"version": 5}, "Global": {"version": 11}})");
}

class WebsiteNewsManagerTest : public testing::Test
{
protected:
    LocalFeedServer server;

    void SetUp() override
    {
        ASSERT_TRUE (server.isListening());
        // Stops the test unless the settings file lies inside the private home that the state test
        // support sets up, because these tests write and remove real settings.
        ASSERT_TRUE (statetest::isInsidePrivateHome (global().getSettingsFile()));
        forgetNewsSettings();
        global().setStringSetting (feedAddressKey, server.getBaseAddress());
    }

    void TearDown() override { forgetNewsSettings(); }

    juce::String address (const juce::String& path) const { return server.getBaseAddress() + path; }

    /** A feed of its own that holds its answer until released: the feed's versions for a
        first run (no versions seen), else a global item "Hello" (versions seen). */
    std::unique_ptr<LocalFeedServer> startHeldFeed (bool firstRun)
    {
        // Clears the settings first, so a first run really has nothing seen; a full check then has
        // 11 seen, which the item's 12 beats.
        forgetNewsSettings();

        if (! firstRun)
            rememberVersions (11, 5, 7);

        auto feed = std::make_unique<LocalFeedServer>();
        // Points the address setting at the new server, so checks started from here on go to it
        // rather than to the fixture's server.
        global().setStringSetting (feedAddressKey, feed->getBaseAddress());
        // held = true keeps the answer back until releaseHeldReplies, so the test alone decides
        // when a result can exist.
        feed->setReply ({ .body = firstRun ? feedWithVersions : globalItem (12, "Hello", "/hello", feed->getBaseAddress()),
                          .held = true });
        return feed;
    }

    /** A feed with a global item linking to path on the site of base (this fixture's server
        unless given). */
    juce::String globalItem (int version, const juce::String& text, const juce::String& path, juce::String base = {}) const
    {
        if (base.isEmpty())
            base = server.getBaseAddress();

        // For example, globalItem (12, "Hello", "/hello") gives {"Global": {"version": 12, "text":
        // "Hello", "url": "<base>/hello"}}. Text is inserted without escaping, so it must not
        // contain quotes or backslashes.
        return R"({"Global": {"version": )" + juce::String (version) + R"(, "text": ")" + text + R"(", "url": ")" + base + path + R"("}})";
    }
};

// With no versions seen the collection is a first run: it stores 11, 5 and 7 under their keys,
// keeps the strip hidden and opens nothing.
TEST_F (WebsiteNewsManagerTest, AFirstRunStoresTheFeedsVersionsAndShowsNothing)
{
    server.setReply ({ .body = feedWithVersions });
    Processor p;
    NewsEditor editor (p.websiteNewsGetter);
    collect (editor);

    EXPECT_EQ (global().getIntSettingFor ("last_news_checked"), 11);
    EXPECT_EQ (global().getIntSettingFor ("group_TolveSeries_last_product_news_checked"), 5);
    EXPECT_EQ (product().getIntSettingFor ("last_update_news_checked"), 7);
    EXPECT_FALSE (editor.strip.isVisible());
    EXPECT_TRUE (editor.opened.isEmpty());
}

// Version 12 beats the seen 11 or 5. The strip shows the item's text and url, but the setting
// keeps the old version until dismiss writes 12; after that the next processor's collection has
// nothing to show.
TEST_F (WebsiteNewsManagerTest, AnUnseenItemShowsTheStripUntilItIsDismissed)
{
    struct Case
    {
        const char* entry;
        // A reference member, bound to the settings key constants, which outlive the array.
        const juce::String& key;
        WebsiteNewsType type;
    };
    const Case cases[] = {
        { "Global", lastNewsKey, WebsiteNewsType::global },
        { "group_TolveSeries", lastProductNewsKey, WebsiteNewsType::productLine },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.entry);
        rememberVersions (11, 5, 7);
        const auto seenBefore = c.type == WebsiteNewsType::global ? 11 : 5;
        server.setReply ({ .body = "{\"" + juce::String (c.entry) + R"(": {"version": 12, "text": "New cabinet pack out now", "url": ")"
                                   + address ("/news/cabinets") + "\"}}" });

        {
            Processor p;
            NewsEditor editor (p.websiteNewsGetter);
            collect (editor);

            ASSERT_TRUE (editor.strip.isVisible());
            EXPECT_EQ (editor.strip.linkButton.linkText, "New cabinet pack out now");
            EXPECT_EQ (editor.strip.url, address ("/news/cabinets"));
            EXPECT_EQ (editor.strip.type, c.type);
            EXPECT_EQ (global().getIntSettingFor (c.key), seenBefore); // shown, not yet seen

            // The maroon strip along the bottom.
            const auto image = snapshot (editor);
            // A point 2 px above the editor's bottom lies in the strip. A point 2 px above the
            // strip's top (3.5 % of the 706 px height) lies in the editor background.
            EXPECT_TRUE (rgbNear (pixel (image, 625.0f, 706.0f - 2.0f), juce::Colours::maroon));
            EXPECT_TRUE (rgbNear (pixel (image, 625.0f, 706.0f - 0.035f * 706.0f - 2.0f), editorBackground));

            click (editor.strip.dismissButton, leftButton);
            EXPECT_FALSE (editor.strip.isVisible());
            EXPECT_TRUE (editor.opened.isEmpty());
            EXPECT_EQ (global().getIntSettingFor (c.key), 12);
        }

        // The next processor's check knows the item.
        Processor next;
        NewsEditor editor (next.websiteNewsGetter);
        collect (editor);
        EXPECT_FALSE (editor.strip.isVisible());
    }
}

// The newer update outranks the newer global item. Its caption is always "Update available!", and
// its link opens the url field, or homePage without one. Clicking hides the strip and records 8
// under the product's update key only, leaving 11 and 5 untouched.
TEST_F (WebsiteNewsManagerTest, AnUpdateShowsUpdateAvailableAndItsLinkOpensTheItemsAddress)
{
    struct Case
    {
        const char* what;
        juce::String urlField;
        juce::String opened;
    };
    const Case cases[] = {
        { "an address on the feed's site", R"(, "url": ")" + address ("/download?product=morvalden") + "\"",
          address ("/download?product=morvalden") },
        { "no address: the maker's home page", "", WebsiteNewsManager::homePage },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        rememberVersions (11, 5, 7);
        server.setReply ({ .body = R"({"Morvalden": {"version": 8, "pluginVersion": "1.0.0", "text": "ignored")" + c.urlField
                                   + R"(}, "Global": {"version": 12, "text": "Not now"}})" });

        Processor p;
        NewsEditor editor (p.websiteNewsGetter);
        collect (editor);

        ASSERT_TRUE (editor.strip.isVisible());
        EXPECT_EQ (editor.strip.linkButton.linkText, "Update available!");
        EXPECT_EQ (editor.strip.type, WebsiteNewsType::update);

        click (editor.strip.linkButton, leftButton);
        EXPECT_EQ (editor.opened, juce::StringArray { c.opened });
        EXPECT_FALSE (editor.strip.isVisible());
        EXPECT_EQ (product().getIntSettingFor (lastUpdateNewsKey), 8);
        EXPECT_EQ (global().getIntSettingFor (lastNewsKey), 11);
        EXPECT_EQ (global().getIntSettingFor (lastProductNewsKey), 5);
    }
}

TEST_F (WebsiteNewsManagerTest, AnItemWhoseKeyHasGoneIsRecordedWithoutBeingShown)
{
    rememberVersions (11, 5, 7);
    server.setReply ({ .body = globalItem (12, "Hello", "/hello") });
    Processor p;

    // Another instance's settings lost the key after this processor's check started.
    global().removeSetting (lastNewsKey);

    NewsEditor editor (p.websiteNewsGetter);
    collect (editor);
    EXPECT_FALSE (editor.strip.isVisible());
    EXPECT_EQ (global().getIntSettingFor (lastNewsKey), 12);
}

// For both check kinds, twenty looks 50 ms of frozen time apart (1000 ms in all) stay short of the
// result deadline while the feed is held. Once the answer is released and collected, every
// recorded wait must be 0.
TEST_F (WebsiteNewsManagerTest, TheGetterIsOnlyAskedWithAZeroWaitWhileTheFeedIsSlow)
{
    for (const auto firstRun : { true, false })
    {
        SCOPED_TRACE (firstRun ? "first run" : "full check");
        const auto feed = startHeldFeed (firstRun);
        auto& slow = *feed;

        WaitRecordingGetter getter;
        getter.checkForNewProductsOnWebsite();
        NewsEditor editor (getter);
        double now = 0.0;
        freezeClock (*editor.manager, now);
        editor.manager->collectWebsiteNews();

        // While the feed holds its answer, each look returns at once with nothing.
        for (int i = 0; i < 20; ++i)
        {
            editor.manager->timerCallback();
            now += 50.0;
        }

        EXPECT_TRUE (editor.manager->isCollecting());
        EXPECT_FALSE (editor.strip.isVisible());

        slow.releaseHeldReplies();
        finishCollection (*editor.manager);

        if (firstRun)
        {
            EXPECT_EQ (global().getIntSettingFor (lastNewsKey), 11);
        }
        else
        {
            EXPECT_TRUE (editor.strip.isVisible());
        }

        ASSERT_FALSE (getter.waits.empty());
        // The count of zero waits must equal the number of waits, so no look asked the getter to
        // block.
        EXPECT_EQ (std::count (getter.waits.begin(), getter.waits.end(), 0), (long) getter.waits.size());
    }
}

// checkWebsiteNewsAsync schedules the collection collectionDelayMs ahead, and the first editor is
// gone before then. Running timers 100 ms past the delay lets that step fire; the seen version
// staying at 11 shows it took nothing, so the result waits for the next editor.
TEST_F (WebsiteNewsManagerTest, AManagerGoneWithin500msDoesNothingAndLeavesTheResultForTheNextEditor)
{
    rememberVersions (11, 5, 7);
    server.setReply ({ .body = globalItem (12, "Hello", "/hello") });
    Processor p;

    {
        NewsEditor closedEarly (p.websiteNewsGetter);
        WebsiteNewsManager::checkWebsiteNewsAsync (closedEarly.manager);
    }

    runTimersDueWithin (WebsiteNewsManager::collectionDelayMs + 100);
    EXPECT_EQ (global().getIntSettingFor (lastNewsKey), 11);

    // The next editor's scheduled collection finds the item.
    NewsEditor editor (p.websiteNewsGetter);
    double now = 0.0;
    freezeClock (*editor.manager, now);
    WebsiteNewsManager::checkWebsiteNewsAsync (editor.manager);
    // Scheduled but not yet started: collecting begins only when the delayed step runs.
    EXPECT_FALSE (editor.manager->isCollecting());

    runTimersDueWithin (WebsiteNewsManager::collectionDelayMs + 100);
    finishCollection (*editor.manager);
    EXPECT_TRUE (editor.strip.isVisible());
    EXPECT_EQ (editor.strip.linkButton.linkText, "Hello");
}

// With the clock frozen at 1000 ms, one millisecond short of resultDeadlineMs the collection still
// runs, and at exactly the deadline it stops with nothing shown. The result stays pending in the
// processor's getter, and after release the next editor's collection picks it up.
TEST_F (WebsiteNewsManagerTest, AResultLaterThanTheDeadlineIsShownOnlyByTheNextEditor)
{
    for (const auto firstRun : { true, false })
    {
        SCOPED_TRACE (firstRun ? "first run" : "full check");
        const auto feed = startHeldFeed (firstRun);
        auto& slow = *feed;
        Processor p;

        {
            NewsEditor editor (p.websiteNewsGetter);
            double now = 1000.0;
            freezeClock (*editor.manager, now);
            editor.manager->collectWebsiteNews();

            now += WebsiteNewsManager::resultDeadlineMs - 1;
            editor.manager->timerCallback();
            EXPECT_TRUE (editor.manager->isCollecting());

            now += 1;
            editor.manager->timerCallback();
            EXPECT_FALSE (editor.manager->isCollecting());
            EXPECT_FALSE (editor.strip.isVisible());
        }

        if (firstRun)
        {
            // A first run that ran out of time stores nothing, so the key does not exist yet.
            EXPECT_FALSE (global().settingExists (lastNewsKey));
        }
        else
        {
            EXPECT_EQ (global().getIntSettingFor (lastNewsKey), 11);
        }

        // Checks either flag, because a first run and a full check leave their result in different
        // pending slots.
        EXPECT_TRUE (p.websiteNewsGetter.hasPendingInitNews() || p.websiteNewsGetter.hasPendingWebsiteNews());

        slow.releaseHeldReplies();
        NewsEditor next (p.websiteNewsGetter);
        collect (next);

        if (firstRun)
        {
            EXPECT_EQ (global().getIntSettingFor (lastNewsKey), 11);
            EXPECT_EQ (product().getIntSettingFor (lastUpdateNewsKey), 7);
        }
        else
        {
            EXPECT_TRUE (next.strip.isVisible());
            EXPECT_EQ (next.strip.linkButton.linkText, "Hello");
        }
    }
}

TEST (WebsiteNewsPopup, LaysOutItsLinkAndDismissAndPaintsItsColour)
{
    // With H = 0.035 × 706 = 24.71, the layout works out to c ≈ 24.22, m ≈ 17.30 and d ≈ 20.58.
    // This puts the link at x ≈ 7.41 and makes it 1250 − 7.41 − 51.89 − dw wide.
    StandInEditor editor (1250, 706, editorBackground);
    WebsiteNewsPopup strip;
    editor.addAndMakeVisible (strip);
    placeNewsStrip (strip, editor);

    EXPECT_EQ (strip.getName(), "Website News Popup");
    EXPECT_EQ (strip.linkButton.getName(), "link button");
    EXPECT_EQ (strip.linkButton.linkText, "Check out other plugins!");
    EXPECT_EQ (strip.linkButton.linkJustification, juce::Justification::centredLeft);
    EXPECT_EQ (strip.dismissButton.getName(), "dismiss button");
    EXPECT_EQ (strip.dismissButton.linkText, "D I S M I S S      X");
    EXPECT_EQ (strip.dismissButton.linkJustification, juce::Justification::centredRight);
    EXPECT_EQ (strip.url, WebsiteNewsManager::homePage);
    EXPECT_EQ (strip.type, WebsiteNewsType::global);

    // The strip is 24.71 high: c = 0.98 H, m = 0.7 H, d = 0.85 c.
    const auto H = 0.035f * 706.0f, W = 1250.0f;
    const auto c = 0.98f * H, m = 0.7f * H, d = 0.85f * c;

    auto floatBounds = [&] (const VanticHyperLinkButton& b) {
        // Each button keeps integer bounds plus a float offset and size; adding them gives the
        // fractional rectangle the layout computed.
        return juce::Rectangle<float> (b.getX() + b.offsetFloat.x, b.getY() + b.offsetFloat.y, b.widthFloat, b.heightFloat);
    };

    // DISMISS is as wide as its whole caption needs (drawn at 0.6 d between 0.4 d margins),
    // and never narrower than 4.5 d; the link takes the rest.
    const auto link = floatBounds (strip.linkButton), dismiss = floatBounds (strip.dismissButton);
    const auto y = strip.offsetFloat.y;
    const auto dw = dismiss.getWidth();
    EXPECT_GE (dw, 4.5f * d);
    EXPECT_NEAR (link.getX(), 0.3f * H, 1.0e-3f);
    EXPECT_NEAR (link.getWidth(), W - 0.3f * H - m - dw - 2.0f * m, 1.0e-3f);
    EXPECT_NEAR (link.getHeight(), c, 1.0e-3f);
    EXPECT_NEAR (link.getCentreY(), y + 0.5f * H, 1.0e-3f);
    EXPECT_NEAR (dismiss.getX(), W - m - dw, 1.0e-3f);
    EXPECT_NEAR (dismiss.getHeight(), d, 1.0e-3f);
    EXPECT_NEAR (dismiss.getCentreY(), y + 0.5f * H, 1.0e-3f);

    // Its colour, with rounded corners.
    const auto image = snapshot (strip);
    // Row 1 near the middle is inside the strip's fill, while pixel (0, 0) lies outside the
    // rounded corner and so stays transparent.
    EXPECT_EQ (image.getPixelAt (600, 1).getARGB(), 0xff2d2d2du);
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
}

TEST (WebsiteNewsPopup, DismissShowsItsWholeCaptionAtEveryEditorSize)
{
    // The caption is wider than the 3.7 d a 4.5 d button leaves it, so it used to be drawn
    // cut short ("D I S M I S S..."); its button now grows to fit it.
    juce::SharedResourcePointer<VanticFonts> fonts;

    // Each height gets a width of height / 0.565 (565 gives 1000), keeping roughly the 1250 × 706
    // shape. The caption, measured at 0.6 d, must be wider than 3.7 d and still fit the button's
    // width minus its two 0.4 d margins.
    for (const auto editorHeight : { 565, 706, 904, 2260 })
    {
        SCOPED_TRACE (editorHeight);
        StandInEditor editor ((int) ((float) editorHeight / 0.565f), editorHeight, editorBackground);
        WebsiteNewsPopup strip;
        editor.addAndMakeVisible (strip);
        placeNewsStrip (strip, editor);

        const auto d = strip.dismissButton.heightFloat;
        const auto font = fonts->slot (VanticFonts::latoLight).withHeight (0.6f * d);
        const auto caption = juce::GlyphArrangement::getStringWidth (font, strip.dismissButton.linkText);
        EXPECT_GT (caption, 3.7f * d);
        EXPECT_LE (caption, strip.dismissButton.widthFloat - 0.8f * d) << "the text is shortened when it is wider than its area";
    }
}

TEST (WebsiteNewsPopup, TheLinkOpensItsAddressAndDismissHidesTheStrip)
{
    StandInEditor editor (1250, 706, editorBackground);
    WebsiteNewsPopup strip;
    editor.addAndMakeVisible (strip);
    placeNewsStrip (strip, editor);

    juce::StringArray opened;
    std::vector<WebsiteNewsType> checked;
    // The link opens nothing here: the stub records each address and reports success.
    strip.openLink = [&] (const juce::String& a) { opened.add (a); return true; };
    strip.setNewsChecked = [&] (WebsiteNewsType t) { checked.push_back (t); };
    strip.url = "https://www.vantic-dsp.com/news";
    strip.type = WebsiteNewsType::productLine;

    // The link leaves hiding to the manager.
    click (strip.linkButton, leftButton);
    EXPECT_EQ (opened, juce::StringArray { "https://www.vantic-dsp.com/news" });
    EXPECT_TRUE (strip.isVisible());

    click (strip.dismissButton, leftButton);
    EXPECT_FALSE (strip.isVisible());
    EXPECT_EQ (opened.size(), 1);
    // setNewsChecked runs once per click, link and dismiss alike, each time with the strip's own
    // type.
    EXPECT_EQ (checked, (std::vector<WebsiteNewsType> { WebsiteNewsType::productLine, WebsiteNewsType::productLine }));
}
