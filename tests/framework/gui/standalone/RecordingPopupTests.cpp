#include "tests/support/GuiTestSupport.h"
#include "tests/framework/standalone/ToolsTestSupport.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/OtherFileSystem.h"

#include "framework/gui/standalone/StandaloneTools.h"

#include <csignal>
#include <ctime>
#include <functional>
#include <iostream>
#include <optional>
#include <sys/resource.h>

using namespace toolstest;
using namespace guitest;

namespace
{
    /** The local time of a wall-clock reading, as the popup's clock reports it. */
    std::time_t localTime (int year, int month, int day, int hour, int minute)
    {
        std::tm t {};
        t.tm_year = year - 1900;
        t.tm_mon = month - 1;
        t.tm_mday = day;
        t.tm_hour = hour;
        t.tm_min = minute;
        t.tm_isdst = -1;
        return std::mktime (&t);
    }

    juce::Colour slotColour (int slot)
    {
        juce::SharedResourcePointer<VanticColors> colours;
        return colours->slot (slot);
    }

    /** Stands in for the stand-alone editor: a window of its own on the test display (keys
        go where the focus is), the tools as the editor owns them on a stand-alone device, and
        the recorder group and the two recording popups (with their veil) added and placed as
        the editor adds and places them. */
    struct RecordingEditor : juce::Component
    {
        explicit RecordingEditor (int width = 1250, int height = 706)
        {
            setSize (width, height);
            setWantsKeyboardFocus (true);

            tools.link (device.processor->recorder, device.processor->metronome, device.processor->apvts);
            clearRecordings (tools.recordingManager.recordingsFolder, tools.recordingManager.temporaryFile);

            tools.recorderControls.addTo (*this);

            tools.recordingPopup.currentTime = [this] { return clock; };
            tools.recordingPopupControls.addTo (*this);

            addToDesktop (0);
            setVisible (true);
            resized();

            // Keys reach a component only once the window can hold the focus.
            EXPECT_TRUE (runUntil ([this] { grabKeyboardFocus(); return hasKeyboardFocus (false); }));
        }

        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::white); }

        void resized() override
        {
            const auto w = (float) getWidth(), h = (float) getHeight();
            tools.recorderControls.place (w, h);
            tools.recordingPopupControls.place (w, h);
        }

        /** A left click, then what the message loop runs before the next event. */
        void clickOn (juce::Component& c)
        {
            click (c, leftButton);
            drainMessages();
        }

        /** Records a take of some blocks and stops it with the stop button: the save popup opens. */
        void recordTake (int blocks)
        {
            clickOn (tools.startRecordingButton);
            device.runBlocks (blocks);
            clickOn (tools.stopRecordingButton);
        }

        /** A key as the keyboard delivers it: to the focused component, then up its parents. */
        bool press (const juce::KeyPress& key)
        {
            const auto used = getPeer()->handleKeyPress (key);
            drainMessages(); // fields and buttons answer Return with a message
            return used;
        }

        void type (const juce::String& text)
        {
            for (auto c : text)
                press (juce::KeyPress ((int) c, {}, c));
        }

        void pressReturn() { press (juce::KeyPress (juce::KeyPress::returnKey)); }

        void clearFieldByKeyboard()
        {
            press (juce::KeyPress ('a', juce::ModifierKeys::commandModifier, 0));
            press (juce::KeyPress (juce::KeyPress::backspaceKey));
        }

        juce::File recording (const juce::String& fileName) const
        {
            return tools.recordingManager.recordingsFolder.getChildFile (fileName);
        }

        std::vector<std::string> recordings() const { return fileNames (tools.recordingManager.recordingsFolder); }

        bool selectsWholeName() const
        {
            const auto& field = tools.recordingPopup.fileNameEditor;
            return field.getHighlightedRegion() == juce::Range<int> (0, field.getTotalNumChars()) && ! field.isEmpty();
        }

        std::time_t clock = localTime (2024, 3, 5, 14, 7);
        StandaloneDevice device;
        StandaloneTools tools;
        VanticBackgroundVeil& veil = tools.recordingPopupControls.veil;
    };

    /** The states of the popups, with what the user sees of the rest of the editor. */
    enum class PopupState { closed,
                            naming,
                            confirming };

    testing::AssertionResult isIn (RecordingEditor& e, PopupState state)
    {
        const auto naming = state != PopupState::closed, confirming = state == PopupState::confirming;
        juce::StringArray wrong;

        const auto expect = [&] (bool actual, bool expected, const char* what) {
            if (actual != expected)
                wrong.add (juce::String (what) + (actual ? " on" : " off"));
        };

        expect (e.tools.recordingPopup.isVisible(), naming, "save popup");
        expect (e.tools.deleteRecordingPopup.isVisible(), confirming, "confirmation");
        // What a click on the name field reaches: the field while naming; the confirmation,
        // which lies over it, while confirming.
        auto& field = e.tools.recordingPopup.fileNameEditor;
        auto* hit = e.getComponentAt (e.getLocalPoint (&field, field.getLocalBounds().getCentre()));
        const auto isOrIn = [hit] (juce::Component& c) { return hit == &c || c.isParentOf (hit); };
        expect (isOrIn (field), naming && ! confirming, "field reachable");
        expect (isOrIn (e.tools.deleteRecordingPopup), confirming, "confirmation over the field");
        expect (e.veil.isVisible(), naming, "veil");
        expect (e.tools.startRecordingButton.isEnabled(), ! naming, "record button");
        expect (e.tools.recorderControls.getState() == RecorderControls::State::saving, naming, "saving state");

        // Where the keys go: the name field, the confirmation's CANCEL, or the editor.
        expect (e.tools.recordingPopup.fileNameEditor.hasKeyboardFocus (false), naming && ! confirming, "field focus");
        expect (e.tools.deleteRecordingPopup.cancelButton.hasKeyboardFocus (false), confirming, "CANCEL focus");
        expect (e.hasKeyboardFocus (false), ! naming, "editor focus");

        if (wrong.isEmpty())
            return testing::AssertionSuccess();

        return testing::AssertionFailure() << wrong.joinIntoString (", ");
    }
}

