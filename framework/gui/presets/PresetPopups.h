#pragma once

#include "framework/gui/widgets/VanticLabels.h"
#include "framework/gui/widgets/VanticPopupFormWidgets.h"
#include "framework/gui/widgets/VanticPopupWindow.h"
#include "framework/gui/widgets/VanticRefusalLine.h"

/** The "Save preset" dialog: a name field with SAVE and CANCEL. It knows nothing of presets:
    SAVE (or Return while the field holds a name) runs saveButtonCallback, CANCEL runs
    cancelButtonCallback. After its callback has returned, a popup that its owner has taken
    out of the editor destroys itself; one that is still in the editor stays open (the owner
    could not carry the action out, and the user may correct the name). Create it with new.

    A popup that stays open after SAVE shows under its field why the name was refused
    (describeRefusal); the line goes as soon as the text changes. */
class SaveComponent : public VanticPopupWindow
{
public:
    SaveComponent();
    ~SaveComponent() override;

    void placeComponents() override;
    void placeComponentsStandard();
    void paint (juce::Graphics&) override;

    /** SAVE is enabled exactly when the name field is not empty; runs on every text change. */
    void updateSaveButton();

    /** The line for a name typed here that the owner refused. The owner saves the name
        without its outer blanks, so that is the name judged: what a file name may not be, a
        reserved name, or else a plain refusal. */
    juce::String describeRefusal (const juce::String& typed) const;

    std::function<void()> saveButtonCallback = [] {};
    std::function<void()> cancelButtonCallback = [] {};

    /** Names the owner keeps for itself: "Default" is the state without a preset. */
    juce::StringArray reservedNames { "Default" };

    VanticCentredLabel title { "save preset title", "Save preset" };
    VanticTextEditor nameEditor { "preset name text editor", false };
    VanticRefusalLine refusalLine;
    TolveSavePresetWindowLookAndFeel editorLookAndFeel;
    VanticTolvePopupWindowButton saveButton { "SAVE", "S A V E" };
    VanticTolvePopupWindowButton cancelButton { "CANCEL", "C A N C E L" };

private:
    /** SAVE or Return: runs the owner's callback; when the popup stays, says why. */
    void save();
};

/** The "Delete preset?" confirmation: DELETE runs deleteButtonCallback, CANCEL
    cancelButtonCallback; afterwards it destroys itself as SaveComponent does. Create it with
    new. */
class DeleteComponent : public VanticPopupWindow
{
public:
    DeleteComponent();

    void placeComponents() override;
    void placeComponentsStandard();
    void paint (juce::Graphics&) override;

    std::function<void()> deleteButtonCallback = [] {};
    std::function<void()> cancelButtonCallback = [] {};

    VanticCentredLabel title { "delete preset title", "Delete preset?" };
    VanticTolvePopupWindowButton deleteButton { "DELETE", "D E L E T E" };
    VanticTolvePopupWindowButton cancelButton { "CANCEL", "C A N C E L" };
};
