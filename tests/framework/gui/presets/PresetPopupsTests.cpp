/*
 * Tests for the save and delete popups, each built on a bare parent and placed with float bounds,
 * then driven through the input helpers and checked by widget state, by pixels from snapshots, or
 * by whether a SafePointer has gone null. The save popup's SAVE button follows the name field;
 * both popups run their cancel callback and then go; their layout scales with the parent's smaller
 * side; and refused file names bring a reason line. That reason is checked directly against
 * StateFiles and also live in the editor's bar, where a refused save keeps the popup open and
 * writes no file.
 */
#include "tests/framework/gui/presets/PresetUiTestSupport.h"
#include "framework/state/StateFiles.h"

using namespace presettest;
using namespace guitest;

namespace
{
    // A bare component standing in for the editor, so popups can be parented and sized without a
    // processor.
    struct PlainEditor : juce::Component
    {
        PlainEditor (int w, int h)
        {
            setBounds (0, 0, w, h);
            setVisible (true);
        }
    };

    /** Float bounds of a child in its parent's coordinates. */
    juce::Rectangle<float> floatBounds (const juce::Component& c, const FloatPrecision& f)
    {
        // The integer position plus the fractional offset FloatPrecision carries, with its float
        // size, so layout can be checked below whole pixels.
        return { (float) c.getX() + f.offsetFloat.x, (float) c.getY() + f.offsetFloat.y, f.widthFloat, f.heightFloat };
    }

    bool near (juce::Rectangle<float> a, juce::Rectangle<float> b)
    {
        // Each edge may differ by under a thousandth of a pixel, which absorbs float rounding in
        // the layout arithmetic.
        const auto e = 1.0e-3f;
        return std::abs (a.getX() - b.getX()) < e && std::abs (a.getY() - b.getY()) < e
               && std::abs (a.getWidth() - b.getWidth()) < e && std::abs (a.getHeight() - b.getHeight()) < e;
    }
}

TEST (SaveComponent, SaveFollowsTheFieldAndReturnNeedsAName)
{
    PlainEditor editor (1250, 706);
    // Allocated with new and never deleted here: the last step takes it out of the editor, after
    // which the watch reads null.
    auto* popup = new SaveComponent();
    const juce::Component::SafePointer<SaveComponent> watch (popup);
    editor.addAndMakeVisible (popup);
    // A fractional size, the same as the smaller-side layout gives for a 706-pixel side, so the
    // float bounds path is exercised.
    popup->setBoundsFloat (300.0f, 200.0f, 388.3f, 240.04f);

    int saves = 0;
    popup->saveButtonCallback = [&] { ++saves; };

    // Empty: SAVE is disabled and drawn so, and Return does nothing.
    EXPECT_FALSE (popup->saveButton.isEnabled());
    // Pixel (4, 4) lies inside the button face; palette slot 147 is compared here with no text,
    // and slot 146 once a name exists.
    EXPECT_TRUE (rgbNear (snapshot (popup->saveButton).getPixelAt (4, 4), slotColour (147)));
    pressReturn (popup->nameEditor);
    settle();
    EXPECT_EQ (saves, 0);

    typeInto (popup->nameEditor, "x");
    settle();
    EXPECT_TRUE (popup->saveButton.isEnabled());
    EXPECT_TRUE (rgbNear (snapshot (popup->saveButton).getPixelAt (4, 4), slotColour (146)));

    // Cleared by keystrokes rather than setText, so the same text-change path that enabled SAVE
    // must disable it again.
    clearByKeyboard (popup->nameEditor);
    settle();
    EXPECT_FALSE (popup->saveButton.isEnabled());

    // A callback that leaves the popup in the editor keeps it open.
    typeInto (popup->nameEditor, "Lead");
    settle();
    pressReturn (popup->nameEditor);
    settle();
    EXPECT_EQ (saves, 1);
    // ASSERT rather than EXPECT, because the next steps dereference popup and would touch freed
    // memory if it had gone.
    ASSERT_NE (watch.getComponent(), nullptr);

    // One that takes it out of the editor: the popup destroys itself once the callback returns.
    popup->saveButtonCallback = [&] { ++saves; editor.removeChildComponent (watch.getComponent()); };
    // No settle is needed: by the time the click returns, the popup is already deleted and
    // removed.
    click (popup->saveButton, leftButton);
    EXPECT_EQ (saves, 2);
    EXPECT_EQ (watch.getComponent(), nullptr);
    EXPECT_EQ (editor.getNumChildComponents(), 0);
}

