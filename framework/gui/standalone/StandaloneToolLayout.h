#pragma once

#include <juce_graphics/juce_graphics.h>

/** Where the stand-alone tools' controls sit in the editor, from the editor's width W and
    height H, in editor coordinates (for setBoundsFloat).

    The top-bar groups are sized from the top-bar button side s = 0.029 H on the row centred
    at cy = 0.017 H + 0.5 s; a tooltip is u = 0.85 s high, starts three quarters of the way
    across its control and reaches above the row. The studio toggle is b = 0.0544 H square,
    centred at (0.9 W, 0.93 H) in the bottom bar, with its tooltip above it. */
namespace StandaloneToolLayout
{
    /** The recorder group at X = 0.19 W. The record and the stop button share recordButton.
        The line that says why R started nothing lies under the row, centred under the record
        button: 16 s wide and 0.6 s high, 0.15 s below the buttons. */
    struct RecorderGroup
    {
        juce::Rectangle<float> recordButton, recordingIndicator, recordingFolderButton,
            recordingTooltip, recordingFolderTooltip, refusalLine;
    };

    /** The metronome group at X = 0.72 W, the beat dot to the left of the toggle. */
    struct MetronomeGroup
    {
        juce::Rectangle<float> metronomeButton, metronomeIndicator, bpmSlider, tapTempoButton,
            metronomeGainSlider, metronomeTooltip, metronomeTempoTooltip,
            tapTempoTooltip, metronomeGainTooltip;
    };

    struct StudioEnvGroup
    {
        juce::Rectangle<float> studioEnvButton, studioEnvTooltip;
    };

    RecorderGroup recorderGroup (float editorWidth, float editorHeight) noexcept;
    MetronomeGroup metronomeGroup (float editorWidth, float editorHeight) noexcept;
    StudioEnvGroup studioEnvGroup (float editorWidth, float editorHeight) noexcept;
}
