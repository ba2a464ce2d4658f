#pragma once

#include "framework/gui/widgets/FloatPrecision.h"
#include "framework/gui/style/VanticColors.h"
#include "framework/gui/style/VanticFonts.h"

/** The one-line entry field of the popups that ask for a name: centred text without
    indents, at most 35 characters of any kind, white text on grey; a password field shows a
    bullet per character. The popup sets its hint and font. */
class VanticTextEditor : public FloatPrecisionTextEditor
{
public:
    static constexpr int maxCharacters = 35;

    VanticTextEditor (const juce::String& name, bool isPassword);

    juce::SharedResourcePointer<VanticColors> vanticColors;
};

/** The push button of the popups: a rectangle with its bottom-right corner cut at 45° (legs of
    a quarter of the height), filled by state (147 disabled, 144 pressed, 145 hovered, 146
    otherwise) and carrying its caption in Montserrat at 0.43 h (slot 9, slot 12 disabled).
    The popups pass letter-spaced captions ("S A V E"). */
class VanticTolvePopupWindowButton : public FloatPrecisionTextButton
{
public:
    VanticTolvePopupWindowButton (const juce::String& name, const juce::String& caption);

    void resized() override;
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    juce::SharedResourcePointer<VanticColors> vanticColors;
    juce::SharedResourcePointer<VanticFonts> vanticFonts;
    juce::Path outline;
    juce::String caption;
};

/** The look the name-asking popups set on themselves: the entry field on slot 164 without an
    outline, combo boxes drawn as cut-corner faces with their menus in the palette, and menus
    that open inside the plug-in editor rather than as windows of their own. */
class TolveSavePresetWindowLookAndFeel : public juce::LookAndFeel_V4
{
public:
    TolveSavePresetWindowLookAndFeel();

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    juce::Font getPopupMenuFont() override;
    int getPopupMenuBorderSize() override;
    juce::Component* getParentComponentForMenuOptions (const juce::PopupMenu::Options&) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;

    /** The texts of the first and last items of the combo box laid out last; a menu item whose
        text contains a last-item text gets the cut corner. */
    juce::StringArray firstItemTexts, lastItemTexts;
    /** Cut the last item's bottom-left corner instead of its bottom-right one. */
    bool cutCornerOnLeft = false;

    juce::SharedResourcePointer<VanticFonts> vanticFonts;
    juce::SharedResourcePointer<VanticColors> vanticColors;
};

/** The parent for a menu that should open inside the plug-in editor: when the options name no
    parent but a target, the nearest ancestor of the target that is a plug-in editor (null,
    a window of its own, when there is none); otherwise the parent the options name. */
juce::Component* getEditorParentForMenu (const juce::PopupMenu::Options&);
