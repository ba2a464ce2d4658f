/*
 * Lets a component take fractional bounds: setBoundsFloat gives the JUCE component the smallest
 * integer rectangle that holds the float one, and keeps the fractional offset and the float size
 * for painting and layout. FloatPrecisionSlider tracks pointer-over and button-held state for its
 * drawing, handles right-button events itself rather than in juce::Slider, and reports each mouse
 * step through its fire calls after the base class has handled it.
 */
#include "framework/gui/widgets/FloatPrecision.h"

#include <cmath>

void FloatPrecision::setBoundsFloat (float x, float y, float width, float height)
{
    // FloatPrecision is combined with a component class, so the cast finds that component; any
    // other object leaves the call without effect.
    auto* component = dynamic_cast<juce::Component*> (this);

    if (component == nullptr)
        return;

    // Example: x = 10.3, width 5.5 gives integer bounds 10 to 16 (width 6), offsetFloat.x 0.3 and
    // local float bounds from 0.3 to 5.8.
    const auto left = std::floor (x);
    const auto top = std::floor (y);
    const auto right = std::ceil (x + width);
    const auto bottom = std::ceil (y + height);

    offsetFloat = { x - left, y - top };
    widthFloat = width;
    heightFloat = height;
    localBoundsFloat = { offsetFloat.x, offsetFloat.y, width, height };
    localCentreFloat = { offsetFloat.x + width / 2.0f, offsetFloat.y + height / 2.0f };

    component->setBounds ((int) left, (int) top, (int) (right - left), (int) (bottom - top));
    // setBounds calls resized only when the integer size changes, so this call lays out again
    // after a change that only moves the fractional values.
    component->resized();
}

//==============================================================================
FloatPrecisionLabel::FloatPrecisionLabel (const juce::String& name, const juce::String& text)
    : juce::Label (name, text)
{
    setJustificationType (juce::Justification::left);
}

//==============================================================================
FloatPrecisionSlider::FloatPrecisionSlider (const juce::String& name, SliderStyle style)
    : juce::Slider (style, NoTextBox)
{
    setName (name);
}

void FloatPrecisionSlider::setHoverState (bool inside, bool held)
{
    // Repaints only when one of the two flags actually changes.
    if (inside != pointerInside || held != buttonHeld)
    {
        pointerInside = inside;
        buttonHeld = held;
        repaint();
    }
}

void FloatPrecisionSlider::mouseEnter (const juce::MouseEvent& e)
{
    juce::Slider::mouseEnter (e);
    setHoverState (true, buttonHeld);
    fireEnter();
}

void FloatPrecisionSlider::mouseExit (const juce::MouseEvent& e)
{
    juce::Slider::mouseExit (e);
    setHoverState (false, buttonHeld);
    fireExit();
}

void FloatPrecisionSlider::mouseDown (const juce::MouseEvent& e)
{
    // The right button never reaches juce::Slider, so it starts no drag; it is reported once, on
    // release.
    if (isRightButtonEvent (e))
        return;

    juce::Slider::mouseDown (e);
    setHoverState (pointerInside, true);
    fireDown();
}

void FloatPrecisionSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (isRightButtonEvent (e))
        return;

    juce::Slider::mouseDrag (e);
    fireDrag();
}

void FloatPrecisionSlider::mouseUp (const juce::MouseEvent& e)
{
    if (isRightButtonEvent (e))
    {
        fireRightClick();
        return;
    }

    juce::Slider::mouseUp (e);
    setHoverState (pointerInside, false);
    fireUp();
}

void FloatPrecisionSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    // When doubleClickOpensEditor is set, juce::Slider's own double-click handling is skipped; the
    // double-click is reported either way.
    if (! doubleClickOpensEditor)
        juce::Slider::mouseDoubleClick (e);

    fireDoubleClick();
}