//==============================================================================
TEST (RecordingPopupWindow, ProposesTheLocalDateAndTimeOnTheTwelveHourClock)
{
    struct Case
    {
        int year, month, day, hour, minute;
        const char* name;
    };

    for (const auto& c : { Case { 2024, 3, 5, 14, 7, "2024_03_05_02-07PM" }, Case { 2024, 3, 5, 0, 5, "2024_03_05_12-05AM" },
                           Case { 2023, 12, 31, 12, 0, "2023_12_31_12-00PM" }, Case { 2025, 1, 9, 9, 59, "2025_01_09_09-59AM" },
                           Case { 2024, 7, 14, 23, 59, "2024_07_14_11-59PM" } })
    {
        EXPECT_EQ (RecordingPopupWindow::formatDefaultFileName (localTime (c.year, c.month, c.day, c.hour, c.minute)), c.name);
    }

    // The name comes from the popup's clock, and SAVE is enabled at once, before any message.
    StandInEditor editor (1250, 706);
    RecordingPopupWindow popup;
    editor.addAndMakeVisible (popup);
    popup.currentTime = [] { return localTime (2024, 3, 5, 14, 7); };
    ASSERT_FALSE (popup.saveButton.isEnabled());

    popup.createDefaultFileName();
    EXPECT_EQ (popup.fileNameEditor.getText(), "2024_03_05_02-07PM");
    EXPECT_TRUE (popup.saveButton.isEnabled());
}

TEST (RecordingPopupControls, SavingATypedNameWritesTheTakeUnderFreeNames)
{
    RecordingEditor e;
    ASSERT_TRUE (isIn (e, PopupState::closed));

    // The stop opens the popup with the time proposed and selected, so typing replaces it.
    e.recordTake (10);
    EXPECT_TRUE (isIn (e, PopupState::naming));
    EXPECT_EQ (e.tools.recordingPopup.fileNameEditor.getText(), "2024_03_05_02-07PM");
    EXPECT_TRUE (e.selectsWholeName());

    e.type ("Riff");
    EXPECT_EQ (e.tools.recordingPopup.fileNameEditor.getText(), "Riff");
    e.clickOn (e.tools.recordingPopup.saveButton);

    EXPECT_TRUE (isIn (e, PopupState::closed));
    ASSERT_EQ (e.recordings(), (std::vector<std::string> { "Riff.wav" }));
    EXPECT_EQ (standalonetest::readWav (e.recording ("Riff.wav")).samples.getNumSamples(), 10 * blockSize);

    // A second take under the same name, saved with Return pressed twice in a hurry: the
    // second, queued behind the first, finds the popup closed and saves nothing more.
    e.recordTake (4);
    juce::MemoryBlock secondTake;
    ASSERT_TRUE (e.tools.recordingManager.temporaryFile.loadFileAsData (secondTake));
    e.type ("Riff");
    e.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    e.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    drainMessages();

    EXPECT_TRUE (isIn (e, PopupState::closed));
    EXPECT_EQ (e.recordings(), (std::vector<std::string> { "Riff.wav", "Riff_1.wav" }));
    juce::MemoryBlock saved;
    ASSERT_TRUE (e.recording ("Riff_1.wav").loadFileAsData (saved));
    EXPECT_TRUE (saved == secondTake);

    // Saved, the take is no longer waiting anywhere else.
    EXPECT_FALSE (e.tools.recordingManager.temporaryFile.exists());

    // The proposed name is saved as it stands.
    e.recordTake (2);
    e.pressReturn();
    EXPECT_EQ (e.recordings(), (std::vector<std::string> { "2024_03_05_02-07PM.wav", "Riff.wav", "Riff_1.wav" }));
}

