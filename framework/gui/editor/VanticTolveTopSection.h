#pragma once

#include "framework/gui/editor/VanticEditorSection.h"
#include "framework/gui/style/VanticColors.h"
#include "framework/gui/style/VanticFonts.h"
#include "framework/gui/widgets/VanticLabels.h"

/** The small end marker standing on a level meter: two dim grey bars at its ends. */
class VanticTolveLevelMeterIndicator : public FloatPrecisionComponent
{
public:
    VanticTolveLevelMeterIndicator();

    void paint (juce::Graphics&) override;
};

/** A level meter: a dark bar with two corners cut, lit from one end in proportion to the
    level on a scale from -60 dB (empty) to 0 dB (full). The input meter grows leftwards
    from its right end, the mirrored output meter rightwards from its left end, so both grow
    outwards from the logo between them.

    Fed 30 times a second with the peak since the last update: instant attack, a decay of
    5 % per update, the clip colour (palette slot 93) for 20 updates after the level passed
    0.998, and a lit part that fades in between levels 0.05 and 0.15. */
class VanticTolveLevelMeter : public FloatPrecisionComponent
{
public:
    static constexpr int clipHoldUpdates = 20;
    /** Peaks closer than this to the held one change nothing. */
    static constexpr float restThreshold = 0.00001f;

    explicit VanticTolveLevelMeter (bool mirrored);

    /** One update with a linear peak magnitude. A peak that is not a finite number (an
        infinite or NaN sample reached the meter) counts as full scale, so the meter shows
        a clip and then decays instead of staying stuck. */
    void setPeak (float peak);

    /** Whether an update with a silent peak would change nothing: the meter has decayed. */
    bool isAtRest() const noexcept { return heldPeak < restThreshold; }

    void paint (juce::Graphics&) override;
    void resized() override;

    void getBackgroundPath();
    void getSignalPath (juce::Path& target, float inset);

    juce::SharedResourcePointer<VanticColors> vanticColors;
    juce::Path backgroundPath, signalPath;
    juce::Colour backgroundColour { 32, 32, 32 };
    juce::Colour signalColour { 220, 220, 220 };
    float heldPeak = 0.0f;
    float level = 0.0f;
    float pointLength = 0.0f;
    float middleY = 0.0f;
    bool mirrored;
    int clipHold = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VanticTolveLevelMeter)
};

/** The editor's top bar: the maker's logo in the middle, the input level meter to its left
    and the output meter to its right, each with its end marker above and its caption below.
    The tool buttons in the same strip belong to the editor. Clicks reach its children only. */
class VanticTolveTopSection : public VanticEditorSection
{
public:
    explicit VanticTolveTopSection (juce::AudioProcessorValueTreeState& parameterTree);

    /** The linear peaks since the previous call (the editor's timer, 30 times a second). */
    void setInOutLevels (float inputPeak, float outputPeak);
    /** Whether both meters have decayed, so silent updates would change nothing. */
    bool metersAtRest() const noexcept { return inputMeter.isAtRest() && outputMeter.isAtRest(); }

    void addComponents() override;
    void placeComponents() override;
    void paint (juce::Graphics&) override;

    juce::SharedResourcePointer<VanticColors> vanticColors;
    juce::SharedResourcePointer<VanticFonts> vanticFonts;
    VanticTolveLevelMeterIndicator inputIndicator, outputIndicator;
    VanticTolveLevelMeter inputMeter { false };
    VanticTolveLevelMeter outputMeter { true };
    VanticLabel inputLabel { "input level label", "I N P U T", juce::Justification::centredLeft };
    VanticLabel outputLabel { "output level label", "O U T P U T", juce::Justification::centredRight };
    juce::Image logoImage;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VanticTolveTopSection)
};
