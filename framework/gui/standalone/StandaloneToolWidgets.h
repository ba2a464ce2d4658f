#pragma once

#include "framework/gui/widgets/FloatPrecision.h"
#include "framework/gui/widgets/VanticButtons.h"
#include "framework/gui/style/VanticColors.h"
#include "framework/gui/style/VanticFonts.h"
#include "framework/gui/widgets/VanticTolveFlatHorizontalSlider.h"
#include "framework/gui/widgets/VanticTooltips.h"

/** The widgets of the stand-alone app's tools: the recorder's dot and folder button, the
    metronome's beat dot, tempo field, tap-tempo button and gain slider, and the studio
    environment toggle. StandaloneToolControls wires them to the managers. */

/** The red dot shown while recording: red and dark red in turn every 800 ms. Transparent to
    the mouse, so a click reaches the stop button beneath it. */
class RecordingIndicator : public FloatPrecisionComponent,
                           public juce::Timer
{
public:
    RecordingIndicator();
    ~RecordingIndicator() override;

    static constexpr int blinkIntervalMs = 800;

    /** Shows the dot, lit, and starts the blinking. */
    void startBlinking();
    /** Hides the dot and stops the blinking. */
    void stopBlinking();

    void paint (juce::Graphics&) override;
    void timerCallback() override;

    bool blinkOn = false;
};

/** The beat dot beside the metronome toggle: nothing while the metronome is stopped, then
    dark blue and sky blue in turn with every click. Transparent to the mouse. */
class MetronomeIndicator : public FloatPrecisionComponent
{
public:
    MetronomeIndicator();

    /** One click: the other colour. */
    void flip();

    void paint (juce::Graphics&) override;

    bool beatFlip = false;
    bool active = false;
};

/** The folder icon that opens the recordings folder, in the state colour (9 pressed,
    10 hovered, 12 otherwise). */
class RecordingFolderButton : public WithTooltip<FloatPrecisionTextButton>
{
public:
    RecordingFolderButton();

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    juce::SharedResourcePointer<VanticColors> vanticColors;
    std::unique_ptr<juce::Drawable> pressedIcon, hoverIcon, normalIcon;
};

/** The tempo field: the tempo as a bare number, 60 to 240 in steps of 1, dragged up and down. */
class MetronomeBPMSlider : public WithTooltip<FloatPrecisionRotarySlider>
{
public:
    MetronomeBPMSlider();

    /** What the field shows: the value as juce::String (double) writes it ("120"). */
    juce::String getDisplayText() const;

    void paint (juce::Graphics&) override;

    juce::SharedResourcePointer<VanticFonts> vanticFonts;
    juce::SharedResourcePointer<VanticColors> vanticColors;

    static constexpr double minimumBpm = 60.0, maximumBpm = 240.0, defaultBpm = 120.0;
};

/** The tap-tempo button: a ring in the tool-bar button's state colour. */
class MetronomeTapTempoButton : public VanticTolveTooltipButton
{
public:
    MetronomeTapTempoButton();

    void paintText (juce::Graphics&) override;
};

/** The click gain in dB, -24 to 12 in steps of 0.1, drawn as the line slider with a heavier
    stroke in the tool-bar colours. */
class MetronomeGainSlider : public WithTooltip<VanticTolveFlatHorizontalSlider>
{
public:
    MetronomeGainSlider();

    void paint (juce::Graphics&) override;

    static constexpr double minimumDb = -24.0, maximumDb = 12.0, stepDb = 0.1;
};

/** The studio environment toggle: a ring with the headphones picture inside, both in the
    colour of its state (128 pressed; hovered 129 on, 130 off; otherwise 131 on, 132 off). */
class StudioEnvButton2 : public WithTooltip<VanticPngToggleButton>
{
public:
    StudioEnvButton2();

    void paint (juce::Graphics&) override;

    juce::SharedResourcePointer<VanticColors> vanticColors;
};

/** Palette slot of the tempo field and the gain slider: 139 disabled, 9 held, 10 hovered,
    12 otherwise. */
int standaloneSliderStateSlot (bool enabled, bool held, bool hovered) noexcept;
