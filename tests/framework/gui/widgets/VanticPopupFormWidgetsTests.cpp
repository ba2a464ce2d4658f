/*
 * Checks the popup form widgets by painting them into offscreen images and reading back single
 * pixels: the text field's 35-character cap, the save button's cut-corner outline and its face and
 * caption colours for each mouse state, and the look-and-feel that draws menu items and picks a
 * parent for popup menus. A local helper paints one menu item so that two renderings can be
 * compared pixel for pixel. Expected colours are read from palette slots by number.
 */
#include "tests/framework/gui/presets/PresetUiTestSupport.h"

#include "framework/gui/widgets/VanticPopupFormWidgets.h"

using namespace presettest;
using namespace guitest;

namespace
{
    // Paints a single item (active, not a separator, unticked, no submenu, shortcut or icon) into
    // a transparent 200 × 40 image, so two items drawn with the same highlight state can be
    // compared exactly.
    juce::Image drawItem (TolveSavePresetWindowLookAndFeel& look, const juce::String& text, bool highlighted)
    {
        juce::Image image (juce::Image::ARGB, 200, 40, true);
        juce::Graphics g (image);
        look.drawPopupMenuItem (g, { 0, 0, 200, 40 }, false, true, highlighted, false, false, text, {}, nullptr, nullptr);
        return image;
    }
}

TEST (VanticTextEditor, TakesAtMost35Characters)
{
    VanticTextEditor field ("name", false);
    field.setBounds (0, 0, 300, 30);

    const juce::String typed ("abcdefghijklmnopqrstuvwxyz0123456789");
    // The typed text is one character longer than the cap, so exactly one character has to be
    // refused.
    ASSERT_EQ (typed.length(), 36);
    typeInto (field, typed);

    // Only the first 35 characters stay, so the trailing '9' is dropped.
    EXPECT_EQ (field.getText(), typed.substring (0, 35));
}

TEST (VanticTolvePopupWindowButton, CutCornerAndStateFaces)
{
    VanticTolvePopupWindowButton button ("SAVE", "S A V E");
    // Captions go to the constructor, yet the button's own text stays empty, so the caption that
    // gets painted is not read from getButtonText.
    EXPECT_TRUE (button.getButtonText().isEmpty());
    button.setBoundsFloat (0.5f, 0.25f, 160.0f, 40.0f);

    // Square corners but the bottom right, cut by legs of a quarter of the height.
    const auto bounds = button.outline.getBounds();
    EXPECT_NEAR (bounds.getWidth(), 160.0f, 1.0e-3f);
    EXPECT_NEAR (bounds.getHeight(), 40.0f, 1.0e-3f);
    // The cut legs are 40 / 4 = 10. With the 0.5/0.25 offset the corner sits at (160.5, 40.25) and
    // the cut removes points where x + y goes above about 190.75. So (160, 30) and (150, 40), at
    // 190, stay inside, while (158, 38), at 196, falls in the cut.
    EXPECT_TRUE (button.outline.contains (160.0f, 30.0f));
    EXPECT_TRUE (button.outline.contains (150.0f, 40.0f));
    EXPECT_FALSE (button.outline.contains (158.0f, 38.0f));
    EXPECT_TRUE (button.outline.contains (0.75f, 40.0f));
    EXPECT_TRUE (button.outline.contains (160.0f, 0.5f));

    const auto paintWith = [&] (bool highlighted, bool down) {
        // The image is one pixel larger than the button so that the fractionally offset outline is
        // not clipped at its right and bottom edges.
        juce::Image image (juce::Image::ARGB, 161, 41, true);
        juce::Graphics g (image);
        button.paintButton (g, highlighted, down);
        return image;
    };

    struct Case
    {
        bool highlighted, down;
        int face;
    };

    // Each mouse state has its own face slot. Pixel (4, 4) lies on the face away from the caption,
    // and the brightest pixel is taken as the caption, checked against slot 9 with a tolerance of
    // 12.
    for (const auto c : { Case { false, false, 146 }, Case { true, false, 145 }, Case { true, true, 144 } })
    {
        const auto image = paintWith (c.highlighted, c.down);
        EXPECT_TRUE (rgbNear (image.getPixelAt (4, 4), slotColour (c.face))) << c.face;
        EXPECT_TRUE (rgbNear (brightestPixel (image), slotColour (9), 12)) << c.face;
    }

    // Disabled: slot 147 with the caption in slot 12, whatever the mouse does.
    button.setEnabled (false);

    // All four hover and press combinations must give the same disabled face and caption.
    for (const auto highlighted : { false, true })
        for (const auto down : { false, true })
        {
            const auto image = paintWith (highlighted, down);
            EXPECT_TRUE (rgbNear (image.getPixelAt (4, 4), slotColour (147))) << highlighted << down;
            EXPECT_TRUE (rgbNear (brightestPixel (image), slotColour (12), 12)) << highlighted << down;
        }
}

