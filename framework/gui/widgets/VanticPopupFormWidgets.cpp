/*
 * Supplies the entry field, the push button and the look and feel used by the name-asking popups,
 * with all colours taken from shared palette slots. The look and feel links combo box layout to
 * menu drawing: positionComboBoxText records the box's first and last item texts, and
 * drawPopupMenuItem reads them later to cut a corner off the last item. So a box must be laid out
 * before its menu draws, and boxes that share one look and feel overwrite each other's record.
 * Menus are parented through getEditorParentForMenu.
 */
#include "framework/gui/widgets/VanticPopupFormWidgets.h"
#include "framework/gui/style/VanticPainting.h"

#include <juce_audio_processors/juce_audio_processors.h>

juce::Component* getEditorParentForMenu (const juce::PopupMenu::Options& options)
{
    // A parent named in the options always wins; the editor lookup happens only when there is
    // none.
    if (options.getParentComponent() == nullptr)
        if (auto* target = options.getTargetComponent())
            return target->findParentComponentOfClass<juce::AudioProcessorEditor>();

    return options.getParentComponent();
}

//==============================================================================
VanticTextEditor::VanticTextEditor (const juce::String& name, bool isPassword)
    : FloatPrecisionTextEditor (name, 0)
{
    // Zero indents let the centred text use the editor's full width.
    setIndents (0, 0);
    setJustification (juce::Justification::centred);

    if (isPassword)
        setPasswordCharacter ((juce::juce_wchar) 0x2022);

    // The empty allowed-characters argument means any character is accepted, up to maxCharacters.
    setInputRestrictions (maxCharacters, {});

    setColour (juce::TextEditor::textColourId, vanticColors->slot (9));
    setColour (juce::TextEditor::highlightedTextColourId, vanticColors->slot (9));
    setColour (juce::TextEditor::backgroundColourId, vanticColors->slot (63));
    setColour (juce::TextEditor::highlightColourId, vanticColors->slot (64));
}

//==============================================================================
VanticTolvePopupWindowButton::VanticTolvePopupWindowButton (const juce::String& name, const juce::String& captionText)
    : FloatPrecisionTextButton (name),
      caption (captionText)
{
    // The caption is kept in its own member and drawn by paintButton, so the button text stays
    // empty.
    setButtonText ({});
}

void VanticTolvePopupWindowButton::resized()
{
    const auto x = offsetFloat.x, y = offsetFloat.y, w = widthFloat, h = heightFloat;
    // The cut corner's legs are a quarter of the height: for h = 40 each leg is 10.
    const auto c = 0.25f * h;

    // The outline is built here on resize and reused by every paint.
    outline = VanticPainting::cutCornerShape ({ x, y, w, h }, c);
}

void VanticTolvePopupWindowButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto enabled = isEnabled();

    // Disabled takes priority over pressed, and pressed over hovered.
    g.setColour (vanticColors->slot (! enabled ? 147 : down      ? 144
                                                   : highlighted ? 145
                                                                 : 146));
    g.fillPath (outline);

    g.setColour (vanticColors->slot (enabled ? 9 : 12));
    g.setFont (vanticFonts->slot (VanticFonts::montserratRegularCopy).withHeight (0.43f * heightFloat));
    g.drawText (caption, localBoundsFloat, juce::Justification::centred, true);
}

//==============================================================================
TolveSavePresetWindowLookAndFeel::TolveSavePresetWindowLookAndFeel()
{
    setColour (juce::TextEditor::textColourId, vanticColors->slot (10));
    setColour (juce::TextEditor::highlightedTextColourId, vanticColors->slot (9));
    setColour (juce::Label::textColourId, vanticColors->slot (9));
    // A transparent editing outline and menu background leave the drawing to the overrides below.
    setColour (juce::Label::outlineWhenEditingColourId, juce::Colours::transparentBlack);
    setColour (juce::PopupMenu::backgroundColourId, juce::Colours::transparentBlack);
}

void TolveSavePresetWindowLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int, int, juce::TextEditor& editor)
{
    g.setColour (vanticColors->slot (164));
    // The whole editor is filled from its own size; the width and height arguments are not used.
    g.fillRect (0, 0, editor.getWidth(), editor.getHeight());
}

void TolveSavePresetWindowLookAndFeel::drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&) {}

void TolveSavePresetWindowLookAndFeel::drawPopupMenuBackground (juce::Graphics&, int, int) {}

juce::Font TolveSavePresetWindowLookAndFeel::getPopupMenuFont()
{
    // This fixed height does not govern item text, because drawPopupMenuItem sets its own font
    // from each item's height.
    return vanticFonts->slot (VanticFonts::montserratSemiBoldCopy).withHeight (5.0f);
}

int TolveSavePresetWindowLookAndFeel::getPopupMenuBorderSize()
{
    // No border, so items reach the menu's edges and the last item's cut corner is the menu's
    // corner.
    return 0;
}

