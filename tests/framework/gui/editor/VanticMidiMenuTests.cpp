/*
 * Tests for the MIDI menu, the learn button and the learn popup, built alone or in a bare window.
 * They check layout as fractions of the bounds, colours by reading painted pixels, and the hide
 * timer, which the tests fire directly through timerCallback. One test checks that MidiMapManager
 * drops a menu's entries, even several keys, when that menu is destroyed. MenuOnScreen puts a menu
 * on the desktop so that isMouseOver reflects the real pointer.
 */
#include "tests/framework/gui/editor/EditorTestSupport.h"

using namespace editortest;
using namespace guitest;

namespace
{
    /** A window on the display holding one menu, so the real pointer can be over it. */
    struct MenuOnScreen
    {
        MenuOnScreen()
        {
            holder.setSize (400, 200);
            holder.addAndMakeVisible (menu);
            menu.setBoundsFloat (100.0f, 50.0f, 150.0f, 60.0f);
            // The holder must be on the desktop before the window system can report the pointer
            // over it.
            holder.addToDesktop (0);
            holder.setTopLeftPosition (200, 200);
            holder.setVisible (true);
        }

        ~MenuOnScreen() { holder.removeFromDesktop(); }

        /** Moves the pointer to a point of the holder, as the window system reports it. */
        bool movePointerTo (juce::Point<int> local) { return guitest::movePointerTo (holder, local); }

        juce::Component holder;
        VanticMidiMenu menu { "menu" };
    };
}

TEST (VanticMidiMenu, ShowsItsCodeAndLaysOutLabelOverButton)
{
    VanticMidiMenu menu ("gateMidiMenu");
    EXPECT_EQ (menu.getName(), "gateMidiMenu");
    EXPECT_EQ (menu.midiLabel.getName(), "gateMidiMenu");

    menu.setNewMidiCodeText ("C20");
    EXPECT_EQ (menu.getCodeText(), "C20");
    menu.resetNoMidiCode();
    EXPECT_EQ (menu.getCodeText(), "---");

    menu.setBoundsFloat (10.5f, 20.25f, 73.071f, 31.77f);
    const auto x = menu.offsetFloat.x, y = menu.offsetFloat.y, w = 73.071f, h = 31.77f;
    // The label and the button split the top 0.88 of the height into two 0.44 rows, and both are
    // narrowed by 0.12 h. With h = 31.77 that gives rows ≈ 13.98 high and a width ≈ 69.26.
    EXPECT_TRUE (rectNear (floatBounds (menu.midiLabel), { x, y, w - 0.12f * h, 0.44f * h }));
    EXPECT_TRUE (rectNear (floatBounds (menu.learnButton), { x, y + 0.44f * h, w - 0.12f * h, 0.44f * h }));

    // The body in slot 71 with its shadow to the lower right; hit only while shown.
    menu.setBoundsFloat (0.0f, 0.0f, 230.0f, 100.0f);
    menu.setVisible (true);
    const auto image = snapshot (menu);
    juce::SharedResourcePointer<VanticColors> colours;
    // c = 4: the body is 218 × 88 at the origin, the shadows reach 12 further right and down.
    EXPECT_TRUE (rgbNear (image.getPixelAt (2, 85), colours->slot (71)));
    // These points lie right of the body and below it but outside the shadow's reach, so they stay
    // transparent.
    EXPECT_EQ (image.getPixelAt (228, 2).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (2, 98).getAlpha(), 0);
    EXPECT_GT (image.getPixelAt (226, 96).getAlpha(), 0) << "the shadow";
    EXPECT_TRUE (menu.hitTest (5, 5));
    menu.setVisible (false);
    // hitTest depends on visibility, so a hidden menu does not catch presses at points it covers.
    EXPECT_FALSE (menu.hitTest (5, 5));
}

