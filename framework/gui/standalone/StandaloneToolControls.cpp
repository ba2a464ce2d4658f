/*
 * Wires the stand-alone editor's recorder, metronome and studio-environment controls into the
 * editor, places them in rectangles from StandaloneToolLayout, and routes their letter keys. Each
 * group is built on references to widgets and managers it does not own; addTo must run before
 * place or keyPressed do anything useful. The recorder keeps no state field: its state is read
 * back from which record button is visible and whether the start button is enabled. A take moves
 * from startRecording to stopRecording, which opens the save popup through openSavePopup (set by
 * RecordingPopupControls), and the group returns to idle only when savingFinished is called.
 */
#include "framework/gui/standalone/StandaloneToolControls.h"

namespace
{
    void placeAt (FloatPrecision& widget, juce::Rectangle<float> r)
    {
        widget.setBoundsFloat (r.getX(), r.getY(), r.getWidth(), r.getHeight());
    }

    // The carrier keeps a pointer to the popup, and the repaint draws the new caption at once.
    void attachTooltip (VanticTooltipPopup& tooltip, TooltipConnection& carrier, const juce::String& caption)
    {
        carrier.tooltipPopup = &tooltip;
        tooltip.caption = caption;
        tooltip.repaint();
    }
}

bool isBareLetterKey (const juce::KeyPress& key, juce::juce_wchar letter)
{
    // Lowering the description lets a plain R match 'r'. A key with a modifier carries the
    // modifier's name in its description (for example "ctrl + R"), so it never matches.
    return key.getTextDescription().toLowerCase() == juce::String::charToString (letter);
}

//==============================================================================
RecorderControls::RecorderControls (RecordingManager& recordingManager, VanticTolveTopIconButton& start,
                                    VanticTolveTooltipButton& stop, RecordingIndicator& indicator,
                                    RecordingFolderButton& folder, VanticTooltipPopup& tooltip,
                                    VanticTooltipPopup& folderTooltip, VanticRefusalLine& line)
    : manager (recordingManager),
      startRecordingButton (start),
      stopRecordingButton (stop),
      recordingIndicator (indicator),
      recordingFolderButton (folder),
      recordingTooltip (tooltip),
      recordingFolderTooltip (folderTooltip),
      refusalLine (line)
{
}

void RecorderControls::addTo (juce::Component& editor)
{
    editor.addChildComponent (recordingIndicator);
    editor.addAndMakeVisible (startRecordingButton);

    // Never seen: while shown it is only the click target beneath the blinking dot.
    editor.addChildComponent (stopRecordingButton);
    stopRecordingButton.setAlpha (0.0f);

    editor.addAndMakeVisible (recordingFolderButton);
    // Disabled until a recording starts, so the invisible target cannot stop a take that does not
    // exist.
    stopRecordingButton.setEnabled (false);

    startRecordingButton.onClick = [this] { startRecording(); };
    stopRecordingButton.onClick = [this] { stopRecording(); };
    recordingFolderButton.onClick = [this] { manager.openRecordingsFolder(); };

    editor.addChildComponent (recordingTooltip);
    editor.addChildComponent (recordingFolderTooltip);
    attachTooltip (recordingTooltip, startRecordingButton, "START/STOP RECORDING [R]");
    // Start and stop share one tooltip whose caption was set just above, so hovering the record
    // spot shows the same text in either state.
    stopRecordingButton.tooltipPopup = &recordingTooltip;
    attachTooltip (recordingFolderTooltip, recordingFolderButton, "OPEN RECORDING FOLDER");

    refusalLine.setName ("recording refusal line");
    // Passing clicks through keeps the controls under the line usable while a refusal is shown.
    refusalLine.setInterceptsMouseClicks (false, false);
    editor.addChildComponent (refusalLine);
}

void RecorderControls::place (float editorWidth, float editorHeight)
{
    const auto layout = StandaloneToolLayout::recorderGroup (editorWidth, editorHeight);
    placeAt (startRecordingButton, layout.recordButton);
    // Start and stop get the same rectangle, so the hidden stop target lies exactly under the
    // blinking dot where the start button was.
    placeAt (stopRecordingButton, layout.recordButton);
    placeAt (recordingIndicator, layout.recordingIndicator);
    placeAt (recordingFolderButton, layout.recordingFolderButton);
    placeAt (recordingTooltip, layout.recordingTooltip);
    placeAt (recordingFolderTooltip, layout.recordingFolderTooltip);
    placeAt (refusalLine, layout.refusalLine);
    // The text is 0.9 of the line's height: a 20-pixel line gets 18-pixel text.
    refusalLine.setFont (refusalLine.vanticFonts->slot (VanticFonts::montserratRegularCopy).withHeight (0.9f * layout.refusalLine.getHeight()));
}

