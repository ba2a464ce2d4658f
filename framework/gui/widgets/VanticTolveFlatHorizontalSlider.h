#pragma once

#include "framework/gui/widgets/FloatPrecision.h"
#include "framework/gui/style/VanticColors.h"
#include "framework/gui/style/VanticFonts.h"

/** A thin line slider whose thumb is a hexagon outline, all drawn as strokes 0.08 h thick:
    slot 137 while hovered or held, 138 at rest, 139 when disabled. The outline is a prepared
    path, rebuilt only when the size or the thumb position changes (also when the value or
    range was set without a notification). */
class VanticTolveFlatHorizontalSlider : public FloatPrecisionHorizontalSlider
{
public:
    explicit VanticTolveFlatHorizontalSlider (const juce::String& name);

    void paint (juce::Graphics&) override;
    void resized() override;
    void valueChanged() override;

    /** Rebuilds hexagonPath: the track on either side of the thumb, and the thumb, a regular
        hexagon of diameter 0.65 h with corners left and right. The corners travel from
        0.02 r right of the track's left end to 0.02 r beyond its right end. */
    void getHexagonPath();

    juce::SharedResourcePointer<VanticColors> vanticColors;
    juce::SharedResourcePointer<VanticFonts> vanticFonts;
    juce::Path hexagonPath;

protected:
    /** Rebuilds hexagonPath when the value or range moved without a notification (which
        reaches no valueChanged). Painters call it first. */
    void updateHexagonPathIfStale();

private:
    /** The thumb position the path was built for. */
    float proportionOfPath = -1.0f;
};
