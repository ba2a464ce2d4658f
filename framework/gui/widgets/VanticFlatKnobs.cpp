/*
 * Draws the flat ring knobs and the value text in their middle. paint draws the ring and the dot,
 * then calls the virtual paintText, which subclasses override to change the text format or to draw
 * nothing. The editable variant attaches its popup entry label in the constructor and places it in
 * resized. Whether that label is visible decides whether paintText draws any text, so the field
 * never sits over a drawn value.
 */
#include "framework/gui/widgets/VanticFlatKnobs.h"

VanticTolveFlatRotarySlider::VanticTolveFlatRotarySlider (const juce::String& name, int decimals)
    : FloatPrecisionRotarySlider (name),
      numDecimals (decimals)
{
}

juce::String VanticTolveFlatRotarySlider::valueText (double value, int decimals)
{
    return juce::String (value, decimals);
}

void VanticTolveFlatRotarySlider::paint (juce::Graphics& g)
{
    const auto x = offsetFloat.x, y = offsetFloat.y, w = widthFloat, h = heightFloat;
    const auto cx = x + w / 2.0f, cy = y + h / 2.0f;
    // A proportion from 0 at the minimum to 1 at the maximum, taken through
    // valueToProportionOfLength so the slider's own mapping of value to position applies.
    const auto p = (float) valueToProportionOfLength (getValue());

    // The disabled colour wins over hover: a disabled knob stays dark grey even under the mouse.
    g.setColour (vanticColors->slot (! isEnabled() ? 123 : (isHoveredOrHeld() ? 9 : 27)));

    // m is the dot's radius and t the ring's stroke, both from the width: for w = 100, m = 4.7 and
    // t = 3.76.
    const auto m = 0.047f * w;
    const auto t = 0.8f * m;
    // Insetting by half the stroke keeps the whole stroke inside the bounds, since drawEllipse
    // centres the stroke on the ellipse's edge.
    g.drawEllipse (x + t / 2.0f, y + t / 2.0f, w - t, h - t, t);

    // Angles are in radians from +x with y pointing down, so 0.8π is lower left and 2.2π lower
    // right, passing 1.5π straight above the centre; p = 0.5 gives 1.5π.
    const auto a = startAngle + p * (endAngle - startAngle);
    // The dot runs on a circle of radius 0.35 w, inside the ring's radius of about 0.5 w.
    const auto dotX = cx + 0.35f * w * std::cos (a);
    const auto dotY = cy + 0.35f * w * std::sin (a);
    g.fillEllipse (dotX - m, dotY - m, 2.0f * m, 2.0f * m);

    // The text comes last, so it lies over the ring and is drawn in the colour set above.
    paintText (g);
}

void VanticTolveFlatRotarySlider::paintText (juce::Graphics& g)
{
    // The base text is the value rounded to numDecimals; subclasses replace this whole call.
    drawKnobText (g, valueText (getValue(), numDecimals));
}

void VanticTolveFlatRotarySlider::drawKnobText (juce::Graphics& g, const juce::String& text)
{
    g.setFont (vanticFonts->slot (VanticFonts::montserratMedium).withHeight (0.25f * heightFloat));
    // The final true lets drawText shorten the text with an ellipsis when it does not fit the
    // bounds.
    g.drawText (text, localBoundsFloat, juce::Justification::centred, true);
}

//==============================================================================
VanticTolveEditableFlatRotarySlider::VanticTolveEditableFlatRotarySlider (const juce::String& name, int decimals)
    : VanticTolveFlatRotarySlider (name, decimals)
{
    attachPopupValueLabel (&popupValueLabel);
    // addChildComponent adds the label without showing it; it stays hidden until the popup manager
    // opens it.
    addChildComponent (popupValueLabel);
}

void VanticTolveEditableFlatRotarySlider::resized()
{
    juce::Slider::resized();

    const auto w = widthFloat, h = heightFloat;
    // The label is 0.7 w wide with 0.15 w on each side and 0.31 h tall, centred on the local
    // centre; for a 100 × 100 knob it sits at (15, 34.5), 70 × 31.
    popupValueLabel.setBoundsFloat (offsetFloat.x + 0.15f * w, localCentreFloat.y - 0.31f * h / 2.0f, 0.7f * w, 0.31f * h);
}

void VanticTolveEditableFlatRotarySlider::paintText (juce::Graphics& g)
{
    // While the entry label is visible nothing is drawn, so the typed text is not drawn over the
    // value.
    if (! popupValueLabel.isVisible())
        VanticTolveFlatRotarySlider::paintText (g);
}

//==============================================================================
VanticTolveEditableGateRotarySlider::VanticTolveEditableGateRotarySlider (const juce::String& name, int decimals)
    : VanticTolveEditableFlatRotarySlider (name, decimals)
{
}

juce::String VanticTolveEditableGateRotarySlider::gateText (double value, int decimals)
{
    // Any value at or below -100 reads "OFF"; -99.5 with one decimal still reads "-99.5".
    return value <= -100.0 ? juce::String ("OFF") : valueText (value, decimals);
}

void VanticTolveEditableGateRotarySlider::paintText (juce::Graphics& g)
{
    if (! popupValueLabel.isVisible())
        drawKnobText (g, gateText (getValue(), numDecimals));
}

//==============================================================================
VanticTolveEditableTransposeRotarySlider::VanticTolveEditableTransposeRotarySlider (const juce::String& name, int decimals)
    : VanticTolveEditableFlatRotarySlider (name, decimals)
{
}

juce::String VanticTolveEditableTransposeRotarySlider::transposeText (double value)
{
    // Only an exact zero reads "OFF"; any other value, however small, is shown in semitones.
    if (juce::exactlyEqual (value, 0.0))
        return "OFF";

    // Only positive values get an explicit "+"; a negative value brings its minus sign in the
    // number's own text.
    return (value > 0.0 ? "+" : "") + juce::String (value) + " st";
}

void VanticTolveEditableTransposeRotarySlider::paintText (juce::Graphics& g)
{
    if (! popupValueLabel.isVisible())
        drawKnobText (g, transposeText (getValue()));
}
