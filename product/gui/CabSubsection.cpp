/*
 * Draws the cabinet panel: an on/off toggle with a drawn icon and a mix slider that can only be
 * moved while the toggle is on. The toggle's click and every UI refresh go through refreshOnState,
 * which enables or disables the slider and repaints. While the cabinet is off, paint darkens the
 * background picture. All positions are computed from the section's size.
 */
#include "product/gui/CabSubsection.h"

#include "product/gui/PanelLayout.h"
#include "framework/processor/ParameterIds.h"

CabStandbyButton::CabStandbyButton (const juce::String& name)
    : FloatPrecisionToggleButton (name)
{
}

void CabStandbyButton::resized()
{
    const auto cx = localCentreFloat.x, cy = localCentreFloat.y, w = widthFloat, h = heightFloat;
    // Stroke and icon scale with the button: at 20 by 20 the stroke is 1.2, the ring radius 4.6,
    // and the stem runs from 1.2 above the ring's top to 2.8 below it.
    iconStroke.setStrokeThickness (0.06f * h);

    const auto r = 0.23f * w;
    iconPath.clear();
    // JUCE measures arc angles clockwise from twelve o'clock, so 0.628 to 5.652 leaves a gap of
    // about 1.26 radians centred at the top, where the stem passes.
    iconPath.addCentredArc (cx, cy, r, r, 0.0f, 0.628f, 5.652f, true);
    iconPath.startNewSubPath (cx, cy - r - 0.06f * h);
    iconPath.lineTo (cx, cy - r + 0.14f * h);
}

juce::uint8 CabStandbyButton::greyLevel (bool isOn, bool isMouseOver, bool isButtonDown) noexcept
{
    // A press takes precedence over hover, and hover brightens both states, so on stays brighter
    // than off.
    if (isButtonDown)
        return 210;

    if (isMouseOver)
        return isOn ? 190 : 125;

    return isOn ? 160 : 60;
}

void CabStandbyButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    const auto grey = greyLevel (getToggleState(), isMouseOver, isButtonDown);
    g.setColour (juce::Colour (grey, grey, grey));
    g.strokePath (iconPath, iconStroke);
}

//==============================================================================
//==============================================================================
CabSubsection::CabSubsection (juce::AudioProcessorValueTreeState& parameterTree)
    : EditorSection (parameterTree, true),
      onStack ("Cab on button", CAB_ON.id),
      mixStack ("Cab mix", CAB_MIX.id)
{
    initSection();
}

void CabSubsection::addComponents()
{
    addAndConnectButton (onStack.attachment, onStack.button, onStack.parameterId, true);
    addConnectedSliderWithPopupAndMidi (mixStack.attachment, mixStack.slider, mixStack.midiMenu, mixStack.parameterId,
                                        mixStack.valueLabel, true);
}

void CabSubsection::placeComponents()
{
    const auto ox = offsetFloat.x, oy = offsetFloat.y, W = widthFloat, H = heightFloat;
    const auto a = 0.05f * H;

    // The button is a square one twentieth of the height across, near the top-left corner.
    onStack.button.setBoundsFloat (ox + 1.7f * a, oy + 2.1f * a, a, a);

    const auto sliderW = 0.6f * W, sliderH = 0.045f * H;
    mixStack.slider.setBoundsFloat (localCentreFloat.x - sliderW / 2.0f, oy + 0.16f * H - sliderH / 2.0f, sliderW, sliderH);
    PanelLayout::setValueLabelPlace (mixStack.valueLabel, popupLabelHeight, -1.25f * sliderH);

    placeAllMidiMenus();
}

void CabSubsection::setLambdas()
{
    onStack.button.onClick = [this] { refreshOnState(); };
}

void CabSubsection::refreshUI()
{
    refreshOnState();
}

void CabSubsection::refreshOnState()
{
    // The mix slider is greyed out while the cabinet is off.
    mixStack.slider.setEnabled (onStack.button.getToggleState());
    repaint();
}

void CabSubsection::paint (juce::Graphics& g)
{
    drawBackgroundCentred (g);

    if (backgroundImage.isValid() && ! onStack.button.getToggleState())
    {
        // The picture again as a silhouette: only where the cabinet is, not its transparent surround.
        g.setColour (juce::Colours::black.withAlpha (0.55f));
        g.drawImage (backgroundImage, localBoundsFloat, juce::RectanglePlacement::centred, true);
    }
}

void CabSubsection::getBackgroundImage()
{
    startBackgroundTask ("morvalden_cab");
}
