// The framework editor's stand-alone tools: the recorder, metronome and studio-environment
// controls, the recording popups and the settings window. Every step tests isStandalone, so
// in a plug-in the tools' widgets never become children and stay inert.

#include "framework/gui/editor/VanticLegacyUpdatedEditor.h"

void VanticLegacyUpdatedEditor::addRecorderComponents()
{
    if (! isStandalone)
        return;

    recorderControls.addTo (*this);
    recordingFolderButton.onClick = [this] { openRecordingFolder(); };
}

void VanticLegacyUpdatedEditor::addMetronomeComponents()
{
    if (! isStandalone)
        return;

    metronomeControls.addTo (*this);
}

void VanticLegacyUpdatedEditor::addStudioEnvComponents()
{
    if (! isStandalone)
        return;

    studioEnvControls.addTo (*this);
    bottomSection.studioLabel.setVisible (true);
}

void VanticLegacyUpdatedEditor::addRecorderPopupWindow()
{
    if (! isStandalone)
        return;

    recordingPopupControls.addTo (
        *this,
        [this]
        {
            showVeil();
            placeLegacyPopups();
        },
        [this] { hideVeil(); });
}

//==============================================================================
void VanticLegacyUpdatedEditor::placeRecordingButtons()
{
    if (isStandalone)
        recorderControls.place ((float) getWidth(), (float) getHeight());
}

void VanticLegacyUpdatedEditor::placeMetronomeButtons()
{
    if (isStandalone)
        metronomeControls.place ((float) getWidth(), (float) getHeight());
}

void VanticLegacyUpdatedEditor::placeStudioEnvButtons()
{
    if (isStandalone)
        studioEnvControls.place ((float) getWidth(), (float) getHeight());
}

void VanticLegacyUpdatedEditor::placeRecordingPopup()
{
    if (isStandalone)
        recordingPopupControls.place ((float) getWidth(), (float) getHeight());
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
        recordingManager.openRecordingsFolder();
}