void RecorderControls::startRecording()
{
    // Without a device, without room for the take, or with an earlier take that could not be
    // put away, nothing starts: the group stays Idle and the line says why.
    if (! manager.startRecording())
    {
        // The buttons are left untouched, so getState still reports idle.
        refusalLine.showRefusal (manager.getStartFailure());
        return;
    }

    refusalLine.clearRefusal();

    // Hiding start and showing stop is what getState reads as recording.
    startRecordingButton.setEnabled (false);
    stopRecordingButton.setEnabled (true);
    startRecordingButton.setVisible (false);
    stopRecordingButton.setVisible (true);

    recordingIndicator.startBlinking();
    recordingFolderButton.setEnabled (false);
}

void RecorderControls::stopRecording()
{
    manager.stopRecording();

    // Both buttons are disabled before the popup opens. Once start is visible again below,
    // getState reports saving (stop hidden, start disabled) until savingFinished re-enables start.
    startRecordingButton.setEnabled (false);
    stopRecordingButton.setEnabled (false);

    openSavePopup();

    startRecordingButton.setVisible (true);
    stopRecordingButton.setVisible (false);

    recordingIndicator.stopBlinking();
    recordingFolderButton.setEnabled (true);
}

void RecorderControls::savingFinished()
{
    // Visibility was already restored by stopRecording, so enabling start alone returns the group
    // to idle.
    startRecordingButton.setEnabled (true);
}

void RecorderControls::takeEndedStep()
{
    // A take that the manager ended by itself is stopped as if the user had pressed stop, which
    // also opens the save popup with the ending's reason.
    if (getState() == State::recording && manager.getTakeEnding().isNotEmpty())
        stopRecording();

    // Only the no-device refusal is withdrawn, and only once audio is back; any other refusal
    // stays until the next start.
    if (refusalLine.isVisible() && manager.getStartFailure() == RecordingManager::noAudioDeviceRefusal && manager.hasAudio())
        refusalLine.clearRefusal();
}

bool RecorderControls::keyPressed (const juce::KeyPress& key)
{
    if (! isBareLetterKey (key, 'r'))
        return false;

    // One key both starts and stops, whichever button is showing.
    if (startRecordingButton.isVisible())
        startRecordingButton.triggerClick();
    else
        stopRecordingButton.triggerClick();

    return true;
}

RecorderControls::State RecorderControls::getState() const noexcept
{
    if (stopRecordingButton.isVisible())
        return State::recording;

    // Stop visible means recording; otherwise an enabled start means idle and a disabled one means
    // saving.
    return startRecordingButton.isEnabled() ? State::idle : State::saving;
}

//==============================================================================
MetronomeControls::MetronomeControls (MetronomeManager& metronomeManager, MetronomeIndicator& indicator,
                                      VanticTolveTopToggleIconButton& toggle, MetronomeBPMSlider& tempoField,
                                      MetronomeTapTempoButton& tap, MetronomeGainSlider& gain,
                                      VanticTooltipPopup& toggleTooltip, VanticTooltipPopup& tempoTooltip,
                                      VanticTooltipPopup& tapTooltip, VanticTooltipPopup& gainTooltip)
    : manager (metronomeManager),
      metronomeIndicator (indicator),
      metronomeButton (toggle),
      bpmSlider (tempoField),
      tapTempoButton (tap),
      metronomeGainSlider (gain),
      metronomeTooltip (toggleTooltip),
      metronomeTempoTooltip (tempoTooltip),
      tapTempoTooltip (tapTooltip),
      metronomeGainTooltip (gainTooltip)
{
}

MetronomeControls::~MetronomeControls()
{
    // The manager's callbacks capture this object, so they are replaced with empty ones before it
    // goes away.
    manager.onMetronomeClick = [] (int) {};
    manager.onMetronomeClickAccent = [] (int) {};
    manager.onBpmUpdate = [] (int) {};
}

