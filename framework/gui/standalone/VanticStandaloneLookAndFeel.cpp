/*
 * Paints the stand-alone window's controls in the shared palette and fonts, sizing almost
 * everything as a fraction of the control's own height so the controls scale with the layout.
 * refreshTheme copies palette slots into JUCE colour ids; the draw overrides read the palette anew
 * on every paint. Text buttons and toggles both go through drawButton, which draws the face, the
 * state overlay and the text in one pass, so drawButtonText stays empty. The level meter draws a
 * full band and then a shorter band of the same shape over it, whose length and opacity follow the
 * level.
 */
#include "framework/gui/standalone/VanticStandaloneLookAndFeel.h"
#include "framework/gui/style/VanticPainting.h"

#include <cmath>

namespace
{
    /** The cut-corner band of the level meter: (0, 0.3 h) to (width, 0.7 h), its bottom-right
        corner cut by 0.1 h. */
    juce::Path levelBand (float width, float h)
    {
        juce::Path band;
        band.startNewSubPath (0.0f, 0.3f * h);
        band.lineTo (width, 0.3f * h);
        // The right edge drops to 0.6 h, then slants 0.1 h left to the bottom. For example, with h
        // = 20 and width 100 the cut runs from (100, 12) to (98, 14).
        band.lineTo (width, 0.6f * h);
        band.lineTo (width - 0.1f * h, 0.7f * h);
        band.lineTo (0.0f, 0.7f * h);
        band.closeSubPath();
        return band;
    }
}

VanticStandaloneLookAndFeel::VanticStandaloneLookAndFeel()
{
    // The colour ids are filled at once, so components given this look get the palette before any
    // later refreshTheme.
    refreshTheme();
}

VanticStandaloneLookAndFeel::~VanticStandaloneLookAndFeel() = default;

void VanticStandaloneLookAndFeel::refreshTheme()
{
    const auto& colors = *vanticColors;

    setColour (juce::ResizableWindow::backgroundColourId, colors.slot (0));
    setColour (juce::Label::textColourId, colors.slot (9));
    setColour (juce::ListBox::textColourId, colors.slot (9));
    setColour (juce::ListBox::backgroundColourId, colors.slot (60));
    setColour (juce::ListBox::outlineColourId, colors.slot (60));
    setColour (juce::ScrollBar::thumbColourId, colors.slot (81));
    setColour (juce::ComboBox::textColourId, colors.slot (9));
    setColour (juce::PopupMenu::backgroundColourId, colors.slot (2));
}

//==============================================================================
void VanticStandaloneLookAndFeel::drawButton (juce::Graphics& g, float width, float height, juce::String text,
                                              bool enabled, bool highlighted, bool down, bool toggleOn)
{
    const juce::Rectangle<float> area (0.0f, 0.0f, width, height);
    const auto corner = 0.2f * height;
    const auto& colors = *vanticColors;

    // The face depends only on whether the button is enabled; the overlay below carries hover,
    // press and toggle state.
    g.setColour (colors.slot (enabled ? 35 : 36));
    g.fillRoundedRectangle (area, corner);

    juce::Colour overlay;

    // Only the toggle named exactly "M U T E", and only while on, gets the new text and its own
    // overlay slots. Every other button gets a slot-1 overlay whose alpha goes from 0.1 idle to
    // 0.4 hovered to 0.8 pressed or on.
    if (text == "M U T E" && toggleOn)
    {
        text = "M U T E D";
        overlay = colors.slot (down ? 53 : (highlighted ? 52 : 51));
    }
    else
    {
        overlay = colors.slot (1).withAlpha (down || toggleOn ? 0.8f : (highlighted ? 0.4f : 0.1f));
    }

    g.setColour (overlay);
    g.fillRoundedRectangle (area, corner);

    // Disabled text ignores hover and press and uses slot 12.
    if (! enabled)
        g.setColour (colors.slot (12));
    else
        g.setColour (colors.slot (highlighted || down || toggleOn ? 9 : 10));

    g.setFont (vanticFonts->slot (VanticFonts::latoRegular).withHeight (0.45f * height));
    g.drawText (text.toUpperCase(), area, juce::Justification::centred, true);
}

void VanticStandaloneLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                        bool highlighted, bool down)
{
    // This passes the component name and toggleOn false, so a text button never shows the "on"
    // overlay and never shows its button text.
    drawButton (g, (float) button.getWidth(), (float) button.getHeight(), button.getName(), button.isEnabled(),
                highlighted, down, false);
}

void VanticStandaloneLookAndFeel::drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool)
{
    // The background has drawn the text already.
}

void VanticStandaloneLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& toggle, bool highlighted,
                                                    bool down)
{
    drawButton (g, (float) toggle.getWidth(), (float) toggle.getHeight(), toggle.getName(), toggle.isEnabled(),
                highlighted, down, toggle.getToggleState());
}

void VanticStandaloneLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component&, float x, float y, float w, float h,
                                               bool ticked, bool, bool highlighted, bool down)
{
    const auto& colors = *vanticColors;

    g.setColour (colors.slot (down ? 33 : (highlighted ? 34 : 35)));
    // The box is inset 0.1 h on every side with a 0.12 h corner radius. For example, in a 20 × 20
    // area it is a 16 × 16 box at (2, 2).
    g.fillRoundedRectangle (x + 0.1f * h, y + 0.1f * h, w - 0.2f * h, h - 0.2f * h, 0.12f * h);

    if (ticked)
    {
        const auto m = 0.28f * h;
        juce::Path tick;
        // The tick runs through three points pulled in by m = 0.28 h. With w = h = 20 they are
        // (5.6, 10), (9, 13) and (14.4, 7), offset by (x, y).
        tick.startNewSubPath (x + m, y + 0.5f * h);
        tick.lineTo (x + 0.45f * w, y + 0.93f * h - m);
        tick.lineTo (x + w - m, y + 0.07f * h + m);

        g.setColour (colors.slot (9));
        g.strokePath (tick, juce::PathStrokeType (0.07f * h, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
}

//==============================================================================
void VanticStandaloneLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool, bool,
                                                     bool isHighlighted, bool isTicked, bool,
                                                     const juce::String& text, const juce::String&,
                                                     const juce::Drawable*, const juce::Colour*)
{
    const auto& colors = *vanticColors;
    // A ticked item is drawn like a highlighted one, so the current choice stands out while the
    // menu is open.
    const auto lit = isHighlighted || isTicked;
    const auto bounds = area.toFloat();
    const auto H = bounds.getHeight(), W = bounds.getWidth();

    g.setColour (colors.slot (lit ? 1 : 2));
    g.fillRect (bounds);

    g.setColour (colors.slot (lit ? 9 : 11));

    auto shown = text;

    // Item texts containing "category" show only the part before the first underscore and get a
    // right-pointing chevron. For example, "Drivers_category" reads "Drivers".
    if (text.contains ("category"))
    {
        shown = text.upToFirstOccurrenceOf ("_", false, false);

        // The chevron is d = 0.3 H tall and e = 0.18 H deep, starting 1.8 e from the right end.
        // For example, with H = 30, d = 9, e = 5.4 and the chevron starts at W − 9.72.
        const auto d = 0.3f * H, e = 0.6f * d;
        const auto x = bounds.getX() + W - 1.8f * e;
        const auto top = bounds.getY() + 0.5f * (H - d);

        juce::Path chevron;
        chevron.startNewSubPath (x, top);
        chevron.lineTo (x + e, top + 0.5f * d);
        chevron.lineTo (x, top + d);
        g.strokePath (chevron, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    g.setFont (vanticFonts->slot (VanticFonts::latoRegular).withHeight (0.5f * H));
    // There is a two-pixel inset on each side, clamped at zero so tiny items never get a negative
    // size.
    const juce::Rectangle<float> textArea (bounds.getX() + 2.0f, bounds.getY() + 2.0f,
                                           juce::jmax (0.0f, W - 4.0f), juce::jmax (0.0f, H - 4.0f));
    g.drawText (shown, textArea, juce::Justification::centred, true);
}

juce::Font VanticStandaloneLookAndFeel::getPopupMenuFont()
{
    // This is a fixed 17-pixel height, independent of item height.
    return vanticFonts->slot (VanticFonts::latoRegular).withHeight (17.0f);
}

//==============================================================================
void VanticStandaloneLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                                juce::ComboBox& box)
{
    const auto w = (float) width, h = (float) height;

    const auto shape = VanticPainting::cutCornerShape ({ w, h }, 0.25f * h);

    // The fill switches while the box's popup is open.
    g.setColour (vanticColors->slot (box.isPopupActive() ? 1 : 60));
    g.fillPath (shape);
}

juce::Font VanticStandaloneLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    return vanticFonts->slot (VanticFonts::latoRegular).withHeight (0.52f * (float) box.getHeight());
}

void VanticStandaloneLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    const auto w = (float) box.getWidth(), h = (float) box.getHeight();

    // The label covers the middle 60% of the width. For example, a 200-pixel box puts it at x = 40
    // with width 120.
    label.setBounds ((int) (0.2f * w), 0, (int) (w - 0.4f * w), (int) h);
    label.setColour (juce::Label::textColourId, vanticColors->slot (box.isPopupActive() ? 9 : 10));
    label.setFont (getComboBoxFont (box));
}

//==============================================================================
void VanticStandaloneLookAndFeel::drawLevelMeter (juce::Graphics& g, int width, int height, float level)
{
    const auto w = (float) width, h = (float) height;
    // 20·log10(level) ≥ 0 holds exactly when level ≥ 1. The level > 0 test keeps log10 from being
    // given zero or a negative value.
    const auto clipped = level > 0.0f && juce::jmax (20.0f * std::log10 (level), -100.0f) >= 0.0f;

    g.setColour (vanticColors->slot (86));
    g.fillPath (levelBand (w, h));

    // A zero width leaves only the empty band and avoids the division by w below.
    if (w <= 0.0f)
        return;

    // The fill is level × w long, capped at w, and its opacity reaches full at a third of the
    // width. For example, with w = 100 and level 0.2, lw = 20 and alpha = 0.6.
    const auto lw = juce::jmin (w, level * w);

    g.setColour (clipped ? juce::Colours::firebrick
                         : vanticColors->slot (85).withAlpha (juce::jlimit (0.0f, 1.0f, 3.0f * lw / w)));
    g.fillPath (levelBand (lw, h));
}