TEST (RecordingPopupControls, SaveAndReturnNeedANameAndEveryOpeningProposesTheTimeAgain)
{
    RecordingEditor e;
    e.recordTake (3);

    // Emptied: SAVE is disabled and Return does nothing; one character enables SAVE again.
    e.clearFieldByKeyboard();
    EXPECT_TRUE (e.tools.recordingPopup.fileNameEditor.isEmpty());
    EXPECT_FALSE (e.tools.recordingPopup.saveButton.isEnabled());
    e.pressReturn();
    EXPECT_TRUE (isIn (e, PopupState::naming));
    EXPECT_TRUE (e.recordings().empty());

    e.type ("x");
    EXPECT_TRUE (e.tools.recordingPopup.saveButton.isEnabled());

    // Closed by the veil with a name typed: that is no save, so the take is kept under the
    // name proposed; the next opening proposes the time of that opening, not the old name.
    e.type ("yz");
    e.clickOn (e.veil);
    EXPECT_TRUE (isIn (e, PopupState::closed));
    EXPECT_EQ (e.recordings(), (std::vector<std::string> { "2024_03_05_02-07PM.wav" }));

    e.clock = localTime (2024, 3, 5, 21, 30);
    e.recordTake (3);
    EXPECT_EQ (e.tools.recordingPopup.fileNameEditor.getText(), "2024_03_05_09-30PM");
    EXPECT_TRUE (e.tools.recordingPopup.saveButton.isEnabled());
}

TEST (RecordingPopupControls, ARefusedNameWritesNothingAndStaysSelectedForCorrection)
{
    RecordingEditor e;
    e.recordTake (5);
    const auto documents = e.tools.recordingManager.recordingsFolder.getParentDirectory();
    const auto documentsBefore = fileNames (documents);

    // Typed, or pasted where the keyboard cannot type them (control characters).
    for (const auto* name : { "../escape", "a/b", "a\\b", "..", ".hidden", "tab\there", "bell\x07", "/tmp/morvalden-popup-escape" })
    {
        e.tools.recordingPopup.fileNameEditor.setText (name, true);
        drainMessages();
        ASSERT_TRUE (e.tools.recordingPopup.saveButton.isEnabled()) << name;

        e.clickOn (e.tools.recordingPopup.saveButton);

        EXPECT_TRUE (isIn (e, PopupState::naming)) << name;
        EXPECT_TRUE (e.selectsWholeName()) << name;
        EXPECT_TRUE (e.recordings().empty()) << name;
    }

    EXPECT_EQ (fileNames (documents), documentsBefore);
    EXPECT_FALSE (juce::File ("/tmp/morvalden-popup-escape.wav").exists());

    // The selected name is replaced by typing, and the take is saved.
    e.type ("Corrected");
    e.pressReturn();
    EXPECT_TRUE (isIn (e, PopupState::closed));
    EXPECT_EQ (e.recordings(), (std::vector<std::string> { "Corrected.wav" }));
}

TEST (RecordingPopupControls, DiscardThroughCancelAndDeleteDeletesTheTakeAndClosesBoth)
{
    auto e = std::make_unique<RecordingEditor>();
    e->recordTake (6);
    const auto take = e->tools.recordingManager.temporaryFile;
    ASSERT_TRUE (take.existsAsFile());

    e->clickOn (e->tools.recordingPopup.cancelButton);
    EXPECT_TRUE (isIn (*e, PopupState::confirming));
    EXPECT_TRUE (take.existsAsFile()) << "asked, not yet answered";

    // The confirmation lies exactly over the save popup, above it.
    EXPECT_EQ (e->tools.deleteRecordingPopup.getBounds(), e->tools.recordingPopup.getBounds());
    EXPECT_EQ (e->tools.deleteRecordingPopup.localBoundsFloat, e->tools.recordingPopup.localBoundsFloat);
    EXPECT_GT (e->getIndexOfChildComponent (&e->tools.deleteRecordingPopup), e->getIndexOfChildComponent (&e->tools.recordingPopup));

    // The user chose to discard it: it goes, and nothing keeps it later.
    e->clickOn (e->tools.deleteRecordingPopup.deleteButton);
    EXPECT_TRUE (isIn (*e, PopupState::closed));
    EXPECT_FALSE (take.exists());
    EXPECT_TRUE (e->recordings().empty());

    // The record button works again; the next take starts afresh.
    e->recordTake (2);
    EXPECT_EQ (standalonetest::readWav (take).samples.getNumSamples(), 2 * blockSize);
    e->clickOn (e->tools.recordingPopup.cancelButton);
    e->clickOn (e->tools.deleteRecordingPopup.deleteButton);

    const auto folder = e->tools.recordingManager.recordingsFolder;
    e.reset();
    EXPECT_TRUE (fileNames (folder).empty());
}

