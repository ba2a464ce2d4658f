#include "framework/gui/presets/PresetManagerComponent.h"

// A name read from a host state is cut to what the save popup takes.
static_assert (VanticTextEditor::maxCharacters == StateAndPresetManager::maxPresetNameLength);

PresetManagerComponent::PresetManagerComponent (juce::Component& editorComponent, StateAndPresetManager* stateManager,
                                                bool undoRedo)
    : withUndoRedo (undoRedo),
      parent (editorComponent),
      manager (stateManager)
{
    jassert (manager != nullptr);

    addAllComponents();
    setInitialButtonState();
    setButtonLamdas();

    manager->undoManager.addChangeListener (this);
    manager->setPresetManagerComponent (this);
}

PresetManagerComponent::~PresetManagerComponent()
{
    delete savePopup.getComponent();
    delete deletePopup.getComponent();

    // Under the manager's preset lock; nothing is delivered to the bar afterwards.
    manager->clearPresetManagerComponent (this);
    manager->undoManager.removeChangeListener (this);

    for (auto* button : { &saveButton, &deleteButton, &undoButton, &redoButton })
        button->tooltipPopup = nullptr;

    presetList.setLookAndFeel (nullptr);
}

//==============================================================================
void PresetManagerComponent::addAllComponents()
{
    presetList.setLookAndFeel (&presetListLookAndFeel);

    addAndMakeVisible (presetList);
    addAndMakeVisible (previousButton);
    addAndMakeVisible (nextButton);
    addAndMakeVisible (saveButton);
    addAndMakeVisible (deleteButton);

    if (withUndoRedo)
    {
        addAndMakeVisible (undoButton);
        addAndMakeVisible (redoButton);
    }
}

void PresetManagerComponent::setInitialButtonState()
{
    saveButton.setEnabled (manager->presetWasModified.load());
    deleteButton.setEnabled (false);
    undoButton.setEnabled (false);
    redoButton.setEnabled (false);
}

void PresetManagerComponent::setButtonLamdas()
{
    saveButton.onClick = [this] { openSavePopup(); };
    deleteButton.onClick = [this] { openDeletePopup(); };

    previousButton.onClick = [this] { switchPreset (false); };
    nextButton.onClick = [this] { switchPreset (true); };

    if (withUndoRedo)
    {
        undoButton.onClick = [this] { undoClicked(); };
        redoButton.onClick = [this] { redoClicked(); };
    }

    presetList.onChange = [this] { listSelectionChanged(); };

    // The hooks are read when the click happens: the editor sets them after construction.
    previousButton.onRightClick = [this] { onPreviousPresetRightClick(); };
    nextButton.onRightClick = [this] { onNextPresetRightClick(); };
    presetList.onRightClick = [this] { onCurrentPresetRightClick(); };
}

void PresetManagerComponent::listSelectionChanged()
{
    if (presetList.getSelectedId() == 0 || manager->loadingHostState.load() || manager->loadingPresetState.load())
        return;

    showLoadRefusal ({});

    if (manager->loadPreset (presetList.getText()))
        return;

    // Not loaded (a file that is no preset, or gone): the list shows the preset that is still
    // current, with its mark, so nothing (a save, say) takes the chosen one for loaded.
    presetList.setText (manager->getCurrentPresetName(), juce::dontSendNotification);
    showLoadRefusal (presetCannotBeRead);
}

void PresetManagerComponent::showLoadRefusal (const juce::String& reason)
{
    if (reason.isNotEmpty() && loadRefusalLine.getParentComponent() != &parent)
    {
        // Just above the bar among the editor's children, so the veil and every popup, added
        // later, cover it as they cover the bar.
        parent.addChildComponent (loadRefusalLine, parent.getIndexOfChildComponent (this) + 1);
        placeLoadRefusalLine();
    }

    loadRefusalLine.showRefusal (reason);
}

//==============================================================================
void PresetManagerComponent::refreshPresetList()
{
    presetList.clear (juce::dontSendNotification);
    addStockPresets();
    presetList.addUserPresets (manager->getUserPresetList(), firstUserItemId);

    // Shown, never loaded: the sound stays as it is. A name with the modified mark names no
    // item, so the list shows it as text.
    presetList.setText (manager->getCurrentPresetName(), juce::dontSendNotification);

    saveButton.setEnabled (manager->presetWasModified.load());
    deleteButton.setEnabled (currentPresetHasAFile());
}

bool PresetManagerComponent::currentPresetHasAFile() const
{
    const auto name = manager->getCurrentPresetNameWithoutMark();
    return ! manager->isStockPresetSelected (name) && manager->hasUserPreset (name);
}

void PresetManagerComponent::userPresetsAvailableChanged()
{
    // Only the list changed.
    refreshPresetList();
}