TEST (SaveComponentAndDeleteComponent, CancelRunsItsCallbackThenGoes)
{
    PlainEditor editor (1250, 706);

    // The same cancel flow is checked for both popup kinds, with each case's counters fresh.
    for (const auto deletePopup : { false, true })
    {
        int cancels = 0, actions = 0;
        VanticPopupWindow* popup = nullptr;

        if (deletePopup)
        {
            auto* d = new DeleteComponent();
            d->deleteButtonCallback = [&] { ++actions; };
            // The lambda captures the raw pointer by value so it can remove exactly this popup
            // from the editor.
            d->cancelButtonCallback = [&cancels, &editor, d] { ++cancels; editor.removeChildComponent (d); };
            popup = d;
        }
        else
        {
            auto* s = new SaveComponent();
            s->saveButtonCallback = [&] { ++actions; };
            s->cancelButtonCallback = [&cancels, &editor, s] { ++cancels; editor.removeChildComponent (s); };
            popup = s;
        }

        const juce::Component::SafePointer<VanticPopupWindow> watch (popup);
        editor.addAndMakeVisible (popup);
        popup->setBoundsFloat (300.0f, 200.0f, 388.0f, 240.0f);
        // The quit button the shared base provides stays hidden on these popups.
        EXPECT_FALSE (popup->quitButton.isVisible());

        // cancelButton is a member of each subclass, not of the base, so the pointer is cast back
        // to its concrete type.
        auto& cancel = deletePopup ? static_cast<DeleteComponent*> (popup)->cancelButton
                                   : static_cast<SaveComponent*> (popup)->cancelButton;
        click (cancel, leftButton);

        EXPECT_EQ (cancels, 1) << deletePopup;
        EXPECT_EQ (actions, 0) << deletePopup;
        // Streaming deletePopup into each check shows which popup kind failed.
        EXPECT_EQ (watch.getComponent(), nullptr) << deletePopup;
    }
}

TEST (SaveComponentAndDeleteComponent, LayoutScalesWithTheEditorsSmallerSide)
{
    struct Case
    {
        int w, h;
    };

    // The third case swaps orientation, so s is 706 in the first and third cases and 1412 in the
    // second.
    for (const auto c : { Case { 1250, 706 }, Case { 2500, 1412 }, Case { 706, 1250 } })
    {
        PlainEditor editor (c.w, c.h);
        const auto s = (float) juce::jmin (c.w, c.h);

        auto* save = new SaveComponent();
        editor.addAndMakeVisible (save);
        save->setBoundsFloat (100.25f, 50.5f, 0.55f * s, 0.34f * s);

        // For s = 706: w = 388.3, h = 240.04, u = 28.24; fx and fy are the sub-pixel part of the
        // origin.
        const auto w = 0.55f * s, h = 0.34f * s, fx = save->offsetFloat.x, fy = save->offsetFloat.y;
        const auto u = 0.04f * s;
        // SAVE sits at 10% of the width and 70% of the height, four units by one (112.96 × 28.24
        // at s = 706). CANCEL mirrors it, ending at 90% of the width.
        EXPECT_TRUE (near (floatBounds (save->saveButton, save->saveButton), { fx + 0.1f * w, fy + 0.7f * h, 4.0f * u, u })) << c.w;
        EXPECT_TRUE (near (floatBounds (save->cancelButton, save->cancelButton), { fx + 0.9f * w - 4.0f * u, fy + 0.7f * h, 4.0f * u, u })) << c.w;
        // The title is 0.8 units tall and centred on the line at 20% of the height; the name field
        // fills 15% of the height from 42.5% down.
        EXPECT_TRUE (near (floatBounds (save->title, save->title), { fx + 0.1f * w, fy + 0.2f * h - 0.4f * u, 0.8f * w, 0.8f * u })) << c.w;
        EXPECT_TRUE (near (floatBounds (save->nameEditor, save->nameEditor), { fx + 0.1f * w, fy + 0.425f * h, 0.8f * w, 0.15f * h })) << c.w;
        EXPECT_NEAR (save->title.getFont().getHeight(), 0.8f * u, 1.0e-3f);
        // The name field's font is 55% of the field's height: about 19.8 at s = 706.
        EXPECT_NEAR (save->nameEditor.getFont().getHeight(), 0.55f * 0.15f * h, 1.0e-3f);

        auto* del = new DeleteComponent();
        editor.addAndMakeVisible (del);
        del->setBoundsFloat (100.25f, 50.5f, 0.55f * s, 0.27f * s);

        // The delete popup uses a unit k = 0.045 s; m is a third of the width left after two 4k
        // buttons. At s = 706: k = 31.77, w − 8k = 134.14, m ≈ 44.27, so the buttons sit
        // symmetrically at 65% of dh = 190.62.
        const auto dh = 0.27f * s, k = 0.045f * s, m = 0.33f * (w - 8.0f * k);
        EXPECT_TRUE (near (floatBounds (del->deleteButton, del->deleteButton), { fx + m, fy + 0.65f * dh, 4.0f * k, k })) << c.w;
        EXPECT_TRUE (near (floatBounds (del->cancelButton, del->cancelButton), { fx + w - m - 4.0f * k, fy + 0.65f * dh, 4.0f * k, k })) << c.w;
        // The title is 0.032 s tall, centred on the line at 30% of the delete popup's height.
        EXPECT_TRUE (near (floatBounds (del->title, del->title), { fx + 0.1f * w, fy + 0.3f * dh - 0.016f * s, 0.8f * w, 0.032f * s })) << c.w;

        // Never removed, so the test deletes them; a JUCE component's destructor detaches it from
        // its parent.
        delete save;
        delete del;
    }
}