TEST (RecordingPopupControls, CancelInTheConfirmationReturnsToNaming)
{
    RecordingEditor e;
    e.recordTake (4);
    e.type ("Keeper");

    // By a click, and by Return, which lands on CANCEL because it holds the focus.
    for (const auto byReturn : { false, true })
    {
        e.clickOn (e.tools.recordingPopup.cancelButton);
        ASSERT_TRUE (isIn (e, PopupState::confirming)) << byReturn;

        if (byReturn)
            e.pressReturn();
        else
            e.clickOn (e.tools.deleteRecordingPopup.cancelButton);

        EXPECT_TRUE (isIn (e, PopupState::naming)) << byReturn;
        EXPECT_EQ (e.tools.recordingPopup.fileNameEditor.getText(), "Keeper") << byReturn;
        EXPECT_TRUE (e.selectsWholeName()) << byReturn;
    }

    EXPECT_TRUE (e.recordings().empty());
    e.pressReturn();
    EXPECT_EQ (e.recordings(), (std::vector<std::string> { "Keeper.wav" }));
}

TEST (RecordingPopupControls, AVeilClickClosesWhatIsOpenAndKeepsTheTakeUnderTheProposedName)
{
    for (const auto confirming : { false, true })
    {
        RecordingEditor e;
        e.recordTake (3);

        if (confirming)
            e.clickOn (e.tools.recordingPopup.cancelButton);

        // Neither SAVE nor DELETE: the take is kept as the popup proposed.
        e.clickOn (e.veil);

        EXPECT_TRUE (isIn (e, PopupState::closed)) << confirming;
        ASSERT_EQ (e.recordings(), (std::vector<std::string> { "2024_03_05_02-07PM.wav" })) << confirming;
        EXPECT_EQ (standalonetest::readWav (e.recording ("2024_03_05_02-07PM.wav")).samples.getNumSamples(), 3 * blockSize);
        EXPECT_FALSE (e.tools.recordingManager.temporaryFile.exists()) << confirming;
    }
}

TEST (RecordingPopupControls, ASaveThatFailsKeepsThePopupOpenSaysWhyAndKeepsTheTake)
{
    // A recordings folder that cannot be written: a file in its place (which holds for root
    // too). A full disk: a file size limit below the take, its signal ignored, so the write
    // fails as on a full disk, where a take is copied: a recordings folder on another file
    // system.
    struct Case
    {
        const char* name;
        const char* line;
        std::function<void (const juce::File& folder, juce::int64 takeBytes)> breakIt;
        std::function<void (const juce::File& folder)> mendIt;
    };

    std::optional<testsupport::FileSizeLimit> limit;
    const testsupport::OtherFileSystem otherDisk;

    std::vector<Case> cases {
        { "a folder that cannot be written", "The folder cannot be written",
          [] (const juce::File& folder, juce::int64) {
              ASSERT_TRUE (folder.deleteRecursively());
              ASSERT_TRUE (folder.replaceWithText ("in the folder's place"));
          },
          [] (const juce::File& folder) { ASSERT_TRUE (folder.deleteFile()); } },
        { "a full disk", "The disk is full",
          [&] (const juce::File& folder, juce::int64 takeBytes) {
              ASSERT_TRUE (otherDisk.linkAs (folder));
              ASSERT_TRUE (limit.emplace ((rlim_t) takeBytes / 2).applied);
          },
          [&] (const juce::File&) { limit.reset(); } },
    };

    if (! otherDisk.available)
        cases.pop_back();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RecordingEditor e;
        e.recordTake (40);

        const auto& temporary = e.tools.recordingManager.temporaryFile;
        const auto folder = e.tools.recordingManager.recordingsFolder;
        juce::MemoryBlock take;
        ASSERT_TRUE (temporary.loadFileAsData (take));

        ASSERT_NO_FATAL_FAILURE (c.breakIt (folder, (juce::int64) take.getSize()));

        // SAVE, Return and a click on the veil: each is refused the same way.
        for (const auto way : { "SAVE", "Return", "veil" })
        {
            if (juce::String (way) == "SAVE")
                e.clickOn (e.tools.recordingPopup.saveButton);
            else if (juce::String (way) == "Return")
                e.pressReturn();
            else
                e.clickOn (e.veil);

            EXPECT_TRUE (isIn (e, PopupState::naming)) << way;
            EXPECT_TRUE (e.tools.recordingPopup.refusalLine.isShowing()) << way;
            EXPECT_EQ (e.tools.recordingPopup.refusalLine.getText(), c.line) << way;
            EXPECT_TRUE (e.selectsWholeName()) << way;

            // No half copy, and the take as it was.
            EXPECT_TRUE (! folder.isDirectory() || fileNames (folder).empty()) << way;
            juce::MemoryBlock now;
            EXPECT_TRUE (temporary.loadFileAsData (now) && now == take) << way;
        }

        ASSERT_NO_FATAL_FAILURE (c.mendIt (folder));
        e.pressReturn();

        EXPECT_TRUE (isIn (e, PopupState::closed));
        ASSERT_EQ (e.recordings(), (std::vector<std::string> { "2024_03_05_02-07PM.wav" }));
        juce::MemoryBlock saved;
        ASSERT_TRUE (e.recording ("2024_03_05_02-07PM.wav").loadFileAsData (saved));
        EXPECT_TRUE (saved == take);
    }

    if (! otherDisk.available)
        GTEST_SKIP() << "the other case ran; a full disk, which only a copy meets, was left out: " << otherDisk.whyNot;
}

