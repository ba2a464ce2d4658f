#pragma once

#include "framework/gui/widgets/FloatPrecision.h"
#include "framework/gui/presets/PresetListComboBox.h"
#include "framework/gui/presets/PresetPopups.h"
#include "framework/gui/presets/TolvePresetComboBoxLookAndFeel.h"
#include "framework/gui/widgets/VanticButtons.h"
#include "framework/gui/widgets/VanticTooltips.h"
#include "framework/state/PluginStateAndPresetManager.h"
#include "framework/state/PresetNames.h"
#include "framework/state/PresetBarInterface.h"

/** The preset bar of the editor's top bar: the preset list between previous and next
    buttons, save and delete to the left, undo and redo to the right.

    The list shows the current preset, with "*" while the sound differs from it, and the user
    presets in name order (StateAndPresetManager::getUserPresetList), drawn with placeholders
    for characters that would hide or disguise a name (presetNameAsDrawn). Choosing an item
    loads that preset; previous and next step through the list's order, wrapping. A preset
    that cannot be loaded is never shown as loaded: the list goes back to the current preset,
    which stays as it was, and a line under the bar says why (a step passes over such presets
    to the next one that loads, and says how many it passed over).
    Save and delete open their popups on the editor (the parent component), centred and
    sized from the editor's smaller side.

    The bar registers itself with the state manager when it is built and unregisters in its
    destructor; the manager delivers its requests (list changes, loads, the modified mark,
    MIDI preset actions) on the message thread through PresetBarInterface. Everything here
    runs on the message thread.

    For the editor: set the hooks, add the bar, call addButtonTooltips(), place the bar with
    setBoundsFloat; a veil click calls closeSavePopup() / closeDeletePopup() while
    savePopupOpen / deletePopupOpen; the undo and redo keys call undoClicked() / redoClicked()
    while undoButton / redoButton are enabled. */