TEST (DeleteComponent, PaintsTheCutCornerBackground)
{
    PlainEditor editor (1250, 706);
    auto* popup = new DeleteComponent();
    editor.addAndMakeVisible (popup);
    popup->setBoundsFloat (100.0f, 100.0f, 388.0f, 190.0f);

    const auto image = snapshot (*popup);
    // An interior pixel shows the face colour, while the bottom-right corner pixel is fully
    // transparent where the corner is cut.
    EXPECT_TRUE (rgbNear (image.getPixelAt (20, 20), slotColour (111)));
    EXPECT_EQ (image.getPixelAt (386, 188).getAlpha(), 0);
    delete popup;
}

//==============================================================================
namespace
{
    /** The lines a refused name brings. */
    constexpr const char* separators = "A name may not contain / \\ : or *";
    constexpr const char* leadingDotOrTilde = "A name may not begin with . or ~";
    constexpr const char* blanks = "A name may not begin or end with a blank";
    constexpr const char* invisible = "A name may not contain control or invisible characters";

    /** Whether some pixel of the area is at least half as bright as the colour: the line's ink
        on the popup's dark face, not just its flag. */
    bool inkOf (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
    {
        // Scans row by row and stops at the first bright enough pixel; an empty area returns
        // false.
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y).getBrightness() > 0.5f * colour.getBrightness())
                    return true;

        return false;
    }
}

// Outside the anonymous namespace: the test class derived from a fixture has external linkage.
class SaveComponentRefusal : public statetest::PresetFolderTest
{};

// One case per rule plus good names with an empty reason. isSafeFileStem must accept exactly the
// names that have no reason; Default passes both checks here, being refused only by the popup.
TEST (VanticRefusalLine, NamesTheFirstRuleAFileNameBreaksAndNothingForAGoodName)
{
    struct Case
    {
        const char* name;
        const char* line;
    };

    for (const auto& c : { Case { "a/b", separators }, Case { "a\\b", separators }, Case { "a:b", separators },
                           Case { "a*b", separators }, Case { ".hidden", leadingDotOrTilde }, Case { "~home", leadingDotOrTilde },
                           Case { " lead", blanks }, Case { "lead ", blanks }, Case { "tab\there", invisible },
                           Case { "bell\x07", invisible }, Case { "rtl\xe2\x80\xaeoverride", invisible },
                           Case { "Lead", "" }, Case { "2024 take", "" }, Case { "Default", "" } })
    {
        // Decoded from UTF-8 so multibyte cases reach the checks as characters, not as separate
        // bytes.
        const auto name = juce::String::fromUTF8 (c.name);
        EXPECT_EQ (VanticRefusalLine::reasonForFileName (name), juce::String (c.line)) << c.name;
        EXPECT_EQ (StateFiles::isSafeFileStem (name), juce::String (c.line).isEmpty()) << c.name;
    }
}

