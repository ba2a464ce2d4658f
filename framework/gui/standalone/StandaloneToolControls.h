#pragma once

#include "framework/gui/standalone/StandaloneToolLayout.h"
#include "framework/gui/standalone/StandaloneToolWidgets.h"
#include "framework/gui/widgets/VanticRefusalLine.h"
#include "framework/standalone/MetronomeManager.h"
#include "framework/standalone/RecordingManager.h"

/** The stand-alone tools' control groups: how the editor's tool widgets are added, wired to
    the managers, laid out and switched between their states. Each group works on widgets and
    a manager that the editor owns (they must outlive the group) and is used only in the
    stand-alone app.

    The keys: R, M and T act only without modifier keys (the key's text description,
    lower-cased, is the bare letter). */

/** True when key is the bare letter (lower case), without any modifier key. */
bool isBareLetterKey (const juce::KeyPress& key, juce::juce_wchar letter);

//==============================================================================
/** The recorder group: record button, stop button, recording dot, folder button, and the line
    under them that says why the record button started nothing.

    | state     | record button     | stop button                   | dot           | folder   |
    | Idle      | visible, enabled  | hidden, disabled              | hidden        | enabled  |
    | Recording | hidden, disabled  | visible, enabled, transparent | blinking      | disabled |
    | Saving    | visible, disabled | hidden, disabled              | hidden        | enabled  |

    Idle goes to Recording by the record button, Recording to Saving by the stop button (which
    opens the save popup) or by a take that ended by itself (takeEndedStep), Saving to Idle
    when the save popup closes (savingFinished). The stop
    button lies under the dot and is never seen: it is only the click target there.

    A record button that starts no take (no audio device runs, not even the take's header
    fitted on the disk, an earlier take could not be kept: RecordingManager::getStartFailure)
    leaves the group Idle and the refusal line says why, until a take starts; the line that
    says there is no audio device also goes once one runs (takeEndedStep). */
class RecorderControls
{
public:
    RecorderControls (RecordingManager&, VanticTolveTopIconButton& startRecordingButton,
                      VanticTolveTooltipButton& stopRecordingButton, RecordingIndicator&,
                      RecordingFolderButton&, VanticTooltipPopup& recordingTooltip,
                      VanticTooltipPopup& recordingFolderTooltip, VanticRefusalLine& refusalLine);

    /** Adds the group to the editor in the Idle state and wires the clicks and tooltips. */
    void addTo (juce::Component& editor);

    /** Lays the group out for an editor of this size. */
    void place (float editorWidth, float editorHeight);

    /** Idle to Recording (the record button's click); stays Idle, the refusal line saying why,
        when the manager starts no take. */
    void startRecording();
    /** Recording to Saving (the stop button's click): the take ends, the save popup opens. */
    void stopRecording();
    /** Saving to Idle: the save popup has closed, whether the take was saved or not. */
    void savingFinished();

    /** Timer step (the editor's): a take that ended by itself (a full disk, the audio device
        started again; RecordingManager::getTakeEnding) goes from Recording to Saving as if
        the user had stopped it, and the save popup opens. The line that says there is no
        audio device goes once one runs. */
    void takeEndedStep();

    /** R: a click on the record button when it is shown, else on the stop button. A click on a
        disabled button does nothing, so R is ignored while the save popup is open. Returns true
        when the key was R. */
    bool keyPressed (const juce::KeyPress&);

    /** Opens the save popup; called by stopRecording. */
    std::function<void()> openSavePopup = [] {};

    enum class State { idle,
                       recording,
                       saving };
    State getState() const noexcept;

private:
    RecordingManager& manager;
    VanticTolveTopIconButton& startRecordingButton;
    VanticTolveTooltipButton& stopRecordingButton;
    RecordingIndicator& recordingIndicator;
    RecordingFolderButton& recordingFolderButton;
    VanticTooltipPopup& recordingTooltip;
    VanticTooltipPopup& recordingFolderTooltip;
    VanticRefusalLine& refusalLine;

    JUCE_DECLARE_NON_COPYABLE (RecorderControls)
};

//==============================================================================
/** The metronome group: toggle, beat dot, tempo field, tap-tempo button, gain slider.

    Stopped: dot hidden. Playing: dot shown, dark blue at the start, then sky blue and dark
    blue in turn with every click, accented or not. The toggle switches according to whether
    the metronome plays, not according to its own state. A tempo found by tap tempo reaches
    the tempo field at the manager's next tick. */
class MetronomeControls
{
public:
    MetronomeControls (MetronomeManager&, MetronomeIndicator&, VanticTolveTopToggleIconButton& metronomeButton,
                       MetronomeBPMSlider&, MetronomeTapTempoButton&, MetronomeGainSlider&,
                       VanticTooltipPopup& metronomeTooltip, VanticTooltipPopup& metronomeTempoTooltip,
                       VanticTooltipPopup& tapTempoTooltip, VanticTooltipPopup& metronomeGainTooltip);

    /** Leaves the manager's callbacks doing nothing. */
    ~MetronomeControls();

    /** Adds the group to the editor, wires it to the manager and seeds the tempo field and the
        gain slider from the metronome. */
    void addTo (juce::Component& editor);

    void place (float editorWidth, float editorHeight);

    /** The toggle's click: starts or stops the metronome and shows or hides the dot. */
    void toggleMetronome();

    /** M clicks the toggle, T the tap-tempo button; true when the key was one of them. */
    bool keyPressed (const juce::KeyPress&);

private:
    MetronomeManager& manager;
    MetronomeIndicator& metronomeIndicator;
    VanticTolveTopToggleIconButton& metronomeButton;
    MetronomeBPMSlider& bpmSlider;
    MetronomeTapTempoButton& tapTempoButton;
    MetronomeGainSlider& metronomeGainSlider;
    VanticTooltipPopup& metronomeTooltip;
    VanticTooltipPopup& metronomeTempoTooltip;
    VanticTooltipPopup& tapTempoTooltip;
    VanticTooltipPopup& metronomeGainTooltip;

    JUCE_DECLARE_NON_COPYABLE (MetronomeControls)
};

//==============================================================================
/** The studio environment toggle in the bottom bar. Its state is bound to "studioEnv" by
    the editor's button attachment; the editor also shows the bottom bar's "STUDIO" caption. */
class StudioEnvControls
{
public:
    StudioEnvControls (StudioEnvButton2&, VanticTooltipPopup& studioEnvTooltip);

    void addTo (juce::Component& editor);
    void place (float editorWidth, float editorHeight);

private:
    StudioEnvButton2& studioEnvButton;
    VanticTooltipPopup& studioEnvTooltip;

    JUCE_DECLARE_NON_COPYABLE (StudioEnvControls)
};
