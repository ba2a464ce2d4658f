/*
 * Draws the slider as a stroked track with a hexagon outline for its thumb, kept as one prepared
 * path. getHexagonPath rebuilds that path from the current size and value and records the thumb
 * proportion it used; resized and valueChanged rebuild at once, and paint rebuilds first only when
 * that recorded proportion no longer matches the value.
 */
#include "framework/gui/widgets/VanticTolveFlatHorizontalSlider.h"

VanticTolveFlatHorizontalSlider::VanticTolveFlatHorizontalSlider (const juce::String& name)
    : FloatPrecisionHorizontalSlider (name)
{
    hexagonPath.preallocateSpace (40);
}

void VanticTolveFlatHorizontalSlider::getHexagonPath()
{
    const auto x0 = offsetFloat.x, cy = localCentreFloat.y, w = widthFloat, h = heightFloat;
    const auto i = 0.1f * h;
    const auto d = 0.65f * h;
    const auto r = d / 2.0f;
    const auto p = (float) valueToProportionOfLength (getValue());
    // Recorded so updateHexagonPathIfStale can tell whether the path still matches the value.
    proportionOfPath = p;
    // Example with x0 = 0, w = 200, h = 20: i = 2, d = 13, r = 6.5; at p = 0 cx = 8.63, so the
    // left corner sits at 2.13, and at p = 1 cx = 191.63, so the right corner sits at 198.13, just
    // past the track end at 198.
    const auto cx = x0 + i + 0.02f * r + r + (w - 2.0f * i - d) * p;

    hexagonPath.clear();
    hexagonPath.startNewSubPath (x0 + i, cy);
    hexagonPath.lineTo (cx - r, cy);
    // A new sub-path leaves the stretch under the thumb unstroked, so the track stops at the
    // hexagon's corners.
    hexagonPath.startNewSubPath (cx + r, cy);
    hexagonPath.lineTo (x0 + w - i, cy);
    hexagonPath.addPolygon ({ cx, cy }, 6, r, juce::MathConstants<float>::pi / 6.0f);
}

void VanticTolveFlatHorizontalSlider::resized()
{
    // The base layout runs before the path is built.
    juce::Slider::resized();
    getHexagonPath();
}

void VanticTolveFlatHorizontalSlider::valueChanged()
{
    getHexagonPath();
    repaint();
}

void VanticTolveFlatHorizontalSlider::updateHexagonPathIfStale()
{
    // The initial -1 lies outside the 0 to 1 range of proportions, so the first paint always
    // builds the path.
    if (! juce::exactlyEqual ((float) valueToProportionOfLength (getValue()), proportionOfPath))
        getHexagonPath();
}

void VanticTolveFlatHorizontalSlider::paint (juce::Graphics& g)
{
    updateHexagonPathIfStale();

    // Disabled takes precedence over hover or hold.
    g.setColour (vanticColors->slot (! isEnabled() ? 139 : (isHoveredOrHeld() ? 137 : 138)));
    g.strokePath (hexagonPath, juce::PathStrokeType (0.08f * heightFloat, juce::PathStrokeType::curved,
                                                     juce::PathStrokeType::rounded));
}
