#pragma once

#include "framework/gui/widgets/FloatPrecision.h"
#include "framework/gui/style/VanticColors.h"

/** The preset bar's drop-down list. The user presets sit in one submenu ("User_category",
    or "User" while there are none) with consecutive ids; id 0 means nothing is selected and
    the box then reads "Default". Searches by text and counts of items run through the
    submenu, so the bar can select and step by name and position. A right click only calls
    onRightClick: the menu does not open. */
class PresetListComboBox : public FloatPrecisionComboBox
{
public:
    explicit PresetListComboBox (const juce::String& name);

    void mouseDown (const juce::MouseEvent&) override;

    /** Adds the user presets as one submenu with ids from firstId; the caller clears the box
        first. */
    void addUserPresets (juce::StringArray names, int firstId);

    /** Adds a submenu titled category holding names with ids from firstId. */
    void addItemListForCategory (juce::String category, juce::StringArray names, int firstId);

    /** The index (as getItemText counts) of the first item whose text is text, or -1: one
        pass over the menu, where asking getItemText for each index would take a pass each. */
    int indexOfItemText (const juce::String& text) const;

    /** The texts of all items, in the order getItemText counts them: one pass over the menu. */
    juce::StringArray getItemTexts() const;

    std::function<void()> onRightClick = [] {};
    juce::PopupMenu userPresetsMenu;
};

/** The previous or next preset button: only a chevron, "<" or ">", 0.55 h high and 0.33 h
    wide, stroked 0.045 h in the state colour (9 pressed, 10 under the pointer, 12 otherwise,
    123 disabled). */
class VanticTolvePreviousNextButton : public FloatPrecisionTextButton
{
public:
    explicit VanticTolvePreviousNextButton (bool isNext);

    void resized() override;
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    juce::Path chevron;
    juce::SharedResourcePointer<VanticColors> vanticColors;
    const bool isNext;
};
