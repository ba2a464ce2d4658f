/*
 * Connects the tuner window to the processor's tuner. setLambdas installs the window's open, close
 * and MUTE callbacks and the button's click. getTunerPitch is called repeatedly and passes silence
 * or a fresh analysis to the window. Opening shows the veil, lays out the window, enables the
 * tuner and syncs MUTE; closing hides the veil and disables the tuner.
 */
#include "framework/gui/overlays/TunerManager.h"

#include "framework/gui/overlays/TunerWindow.h"
#include "framework/tuner/Tuner.h"

TunerManager::TunerManager (Tuner* processorTuner, TunerWindow* window, juce::Button* button, VanticBackgroundVeil* backgroundVeil)
    : tuner (processorTuner),
      tunerWindow (window),
      tunerButton (button),
      veil (backgroundVeil)
{
}

TunerManager::~TunerManager()
{
    if (tuner != nullptr)
        tuner->setEnabled (false);
}

void TunerManager::setLambdas()
{
    // Without a window nothing is wired, the TUNER button included, which is why its click below
    // can use tunerWindow unchecked.
    if (tunerWindow == nullptr)
        return;

    tunerWindow->onWindowOpen = [this] {
        if (veil != nullptr)
            veil->setVisible (true);

        placeTunerWindow();

        if (tuner != nullptr)
        {
            tuner->setEnabled (true);
            // dontSendNotification keeps this sync from firing the switch's click, which would
            // otherwise echo back into setMuteOutput.
            tunerWindow->muteButton.setToggleState (tuner->isMuteOutputOn(), juce::dontSendNotification);
        }
    };

    tunerWindow->onWindowClose = [this] {
        if (veil != nullptr)
            veil->setVisible (false);

        if (tuner != nullptr)
            tuner->setEnabled (false);
    };

    tunerWindow->muteButtonClicked = [this] (bool state) {
        if (tuner != nullptr)
            tuner->setMuteOutput (state);
    };

    if (tunerButton != nullptr)
        tunerButton->onClick = [this] { tunerWindow->openWindow(); };
}

void TunerManager::getTunerPitch()
{
    if (tuner == nullptr || tunerWindow == nullptr || ! tunerWindow->isVisible())
        return;

    // Silence reaches the window as no pitch, so a run of silent polls counts toward clearing the
    // note.
    if (tuner->isInputSilent())
    {
        tunerWindow->setNote (PitchMPM::noPitch);
        return;
    }

    // A window left over from before the feed was last switched on is handed back unread.
    if (const auto pitch = tuner->analysePendingWindow())
        tunerWindow->setNote (*pitch);
}