class PresetManagerComponent : public FloatPrecisionComponent,
                               public PresetBarInterface,
                               private juce::ChangeListener
{
public:
    PresetManagerComponent (juce::Component& parent, StateAndPresetManager* manager, bool withUndoRedo);
    ~PresetManagerComponent() override;

    //==============================================================================
    // Hooks; each starts as a function that does nothing.

    /** After a popup opened or closed through its own buttons: the editor shows or hides its veil. */
    std::function<void()> onSavePopupOpen = [] {};
    std::function<void()> onDeletePopupOpen = [] {};
    std::function<void()> onSavePopupClose = [] {};
    std::function<void()> onDeletePopupClose = [] {};
    /** After every state load, undo and redo: the editor refreshes its controls. */
    std::function<void()> uiUpdateOnChange = [] {};
    /** Right clicks on previous, next and the list: the editor shows that control's preset MIDI menu. */
    std::function<void()> onPreviousPresetRightClick = [] {};
    std::function<void()> onNextPresetRightClick = [] {};
    std::function<void()> onCurrentPresetRightClick = [] {};

    //==============================================================================
    // Called by the editor.

    /** Adds the buttons' tooltips to the editor as hidden children. */
    void addButtonTooltips();
    /** Veil click: takes the popup out of the editor and destroys it, without the close hooks. */
    void closeSavePopup();
    void closeDeletePopup();
    /** As the undo and redo buttons; the caller checks that the button is enabled. */
    void undoClicked();
    void redoClicked();

    /** Float bounds of previous, next and the list in the editor's coordinates. */
    juce::Rectangle<float> getPrevButtonFloatRect() const;
    juce::Rectangle<float> getNextButtonFloatRect() const;
    juce::Rectangle<float> getPresetListFloatRect() const;

    /** The name the list shows, with "*" while modified ("Default" when nothing is selected). */
    juce::String getCurrentPresetName() const;

    //==============================================================================
    // PresetBarInterface: the state manager's requests.
    void userPresetsAvailableChanged() override;
    void modifiedCurrentPreset() override;
    void enableUndoButton() override;
    void presetLoaded (bool canDelete) override;
    void stateLoadFinished() override;
    void setPresetMenuText (const juce::String& name) override;
    void clearPresetSelection() override;
    void switchPreset (bool next) override;

    //==============================================================================
    /** Adds built-in presets to the list; none here. */
    virtual void addStockPresets() {}
    /** Lays out the bar's children. */
    virtual void placeMainPresetManagerComponents();

    void resized() override;

    /** Save enabled exactly when the preset is marked modified; delete, undo and redo disabled. */
    void setInitialButtonState();
    /** Undo enabled exactly when there is something to undo, redo when something to redo. */
    void refreshUndoRedoButtons();

    void openSavePopup();
    void openDeletePopup();
    void savePresetClicked();
    void deletePresetClicked();
    void cancelSavePresetClicked();
    void cancelDeletePresetClicked();

    void placePresetPopups();
    void placePresetPopupsForDesktop();
    void placeMainPresetManagerComponentsForTolve();

    //==============================================================================
    /** List id of the first user preset. */
    int firstUserItemId = 2;
    const bool withUndoRedo;
    bool savePopupOpen = false;
    bool deletePopupOpen = false;

    TolvePresetComboBoxLookAndFeel presetListLookAndFeel;
    juce::Component& parent;
    StateAndPresetManager* const manager;

    PresetListComboBox presetList { "presets" };
    VanticTolvePreviousNextButton previousButton { false };
    VanticTolvePreviousNextButton nextButton { true };
    VanticTolveTopIconButton saveButton { "save" };
    VanticTolveTopIconButton deleteButton { "delete" };
    VanticTolveTopIconButton undoButton { "undo" };
    VanticTolveTopIconButton redoButton { "redo" };

    VanticTooltipPopup saveTooltip { "save tooltip", "SAVE PRESET", saveButton };
    VanticTooltipPopup deleteTooltip { "delete tooltip", "DELETE PRESET", deleteButton };
    VanticTooltipPopup undoTooltip { "undo tooltip", "UNDO CHANGE", undoButton };
    VanticTooltipPopup redoTooltip { "redo tooltip", "REDO CHANGE", redoButton };

    juce::Component::SafePointer<SaveComponent> savePopup;
    juce::Component::SafePointer<DeleteComponent> deletePopup;

    /** Under the bar, in the editor: why the preset asked for was not loaded. Hidden until a
        load fails, and again at the bar's next load, the next change of the sound, or when a
        popup opens. */
    VanticRefusalLine loadRefusalLine;

    /** The line for a preset chosen in the list or by MIDI that could not be loaded (a file
        that is no preset, or gone): the current preset stays as it was. */
    static constexpr const char* presetCannotBeRead = "This preset cannot be read";
    /** The line for a step that passed over count such presets on its way to the next one:
        "Passed over a preset that cannot be read", "Passed over 2 presets that cannot be read". */
    static juce::String describePassedOver (int count);

protected:
    /** Rebuilds the list and shows the current preset without loading anything; save follows
        the mark, delete whether the current preset has a file. */
    void refreshPresetList();
    /** True when the current preset, its mark aside, is a listed user preset: one that can be deleted. */
    bool currentPresetHasAFile() const;

private:
    void addAllComponents();
    void setButtonLamdas();
    void listSelectionChanged();
    void stepsFinished();
    void showLoadRefusal (const juce::String& reason);
    void placeLoadRefusalLine();
    void disableUndoRedoUntilNextChange();
    void stepThroughHistory (bool back);
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    juce::Rectangle<float> floatRectInEditor (const juce::Component&, const FloatPrecision&) const;

    // Undo and redo follow the undo history from the preset's first change on; a save, a
    // delete or a load (which starts a fresh history) disables both until the next change.
    bool undoRedoFollowHistory = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManagerComponent)
};

/** The product's preset bar: no built-in presets, so the user presets have ids 1 to N. When
    it is built it shows the list and the current preset; it loads nothing. */
class PluginPresetManagerComponent : public PresetManagerComponent
{
public:
    PluginPresetManagerComponent (juce::Component& parent, StateAndPresetManager* manager, bool withUndoRedo);

    void addStockPresets() override;

    juce::SharedResourcePointer<PluginPresets> pluginPresets;
};