void PresetManagerComponent::modifiedCurrentPreset()
{
    showLoadRefusal ({});
    presetList.setText (manager->getCurrentPresetName(), juce::sendNotificationAsync);

    undoRedoFollowHistory = true;
    refreshUndoRedoButtons();
    saveButton.setEnabled (manager->presetWasModified.load());
}

void PresetManagerComponent::enableUndoButton()
{
    undoRedoFollowHistory = true;
    refreshUndoRedoButtons();
}

void PresetManagerComponent::presetLoaded (bool canDelete)
{
    saveButton.setEnabled (false);
    deleteButton.setEnabled (canDelete);

    // The load started a fresh history: nothing to undo or redo until the next change.
    disableUndoRedoUntilNextChange();
}

void PresetManagerComponent::stateLoadFinished()
{
    uiUpdateOnChange();
    stepsFinished();
}

void PresetManagerComponent::setPresetMenuText (const juce::String& name)
{
    // A listed preset is chosen (and loaded through the list's change handler); the current
    // preset's own name is shown as it is. Any other name names no preset to load, and is
    // never shown as if it had been loaded.
    const auto listed = manager->hasUserPreset (name);

    if (listed || name == manager->getCurrentPresetName())
        presetList.setText (name, listed ? juce::sendNotificationAsync : juce::dontSendNotification);
    else
        showLoadRefusal (presetCannotBeRead);
}

void PresetManagerComponent::clearPresetSelection()
{
    presetList.setSelectedId (0, juce::sendNotificationAsync);
}

void PresetManagerComponent::switchPreset (bool next)
{
    const auto count = presetList.getNumItems();

    if (count == 0)
        return;

    // Position from 1 of the item shown, 0 when the text names none; a modified name steps
    // from its unmarked item.
    auto position = presetList.getSelectedItemIndex() + 1;
    const auto text = presetList.getText();

    if (position == 0 && text.endsWithChar ('*'))
        position = presetList.indexOfItemText (text.upToLastOccurrenceOf ("*", false, false)) + 1;

    previousButton.setEnabled (false);
    nextButton.setEnabled (false);
    showLoadRefusal ({});

    // A listed preset whose file is gone or cannot be read is passed over, and the line
    // under the bar says so; the end of the load that succeeds enables the buttons again.
    // The texts are taken in one pass: the box finds an item by its index through the whole
    // menu, which for each of many presets passed over would freeze the window.
    const auto texts = presetList.getItemTexts();

    for (int attempt = 0; attempt < count; ++attempt)
    {
        position = next ? (position >= count ? 1 : position + 1) : (position <= 1 ? count : position - 1);

        if (manager->loadPreset (texts[position - 1]))
        {
            presetList.setSelectedItemIndex (position - 1, juce::dontSendNotification);

            if (attempt > 0)
                showLoadRefusal (describePassedOver (attempt));

            return;
        }
    }

    // Nothing could be loaded: the list shows the preset that is still current.
    presetList.setText (manager->getCurrentPresetName(), juce::dontSendNotification);
    showLoadRefusal (presetCannotBeRead);
    stepsFinished();
}

juce::String PresetManagerComponent::describePassedOver (int count)
{
    if (count == 1)
        return "Passed over a preset that cannot be read";

    return "Passed over " + juce::String (count) + " presets that cannot be read";
}

void PresetManagerComponent::stepsFinished()
{
    previousButton.setEnabled (true);
    nextButton.setEnabled (true);
}

//==============================================================================
void PresetManagerComponent::refreshUndoRedoButtons()
{
    undoButton.setEnabled (manager->undoManager.canUndo());
    redoButton.setEnabled (manager->undoManager.canRedo());
}

void PresetManagerComponent::disableUndoRedoUntilNextChange()
{
    undoRedoFollowHistory = false;
    undoButton.setEnabled (false);
    redoButton.setEnabled (false);
}

void PresetManagerComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The parameter tree records a change in the undo history a little after the change
    // itself; the buttons follow once it is there.
    if (undoRedoFollowHistory)
        refreshUndoRedoButtons();
}

void PresetManagerComponent::undoClicked()
{
    stepThroughHistory (true);
}

void PresetManagerComponent::redoClicked()
{
    stepThroughHistory (false);
}

void PresetManagerComponent::stepThroughHistory (bool back)
{
    if (back)
        manager->undo();
    else
        manager->redo();

    undoRedoFollowHistory = true;
    refreshUndoRedoButtons();
    uiUpdateOnChange();
}