//==============================================================================
TEST (RecordingPopupControls, BothPopupsShareOneCentredRectangle)
{
    struct Case
    {
        int w, h;
        juce::Rectangle<float> expected;
    };

    // Not taller than wide: 0.595 H x 0.35 H. Taller than wide: 0.9 W x 0.9 W / 1.7.
    for (const auto& c : { Case { 1250, 706, { 414.965f, 229.45f, 420.07f, 247.1f } },
                           Case { 1000, 565, { 331.9125f, 183.625f, 336.175f, 197.75f } },
                           Case { 4000, 2260, { 1327.65f, 734.5f, 1344.7f, 791.0f } },
                           Case { 706, 706, { 142.965f, 229.45f, 420.07f, 247.1f } },
                           Case { 600, 900, { 30.0f, 291.17647f, 540.0f, 317.64706f } },
                           Case { 565, 1000, { 28.25f, 350.44118f, 508.5f, 299.11765f } } })
    {
        const auto r = RecordingPopupControls::getPopupBounds ((float) c.w, (float) c.h);
        EXPECT_NEAR (r.getX(), c.expected.getX(), 1.0e-3f) << c.w << "x" << c.h;
        EXPECT_NEAR (r.getY(), c.expected.getY(), 1.0e-3f) << c.w << "x" << c.h;
        EXPECT_NEAR (r.getWidth(), c.expected.getWidth(), 1.0e-3f) << c.w << "x" << c.h;
        EXPECT_NEAR (r.getHeight(), c.expected.getHeight(), 1.0e-3f) << c.w << "x" << c.h;

        // Placed in an editor of that size, both popups take it.
        StandInEditor editor (c.w, c.h);
        StandaloneTools tools;
        tools.recordingPopupControls.addTo (editor);
        tools.recordingPopupControls.place ((float) c.w, (float) c.h);
        auto& save = tools.recordingPopup;
        auto& confirmation = tools.deleteRecordingPopup;

        for (const VanticPopupWindow* popup : { static_cast<VanticPopupWindow*> (&save), static_cast<VanticPopupWindow*> (&confirmation) })
        {
            const auto placed = popup->localBoundsFloat + popup->getPosition().toFloat();
            EXPECT_NEAR (placed.getX(), c.expected.getX(), 1.0e-3f) << c.w << "x" << c.h;
            EXPECT_NEAR (placed.getY(), c.expected.getY(), 1.0e-3f) << c.w << "x" << c.h;
            EXPECT_NEAR (popup->widthFloat, c.expected.getWidth(), 1.0e-3f) << c.w << "x" << c.h;
            EXPECT_NEAR (popup->heightFloat, c.expected.getHeight(), 1.0e-3f) << c.w << "x" << c.h;
        }
    }
}

