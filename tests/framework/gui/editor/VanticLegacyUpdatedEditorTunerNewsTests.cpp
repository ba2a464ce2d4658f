/*
 * Tests for the editor's tuner window and its news strip, driven through an EditorRig that owns a
 * processor and its editor and steps both with rig.tick. The tuner test opens the window, feeds a
 * 110 Hz sine until the note reads A, then checks that MUTE silences the output only while the
 * window is open. The news fixture points the feed setting at a LocalFeedServer and clears the
 * seen versions. Each news test sets a JSON reply, lets collectNews run the editor's delayed
 * collection, and then checks the strip and the stored versions.
 */
#include "tests/framework/gui/editor/EditorWiringTestSupport.h"

#include "tests/framework/news/LocalFeedServer.h"
#include "tests/framework/news/NewsSettingsSupport.h"

using namespace wiringtest;
using namespace guitest;
using namespace WebsiteNewsSettings;
using namespace newstest;

TEST (VanticLegacyUpdatedEditorTuner, TheTunerButtonShowsA110HzSineAsAAndMuteHoldsUntilTheWindowCloses)
{
    EditorRig rig;
    auto& e = rig.e();
    auto& tuner = rig.processor->tuner;

    click (e.tunerButton, leftButton);
    ASSERT_TRUE (e.tunerWindow.isVisible());
    EXPECT_TRUE (e.veil.isVisible());
    EXPECT_TRUE (tuner.isEnabled());
    // The window must sit after the veil in child order so it paints over the veil and takes the
    // clicks.
    EXPECT_GT (e.getIndexOfChildComponent (&e.tunerWindow), e.getIndexOfChildComponent (&e.veil));
    // The window is centred on the 1250 × 706 editor at (625, 353), sized from the height: 0.768 ×
    // 706 ≈ 542.2 wide and 0.48 × 706 ≈ 338.9 high.
    EXPECT_TRUE (rectNear (floatBounds (e.tunerWindow), { 625.0f - 0.384f * 706.0f, 353.0f - 0.24f * 706.0f, 0.768f * 706.0f, 0.48f * 706.0f }, 0.02f));

    // The editor's timer polls the tuner: the first analysis needs 4096 samples.
    int ticks = 0;

    // The loop is capped at 10 ticks, so a tuner that never settles fails the next check instead
    // of hanging.
    while (ticks < 10 && e.tunerWindow.noteText != "A")
    {
        rig.tick (110.0);
        ++ticks;
    }

    EXPECT_EQ (e.tunerWindow.noteText, "A");
    // The note must show within four ticks, not just eventually.
    EXPECT_LE (ticks, 4);

    // MUTE silences the output; a press on the veil closes the window and lets it through.
    EXPECT_GT (rig.tick (110.0), 0.1f);
    click (e.tunerWindow.muteButton, leftButton);
    EXPECT_EQ (rig.tick (110.0), 0.0f);
    EXPECT_EQ (rig.tick (110.0), 0.0f);

    // A press on the veil, not on the window, is what closes the tuner here.
    click (e.veil, leftButton);
    EXPECT_FALSE (e.tunerWindow.isVisible());
    EXPECT_FALSE (e.veil.isVisible());
    EXPECT_FALSE (tuner.isEnabled());
    EXPECT_GT (rig.tick (110.0), 0.1f);

    // Reopened at another size, placed for it, MUTE as stored; closing the editor with the
    // window open switches the feed off.
    e.setSize (1600, 904);
    click (e.tunerButton, leftButton);
    // At 1600 × 904 the window is centred at (800, 452) and is ≈ 694.3 × 433.9, so its placement
    // is recomputed when it reopens.
    EXPECT_TRUE (rectNear (floatBounds (e.tunerWindow), { 800.0f - 0.384f * 904.0f, 452.0f - 0.24f * 904.0f, 0.768f * 904.0f, 0.48f * 904.0f }, 0.02f));
    // MUTE was left on before the window closed, and it comes back on when the window reopens.
    EXPECT_TRUE (e.tunerWindow.muteButton.getToggleState());
    EXPECT_EQ (rig.tick (110.0), 0.0f);

    // Closing the editor while the window is open must also disable the tuner and let the sound
    // through.
    rig.close();
    EXPECT_FALSE (tuner.isEnabled());
    EXPECT_GT (rig.tick (110.0), 0.1f);
}

//==============================================================================
namespace
{
    /** Lets the editor's scheduled news collection start and finish. */
    bool collectNews (TestEditor& e)
    {
        // Runs the timers due within the collection delay plus 50 ms, so the scheduled collection
        // starts; runUntil then waits for it to finish and returns false if it never does.
        runTimersDueWithin (WebsiteNewsManager::collectionDelayMs + 50);
        return runUntil ([&e] { return ! e.newsManager->isCollecting(); });
    }
}

/** A local feed server as the news feed; the settings start without seen versions. */
class VanticLegacyUpdatedEditorNews : public testing::Test
{
protected:
    LocalFeedServer server;

    void SetUp() override
    {
        ASSERT_TRUE (server.isListening());
        // Checks that the settings file lies inside statetest's private home before this fixture
        // writes any setting.
        ASSERT_TRUE (statetest::isInsidePrivateHome (global().getSettingsFile()));
        forgetSeenVersions();
        global().setStringSetting (feedAddressKey, server.getBaseAddress());
    }

    void TearDown() override
    {
        forgetSeenVersions();
        // Runs NoNewsFromTheNetwork's setup on a temporary object, so the settings end in that
        // fixture's state for later tests.
        NoNewsFromTheNetwork().SetUp();
    }