TEST (TolveSavePresetWindowLookAndFeel, MenuItemsShowTheTextBeforeTheFirstUnderscore)
{
    TolveSavePresetWindowLookAndFeel look;

    for (const auto highlighted : { false, true })
    {
        const auto withTail = drawItem (look, "Take_2_b", highlighted);
        const auto plain = drawItem (look, "Take", highlighted);
        bool same = true;

        // The loops stop at the first differing pixel. Identical images prove that "_2_b" and
        // everything after the first underscore is not drawn, in both highlight states.
        for (int y = 0; y < 40 && same; ++y)
            for (int x = 0; x < 200 && same; ++x)
                same = withTail.getPixelAt (x, y) == plain.getPixelAt (x, y);

        EXPECT_TRUE (same) << highlighted;

        // Highlighted: slot 113 with full-strength text; otherwise slot 114 with text at 0.65.
        EXPECT_TRUE (rgbNear (plain.getPixelAt (2, 2), slotColour (highlighted ? 113 : 114))) << highlighted;
        // The brightest pixel's red channel stands for the text brightness, since the text is the
        // lightest thing drawn.
        const auto text = brightestPixel (plain).getRed();

        // Text at 0.65 opacity over the slot 114 background gives red = 0.65 × 255 + 0.35 ×
        // background red. A background red of 40, for example, would give 165.75 + 14 = 179.75.
        if (highlighted)
            EXPECT_GT (text, 240);
        else
            EXPECT_NEAR (text, 0.65f * 255.0f + 0.35f * slotColour (114).getRed(), 12.0f);
    }

    // The last item of a combo box gets the cut corner: bottom right, or bottom left.
    look.lastItemTexts = { "Last" };
    // Texts listed in lastItemTexts count as the last item. Its bottom-right pixel is cut away
    // while the bottom-left stays opaque; with cutCornerOnLeft the cut moves to the bottom left,
    // and a text not in the list keeps both corners.
    EXPECT_EQ (drawItem (look, "Last", false).getPixelAt (199, 39).getAlpha(), 0);
    EXPECT_EQ (drawItem (look, "Last", false).getPixelAt (0, 39).getAlpha(), 255);
    look.cutCornerOnLeft = true;
    EXPECT_EQ (drawItem (look, "Last", false).getPixelAt (0, 39).getAlpha(), 0);
    EXPECT_EQ (drawItem (look, "Other", false).getPixelAt (0, 39).getAlpha(), 255);
}

TEST (TolveSavePresetWindowLookAndFeel, MenusOpenInsideThePluginEditor)
{
    Processor p;

    // The target sits two levels below the editor, inside a panel, so the look-and-feel has to
    // search up past a parent that is not the editor.
    struct Editor : juce::AudioProcessorEditor
    {
        explicit Editor (juce::AudioProcessor& owner) : juce::AudioProcessorEditor (owner) {}
    } pluginEditor (p);

    juce::Component* editor = &pluginEditor;
    // elsewhere has no parent at all, and chosenParent is only ever handed over as an explicit
    // parent.
    juce::Component panel, target, elsewhere, chosenParent;
    pluginEditor.addAndMakeVisible (panel);
    panel.addAndMakeVisible (target);

    TolveSavePresetWindowLookAndFeel formLook;
    TolvePresetComboBoxLookAndFeel listLook;

    struct Case
    {
        juce::PopupMenu::Options options;
        juce::Component* expected;
    };
    // A target inside the plugin editor gets the editor as parent. A target outside any editor, or
    // no target at all, gets nullptr, and an explicit parent component takes precedence over the
    // editor found from the target.
    const Case cases[] = {
        { juce::PopupMenu::Options().withTargetComponent (&target), editor },
        { juce::PopupMenu::Options().withTargetComponent (&elsewhere), nullptr },
        { juce::PopupMenu::Options().withTargetComponent (&target).withParentComponent (&chosenParent), &chosenParent },
        { juce::PopupMenu::Options(), nullptr },
    };

    for (const auto& c : cases)
    {
        // Both look-and-feels must make the same choice for every case.
        EXPECT_EQ (formLook.getParentComponentForMenuOptions (c.options), c.expected);
        EXPECT_EQ (listLook.getParentComponentForMenuOptions (c.options), c.expected);
    }
}