TEST_F (SaveComponentRefusal, ARefusedNameSaysWhyUntilTheTextChangesAndAGoodNameSaves)
{
    Processor processor;
    TestEditor editor (processor);
    editor.openBar();
    settle();
    auto& bar = *editor.bar;

    // A changed sound, so SAVE in the bar is enabled; its popup opens over the editor.
    auto& gain = statetest::parameter (processor, "output-gain");
    // Moving output-gain away from its stored value makes the sound differ from the preset, which
    // enables SAVE in the bar.
    gain.setValueNotifyingHost (gain.convertTo0to1 (9.0f));
    settle();
    click (bar.saveButton, leftButton);
    settle();
    ASSERT_NE (bar.savePopup.getComponent(), nullptr);
    auto& popup = *bar.savePopup;
    EXPECT_FALSE (popup.refusalLine.isVisible());

    struct Case
    {
        const char* name;
        const char* line;
    };

    // Typed or pasted (control characters cannot be typed); outer blanks are dropped by the bar.
    for (const auto& c : { Case { "a/b", separators }, Case { "a\\b", separators }, Case { "a:b", separators },
                           Case { "a*b", separators }, Case { ".hidden", leadingDotOrTilde }, Case { "~home", leadingDotOrTilde },
                           Case { "tab\there", invisible }, Case { "bell\x07", invisible },
                           Case { "rtl\xe2\x80\xaeoverride", invisible }, Case { "Default", "The name Default is reserved" },
                           Case { "  Default ", "The name Default is reserved" }, Case { "   ", blanks } })
    {
        // setText with notification stands in for pasting; the reason line must not appear before
        // SAVE is pressed.
        popup.nameEditor.setText (juce::String::fromUTF8 (c.name), true);
        settle();
        EXPECT_FALSE (popup.refusalLine.isVisible()) << c.name;

        click (popup.saveButton, leftButton);
        settle();

        // A refused save leaves the very same popup open rather than closing it or opening
        // another.
        ASSERT_EQ (bar.savePopup.getComponent(), &popup) << c.name;
        EXPECT_TRUE (popup.refusalLine.isVisible()) << c.name;
        EXPECT_EQ (popup.refusalLine.getText(), c.line) << c.name;

        // One line between the field and the buttons, drawn in the popup's text colour.
        const auto line = popup.refusalLine.getBoundsInParent();
        // One pixel of slack each way allows for rounding between the float layout and the integer
        // bounds.
        EXPECT_GE (line.getY(), popup.nameEditor.getBoundsInParent().getBottom() - 1) << c.name;
        EXPECT_LE (line.getBottom(), popup.saveButton.getBoundsInParent().getY() + 1) << c.name;
        // The line's font is 90% of its float height.
        EXPECT_NEAR (popup.refusalLine.getFont().getHeight(), 0.9f * popup.refusalLine.heightFloat, 0.01f) << c.name;
        EXPECT_TRUE (inkOf (snapshot (popup), line, slotColour (151))) << c.name;

        // Any change of the text takes it away.
        typeInto (popup.nameEditor, "x");
        settle();
        EXPECT_FALSE (popup.refusalLine.isVisible()) << c.name;
    }

    // None of the refused attempts wrote anything to the preset folder.
    EXPECT_TRUE (filesInPresetFolder().isEmpty());

    // A good name saves, and the popup goes with no line.
    clearByKeyboard (popup.nameEditor);
    typeInto (popup.nameEditor, "Lead Tone");
    settle();
    click (popup.saveButton, leftButton);
    settle();
    EXPECT_EQ (bar.savePopup.getComponent(), nullptr);
    // The saved file is the typed name with an .xml extension.
    EXPECT_EQ (filesInPresetFolder(), juce::StringArray ("Lead Tone.xml"));
}
