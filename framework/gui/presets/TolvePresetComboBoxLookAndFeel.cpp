#include "framework/gui/presets/TolvePresetComboBoxLookAndFeel.h"

#include "framework/gui/widgets/VanticPopupFormWidgets.h"
#include "framework/state/PresetNames.h"

namespace
{
    float widthOf (const juce::String& text, const juce::Font& font)
    {
        return juce::GlyphArrangement::getStringWidth (font, text);
    }

    /** text shortened in its middle, as insertCentralEllipsisIfNeeded says, and shown through
        shown: characters are taken out of text, and what is measured and returned is shown of
        what is left, so a character that shows as several glyphs goes whole or not at all. */
    template <typename Shown>
    juce::String shortenedInTheMiddle (const juce::String& text, const juce::Font& font, float maxWidth, Shown shown,
                                       const std::function<float (const juce::String&)>& measure = {})
    {
        const auto width = [&] (const juce::String& t) { return measure ? measure (t) : widthOf (t, font); };

        const auto length = text.length();
        const auto middle = length / 2;

        // No glyph of a name is narrower than a tenth of the font's height, and every character
        // shows as one glyph at least, so at most this many characters of either end can be
        // shown. A longer text is never measured whole: measuring takes time that grows faster
        // than the length.
        const auto narrowest = juce::jmax (0.1f * font.getHeight(), 1.0e-3f);
        const auto shownAtMost = (int) juce::jlimit (1.0, (double) juce::jmax (1, length),
                                                     std::isfinite (maxWidth) ? maxWidth / narrowest + 1.0 : 1.0);

        if (length <= 2 * shownAtMost)
            if (auto whole = shown (text); width (whole) <= maxWidth)
                return whole;

        // Cut n characters on each side of the middle: the fewest that fit, found by halving the
        // range of n (a longer cut is never wider), so a text of any length costs a few
        // measurements of at most twice shownAtMost characters. At the largest n nothing is left
        // but "...".
        const auto cut = [&] (int n) {
            return shown (text.substring (0, juce::jmax (0, middle - n))) + "..." + shown (text.substring (juce::jmin (length, middle + n)));
        };

        auto fewest = juce::jmax (1, middle - shownAtMost, length - middle - shownAtMost);
        auto most = juce::jmax (middle, length - middle);

        while (fewest < most)
        {
            const auto n = fewest + (most - fewest) / 2;

            if (width (cut (n)) <= maxWidth)
                most = n;
            else
                fewest = n + 1;
        }

        return cut (fewest);
    }
}

juce::String presetNameAsDrawn (const juce::String& name, const juce::Font& font, float maxWidth)
{
    return shortenedInTheMiddle (name, font, maxWidth, PresetNames::shownAs);
}

void insertCentralEllipsisIfNeeded (juce::String& text, const juce::Font& font, float maxWidth,
                                    const std::function<float (const juce::String&)>& measure)
{
    text = shortenedInTheMiddle (text, font, maxWidth, [] (const juce::String& part) { return part; }, measure);
}

//==============================================================================
TolvePresetComboBoxLookAndFeel::TolvePresetComboBoxLookAndFeel()
{
    setColour (juce::ComboBox::textColourId, vanticColors->slot (28));
    setColour (juce::PopupMenu::backgroundColourId, juce::Colours::transparentBlack);
}

void TolvePresetComboBoxLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.setColour (vanticColors->slot (114));
    g.fillRect (0, 0, width, height);
}

void TolvePresetComboBoxLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool,
                                                        bool, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                                        const juce::String& text, const juce::String&,
                                                        const juce::Drawable*, const juce::Colour*)
{
    const auto w = (float) area.getWidth(), h = (float) area.getHeight();
    const auto e = 0.0075f * w;

    auto colour = vanticColors->slot (9).withAlpha (0.65f);

    if (isTicked || isHighlighted)
    {
        g.setColour (vanticColors->slot (isTicked ? 112 : 113));
        g.fillRect (e, e, w - 2.0f * e, h - 2.0f * e);
        colour = vanticColors->slot (9);
    }

    auto shown = text;

    // A category is a submenu named "<name>_category"; a preset whose own name holds the word
    // is an item like any other and shows whole.
    if (hasSubMenu && text.contains ("category"))
    {
        shown = text.upToFirstOccurrenceOf ("_", false, false);

        const auto a = 0.3f * h;
        const auto b = 0.6f * a;
        const auto x0 = w - 2.2f * b;
        const auto y0 = (h - a) / 2.0f;

        juce::Path chevron;
        chevron.startNewSubPath (x0, y0);
        chevron.lineTo (x0 + b, y0 + a / 2.0f);
        chevron.lineTo (x0, y0 + a);

        g.setColour (colour);
        g.strokePath (chevron, juce::PathStrokeType (0.025f * h, juce::PathStrokeType::curved,
                                                     juce::PathStrokeType::rounded));
    }

    const auto font = vanticFonts->slot (VanticFonts::montserratRegularCopy).withHeight (menuFontHeight);
    shown = presetNameAsDrawn (shown, font, w - h);

    g.setColour (vanticColors->slot (isTicked ? 9 : 10));
    g.setFont (font);
    g.drawText (shown, juce::Rectangle<float> (h / 2.0f, 0.0f, w - h, h), juce::Justification::centred, true);
}

juce::Font TolvePresetComboBoxLookAndFeel::getPopupMenuFont()
{
    return vanticFonts->slot (VanticFonts::montserratRegularCopy).withHeight (10.0f);
}

void TolvePresetComboBoxLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator,
                                                                int standardMenuItemHeight, int& idealWidth,
                                                                int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 50;
        idealHeight = juce::roundToInt (0.25f * menuFontHeight);
        return;
    }

    auto font = getPopupMenuFont().withHeight (menuFontHeight);

    if (standardMenuItemHeight > 0 && font.getHeight() > (float) standardMenuItemHeight / 1.3f)
        font = font.withHeight ((float) standardMenuItemHeight / 1.3f);

    // Long names are measured as their ends around "...", as they are drawn.
    const auto measured = text.length() > 40 ? PresetNames::shownAs (text.substring (0, 19)) + "..." + PresetNames::shownAs (text.substring (text.length() - 19))
                                             : PresetNames::shownAs (text);

    idealHeight = juce::roundToInt (2.1f * font.getHeight());
    idealWidth = juce::roundToInt (widthOf (measured, font)) + 2 * idealHeight;
}

juce::Component* TolvePresetComboBoxLookAndFeel::getParentComponentForMenuOptions (const juce::PopupMenu::Options& options)
{
    return getEditorParentForMenu (options);
}

int TolvePresetComboBoxLookAndFeel::getPopupMenuBorderSize()
{
    return 0;
}

void TolvePresetComboBoxLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                                   juce::ComboBox& box)
{
    const auto w = (float) width, h = (float) height;

    const auto slot = box.isPopupActive() ? 9 : box.isMouseOver (true) ? 10
                                                                       : 28;

    // With nothing selected the box shows its nothing-selected text ("Default") the same way.
    const auto name = box.getText().isNotEmpty() ? box.getText() : box.getTextWhenNothingSelected();

    const auto font = vanticFonts->slot (VanticFonts::montserratRegularCopy).withHeight (0.52f * h);
    const auto text = presetNameAsDrawn (name.toUpperCase(), font, w - 0.04f * h);

    g.setColour (vanticColors->slot (slot));
    g.setFont (font);
    g.drawText (text, juce::Rectangle<float> (0.02f * h, 0.0f, w - 0.04f * h, h), juce::Justification::centred, true);
}

juce::Font TolvePresetComboBoxLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    return vanticFonts->slot (VanticFonts::montserratRegularCopy).withHeight (0.6f * (float) box.getHeight());
}

void TolvePresetComboBoxLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    const auto w = (float) box.getWidth(), h = (float) box.getHeight();

    label.setBounds ((int) (0.2f * w), 0, (int) (0.6f * w), (int) (1.5f * h));
    label.setFont (getComboBoxFont (box));
    menuFontHeight = 0.55f * h;

    // The box draws its text itself; the label's height is the menu's standard item height.
    label.setVisible (false);
    label.setColour (juce::Label::textColourId, juce::Colours::transparentBlack);
}

juce::PopupMenu::Options TolvePresetComboBoxLookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box,
                                                                                         juce::Label& label)
{
    return juce::PopupMenu::Options()
        .withItemThatMustBeVisible (1)
        .withInitiallySelectedItem (box.getSelectedId())
        .withTargetComponent (&box)
        .withStandardItemHeight (label.getHeight())
        .withMinimumWidth (box.getWidth())
        .withMaximumNumColumns (3);
}
