#pragma once

#include "framework/gui/widgets/VanticLabels.h"
#include "framework/gui/widgets/VanticPopupFormWidgets.h"
#include "framework/gui/widgets/VanticPopupWindow.h"
#include "framework/gui/widgets/VanticRefusalLine.h"

#include <ctime>
#include <functional>

/** The "Save Recording" dialog the stand-alone app shows when a take ends: a name field that
    proposes the date and time, SAVE and CANCEL. It knows nothing of files: SAVE (or Return
    while the field holds a name) hands the name to saveRecordingClicked, CANCEL calls
    deleteRecordingClicked. RecordingPopupControls wires it in the editor.

    It owns a second veil, innerVeil, for the discard confirmation that lies over it; the veil
    is never a child of this popup and has no bounds of its own.

    Both recording popups draw a frame along their edge (paintFrame), so they stand apart from
    a window of the same face below them. */
class RecordingPopupWindow : public VanticPopupWindow
{
public:
    RecordingPopupWindow();
    ~RecordingPopupWindow() override;

    void addComponents() override;
    void placeComponents() override;
    void placeVeil() override {}
    void paintAdditional (juce::Graphics&) override;

    /** The recording popups' frame: palette slot 119 inside the cut-corner outline, 0.008 of
        the popup's height thick (2 pixels in an editor of 1250 x 706), at least 1. */
    static void paintFrame (juce::Graphics&, const VanticPopupWindow&);
    static constexpr int frameSlot = 119;

    /** The buttons' and the field's callbacks. */
    void setLambdas();

    /** Writes the name made from currentTime into the field; SAVE is enabled at once, and no
        change message follows later. */
    void createDefaultFileName();

    /** SAVE is enabled exactly when the field holds at least one character; a refusal line
        goes. */
    void fileNameTextUpdate();

    /** Says under the field why the name was refused, or why the take ended by itself,
        until the text changes. */
    void showRefusal (const juce::String& reason);

    /** The field takes the keyboard focus with its whole text selected, so that typing
        replaces the name. */
    void focusFileName();

    /** The local time as "%Y_%m_%d_%I-%M%p": 14:07 on 5 March 2024 is "2024_03_05_02-07PM"
        (RecordingManager::formatDefaultName, the name a take is kept under by default). */
    static juce::String formatDefaultFileName (std::time_t);

    std::function<void (juce::StringRef)> saveRecordingClicked = [] (juce::StringRef) {};
    std::function<void()> deleteRecordingClicked = [] {};

    VanticBackgroundVeil innerVeil;
    VanticCentredLabel title { "save recording title", "Save Recording" };
    VanticTextEditor fileNameEditor { "file name text editor", false };
    VanticRefusalLine refusalLine;
    TolveSavePresetWindowLookAndFeel editorLookAndFeel;
    VanticTolvePopupWindowButton saveButton { "SAVE", "S A V E" };
    VanticTolvePopupWindowButton cancelButton { "CANCEL", "C A N C E L" };

    /** The clock the proposed name is read from. */
    std::function<std::time_t()> currentTime = [] { return std::time (nullptr); };

private:
    /** Hands the field's text to saveRecordingClicked, only while the popup is shown: a
        second Return or click queued behind the first must not save the take again. */
    void saveIfShown();

    JUCE_DECLARE_NON_COPYABLE (RecordingPopupWindow)
};

/** The "Delete recording?" confirmation, shown exactly over the save popup when the user
    cancels saving a take: DELETE calls confirmClicked, CANCEL cancelClicked. CANCEL takes the
    keyboard focus when it opens, so Return keeps the take's dialog. */
class ConfirmDeleteRecordingPopupWindow : public VanticPopupWindow
{
public:
    ConfirmDeleteRecordingPopupWindow();

    void addComponents() override;
    void placeComponents() override;
    void paintAdditional (juce::Graphics&) override;

    void setLambdas();

    /** Gives the keyboard focus to CANCEL. */
    void focusCancelButton();

    std::function<void()> confirmClicked = [] {};
    std::function<void()> cancelClicked = [] {};

    VanticCentredLabel title { "delete recording title", "Delete recording?" };
    VanticTolvePopupWindowButton deleteButton { "DELETE", "D E L E T E" };
    VanticTolvePopupWindowButton cancelButton { "CANCEL", "C A N C E L" };

private:
    JUCE_DECLARE_NON_COPYABLE (ConfirmDeleteRecordingPopupWindow)
};