void MetronomeControls::addTo (juce::Component& editor)
{
    editor.addChildComponent (metronomeIndicator);
    editor.addAndMakeVisible (metronomeButton);
    editor.addAndMakeVisible (bpmSlider);
    editor.addAndMakeVisible (tapTempoButton);
    editor.addAndMakeVisible (metronomeGainSlider);

    metronomeButton.onClick = [this] { toggleMetronome(); };
    bpmSlider.onValueChange = [this] { manager.setBpm ((int) bpmSlider.getValue()); };
    tapTempoButton.onClick = [this] { manager.clickTapTempo(); };
    metronomeGainSlider.onValueChange = [this] { manager.setGainValue ((float) metronomeGainSlider.getValue()); };

    // Every click changes the dot's colour; which beat it was does not matter here.
    manager.onMetronomeClick = [this] (int) { metronomeIndicator.flip(); };
    manager.onMetronomeClickAccent = [this] (int) { metronomeIndicator.flip(); };
    // The change message is posted, so onValueChange runs later and passes the same tempo back to
    // setBpm.
    manager.onBpmUpdate = [this] (int) { bpmSlider.setValue (manager.getBpm(), juce::sendNotificationAsync); };

    // The widgets start out showing the manager's current tempo and gain.
    bpmSlider.setValue (manager.getBpm(), juce::sendNotificationAsync);
    metronomeGainSlider.setValue (manager.getGainValue(), juce::sendNotificationAsync);

    for (auto* tooltip : { &metronomeTooltip, &metronomeTempoTooltip, &tapTempoTooltip, &metronomeGainTooltip })
        editor.addChildComponent (*tooltip);

    attachTooltip (metronomeTooltip, metronomeButton, "START/STOP METRONOME [M]");
    attachTooltip (metronomeTempoTooltip, bpmSlider, "TEMPO (BPM)");
    attachTooltip (tapTempoTooltip, tapTempoButton, "TAP TEMPO [T]");
    attachTooltip (metronomeGainTooltip, metronomeGainSlider, "METRONOME GAIN");
}

void MetronomeControls::place (float editorWidth, float editorHeight)
{
    const auto layout = StandaloneToolLayout::metronomeGroup (editorWidth, editorHeight);
    placeAt (metronomeButton, layout.metronomeButton);
    placeAt (metronomeIndicator, layout.metronomeIndicator);
    placeAt (bpmSlider, layout.bpmSlider);
    placeAt (tapTempoButton, layout.tapTempoButton);
    placeAt (metronomeGainSlider, layout.metronomeGainSlider);
    placeAt (metronomeTooltip, layout.metronomeTooltip);
    placeAt (metronomeTempoTooltip, layout.metronomeTempoTooltip);
    placeAt (tapTempoTooltip, layout.tapTempoTooltip);
    placeAt (metronomeGainTooltip, layout.metronomeGainTooltip);
}

void MetronomeControls::toggleMetronome()
{
    // The manager, not the button's toggle state, decides which way this goes.
    if (manager.getIsMetronomePlaying())
    {
        manager.stopMetronome();
        metronomeIndicator.setVisible (false);
        // Cleared on stop so that each start begins flipping from the same value.
        metronomeIndicator.beatFlip = false;
        metronomeIndicator.active = false;
    }
    else
    {
        manager.startMetronome();
        metronomeIndicator.setVisible (true);
        metronomeIndicator.active = true;
    }

    metronomeIndicator.repaint();
}

bool MetronomeControls::keyPressed (const juce::KeyPress& key)
{
    if (isBareLetterKey (key, 'm'))
    {
        metronomeButton.triggerClick();
        return true;
    }

    if (isBareLetterKey (key, 't'))
    {
        tapTempoButton.triggerClick();
        return true;
    }

    // Other keys are left unhandled so the editor can pass them on.
    return false;
}

//==============================================================================
StudioEnvControls::StudioEnvControls (StudioEnvButton2& button, VanticTooltipPopup& tooltip)
    : studioEnvButton (button),
      studioEnvTooltip (tooltip)
{
}

void StudioEnvControls::addTo (juce::Component& editor)
{
    editor.addAndMakeVisible (studioEnvButton);
    editor.addChildComponent (studioEnvTooltip);
    attachTooltip (studioEnvTooltip, studioEnvButton, "STUDIO ENVIRONMENT");
}

void StudioEnvControls::place (float editorWidth, float editorHeight)
{
    // Same pattern as the other groups: one layout per editor size, and each widget is placed into
    // its rectangle.
    const auto layout = StandaloneToolLayout::studioEnvGroup (editorWidth, editorHeight);
    placeAt (studioEnvButton, layout.studioEnvButton);
    placeAt (studioEnvTooltip, layout.studioEnvTooltip);
}
