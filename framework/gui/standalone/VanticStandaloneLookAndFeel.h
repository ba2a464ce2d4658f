#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "framework/gui/style/VanticColors.h"
#include "framework/gui/style/VanticFonts.h"

/** The look of the stand-alone settings window and everything in it: buttons, toggles, tick
    boxes, combo boxes with their popup menus and the input level meter, in the palette and
    fonts of the editor.

    Every button and toggle shows its component name in upper case, never its button text,
    which is why the device panel's buttons carry letter-spaced names. The toggle named
    "M U T E" reads "M U T E D" in red while it is on. */
class VanticStandaloneLookAndFeel : public juce::LookAndFeel_V4
{
public:
    VanticStandaloneLookAndFeel();
    ~VanticStandaloneLookAndFeel() override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool highlighted, bool down) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h,
                      bool ticked, bool isEnabled, bool highlighted, bool down) override;

    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    void drawLevelMeter (juce::Graphics&, int width, int height, float level) override;

    /** Copies the current palette into JUCE's colour ids (window background, label, list,
        scroll bar, combo-box and popup-menu colours). Call after the palette switched. */
    void refreshTheme();

    /** Draws a button of the window over (0, 0, width, height): the face, the state overlay
        and the text in upper case. */
    void drawButton (juce::Graphics&, float width, float height, juce::String text, bool enabled,
                     bool highlighted, bool down, bool toggleOn);

    juce::SharedResourcePointer<VanticColors> vanticColors;
    juce::SharedResourcePointer<VanticFonts> vanticFonts;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VanticStandaloneLookAndFeel)
};