juce::Component* TolveSavePresetWindowLookAndFeel::getParentComponentForMenuOptions (const juce::PopupMenu::Options& options)
{
    return getEditorParentForMenu (options);
}

void TolveSavePresetWindowLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool,
                                                          bool, bool isHighlighted, bool isTicked, bool,
                                                          const juce::String& text, const juce::String&,
                                                          const juce::Drawable*, const juce::Colour*)
{
    const auto w = (float) area.getWidth(), h = (float) area.getHeight();
    const auto x = (float) area.getX(), y = (float) area.getY();

    // Ticked takes priority over highlighted.
    g.setColour (vanticColors->slot (isTicked ? 112 : isHighlighted ? 113
                                                                    : 114));

    // Matching uses contains rather than equality, so a menu item whose text embeds the last
    // item's text also gets the cut; the isNotEmpty check keeps an empty recorded text from being
    // used as a match.
    const auto isLastItem = std::any_of (lastItemTexts.begin(), lastItemTexts.end(), [&] (const juce::String& last) {
        return last.isNotEmpty() && text.contains (last);
    });

    if (isLastItem)
    {
        juce::Path shape;

        // Left variant: the bottom-left corner is cut from (x + 0.25 h, bottom) up to (x, y + 0.75
        // h), with equal legs of 0.25 h.
        if (cutCornerOnLeft)
        {
            shape.startNewSubPath (x + w, y);
            shape.lineTo (x + w, y + h);
            shape.lineTo (x + 0.25f * h, y + h);
            shape.lineTo (x, y + 0.75f * h);
            shape.lineTo (x, y);
        }
        else
        {
            shape.startNewSubPath (x, y);
            shape.lineTo (x, y + h);
            // Right variant: the bottom edge stops 0.2775 h short of the right edge while the
            // right edge drops only 0.25 h; for h = 40 the legs are 11.1 and 10.
            shape.lineTo (x + w - 0.5f * 0.055f * h - 0.25f * h, y + h);
            shape.lineTo (x + w, y + 0.75f * h);
            shape.lineTo (x + w, y);
        }

        shape.closeSubPath();
        g.fillPath (shape);
    }
    else
    {
        g.fillRect (area);
    }

    // Items that are neither ticked nor highlighted get the same white at 65 % alpha.
    g.setColour (isTicked || isHighlighted ? vanticColors->slot (9) : vanticColors->slot (9).withAlpha (0.65f));
    g.setFont (vanticFonts->slot (VanticFonts::montserratSemiBoldCopy).withHeight (0.42f * h));
    // Only the part before the first "_" is shown, so "Default_2" reads "Default"; a text without
    // "_" is shown whole.
    g.drawText (text.upToFirstOccurrenceOf ("_", false, true), area, juce::Justification::centred, true);
}

void TolveSavePresetWindowLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int,
                                                     int, juce::ComboBox& box)
{
    // The face takes its height from the box itself; the height argument goes unused.
    const auto w = (float) width, h = (float) box.getHeight();
    juce::ignoreUnused (height);

    const auto shape = VanticPainting::cutCornerShape ({ w, h }, 0.25f * h);

    // The face is a different slot while the box's menu is open.
    g.setColour (vanticColors->slot (box.isPopupActive() ? 163 : 164));
    g.fillPath (shape);
}

juce::Font TolveSavePresetWindowLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    // 0.42 of the box height, the same ratio drawPopupMenuItem uses for items.
    return vanticFonts->slot (VanticFonts::montserratSemiBoldCopy).withHeight (0.42f * (float) box.getHeight());
}

void TolveSavePresetWindowLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    label.setBounds (0, 0, box.getWidth(), box.getHeight());
    label.setFont (getComboBoxFont (box));
    label.setJustificationType (juce::Justification::centred);

    // The lists are cleared and refilled on every layout, so they describe only the box laid out
    // last; an empty box leaves them empty, and then no menu item gets the cut.
    firstItemTexts.clear();
    lastItemTexts.clear();

    if (const auto count = box.getNumItems(); count > 0)
    {
        firstItemTexts.add (box.getItemText (0));
        lastItemTexts.add (box.getItemText (count - 1));
    }
}

juce::PopupMenu::Options TolveSavePresetWindowLookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box,
                                                                                           juce::Label& label)
{
    // The target area is moved up by the box height plus 2 pixels, and JUCE places the menu
    // against that area; each item is as tall as the label, which fills the box.
    return juce::PopupMenu::Options()
        .withTargetComponent (&box)
        .withTargetScreenArea (box.getScreenBounds().translated (0, -(box.getHeight() + 2)))
        .withItemThatMustBeVisible (box.getSelectedId())
        .withInitiallySelectedItem (box.getSelectedId())
        .withMinimumWidth (box.getWidth())
        .withMaximumNumColumns (1)
        .withStandardItemHeight (label.getHeight());
}