TEST (RecordingPopupWindowAndConfirmDeleteRecordingPopupWindow, ChildrenFollowTheEditorsOrientation)
{
    // Heights as fractions of the popup's: title, field and buttons of the save popup; title
    // and buttons of the confirmation.
    struct Case
    {
        int w, h;
        float saveTitle, field, saveButton, confirmTitle, confirmButton;
    };

    for (const auto& c : { Case { 1250, 706, 0.08f, 0.15f, 0.12f, 0.085f, 0.11f },
                           Case { 600, 900, 0.1f, 0.18f, 0.14f, 0.105f, 0.15f } })
    {
        StandInEditor editor (c.w, c.h);
        RecordingPopupWindow save;
        ConfirmDeleteRecordingPopupWindow confirmation;
        editor.addAndMakeVisible (save);
        editor.addAndMakeVisible (confirmation);

        const auto r = RecordingPopupControls::getPopupBounds ((float) c.w, (float) c.h);
        save.setBoundsFloat (r.getX(), r.getY(), r.getWidth(), r.getHeight());
        confirmation.setBoundsFloat (r.getX(), r.getY(), r.getWidth(), r.getHeight());

        const auto w = r.getWidth(), h = r.getHeight(), x0 = save.offsetFloat.x, y0 = save.offsetFloat.y;
        const auto expectAt = [&] (const juce::Component& child, const FloatPrecision& f, juce::Rectangle<float> expected) {
            const auto actual = f.localBoundsFloat + child.getPosition().toFloat();
            EXPECT_NEAR (actual.getX(), expected.getX(), 1.0e-3f) << child.getName() << " " << c.w;
            EXPECT_NEAR (actual.getY(), expected.getY(), 1.0e-3f) << child.getName() << " " << c.w;
            EXPECT_NEAR (actual.getWidth(), expected.getWidth(), 1.0e-3f) << child.getName() << " " << c.w;
            EXPECT_NEAR (actual.getHeight(), expected.getHeight(), 1.0e-3f) << child.getName() << " " << c.w;
        };

        const auto th = c.saveTitle * h, fh = c.field * h, bh = c.saveButton * h;
        expectAt (save.title, save.title, { x0 + 0.1f * w, y0 + 0.2f * h - 0.5f * th, 0.8f * w, th });
        expectAt (save.fileNameEditor, save.fileNameEditor, { x0 + 0.1f * w, y0 + 0.5f * h - 0.5f * fh, 0.8f * w, fh });
        expectAt (save.saveButton, save.saveButton, { x0 + 0.1f * w, y0 + 0.7f * h, 4.0f * bh, bh });
        expectAt (save.cancelButton, save.cancelButton, { x0 + 0.9f * w - 4.0f * bh, y0 + 0.7f * h, 4.0f * bh, bh });
        EXPECT_NEAR (save.title.getFont().getHeight(), th, 1.0e-3f);
        EXPECT_NEAR (save.fileNameEditor.getFont().getHeight(), 0.55f * fh, 1.0e-3f);

        const auto ch = c.confirmTitle * h, cb = c.confirmButton * h, g = 0.33f * (w - 8.0f * cb);
        expectAt (confirmation.title, confirmation.title, { x0 + 0.1f * w, y0 + 0.3f * h - 0.5f * ch, 0.8f * w, ch });
        expectAt (confirmation.deleteButton, confirmation.deleteButton, { x0 + g, y0 + 0.62f * h, 4.0f * cb, cb });
        expectAt (confirmation.cancelButton, confirmation.cancelButton, { x0 + w - g - 4.0f * cb, y0 + 0.62f * h, 4.0f * cb, cb });
        EXPECT_NEAR (confirmation.title.getFont().getHeight(), ch, 1.0e-3f);

        EXPECT_FALSE (save.quitButton.isVisible());
        EXPECT_FALSE (confirmation.quitButton.isVisible());
    }
}