//==============================================================================
void PresetManagerComponent::openSavePopup()
{
    if (savePopup != nullptr)
        return;

    showLoadRefusal ({});

    auto* popup = new SaveComponent();
    savePopup = popup;
    popup->saveButtonCallback = [this] { savePresetClicked(); };
    popup->cancelButtonCallback = [this] { cancelSavePresetClicked(); };

    parent.addAndMakeVisible (popup);
    parent.resized();

    // The name without its mark; SAVE follows it at once. A name that is only shown with
    // placeholders (PresetNames::shownAs) is not offered: the field would show it as it
    // stands, and a placeholder would become a file's name.
    const auto name = presetList.getText().upToFirstOccurrenceOf ("*", false, false);
    popup->nameEditor.setText (PresetNames::needsPlaceholders (name) ? juce::String() : name, false);
    popup->updateSaveButton();
    popup->nameEditor.grabKeyboardFocus();

    savePopupOpen = true;
    onSavePopupOpen();
    resized();
}

void PresetManagerComponent::openDeletePopup()
{
    if (deletePopup != nullptr)
        return;

    showLoadRefusal ({});

    auto* popup = new DeleteComponent();
    deletePopup = popup;
    popup->deleteButtonCallback = [this] { deletePresetClicked(); };
    popup->cancelButtonCallback = [this] { cancelDeletePresetClicked(); };

    parent.addAndMakeVisible (popup);
    parent.resized();

    deletePopupOpen = true;
    onDeletePopupOpen();
    resized();
}

void PresetManagerComponent::savePresetClicked()
{
    if (savePopup == nullptr)
        return;

    const auto name = savePopup->nameEditor.getText().trim();

    if (name.isEmpty())
        return;

    const auto previousIgnore = manager->ignoreParameterChanges.exchange (true);
    const auto previousMark = manager->presetWasModified.exchange (false);

    auto problem = StateFiles::FileProblem::none;

    if (! manager->savePreset (name, false, &problem))
    {
        // Nothing was written (a name the manager refuses, or a file that cannot be written):
        // the sound still differs from the preset, and the popup stays open with the name
        // selected, to be corrected or cancelled. It says why: what is wrong with the name,
        // or what kept the file from being written.
        manager->presetWasModified = previousMark;
        manager->ignoreParameterChanges = previousIgnore;

        if (problem != StateFiles::FileProblem::none)
            savePopup->explainRefusal (SaveComponent::describeWriteProblem (problem));

        savePopup->nameEditor.selectAll();
        savePopup->nameEditor.grabKeyboardFocus();
        return;
    }

    refreshPresetList();
    parent.removeChildComponent (savePopup);
    savePopupOpen = false;
    onSavePopupClose();
    disableUndoRedoUntilNextChange();
    manager->ignoreParameterChanges = previousIgnore;
}

void PresetManagerComponent::deletePresetClicked()
{
    if (deletePopup == nullptr)
        return;

    // A delete the manager refuses (the state without a preset, a file that cannot be
    // removed) changes nothing: the popup stays open, saying why, to be cancelled, and undo
    // and redo stay as they were.
    auto problem = StateFiles::FileProblem::none;

    if (! manager->deletePreset (&problem))
    {
        deletePopup->explainRefusal (DeleteComponent::describeDeleteProblem (problem));
        return;
    }

    refreshPresetList();
    parent.removeChildComponent (deletePopup);
    deletePopupOpen = false;
    onDeletePopupClose();
    disableUndoRedoUntilNextChange();
}

void PresetManagerComponent::cancelSavePresetClicked()
{
    parent.removeChildComponent (savePopup);
    savePopupOpen = false;
    onSavePopupClose();
}

void PresetManagerComponent::cancelDeletePresetClicked()
{
    parent.removeChildComponent (deletePopup);
    deletePopupOpen = false;
    onDeletePopupClose();
}

void PresetManagerComponent::closeSavePopup()
{
    parent.removeChildComponent (savePopup);
    savePopupOpen = false;
    delete savePopup.getComponent();
}

void PresetManagerComponent::closeDeletePopup()
{
    parent.removeChildComponent (deletePopup);
    deletePopupOpen = false;
    delete deletePopup.getComponent();
}

//==============================================================================
void PresetManagerComponent::addButtonTooltips()
{
    parent.addChildComponent (saveTooltip);
    parent.addChildComponent (deleteTooltip);

    if (withUndoRedo)
    {
        parent.addChildComponent (undoTooltip);
        parent.addChildComponent (redoTooltip);
    }

    resized();
}

juce::Rectangle<float> PresetManagerComponent::floatRectInEditor (const juce::Component& child,
                                                                  const FloatPrecision& floatBounds) const
{
    const auto topLeft = parent.getLocalPoint (this, child.getPosition().toFloat() + floatBounds.offsetFloat);
    return { topLeft.x, topLeft.y, floatBounds.widthFloat, floatBounds.heightFloat };
}

juce::Rectangle<float> PresetManagerComponent::getPrevButtonFloatRect() const
{
    return floatRectInEditor (previousButton, previousButton);
}

juce::Rectangle<float> PresetManagerComponent::getNextButtonFloatRect() const
{
    return floatRectInEditor (nextButton, nextButton);
}

