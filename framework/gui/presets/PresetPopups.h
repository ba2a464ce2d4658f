#pragma once

#include "framework/gui/widgets/VanticLabels.h"
#include "framework/gui/widgets/VanticPopupFormWidgets.h"
#include "framework/gui/widgets/VanticPopupWindow.h"
#include "framework/gui/widgets/VanticRefusalLine.h"
#include "framework/state/StateFiles.h"

/** The "Save preset" dialog: a name field with SAVE and CANCEL. It knows nothing of presets:
    SAVE (or Return while the field holds a name) runs saveButtonCallback, CANCEL runs
    cancelButtonCallback. After its callback has returned, a popup that its owner has taken
    out of the editor destroys itself; one that is still in the editor stays open (the owner
    could not carry the action out, and the user may correct the name). Create it with new.

    A popup that stays open after SAVE shows under its field why: the reason its owner gave
    (explainRefusal: the file could not be written), or else why the name was refused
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

    /** Called by the owner from within saveButtonCallback when it could not save for a
        reason other than the name: the popup stays open and shows this line instead. */
    void explainRefusal (const juce::String& reason) { ownersReason = reason; }

    /** The line for a preset file that could not be written. */
    static juce::String describeWriteProblem (StateFiles::FileProblem problem);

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

    juce::String ownersReason;
};

/** The "Delete preset?" confirmation: DELETE runs deleteButtonCallback, CANCEL
    cancelButtonCallback; afterwards it destroys itself as SaveComponent does. Create it with
    new. A popup that stays open after DELETE (its owner could not delete the preset) says why
    in its refusal line, between the title and the buttons: the reason the owner gave
    (explainRefusal), or else a plain refusal. */
class DeleteComponent : public VanticPopupWindow
{
public:
    DeleteComponent();

    void placeComponents() override;
    void placeComponentsStandard();
    void paint (juce::Graphics&) override;

    /** Called by the owner from within deleteButtonCallback when it could not delete. */
    void explainRefusal (const juce::String& reason) { ownersReason = reason; }

    /** The line for a preset file that could not be removed. */
    static juce::String describeDeleteProblem (StateFiles::FileProblem problem);

    std::function<void()> deleteButtonCallback = [] {};
    std::function<void()> cancelButtonCallback = [] {};

    VanticCentredLabel title { "delete preset title", "Delete preset?" };
    VanticRefusalLine refusalLine;
    VanticTolvePopupWindowButton deleteButton { "DELETE", "D E L E T E" };
    VanticTolvePopupWindowButton cancelButton { "CANCEL", "C A N C E L" };

private:
    /** DELETE: runs the owner's callback; when the popup stays, says why. */
    void confirm();

    juce::String ownersReason;
};