//==============================================================================
TEST (RecordingPopupControls, SnapshotsShowTheSavePopupThenTheConfirmationOverIt)
{
    RecordingEditor e;
    e.recordTake (2);

    const auto popup = e.tools.recordingPopup.getBounds();
    const auto field = e.tools.recordingPopup.fileNameEditor.getBoundsInParent() + popup.getPosition();
    const auto saveButton = e.tools.recordingPopup.saveButton.getBoundsInParent() + popup.getPosition();
    const auto fieldProbe = field.getTopLeft() + juce::Point<int> (3, 3);
    const auto saveProbe = saveButton.getTopLeft() + juce::Point<int> (3, 3);
    const auto backgroundProbe = popup.getTopLeft() + juce::Point<int> (6, 6);
    const auto cutProbe = popup.getBottomRight() - juce::Point<int> (2, 2);

    // Naming: the editor dimmed by the veil, the popup's face, the field and an enabled SAVE.
    auto image = snapshot (e);
    const auto veiled = juce::Colours::white.overlaidWith (juce::Colours::black.withAlpha (0.7f));
    EXPECT_TRUE (rgbNear (image.getPixelAt (5, 400), veiled));
    EXPECT_TRUE (rgbNear (image.getPixelAt (backgroundProbe.x, backgroundProbe.y), slotColour (111)));
    EXPECT_TRUE (rgbNear (image.getPixelAt (cutProbe.x, cutProbe.y), veiled)) << "the bottom-right corner is cut";
    EXPECT_TRUE (rgbNear (image.getPixelAt (fieldProbe.x, fieldProbe.y), slotColour (164)));
    EXPECT_TRUE (rgbNear (image.getPixelAt (saveProbe.x, saveProbe.y), slotColour (146)));

    // The emptied field disables SAVE, drawn so.
    e.clearFieldByKeyboard();
    image = snapshot (e);
    EXPECT_TRUE (rgbNear (image.getPixelAt (saveProbe.x, saveProbe.y), slotColour (147)));

    // Confirming: the confirmation's face hides the field and SAVE; its own buttons show.
    e.clickOn (e.tools.recordingPopup.cancelButton);
    image = snapshot (e);
    EXPECT_TRUE (rgbNear (image.getPixelAt (fieldProbe.x, fieldProbe.y), slotColour (111)));
    EXPECT_TRUE (rgbNear (image.getPixelAt (saveProbe.x, saveProbe.y), slotColour (111)));
    EXPECT_TRUE (rgbNear (image.getPixelAt (cutProbe.x, cutProbe.y), veiled));

    for (auto* button : { &e.tools.deleteRecordingPopup.deleteButton, &e.tools.deleteRecordingPopup.cancelButton })
    {
        const auto probe = button->getBoundsInParent().getTopLeft() + popup.getPosition() + juce::Point<int> (3, 3);
        EXPECT_TRUE (rgbNear (image.getPixelAt (probe.x, probe.y), slotColour (146))) << button->getName();
    }
}

TEST (RecordingPopupControls, ARefusedNameSaysWhyUntilTheTextChangesAndAGoodNameSaves)
{
    RecordingEditor e;
    e.recordTake (3);
    auto& popup = e.tools.recordingPopup;
    const auto& line = popup.refusalLine;
    EXPECT_FALSE (line.isVisible());

    struct Case
    {
        const char* name;
        const char* line;
    };
    constexpr const char* separators = "A name may not contain / \\ : or *";
    constexpr const char* leadingDotOrTilde = "A name may not begin with . or ~";
    constexpr const char* blanks = "A name may not begin or end with a blank";
    constexpr const char* invisible = "A name may not contain control or invisible characters";

    // Typed, or pasted where the keyboard cannot type them (control and format characters).
    for (const auto& c : { Case { "a/b", separators }, Case { "a\\b", separators }, Case { "a:b", separators },
                           Case { "a*b", separators }, Case { ".hidden", leadingDotOrTilde }, Case { "~home", leadingDotOrTilde },
                           Case { " lead", blanks }, Case { "lead ", blanks }, Case { "tab\there", invisible },
                           Case { "bell\x07", invisible }, Case { "rtl\xe2\x80\xaeoverride", invisible } })
    {
        popup.fileNameEditor.setText (juce::String::fromUTF8 (c.name), true);
        drainMessages();
        EXPECT_FALSE (line.isVisible()) << c.name;

        e.clickOn (popup.saveButton);

        ASSERT_TRUE (isIn (e, PopupState::naming)) << c.name;
        EXPECT_TRUE (line.isShowing()) << c.name;
        EXPECT_EQ (line.getText(), c.line) << c.name;

        // One line between the field and the buttons, in the popup's text colour and font.
        const auto bounds = line.getBoundsInParent();
        EXPECT_GE (bounds.getY(), popup.fileNameEditor.getBoundsInParent().getBottom() - 1) << c.name;
        EXPECT_LE (bounds.getBottom(), popup.saveButton.getBoundsInParent().getY() + 1) << c.name;
        EXPECT_EQ (line.findColour (juce::Label::textColourId), slotColour (151)) << c.name;
        EXPECT_EQ (line.getFont().getTypefaceName(), popup.fileNameEditor.getFont().getTypefaceName()) << c.name;

        // Its ink: pixels far brighter than the popup's dark face.
        const auto image = snapshot (popup);
        bool inked = false;
        for (int y = bounds.getY(); y < bounds.getBottom() && ! inked; ++y)
            for (int x = bounds.getX(); x < bounds.getRight() && ! inked; ++x)
                inked = image.getPixelAt (x, y).getBrightness() > 0.5f * slotColour (151).getBrightness();
        EXPECT_TRUE (inked) << c.name;

        // The next key takes it away; the selected name is replaced.
        e.type ("x");
        EXPECT_FALSE (line.isVisible()) << c.name;
        EXPECT_EQ (popup.fileNameEditor.getText(), "x") << c.name;
    }

    EXPECT_TRUE (e.recordings().empty());

    // A good name saves and closes with no line; the next opening starts without one.
    e.clearFieldByKeyboard();
    e.type ("Default");
    EXPECT_FALSE (line.isVisible());
    e.pressReturn();
    EXPECT_TRUE (isIn (e, PopupState::closed));
    EXPECT_EQ (e.recordings(), (std::vector<std::string> { "Default.wav" }));

    e.recordTake (1);
    EXPECT_FALSE (line.isVisible());
}

