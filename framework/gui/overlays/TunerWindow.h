#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "framework/gui/widgets/VanticButtons.h"
#include "framework/gui/widgets/VanticLabels.h"
#include "framework/gui/widgets/VanticPopupWindow.h"

#include <array>
#include <functional>
#include <memory>

/** The tuner's reference-pitch control: a box showing its value in Hz ("440 Hz"), changed by
    dragging up or down. */
class VanticFineTuneSlider : public FloatPrecisionVerticalSlider
{
public:
    VanticFineTuneSlider();

    /** The value as drawn: a whole number without decimals, then " Hz". */
    juce::String getValueText() const;

    void paint (juce::Graphics&) override;

    juce::SharedResourcePointer<VanticFonts> vanticFonts;
    juce::SharedResourcePointer<VanticColors> vanticColors;
};

/** The tuner's MUTE switch: an outlined box while off, a filled one while on. */
class VanticTunerToggleButton : public VanticBaseToggleButton
{
public:
    explicit VanticTunerToggleButton (const juce::String& name);

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
};

/** The tuner popup: the detected note inside a hexagon coloured by how far it is from the
    nearest note, a cents marker on a scale arc, arrows pointing the way to tune, the
    reference-pitch slider (the parameter "tunerPitch") and the MUTE switch.

    setNote takes the detector's results; the TunerManager opens and closes the window and
    connects it to the audio side. Message thread only. */
class TunerWindow : public VanticPopupWindow
{
public:
    explicit TunerWindow (juce::AudioProcessorValueTreeState& apvts);
    ~TunerWindow() override;

    /** Shows a detection result (any frequency; the octave does not matter). A value at or
        below 0 means no pitch: the last note stays until 15 such results in a row, then the
        window shows "-". */
    void setNote (float frequency);

    /** The window's bounds in an editor of width w and height h: centred, 0.48 h high and
        1.6 times as wide in a landscape editor; in a portrait one min (0.95 w, 0.55 h) wide
        and 0.625 times as high. */
    static juce::Rectangle<float> getBoundsInEditor (float w, float h);

    void placeComponents() override;
    void paintAdditional (juce::Graphics&) override;

    /** Called with the MUTE switch's new state after each click. */
    std::function<void (bool)> muteButtonClicked = [] (bool) {};

    juce::AudioProcessorValueTreeState& parameters;

    VanticTunerToggleButton muteButton { "M U T E" };
    VanticFineTuneSlider fineTuneSlider;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> tunerPitchAttachment;

    VanticCentredLabel titleLabel { "TUNER", "T U N E R" };
    VanticCentredLabel minusCentsLabel { "minus cents", "-50\nCENTS" };
    VanticCentredLabel plusCentsLabel { "plus cents", "+50\nCENTS" };

    juce::Path ringPath;
    juce::Path pointerPath;
    juce::Path hexagonPath;
    juce::PathStrokeType ringStroke { 1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
    juce::Path sharpArrowPath; // left of the hexagon, pointing left: tune down
    juce::Path flatArrowPath;  // right of the hexagon, pointing right: tune up
    juce::ColourGradient ringGradient;

    juce::String noteText { "-" };
    /** round (centsFraction × 10), -5 to 5; its size picks the colour. */
    int accuracyClass = 0;
    float markerY = 0.0f;
    float strokeThickness = 1.0f;
    /** The deviation from the nearest note in semitones, -0.5 to 0.5. */
    float centsFraction = 0.0f;
    float referencePitch = 440.0f;
    bool noNote = true;
    int noSignalCount = 0;

    const std::array<juce::String, 12> noteNames { "E", "F", "F#", "G", "G#", "A", "A#", "B", "C", "C#", "D", "D#" };
    /** Slots 104 to 109: in tune to far off. */
    std::array<juce::Colour, 6> accuracyColours;

    /** No-pitch results in a row after which the note is cleared. */
    static constexpr int noSignalPollsToClear = 15;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TunerWindow)
};