    juce::String address (const juce::String& path) const { return server.getBaseAddress() + path; }
};

TEST_F (VanticLegacyUpdatedEditorNews, AFirstRunRecordsTheVersionsAndShowsNothing)
{
    server.setReply ({ .body = R"({"Morvalden": {"version": 7, "pluginVersion": "0.9.5"},
                                   "group_TolveSeries": {"version": 5}, "Global": {"version": 11}})" });
    EditorRig rig;
    ASSERT_TRUE (collectNews (rig.e()));

    // With nothing remembered, every version in the reply is stored (Global 11, group 5, Morvalden
    // 7) and no strip is shown.
    EXPECT_EQ (global().getIntSettingFor ("last_news_checked"), 11);
    EXPECT_EQ (global().getIntSettingFor ("group_TolveSeries_last_product_news_checked"), 5);
    EXPECT_EQ (product().getIntSettingFor ("last_update_news_checked"), 7);
    EXPECT_FALSE (rig.e().newsPopup.isVisible());
}

TEST_F (VanticLegacyUpdatedEditorNews, AnUnseenItemShowsTheMaroonStripAboveEverythingUntilDismissed)
{
    // Remembered versions 11, 5 and 7 make only the Global version 12 in the reply new.
    rememberVersions (11, 5, 7);
    server.setReply ({ .body = R"({"Global": {"version": 12, "text": "New cabinet pack out now", "url": ")"
                               + address ("/news/cabinets") + "\"}}" });

    {
        EditorRig rig;
        auto& e = rig.e();
        e.setSize (1600, 904);
        EXPECT_FALSE (e.newsPopup.isVisible());
        ASSERT_TRUE (collectNews (e));

        auto& strip = e.newsPopup;
        ASSERT_TRUE (strip.isVisible());
        EXPECT_EQ (strip.linkButton.linkText, "New cabinet pack out now");
        EXPECT_EQ (strip.url, address ("/news/cabinets"));

        // Above every popup and the veil; only JUCE's resize corner stays on top of it.
        const auto stripAt = e.getIndexOfChildComponent (&strip);

        for (auto* child : e.getChildren())
            EXPECT_TRUE (child == &strip || child->isAlwaysOnTop() || e.getIndexOfChildComponent (child) < stripAt)
                << child->getName();

        // The strip spans the full width with a height of 0.035 × 904 ≈ 31.6, so it covers y ≈
        // 872.4 to 904.
        const auto W = 1600.0f, H = 904.0f, h = 0.035f * H;
        EXPECT_TRUE (rectNear (floatBounds (strip), { 0.0f, H - h, W, h }));
        const auto image = snapshot (e);
        // The sampled point is 0.2 strip heights in from the right edge, at mid-height, and it
        // must be maroon.
        EXPECT_TRUE (rgbNear (pixel (image, W - 0.2f * h, H - 0.5f * h), juce::Colours::maroon));

        click (strip.dismissButton, leftButton);
        EXPECT_FALSE (strip.isVisible());
        // Dismissing the item stores its version, 12, as the last one seen.
        EXPECT_EQ (global().getIntSettingFor (lastNewsKey), 12);
    }

    // The next processor's editor knows the item.
    EditorRig next;
    ASSERT_TRUE (collectNews (next.e()));
    // The item is already stored as seen, so a new editor does not show it again.
    EXPECT_FALSE (next.e().newsPopup.isVisible());
}

TEST_F (VanticLegacyUpdatedEditorNews, AnUpdatesLinkOpensTheFeedsAddressThroughTheOpener)
{
    rememberVersions (11, 5, 7);
    server.setReply ({ .body = R"({"Morvalden": {"version": 8, "pluginVersion": "1.0.0", "url": ")"
                               + address ("/download?product=morvalden") + "\"}}" });

    EditorRig rig;
    auto& strip = rig.e().newsPopup;
    juce::StringArray opened;
    // openLink is replaced by a recorder, so clicking the link records the address instead of
    // opening it.
    strip.openLink = [&opened] (const juce::String& a) { opened.add (a); return true; };
    ASSERT_TRUE (collectNews (rig.e()));

    ASSERT_TRUE (strip.isVisible());
    // A product entry with a newer version shows a fixed label rather than the feed's text.
    EXPECT_EQ (strip.linkButton.linkText, "Update available!");

    click (strip.linkButton, leftButton);
    EXPECT_EQ (opened, juce::StringArray { address ("/download?product=morvalden") });
    EXPECT_FALSE (strip.isVisible());
    // Following the link also marks the update as seen, under the product's own key.
    EXPECT_EQ (product().getIntSettingFor (lastUpdateNewsKey), 8);
}

TEST_F (VanticLegacyUpdatedEditorNews, AnEditorClosedWithinHalfASecondLeavesTheItemForTheNextOne)
{
    rememberVersions (11, 5, 7);
    server.setReply ({ .body = R"({"Global": {"version": 12, "text": "Hello", "url": ")" + address ("/hello") + "\"}}" });

    EditorRig rig;
    // The editor is closed before the collection delay has passed.
    rig.close();
    runTimersDueWithin (WebsiteNewsManager::collectionDelayMs + 50);
    // No collection ran, so the Global version stays at 11 and the item is still unseen.
    EXPECT_EQ (global().getIntSettingFor (lastNewsKey), 11);

    rig.open();
    ASSERT_TRUE (collectNews (rig.e()));
    EXPECT_TRUE (rig.e().newsPopup.isVisible());
    EXPECT_EQ (rig.e().newsPopup.linkButton.linkText, "Hello");
}
