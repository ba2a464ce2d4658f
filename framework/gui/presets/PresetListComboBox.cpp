/*
 * The preset drop-down. User presets go into one submenu with consecutive ids starting at
 * `firstId`. The lookups walk that menu tree once, counting only items with a nonzero id, so
 * positions match the box's own item indices. A right click goes to `onRightClick` instead of
 * opening the menu. The same file has the chevron button for stepping to the previous or next
 * preset. It rebuilds its path on each resize and strokes it in a palette colour chosen by its
 * state.
 */
#include "framework/gui/presets/PresetListComboBox.h"

PresetListComboBox::PresetListComboBox (const juce::String& name)
    : FloatPrecisionComboBox (name)
{
    setJustificationType (juce::Justification::centred);
    setTextWhenNoChoicesAvailable ("No Presets");
    setTextWhenNothingSelected ("Default");
}

void PresetListComboBox::mouseDown (const juce::MouseEvent& e)
{
    // Returning before the base class sees the event keeps the menu from opening.
    if (isRightButtonEvent (e))
    {
        onRightClick();
        return;
    }

    FloatPrecisionComboBox::mouseDown (e);
}

void PresetListComboBox::addUserPresets (juce::StringArray names, int firstId)
{
    // The title depends only on whether any names were given.
    const juce::String title (names.isEmpty() ? "User" : "User_category");

    // The member menu is reused, so it is cleared first to drop the last call's entries.
    userPresetsMenu.clear();

    for (int i = 0; i < names.size(); ++i)
        userPresetsMenu.addItem (firstId + i, names[i], true, false);

    // Ids run from `firstId` to `firstId` + n − 1. For example, three names from 1 get ids 1, 2
    // and 3.
    getRootMenu()->addSubMenu (title, userPresetsMenu, true);
}

int PresetListComboBox::indexOfItemText (const juce::String& text) const
{
    int index = 0;

    for (juce::PopupMenu::MenuItemIterator items (*getRootMenu(), true); items.next();)
    {
        const auto& item = items.getItem();

        // The submenu entry itself was added without an id, so it is skipped. For a submenu
        // holding A (1) and B (2), A gets index 0 and B index 1.
        if (item.itemID == 0)
            continue;

        if (item.text == text)
            return index;

        ++index;
    }

    return -1;
}

juce::StringArray PresetListComboBox::getItemTexts() const
{
    juce::StringArray texts;

    for (juce::PopupMenu::MenuItemIterator items (*getRootMenu(), true); items.next();)
        if (const auto& item = items.getItem(); item.itemID != 0)
            texts.add (item.text);

    return texts;
}

void PresetListComboBox::addItemListForCategory (juce::String category, juce::StringArray names, int firstId)
{
    juce::PopupMenu menu;

    for (int i = 0; i < names.size(); ++i)
        menu.addItem (firstId + i, names[i], true, false);

    getRootMenu()->addSubMenu (category, menu, true);
}

//==============================================================================
VanticTolvePreviousNextButton::VanticTolvePreviousNextButton (bool next)
    : FloatPrecisionTextButton (next ? "next" : "previous"),
      isNext (next)
{
    setButtonText ({});
    // Space is reserved for the path's three points, which `resized` clears and adds again.
    chevron.preallocateSpace (20);
}

void VanticTolvePreviousNextButton::resized()
{
    const auto h = heightFloat;
    const auto centre = localCentreFloat;
    const auto a = 0.55f * h;
    // For h = 40, a = 22 and d = 6.6, so the chevron is 13.2 wide. Its tip points right for next
    // and left for previous.
    const auto d = 0.6f * a / 2.0f;
    const auto tip = isNext ? d : -d;

    chevron.clear();
    chevron.startNewSubPath (centre.x - tip, centre.y - a / 2.0f);
    chevron.lineTo (centre.x + tip, centre.y);
    chevron.lineTo (centre.x - tip, centre.y + a / 2.0f);
}

void VanticTolvePreviousNextButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // A disabled state takes precedence, then pressed, then under the pointer.
    const auto slot = ! isEnabled() ? 123 : down      ? 9
                                        : highlighted ? 10
                                                      : 12;

    g.setColour (vanticColors->slot (slot));
    g.strokePath (chevron, juce::PathStrokeType (0.045f * heightFloat, juce::PathStrokeType::curved,
                                                 juce::PathStrokeType::rounded));
}