TEST (VanticMidiMenu, LearnButtonClicksAndItsExitArmsTheMenusTimer)
{
    VanticMidiMenu menu ("menu");
    menu.setBoundsFloat (0.0f, 0.0f, 230.0f, 100.0f);
    menu.setVisible (true);

    int clicks = 0;
    menu.midiLearnClicked = [&] { ++clicks; };
    click (menu.learnButton, leftButton);
    EXPECT_EQ (clicks, 1);

    leave (menu.learnButton);
    // Leaving the learn button starts the menu's hide timer, not the button's own.
    EXPECT_TRUE (menu.isHideTimerRunning());
    menu.timerCallback();
    EXPECT_FALSE (menu.isVisible());

    // A pinned menu ignores the timer and the end of a learn.
    menu.alwaysVisible = true;
    menu.setVisible (true);
    // A pinned menu, with alwaysVisible set, does not start the timer when the pointer leaves.
    leave (menu);
    EXPECT_FALSE (menu.isHideTimerRunning());
    menu.midiLearnEnded();
    EXPECT_TRUE (menu.isVisible());

    menu.alwaysVisible = false;
    // Once unpinned, the end of a learn hides the menu straight away.
    menu.midiLearnEnded();
    EXPECT_FALSE (menu.isVisible());
}

TEST (VanticMidiMenu, LearnButtonColoursFollowItsState)
{
    juce::SharedResourcePointer<VanticColors> colours;
    VanticMidiLearnButton button;
    button.setBoundsFloat (0.0f, 0.0f, 120.0f, 24.0f);

    struct Case
    {
        bool highlighted, down;
        int face;
    };
    // The face colour slot for each state: 71 normal, 70 highlighted, 69 pressed while
    // highlighted.
    const Case cases[] = { { false, false, 71 }, { true, false, 70 }, { true, true, 69 } };

    for (const auto& c : cases)
    {
        juce::Image image (juce::Image::ARGB, 120, 24, true);
        juce::Graphics g (image);
        button.paintButton (g, c.highlighted, c.down);
        // The pixel at (2, 2) lies on the face, away from the label text.
        EXPECT_TRUE (rgbNear (image.getPixelAt (2, 2), colours->slot (c.face))) << c.face;
    }

    EXPECT_FLOAT_EQ (button.fontHeight, 12.0f) << "half its height";
}

TEST (VanticMidiMenu, StaysWhileThePointerIsOverItOrItsButtonAndHidesOnceItLeftBoth)
{
    MenuOnScreen screen;
    auto& menu = screen.menu;
    // The menu covers y 50 to 110 in the holder, so y + 5 (55) falls on the label row.
    const auto overBody = menu.getBounds().getCentre().withY (menu.getY() + 5);
    // bottom − 12 = 98 lies in the button row, which spans 26.4 to 52.8 below y = 50, so ≈ 76.4 to
    // 102.8.
    const auto overButton = menu.getBounds().getCentre().withY (menu.getBottom() - 12);

    ASSERT_TRUE (screen.movePointerTo (overBody));
    ASSERT_TRUE (menu.isMouseOver (true));
    menu.startHideTimer();
    menu.timerCallback();
    EXPECT_TRUE (menu.isVisible()) << "the pointer is on the menu";

    ASSERT_TRUE (screen.movePointerTo (overButton));
    menu.startHideTimer();
    menu.timerCallback();
    EXPECT_TRUE (menu.isVisible()) << "the pointer is on its learn button";

    ASSERT_TRUE (screen.movePointerTo ({ 10, 10 }));
    ASSERT_FALSE (menu.isMouseOver (true));
    // The timer from the last start is fired again; with the pointer off both the menu and its
    // button, the callback hides the menu.
    menu.timerCallback();
    EXPECT_FALSE (menu.isVisible());
}

