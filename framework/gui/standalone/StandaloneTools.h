#pragma once

#include "framework/gui/standalone/RecordingPopupControls.h"
#include "framework/gui/standalone/StandaloneToolControls.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

class Recorder;
class Metronome;

/** The stand-alone app's tools as the editor holds them: the recorder, metronome and
    studio-environment widgets with their tooltips, the two recording popups, the recording
    and metronome managers, and the control groups wired to them. The editor owns one, and so
    does every test of the tools, so the tests drive the wiring the app runs.

    Every editor builds one; only the stand-alone app links it (link) and adds, places and
    opens its groups through their own calls (recorderControls.addTo, recordingPopupControls.
    addTo, ...). Until then the widgets are no one's children and stay inert. Message thread
    only. */
class StandaloneTools
{
public:
    StandaloneTools() = default;

    /** A take still running ends first, so the recording manager keeps a complete take and
        no writer is left filling its file. */
    ~StandaloneTools();

    /** Links the managers to the processor's recorder and metronome and binds the studio
        toggle to "studioEnv". */
    void link (Recorder&, Metronome&, juce::AudioProcessorValueTreeState&);

    /** R, M and T, bare letters only; true when the key was one of them. */
    bool keyPressed (const juce::KeyPress&);

    //==============================================================================
    RecordingManager recordingManager;
    RecordingPopupWindow recordingPopup;
    ConfirmDeleteRecordingPopupWindow deleteRecordingPopup;
    RecordingIndicator recordingIndicator;
    VanticTolveTopIconButton startRecordingButton { "start_recording" };
    VanticTolveTooltipButton stopRecordingButton { "stop_recording", "REC" };
    RecordingFolderButton recordingFolderButton;
    VanticTooltipPopup recordingTooltip { "recording tooltip" };
    VanticTooltipPopup recordingFolderTooltip { "recording folder tooltip" };
    VanticRefusalLine recordingRefusalLine;
    MetronomeManager metronomeManager;
    MetronomeIndicator metronomeIndicator;
    VanticTolveTopToggleIconButton metronomeButton { "metronome" };
    MetronomeBPMSlider bpmSlider;
    MetronomeTapTempoButton tapTempoButton;
    MetronomeGainSlider metronomeGainSlider;
    VanticTooltipPopup metronomeTooltip { "metronome tooltip" };
    VanticTooltipPopup metronomeTempoTooltip { "metronome tempo tooltip" };
    VanticTooltipPopup tapTempoTooltip { "metronome tap tempo tooltip" };
    VanticTooltipPopup metronomeGainTooltip { "metronome gain tooltip" };
    StudioEnvButton2 studioEnvButton;
    VanticTooltipPopup studioEnvTooltip { "studio environment tooltip" };
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> studioEnvAttachment;

    // How the groups and popups behave; after the widgets they work on.
    RecorderControls recorderControls { recordingManager, startRecordingButton, stopRecordingButton, recordingIndicator,
                                        recordingFolderButton, recordingTooltip, recordingFolderTooltip,
                                        recordingRefusalLine };
    MetronomeControls metronomeControls { metronomeManager, metronomeIndicator, metronomeButton, bpmSlider,
                                          tapTempoButton, metronomeGainSlider, metronomeTooltip,
                                          metronomeTempoTooltip, tapTempoTooltip, metronomeGainTooltip };
    StudioEnvControls studioEnvControls { studioEnvButton, studioEnvTooltip };
    RecordingPopupControls recordingPopupControls { recordingPopup, deleteRecordingPopup, recordingManager,
                                                    recorderControls };

private:
    JUCE_DECLARE_NON_COPYABLE (StandaloneTools)
};