juce::Rectangle<float> PresetManagerComponent::getPresetListFloatRect() const
{
    return floatRectInEditor (presetList, presetList);
}

juce::String PresetManagerComponent::getCurrentPresetName() const
{
    const auto text = presetList.getText();
    return text.isNotEmpty() ? text : presetList.getTextWhenNothingSelected();
}

//==============================================================================
void PresetManagerComponent::resized()
{
    placeMainPresetManagerComponents();
    placePresetPopupsForDesktop();
}

void PresetManagerComponent::placeMainPresetManagerComponents()
{
    placeMainPresetManagerComponentsForTolve();
}

void PresetManagerComponent::placeMainPresetManagerComponentsForTolve()
{
    const auto h = heightFloat;
    const auto cx = localCentreFloat.x;
    const auto b = 0.99f * h;
    const auto g = 0.25f * h;
    const auto yb = (h - b) / 2.0f + offsetFloat.y;

    const auto listX = cx - 4.4f * b;
    const auto previousX = listX - g - b;
    const auto nextX = listX + 8.8f * b + g;
    const auto deleteX = previousX - 1.5f * g - b;
    const auto saveX = deleteX - g - b;
    const auto undoX = nextX + b + 1.5f * g;
    const auto redoX = undoX + b + g;

    presetList.setBoundsFloat (listX, yb, 8.8f * b, b);
    previousButton.setBoundsFloat (previousX, yb, b, b);
    nextButton.setBoundsFloat (nextX, yb, b, b);
    deleteButton.setBoundsFloat (deleteX, yb, b, b);
    saveButton.setBoundsFloat (saveX, yb, b, b);
    undoButton.setBoundsFloat (undoX, yb, b, b);
    redoButton.setBoundsFloat (redoX, yb, b, b);

    // The tooltips live in the editor: above their buttons, starting three quarters along them.
    const auto t = 0.85f * b;
    const auto tooltipTop = yb + 0.55f * b - t;

    const auto placeTooltip = [&] (VanticTooltipPopup& tooltip, float buttonX, float widthFactor) {
        const auto at = parent.getLocalPoint (this, juce::Point<float> (buttonX + 0.75f * b, tooltipTop));
        tooltip.setBoundsFloat (at.x, at.y, widthFactor * t, t);
    };

    placeTooltip (saveTooltip, saveX, 5.6f);
    placeTooltip (deleteTooltip, deleteX, 6.5f);
    placeTooltip (undoTooltip, undoX, 6.2f);
    placeTooltip (redoTooltip, redoX, 6.2f);

    placeLoadRefusalLine();
}

void PresetManagerComponent::placeLoadRefusalLine()
{
    // In the editor, as wide as the bar, just under it: 0.6 of the buttons' height, in the
    // popups' refusal font.
    const auto b = 0.99f * heightFloat;
    const auto lineHeight = 0.6f * b;
    const auto at = parent.getLocalPoint (this, offsetFloat + juce::Point<float> (0.0f, heightFloat + 0.15f * b));

    loadRefusalLine.setBoundsFloat (at.x, at.y, widthFloat, lineHeight);
    loadRefusalLine.setFont (loadRefusalLine.vanticFonts->slot (VanticFonts::montserratRegularCopy).withHeight (0.9f * lineHeight));
}

void PresetManagerComponent::placePresetPopups()
{
    placePresetPopupsForDesktop();
}

void PresetManagerComponent::placePresetPopupsForDesktop()
{
    // Sized from the editor's smaller side and centred in it.
    const auto w = (float) parent.getWidth(), h = (float) parent.getHeight();
    const auto s = juce::jmin (w, h);

    if (savePopupOpen && savePopup != nullptr)
        savePopup->setBoundsFloat (w / 2.0f - 0.275f * s, h / 2.0f - 0.17f * s, 0.55f * s, 0.34f * s);

    if (deletePopupOpen && deletePopup != nullptr)
        deletePopup->setBoundsFloat (w / 2.0f - 0.275f * s, h / 2.0f - 0.135f * s, 0.55f * s, 0.27f * s);
}

//==============================================================================
PluginPresetManagerComponent::PluginPresetManagerComponent (juce::Component& editorComponent,
                                                            StateAndPresetManager* stateManager, bool undoRedo)
    : PresetManagerComponent (editorComponent, stateManager, undoRedo)
{
    // As the editor opens (a window reopened in a host, the app started again) the processor
    // already holds the sound, which may differ from the preset's file even while the preset
    // is unmarked (a state saved that way): the list only shows the current preset, and
    // nothing is loaded. Delete is enabled exactly when the current preset has a file.
    refreshPresetList();
}

void PluginPresetManagerComponent::addStockPresets()
{
    firstUserItemId = 1;
}