TEST (RecordingPopupControls, ATakeThatEndedByItselfOpensThePopupSayingWhy)
{
    // The device is prepared again at another rate while a take runs; the editor's timer ticks.
    RecordingEditor e;
    auto& popup = e.tools.recordingPopup;
    e.clickOn (e.tools.startRecordingButton);
    e.device.runBlocks (20);
    e.device.processor->prepareToPlay (96000.0, blockSize);
    e.device.runBlocks (5);

    e.tools.recorderControls.takeEndedStep();
    drainMessages(); // whatever the opening posted has arrived

    // Naming, with the proposed name selected and the reason under it.
    EXPECT_TRUE (isIn (e, PopupState::naming));
    EXPECT_TRUE (e.selectsWholeName());
    EXPECT_TRUE (popup.refusalLine.isShowing());
    EXPECT_EQ (popup.refusalLine.getText(), RecordingManager::deviceChangedEnding);

    // The user goes on as after a stop: typing takes the line away, Return saves the take,
    // whole at the rate it was recorded at.
    e.type ("gig");
    EXPECT_FALSE (popup.refusalLine.isVisible());
    e.pressReturn();
    EXPECT_TRUE (isIn (e, PopupState::closed));
    ASSERT_EQ (e.recordings(), (std::vector<std::string> { "gig.wav" }));

    const auto content = standalonetest::readWav (e.recording ("gig.wav"));
    EXPECT_EQ (content.sampleRate, sampleRate);
    EXPECT_EQ (content.samples.getNumSamples(), 20 * blockSize);

    // The next take, stopped by the user, opens the popup without a line.
    e.recordTake (3);
    EXPECT_TRUE (isIn (e, PopupState::naming));
    EXPECT_FALSE (popup.refusalLine.isVisible());
}

TEST (RecordingPopupControls, WithoutATakeThePopupSaysNothingWasRecordedAndSaveNeverCloses)
{
    // The stop reaches the save popup with no take behind it (none got a file): the popup says
    // so from its opening, SAVE and Return write nothing and never close it as a success; the
    // veil closes it, and no file appears.
    RecordingEditor e;
    auto& popup = e.tools.recordingPopup;
    e.tools.recorderControls.stopRecording();
    drainMessages();

    EXPECT_TRUE (isIn (e, PopupState::naming));
    EXPECT_TRUE (popup.refusalLine.isShowing());
    EXPECT_EQ (popup.refusalLine.getText(), RecordingPopupControls::nothingRecorded);

    for (const auto way : { "SAVE", "Return" })
    {
        if (juce::String (way) == "SAVE")
            e.clickOn (popup.saveButton);
        else
            e.pressReturn();

        EXPECT_TRUE (isIn (e, PopupState::naming)) << way;
        EXPECT_EQ (popup.refusalLine.getText(), RecordingPopupControls::nothingRecorded) << way;
        EXPECT_TRUE (e.recordings().empty()) << way;
    }

    e.clickOn (e.veil);
    EXPECT_TRUE (isIn (e, PopupState::closed));
    EXPECT_TRUE (e.recordings().empty());
    EXPECT_FALSE (e.tools.recordingManager.temporaryFile.exists());
}

TEST (RecordingPopupControls, EveryReasonATakeEndedForFitsTheLineWhole)
{
    // The line shrinks nothing: a reason wider than the line would lose its end.
    for (const auto& [width, height] : { std::pair { 1250, 706 }, std::pair { 706, 1250 } })
    {
        RecordingEditor e (width, height);
        e.recordTake (1);
        auto& line = e.tools.recordingPopup.refusalLine;

        for (const auto* reason : { RecordingManager::diskFullEnding, RecordingManager::writeFailedEnding,
                                    RecordingManager::deviceChangedEnding, RecordingPopupControls::nothingRecorded })
        {
            e.tools.recordingPopup.showRefusal (reason);
            const auto room = line.getBorderSize().subtractedFrom (line.getLocalBounds()).getWidth();
            EXPECT_LE (juce::GlyphArrangement::getStringWidth (line.getFont(), reason), (float) room)
                << reason << " in a " << width << " x " << height << " editor";
        }
    }
}