TEST (VanticMidiMenu, ADestroyedMenuLeavesNoEntryInTheMapStore)
{
    juce::SharedResourcePointer<MidiMapManager> midiMap;
    VanticMidiMenu survivor ("survivor");

    {
        VanticMidiMenu current ("CurrentPresetMidiMenu");
        // The current-preset menu is registered again under each preset shown.
        midiMap->registerMenu ("set_preset_Clean", &current);
        midiMap->registerMenu ("set_preset_Crunch", &current);
        midiMap->registerMenu ("switch_preset_next", &survivor);
        // A second registration of the same menu under another key adds an entry and keeps the
        // first one.
        ASSERT_EQ (midiMap->getMenuFor ("set_preset_Clean"), &current);
    }

    EXPECT_EQ (midiMap->getMenuFor ("set_preset_Clean"), nullptr);
    EXPECT_EQ (midiMap->getMenuFor ("set_preset_Crunch"), nullptr);
    EXPECT_EQ (midiMap->getMenuFor ("switch_preset_next"), &survivor);

    // Clearing a code that a gone menu showed changes only the store and the menus there are.
    midiMap->saveNewMidiCode ("set_preset_Clean", "P3");
    midiMap->clearMidiCode ("set_preset_Clean");
    // With the code cleared, the store reports "---" for the key even though no menu shows it.
    EXPECT_EQ (midiMap->getCodeStrFor ("set_preset_Clean"), "---");
}

TEST (VanticMidiLearnPopup, WaitsWithClearAndCancelAndAPressAnywhereCancels)
{
    juce::Component editor;
    editor.setBounds (0, 0, 1250, 706);
    VanticMidiLearnPopup popup;
    editor.addAndMakeVisible (popup);
    // The popup is 0.28 × 706 ≈ 197.7 high and four times that, ≈ 790.7, wide, centred on the
    // editor.
    const auto H = 706.0f, h = 0.28f * H, w = 4.0f * h;
    popup.setBoundsFloat (625.0f - w / 2, 353.0f - h / 2, w, h);

    EXPECT_FALSE (popup.quitButton.isVisible()) << "a learn is left through its buttons, not a close button";
    EXPECT_EQ (popup.waitingLabel.getText(), "W A I T I N G   F O R   M I D I   I N P U T");
    EXPECT_EQ (popup.clearButton.getName(), "C L E A R");
    EXPECT_EQ (popup.cancelButton.getName(), "C A N C E L");

    const auto x = popup.offsetFloat.x, y = popup.offsetFloat.y;
    // The waiting label is centred at 0.22 h with a height of 0.17 h; the buttons are 0.6 h wide,
    // centred, and start at 0.425 h and 0.675 h.
    EXPECT_TRUE (rectNear (floatBounds (popup.waitingLabel), { x, y + 0.22f * h - 0.085f * h, w, 0.17f * h }));
    EXPECT_TRUE (rectNear (floatBounds (popup.clearButton), { x + w / 2 - 0.3f * h, y + 0.425f * h, 0.6f * h, 0.15f * h }));
    EXPECT_TRUE (rectNear (floatBounds (popup.cancelButton), { x + w / 2 - 0.3f * h, y + 0.675f * h, 0.6f * h, 0.15f * h }));

    int cancels = 0, clears = 0;
    popup.cancelMidiLearn = [&] { ++cancels; };
    popup.clearMidiLearn = [&] { ++clears; };

    click (popup.cancelButton, leftButton);
    click (popup.clearButton, leftButton);
    EXPECT_EQ (cancels, 1);
    EXPECT_EQ (clears, 1);

    // Anywhere on the popup, the label included, a press cancels.
    const auto onLabel = popup.waitingLabel.getBounds().getCentre();
    // The label does not take presses, so getComponentAt gives the popup itself and a press there
    // reaches the popup's cancel handling.
    EXPECT_EQ (popup.getComponentAt (onLabel), &popup);
    click (popup, leftButton, { 5.0f, 5.0f });
    EXPECT_EQ (cancels, 2);
}
