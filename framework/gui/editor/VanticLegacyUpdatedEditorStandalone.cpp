// The framework editor's stand-alone tools: the recorder, metronome and studio-environment
// controls, the recording popups and the settings window. Every step tests isStandalone, so
// in a plug-in the tools' widgets never become children and stay inert.

#include "framework/gui/editor/VanticLegacyUpdatedEditor.h"

void VanticLegacyUpdatedEditor::addRecorderComponents()
{
    if (! isStandalone)
        return;

    standaloneTools.recorderControls.addTo (*this);
}

void VanticLegacyUpdatedEditor::addMetronomeComponents()
{
    if (! isStandalone)
        return;

    standaloneTools.metronomeControls.addTo (*this);
}

void VanticLegacyUpdatedEditor::addStudioEnvComponents()
{
    if (! isStandalone)
        return;

    standaloneTools.studioEnvControls.addTo (*this);
    bottomSection.studioLabel.setVisible (true);
}

void VanticLegacyUpdatedEditor::addRecorderPopupWindow()
{
    if (! isStandalone)
        return;

    // The popups keep a veil of their own and stay in front of every other popup: a take
    // that ends by itself (the device changed in the settings window) opens them over the
    // settings window, which stays open under them.
    standaloneTools.recordingPopupControls.addTo (*this);
}

void VanticLegacyUpdatedEditor::focusGained (FocusChangeType)
{
    if (isStandalone && ! closing)
        standaloneTools.recordingPopupControls.keepKeyboard();
}

void VanticLegacyUpdatedEditor::focusOfChildComponentChanged (FocusChangeType)
{
    if (isStandalone && ! closing)
        standaloneTools.recordingPopupControls.keepKeyboard();
}

void VanticLegacyUpdatedEditor::recordingEndedStep()
{
    if (isStandalone)
        standaloneTools.recorderControls.takeEndedStep();
}

//==============================================================================
void VanticLegacyUpdatedEditor::placeRecordingButtons()
{
    if (isStandalone)
        standaloneTools.recorderControls.place ((float) getWidth(), (float) getHeight());
}

void VanticLegacyUpdatedEditor::placeMetronomeButtons()
{
    if (isStandalone)
        standaloneTools.metronomeControls.place ((float) getWidth(), (float) getHeight());
}

void VanticLegacyUpdatedEditor::placeStudioEnvButtons()
{
    if (isStandalone)
        standaloneTools.studioEnvControls.place ((float) getWidth(), (float) getHeight());
}

void VanticLegacyUpdatedEditor::placeRecordingPopup()
{
    if (isStandalone)
        standaloneTools.recordingPopupControls.place ((float) getWidth(), (float) getHeight());
}

//==============================================================================
void VanticLegacyUpdatedEditor::openStandaloneSettings()
{
    if (! isStandalone)
        return;

    setupStandaloneSettingWindow();
    settingsWindow.openWindow();
}

void VanticLegacyUpdatedEditor::setupStandaloneSettingWindow()
{
    // Without the app's shell window there is no device manager to show: the window then
    // opens with its mute switch unbound and no device panel.
    settingsWindow.setupFromShell (processor);
}

void VanticLegacyUpdatedEditor::openRecordingFolder()
{
    if (isStandalone)
        standaloneTools.recordingManager.openRecordingsFolder();
}
