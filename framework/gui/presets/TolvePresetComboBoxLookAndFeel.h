#pragma once

#include "framework/gui/style/VanticColors.h"
#include "framework/gui/style/VanticFonts.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Shortens text in place by taking characters out of its middle and putting "..." there,
    one more on each side per step, until its width in font is at most maxWidth; leaves it
    alone when it fits. When nothing is left to take, the text becomes "...". Widths come from
    measure when it is given (a test counts the measuring through it), else from the font's
    glyphs. */
void insertCentralEllipsisIfNeeded (juce::String& text, const juce::Font& font, float maxWidth,
                                    const std::function<float (const juce::String&)>& measure = {});

/** A preset name as the list draws it: as PresetNames::shownAs shows it (control and direction
    characters as "<U+202E>") and, when that is wider than maxWidth in font, shortened in the
    middle as insertCentralEllipsisIfNeeded shortens text, but between the name's own
    characters, so a placeholder is drawn whole or not at all. */
juce::String presetNameAsDrawn (const juce::String& name, const juce::Font& font, float maxWidth);

/** The look of the preset list and its menu.

    Names are drawn as presetNameAsDrawn draws them. The box shows only the current preset name: upper case, centred, shortened in the middle,
    white while its menu is open, light grey under the pointer, grey otherwise. The menu lists
    the presets on a dark face with the current one lit, in items 2.1 font heights high (the
    font 0.55 of the box height), shows category submenus ("User_category") as their name
    before the "_" with a chevron, and opens inside the plug-in editor. */
class TolvePresetComboBoxLookAndFeel : public juce::LookAndFeel_V4
{
public:
    TolvePresetComboBoxLookAndFeel();

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    juce::Component* getParentComponentForMenuOptions (const juce::PopupMenu::Options&) override;
    int getPopupMenuBorderSize() override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    /** drawComboBox shows the nothing-selected text itself, in the box's own style. */
    void drawComboBoxTextWhenNothingSelected (juce::Graphics&, juce::ComboBox&, juce::Label&) override {}
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;

    /** Height of the menu items' font: 0.55 of the box height, set when the box lays out its text. */
    float menuFontHeight = 10.0f;

    juce::SharedResourcePointer<VanticFonts> vanticFonts;
    juce::SharedResourcePointer<VanticColors> vanticColors;
};
