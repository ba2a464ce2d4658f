#include <gtest/gtest.h>

#include "tests/framework/app/AppProcessSupport.h"
#include "tests/framework/gui/standalone/FakeAudioDevices.h"
#include "tests/framework/standalone/StandaloneTestSupport.h"
#include "tests/support/ParameterHolder.h"
#include "framework/gui/standalone/AudioDeviceSettingsPanel.h"
#include "framework/gui/standalone/VanticDeviceSelector.h"
#include "framework/gui/standalone/VanticMuteNotificationBar.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>

// The built app's recorder when the take cannot go on: the disk fills up, or the user changes
// the audio device's rate in the settings window while the red dot is on. R starts a take on
// a null ALSA device in the test's home folder; the files are read where the app keeps them.

namespace recordertest
{
    using namespace apptest;

    using standalonetest::isCompleteTake;
    using standalonetest::readTake;

    /** Whether the recording dot in the top bar shows, red or dark red as it blinks, maybe
        dimmed by the veil of an open window (the button in its place is grey). */
    bool recordingDotIsOn (const OpenedApp& app)
    {
        const auto W = (float) OpenedApp::editorWidth, H = (float) OpenedApp::editorHeight;
        const auto c = app.colourAt (app.inEditor (StandaloneToolLayout::recorderGroup (W, H).recordingIndicator.getCentre()));
        return c.getRed() > 0x20 && c.getRed() > 2 * juce::jmax (c.getGreen(), c.getBlue()) + 0x10;
    }

    /** Starts a take with R, when no other take is in the app's data folder, and waits until
        the recording dot is on and the take's file holds something. */
    void recordWithR (OpenedApp& app)
    {
        ASSERT_TRUE (temporaryTakes (app.home).isEmpty());
        ASSERT_TRUE (app.takeKeyboard()) << "the window never had the keyboard";
        app.display.typeKey (XK_r);
        ASSERT_TRUE (app.waitUntil ([&] {
            const auto takes = temporaryTakes (app.home);
            return takes.size() == 1 && takes[0].getSize() > 100000 && recordingDotIsOn (app);
        },
                                    std::chrono::seconds (30)))
            << "the take did not run; the app said:\n"
            << app.log();
    }

    /** Waits until the take has stopped by itself: the dot goes off and the save popup, which
        opens at that moment, says why under the name field. */
    testing::AssertionResult stopsAndSaysWhy (const OpenedApp& app, std::chrono::seconds limit)
    {
        if (! app.waitUntil ([&] { return ! recordingDotIsOn (app); }, limit))
            return testing::AssertionFailure() << "the recording dot stayed on";

        if (! app.waitUntil ([&] { return savePopupLinePixels (app) >= savePopupLineShownPixels; }, std::chrono::seconds (20)))
            return testing::AssertionFailure() << "the save popup says nothing";

        return testing::AssertionSuccess();
    }

    /** While it lives, this thread (and every process it starts) sees a tmpfs of the given
        size at a folder, in a mount namespace of its own, so nothing outside the test sees
        it; afterwards the thread is back in its own namespace. Needs root (CAP_SYS_ADMIN);
        whyNot says what failed otherwise. */
    class PrivateTmpfs
    {
    public:
        PrivateTmpfs (const juce::File& folder, const char* size)
            : path (folder.getFullPathName().toStdString())
        {
            originalNamespace = ::open ("/proc/self/ns/mnt", O_RDONLY | O_CLOEXEC);

            if (originalNamespace < 0)
            {
                whyNot = "/proc/self/ns/mnt: " + std::string (std::strerror (errno));
                return;
            }

            if (::unshare (CLONE_NEWNS) != 0)
            {
                whyNot = "unshare (CLONE_NEWNS): " + std::string (std::strerror (errno));
                return;
            }

            ownNamespace = true;
            const auto options = "size=" + std::string (size);

            if (::mount ("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                whyNot = "making the mounts private: " + std::string (std::strerror (errno));
            else if (::mount ("tmpfs", path.c_str(), "tmpfs", 0, options.c_str()) != 0)
                whyNot = "mount tmpfs: " + std::string (std::strerror (errno));
            else
                mounted = true;
        }

        ~PrivateTmpfs()
        {
            if (mounted)
                ::umount2 (path.c_str(), MNT_DETACH);

            if (ownNamespace)
                ::setns (originalNamespace, CLONE_NEWNS);

            if (originalNamespace >= 0)
                ::close (originalNamespace);
        }

        PrivateTmpfs (const PrivateTmpfs&) = delete;
        PrivateTmpfs& operator= (const PrivateTmpfs&) = delete;

        bool mounted = false;
        std::string whyNot;

    private:
        std::string path;
        int originalNamespace = -1;
        bool ownNamespace = false;
    };

    /** The line under the recorder group, with a margin, in editor coordinates. */
    juce::Rectangle<int> refusalLineArea()
    {
        const auto W = (float) OpenedApp::editorWidth, H = (float) OpenedApp::editorHeight;
        return StandaloneToolLayout::recorderGroup (W, H).refusalLine.getSmallestIntegerContainer().expanded (2);
    }

    /** What the area of refusalLineArea shows when the line says text over the editor as it
        was before (picture of that area): the line of an editor's tools, painted over it. */
    juce::Image refusalLineSaying (const juce::Image& before, const juce::String& text)
    {
        const auto W = (float) OpenedApp::editorWidth, H = (float) OpenedApp::editorHeight;
        juce::Component editor;
        editor.setBounds (0, 0, OpenedApp::editorWidth, OpenedApp::editorHeight);
        StandaloneTools tools;
        tools.recorderControls.addTo (editor);
        tools.recorderControls.place (W, H);

        auto& line = tools.recordingRefusalLine;
        line.showRefusal (text);
        auto image = before.createCopy();
        juce::Graphics g (image);
        g.setOrigin (line.getPosition() - refusalLineArea().getPosition());
        line.paintEntireComponent (g, false);
        return image;
    }

    /** Whether the line under the recorder group says text (picture of the area before R). */
    bool refusalLineSays (const OpenedApp& app, const juce::Image& before, const juce::String& text)
    {
        const auto area = refusalLineArea();
        const auto now = app.pictureOf (area + app.editorOrigin);
        return countDifferentPixels (now, refusalLineSaying (before, text)) < 10;
    }

    /** Where the settings window's sample rate box lies in the app's editor: found on a
        settings window of the same kind at the editor's size, built here on a fake device of
        the app's shape (one device type, no control panel), whose rows lie where the app's
        do. */
    juce::Point<int> sampleRateBoxInEditor()
    {
        const auto W = (float) OpenedApp::editorWidth, H = (float) OpenedApp::editorHeight;
        testhelpers::ParameterHolder host ({});
        juce::Component editor;
        editor.setBounds (0, 0, OpenedApp::editorWidth, OpenedApp::editorHeight);

        VanticStandaloneSettingsWindow window (host.state);
        editor.addChildComponent (window);
        auto manager = fakeaudio::makeManager ("Plain Card");
        juce::Value mute (true);
        window.setupDevicePanel (*manager, 2, 2, mute);
        window.openWindow();
        const auto bounds = VanticStandaloneSettingsWindow::getBoundsInEditor (W, H, true);
        window.setBoundsFloat (bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight());

        auto* box = window.deviceSelector->settingsPanel->sampleRateBox.get();
        return editor.getLocalArea (box, box->getLocalBounds()).getCentre();
    }

    /** In the open settings window, picks the rate after the current one from the sample
        rate box's menu (above the box or below it, where it has room), as a user does. */
    void pickTheNextSampleRate (OpenedApp& app)
    {
        const auto box = app.editorOrigin + sampleRateBoxInEditor();
        const juce::Rectangle<int> aboveBox { box.x - 100, box.y - 80, 200, 60 }, belowBox { box.x - 100, box.y + 20, 200, 60 };
        const auto closedAbove = app.pictureOf (aboveBox), closedBelow = app.pictureOf (belowBox);
        app.display.click (app.window, box.x, box.y);

        const auto covered = [&] (const juce::Rectangle<int>& area, const juce::Image& closed) {
            return 4 * countDifferentPixels (app.pictureOf (area), closed) > area.getWidth() * area.getHeight();
        };
        ASSERT_TRUE (app.waitUntil ([&] { return covered (aboveBox, closedAbove) || covered (belowBox, closedBelow); }, std::chrono::seconds (20)))
            << "the sample rate box opened no menu";

        app.display.typeKey (XK_Down);
        app.display.typeKey (XK_Return);
    }

    /** A point of the recording popups, as fractions of their rectangle, in window
        coordinates. */
    juce::Point<int> inRecordingPopup (const OpenedApp& app, float x, float y)
    {
        const auto r = RecordingPopupControls::getPopupBounds ((float) OpenedApp::editorWidth, (float) OpenedApp::editorHeight);
        return app.inEditor ({ r.getX() + x * r.getWidth(), r.getY() + y * r.getHeight() });
    }

    /** Whether a recording popup shows: its face at its left margin, between the save
        popup's title and its name field. */
    bool recordingPopupShows (const OpenedApp& app)
    {
        const juce::SharedResourcePointer<VanticColors> colours;
        return guitest::rgbNear (app.colourAt (inRecordingPopup (app, 0.05f, 0.4f)), colours->slot (111));
    }

    /** Whether a recording popup's frame shows whole on its left and its top edge: a pixel
        inside the frame's line on each, which nothing of another window covers. */
    bool recordingPopupFrameShows (const OpenedApp& app)
    {
        const auto r = RecordingPopupControls::getPopupBounds ((float) OpenedApp::editorWidth, (float) OpenedApp::editorHeight);
        const juce::SharedResourcePointer<VanticColors> colours;
        const auto frame = colours->slot (RecordingPopupWindow::frameSlot);

        for (const auto p : { juce::Point<float> (std::floor (r.getX()) + 1.0f, r.getCentreY()), juce::Point<float> (r.getCentreX(), std::floor (r.getY()) + 1.0f) })
            if (! guitest::rgbNear (app.colourAt (app.inEditor (p)), frame, 4))
                return false;

        return true;
    }

    /** Whether "Delete recording?" shows: its title's text across the popups' rectangle,
        where the save popup has none. */
    bool confirmationShows (const OpenedApp& app)
    {
        return recordingPopupTextPixels (app, 0.26f, 0.08f) >= savePopupLineShownPixels;
    }

    /** The SETTINGS button of the notice that the input is muted, right above the editor:
        the notice is as wide as the editor and 30 pixels high (the shell's notification
        area). In window coordinates. */
    juce::Point<int> noticeSettingsButton (const OpenedApp& app)
    {
        const auto r = VanticMuteNotificationBar::getSettingsButtonBounds ((float) OpenedApp::editorWidth, 30.0f);
        return app.editorOrigin + juce::Point<int> (0, -30) + r.getCentre().roundToInt();
    }
}

TEST (StandaloneApp, AFullDiskStopsTheTakeSaysSoAndTheTakeStatesWhatItHolds)
{
    using namespace recordertest;

    // A disk that fills up while the take runs: a 4 MB file system on the take's folder (a
    // tmpfs seen only by this test and the app), or, where no mount is allowed, a file size
    // limit of 4 MB on the app, whose signal it inherits ignored from here, so its writes fail
    // as on a full disk.
    constexpr juce::int64 room = 4 * 1024 * 1024;

    struct Case
    {
        const char* name;
        bool tmpfs;
    };

    const auto ignoredBefore = std::signal (SIGXFSZ, SIG_IGN);
    int run = 0;
    std::string noTmpfs;

    for (const auto& c : { Case { "a full tmpfs", true }, Case { "a file size limit", false } })
    {
        SCOPED_TRACE (c.name);
        OpenedApp app (("app-recorder-full-disk-" + juce::String (++run)).toRawUTF8(), true);
        ASSERT_TRUE (! app.home.exists() || app.home.deleteRecursively());
        ASSERT_TRUE (takeFolder (app.home).createDirectory());

        std::optional<PrivateTmpfs> tmpfs;

        if (c.tmpfs)
        {
            tmpfs.emplace (takeFolder (app.home), "4m");

            if (! tmpfs->mounted)
            {
                noTmpfs = "no private mount here (" + tmpfs->whyNot + "; it needs root with CAP_SYS_ADMIN)";
                continue;
            }
        }

        ASSERT_NO_FATAL_FAILURE (app.open());

        if (! c.tmpfs)
        {
            ASSERT_NO_FATAL_FAILURE (setFileSizeLimit (app.app->getPid(), (rlim_t) room));
        }

        ASSERT_LT (savePopupLinePixels (app), savePopupLineShownPixels);
        ASSERT_NO_FATAL_FAILURE (recordWithR (app));

        // Once the disk is full the take stops by itself and the save popup says why.
        EXPECT_TRUE (stopsAndSaysWhy (app, std::chrono::seconds (60)))
            << "the take is " << temporaryTakes (app.home)[0].getSize()
            << " bytes; the app said:\n"
            << app.log();

        // The take ran until the disk was full and states exactly the samples it holds.
        const auto takes = temporaryTakes (app.home);
        ASSERT_EQ (takes.size(), 1);
        EXPECT_TRUE (isCompleteTake (takes[0]));
        EXPECT_GT (takes[0].getSize(), room - 256 * 1024);
        EXPECT_LE (takes[0].getSize(), room);
        juce::MemoryBlock take;
        ASSERT_TRUE (takes[0].loadFileAsData (take));

        // Saved as "gig" (the typed name replaces the one proposed), it is the same take.
        if (! c.tmpfs)
        {
            ASSERT_NO_FATAL_FAILURE (setFileSizeLimit (app.app->getPid(), RLIM_INFINITY));
        }

        for (auto key : { XK_g, XK_i, XK_g, XK_Return })
            app.display.typeKey ((::KeySym) key);

        const auto gig = recordingsFolder (app.home).getChildFile ("gig.wav");
        EXPECT_TRUE (app.waitUntil ([&] { return gig.getSize() == (juce::int64) take.getSize(); }, std::chrono::seconds (20)))
            << "not saved: " << gig.getSize() << " bytes; the app said:\n"
            << app.log();

        app.endCleanly();

        juce::MemoryBlock saved;
        ASSERT_TRUE (gig.loadFileAsData (saved));
        EXPECT_TRUE (saved == take);
        EXPECT_TRUE (isCompleteTake (gig));
    }

    std::signal (SIGXFSZ, ignoredBefore);

    if (! noTmpfs.empty())
        GTEST_SKIP() << "the file size limit's case ran; the full tmpfs was left out: " << noTmpfs;
}

TEST (StandaloneApp, ARateChangeInTheSettingsEndsTheTakeWholeAtItsRate)
{
    using namespace recordertest;

    OpenedApp app ("app-recorder-rate-change", true);
    ASSERT_TRUE (! app.home.exists() || app.home.deleteRecursively());
    ASSERT_NO_FATAL_FAILURE (app.open());
    ASSERT_NO_FATAL_FAILURE (recordWithR (app));

    const auto take = temporaryTakes (app.home)[0];

    // The settings button opens the settings window.
    ASSERT_TRUE (app.openSettingsWindow()) << "the app said:\n"
                                           << app.log();
    ASSERT_TRUE (recordingDotIsOn (app));

    ASSERT_NO_FATAL_FAILURE (pickTheNextSampleRate (app));

    // The take stops as if R had been pressed: the save popup says why.
    EXPECT_TRUE (stopsAndSaysWhy (app, std::chrono::seconds (30))) << "the app said:\n"
                                                                   << app.log();

    // The take stays as it was then: whole, at the rate it was recorded at, not growing.
    const auto ended = readTake (take);
    EXPECT_TRUE (isCompleteTake (take));
    std::this_thread::sleep_for (std::chrono::milliseconds (500));
    EXPECT_EQ (take.getSize(), ended.bytes);

    // Return keeps it under the proposed name; R records the next take, at the new rate.
    app.display.typeKey (XK_Return);
    EXPECT_TRUE (app.waitUntil ([&] { return filesIn (recordingsFolder (app.home), "*.wav").size() == 1 && temporaryTakes (app.home).isEmpty(); },
                                std::chrono::seconds (20)));
    ASSERT_NO_FATAL_FAILURE (recordWithR (app));
    app.endCleanly();

    const auto kept = filesIn (recordingsFolder (app.home), "*.wav");
    ASSERT_EQ (kept.size(), 2) << kept[0].getFileName();
    standalonetest::TakeOnDisk first, second;

    for (const auto& file : kept)
    {
        EXPECT_TRUE (isCompleteTake (file));
        (readTake (file).bytes == ended.bytes ? first : second) = readTake (file);
    }

    EXPECT_EQ (first.sampleRate, ended.sampleRate);
    EXPECT_EQ (first.length, ended.length);
    EXPECT_GT (second.sampleRate, 0.0);
    EXPECT_NE (second.sampleRate, first.sampleRate);
}


TEST (StandaloneApp, TheRecordingPopupsLieOverTheSettingsWindowWithTheirOwnVeilAndFrameAndHaveTheKeys)
{
    using namespace recordertest;

    // Whichever opens first: a take that ends as the user picks another rate in the settings
    // window opens the save popup over them; the notice's SETTINGS (outside the editor, so no
    // veil covers it) opens the settings window while the save popup is open.
    struct Case
    {
        const char* name;
        bool settingsFirst;
    };

    int run = 0;

    for (const auto& c : { Case { "the rate changed in the settings window", true }, Case { "the notice's SETTINGS while the save popup is open", false } })
    {
        SCOPED_TRACE (c.name);
        OpenedApp app (("app-recorder-popups-over-settings-" + juce::String (++run)).toRawUTF8(), true);
        ASSERT_TRUE (! app.home.exists() || app.home.deleteRecursively());
        ASSERT_NO_FATAL_FAILURE (app.open());
        ASSERT_NO_FATAL_FAILURE (recordWithR (app));

        if (c.settingsFirst)
        {
            ASSERT_TRUE (app.openSettingsWindow()) << "the app said:\n"
                                                   << app.log();
            ASSERT_NO_FATAL_FAILURE (pickTheNextSampleRate (app));
            ASSERT_TRUE (stopsAndSaysWhy (app, std::chrono::seconds (30))) << "the app said:\n"
                                                                           << app.log();
        }
        else
        {
            app.display.typeKey (XK_r);
            ASSERT_TRUE (app.waitUntil ([&] { return recordingPopupShows (app); }, std::chrono::seconds (20))) << "no save popup";
            const auto button = noticeSettingsButton (app);
            app.display.click (app.window, button.x, button.y);
        }

        // The settings window is open under the popups' veil, and the save popup lies whole
        // over it, in its frame.
        EXPECT_TRUE (app.waitUntil ([&] { return app.settingsWindowIsOpen (true, true); }, std::chrono::seconds (20)))
            << "the settings window is not open under a veil";
        EXPECT_TRUE (recordingPopupShows (app));
        EXPECT_TRUE (recordingPopupFrameShows (app));

        // The name field has the keys without a click: a typed name replaces the proposed one.
        app.display.typeKey (XK_x);
        app.display.typeKey (XK_y);

        // CANCEL opens "Delete recording?" over it, in a frame of its own, with CANCEL
        // focused: Return goes back to the name, and Return saves under it.
        const auto cancel = inRecordingPopup (app, 0.9f - 2.0f * 0.12f, 0.76f);
        app.display.click (app.window, cancel.x, cancel.y);
        EXPECT_TRUE (app.waitUntil ([&] { return confirmationShows (app); }, std::chrono::seconds (20))) << "no confirmation";
        EXPECT_TRUE (recordingPopupFrameShows (app));
        EXPECT_TRUE (app.settingsWindowIsOpen (true, true));

        app.display.typeKey (XK_Return);
        EXPECT_TRUE (app.waitUntil ([&] { return ! confirmationShows (app); }, std::chrono::seconds (20))) << "the confirmation stayed";
        app.display.typeKey (XK_Return);

        const auto saved = recordingsFolder (app.home).getChildFile ("xy.wav");
        EXPECT_TRUE (app.waitUntil ([&] { return saved.existsAsFile(); }, std::chrono::seconds (20)))
            << "not saved under the typed name: " << filesIn (recordingsFolder (app.home), "*").size() << " file(s) saved";

        // The settings window stays open, no longer veiled.
        EXPECT_TRUE (app.waitUntil ([&] { return app.settingsWindowIsOpen(); }, std::chrono::seconds (20)));
        app.endCleanly();
        EXPECT_TRUE (isCompleteTake (saved));
    }
}

TEST (StandaloneApp, ASavePopupThatOpensWhileAnotherProgramHasTheKeysTakesThemWhenTheWindowDoes)
{
    using namespace recordertest;

    // The take ends by itself while no window of the app has the keyboard (the user is in
    // another program): the disk fills up, made by a file size limit on the app, whose signal
    // it inherits ignored from here.
    const auto ignoredBefore = std::signal (SIGXFSZ, SIG_IGN);
    OpenedApp app ("app-recorder-popup-keys", true);
    ASSERT_TRUE (! app.home.exists() || app.home.deleteRecursively());
    ASSERT_NO_FATAL_FAILURE (app.open());
    ASSERT_NO_FATAL_FAILURE (recordWithR (app));

    app.display.focus (None);
    ASSERT_FALSE (app.display.focusedWindow().has_value());
    ASSERT_NO_FATAL_FAILURE (setFileSizeLimit (app.app->getPid(), (rlim_t) temporaryTakes (app.home)[0].getSize() + 1024 * 1024));
    EXPECT_TRUE (stopsAndSaysWhy (app, std::chrono::seconds (60))) << "the app said:\n"
                                                                   << app.log();
    ASSERT_NO_FATAL_FAILURE (setFileSizeLimit (app.app->getPid(), RLIM_INFINITY));

    // The user comes back to the window (a window manager gives it the keys) and types a
    // name: it replaces the proposed one, without a click in the field.
    ASSERT_TRUE (app.takeKeyboard());

    for (auto key : { XK_g, XK_i, XK_g, XK_Return })
        app.display.typeKey ((::KeySym) key);

    const auto gig = recordingsFolder (app.home).getChildFile ("gig.wav");
    EXPECT_TRUE (app.waitUntil ([&] { return gig.existsAsFile(); }, std::chrono::seconds (20)))
        << "not saved under the typed name; the app said:\n"
        << app.log();

    app.endCleanly();
    EXPECT_TRUE (isCompleteTake (gig));
    std::signal (SIGXFSZ, ignoredBefore);
}

TEST (StandaloneApp, AnRThatCanRecordNothingStartsNoTakeAndSaysWhy)
{
    using namespace recordertest;

    // No audio device (a new user's, or one who chose none), or a device that runs while the
    // disk has no room even for a take's header (a file size limit of 16 bytes on the app,
    // whose signal it inherits ignored from here): R turns nothing red, opens no save popup,
    // leaves no file, and the line under the record button says why. With room again, R
    // records and the line goes.
    struct Case
    {
        const char* name;
        bool nullAudioDevice;
        const char* line;
    };

    const auto ignoredBefore = std::signal (SIGXFSZ, SIG_IGN);
    int run = 0;

    for (const auto& c : { Case { "no audio device", false, RecordingManager::noAudioDeviceRefusal },
                           Case { "no room for the header", true, RecordingManager::diskFullRefusal } })
    {
        SCOPED_TRACE (c.name);
        OpenedApp app (("app-recorder-nothing-" + juce::String (++run)).toRawUTF8(), c.nullAudioDevice);
        ASSERT_TRUE (! app.home.exists() || app.home.deleteRecursively());
        ASSERT_NO_FATAL_FAILURE (app.open());

        if (c.nullAudioDevice)
        {
            ASSERT_NO_FATAL_FAILURE (setFileSizeLimit (app.app->getPid(), 16));
        }

        const auto popup = RecordingPopupControls::getPopupBounds ((float) OpenedApp::editorWidth, (float) OpenedApp::editorHeight)
                               .getSmallestIntegerContainer()
                           + app.editorOrigin;
        const auto lineBefore = app.pictureOf (refusalLineArea() + app.editorOrigin);
        const auto popupBefore = app.pictureOf (popup);
        ASSERT_FALSE (refusalLineSays (app, lineBefore, c.line));
        ASSERT_TRUE (app.takeKeyboard()) << "the window never had the keyboard";

        app.display.typeKey (XK_r);
        EXPECT_TRUE (app.waitUntil ([&] { return refusalLineSays (app, lineBefore, c.line); }, std::chrono::seconds (30)))
            << "the line does not say \"" << c.line << "\"; the app said:\n"
            << app.log();

        // The key was answered by then: no dot, no popup, no take.
        EXPECT_FALSE (recordingDotIsOn (app));
        EXPECT_LT (countDifferentPixels (app.pictureOf (popup), popupBefore), 50);
        EXPECT_TRUE (temporaryTakes (app.home).isEmpty());

        if (c.nullAudioDevice)
        {
            ASSERT_NO_FATAL_FAILURE (setFileSizeLimit (app.app->getPid(), RLIM_INFINITY));
            ASSERT_NO_FATAL_FAILURE (recordWithR (app));
            EXPECT_LT (countDifferentPixels (app.pictureOf (refusalLineArea() + app.editorOrigin), lineBefore), 10);
        }

        app.endCleanly();
        EXPECT_EQ (filesIn (recordingsFolder (app.home), "*").size(), c.nullAudioDevice ? 1 : 0);
    }

    std::signal (SIGXFSZ, ignoredBefore);
}
