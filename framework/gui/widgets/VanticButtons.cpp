/*
 * Paints the tool-bar, popup, link and picture buttons into the float rectangle from
 * FloatPrecision. Most of them choose a palette colour from enabled, pressed and hovered state
 * through toolBarStateSlot, and VanticMinimalButton and VanticHyperLinkButton use their own rules.
 * The icon buttons load the picture "icon_" + name when they are built, and a picture that does
 * not load leaves them blank.
 */
#include "framework/gui/widgets/VanticButtons.h"

#include "framework/gui/style/VanticAssets.h"
#include "framework/gui/style/VanticPainting.h"

namespace
{
    /** The icon, inset by 0.1 h, centred and in proportion, filled with the current colour
        through its alpha. */
    void drawIconMask (juce::Graphics& g, const juce::Image& icon, const FloatPrecision& area)
    {
        // An invalid picture draws nothing. Because the alpha channel is filled with the current
        // colour, callers set the colour first.
        if (icon.isValid())
            g.drawImage (icon, VanticPainting::insetFace (area.localBoundsFloat, 0.1f * area.heightFloat),
                         juce::RectanglePlacement::centred, true);
    }
}

//==============================================================================
VanticTolveTopIconButton::VanticTolveTopIconButton (const juce::String& name)
    : WithTooltip<FloatPrecisionTextButton> (name),
      icon (getImageAsset (("icon_" + name).toStdString()))
{
}

void VanticTolveTopIconButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // Disabled, pressed and hovered are passed separately, and toolBarStateSlot chooses the slot
    // from them.
    g.setColour (vanticColors->slot (VanticPainting::toolBarStateSlot (isEnabled(), down, highlighted)));
    drawIconMask (g, icon, *this);
}

//==============================================================================
VanticTolveTopToggleIconButton::VanticTolveTopToggleIconButton (const juce::String& name)
    : WithTooltip<FloatPrecisionToggleButton> (name),
      icon (getImageAsset (("icon_" + name).toStdString()))
{
}

void VanticTolveTopToggleIconButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // A toggle that is on is passed as pressed, so it keeps the pressed colour.
    g.setColour (vanticColors->slot (VanticPainting::toolBarStateSlot (isEnabled(), down || getToggleState(), highlighted)));
    drawIconMask (g, icon, *this);
}

//==============================================================================
VanticTolveTopMonoStereoIconButton::VanticTolveTopMonoStereoIconButton (const juce::String& name)
    : WithTooltip<FloatPrecisionToggleButton> (name)
{
}

void VanticTolveTopMonoStereoIconButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // Only pressing changes the colour here; the toggle state changes the drawing.
    g.setColour (vanticColors->slot (VanticPainting::toolBarStateSlot (isEnabled(), down, highlighted)));

    const auto h = heightFloat;
    const auto t = 0.055f * h;
    // At h = 20 the stroke is 1.1 and the diameter 11 − 2.2 = 8.8.
    const auto d = 0.55f * h - 2.0f * t;
    const auto centre = localCentreFloat;

    const auto circleAt = [&] (float cx) {
        g.drawEllipse (cx - d / 2.0f, centre.y - d / 2.0f, d, d, t);
    };

    if (getToggleState())
    {
        circleAt (centre.x);
    }
    else
    {
        circleAt (centre.x - 0.28f * d);
        // The two centres are 0.56 d apart, less than the diameter, so the circles overlap. At d =
        // 8.8 they sit 2.46 either side of the centre.
        circleAt (centre.x + 0.28f * d);
    }
}

//==============================================================================
VanticTolveTopButton::VanticTolveTopButton (const juce::String& name, const juce::String& buttonText)
    : FloatPrecisionTextButton (name)
{
    // A name passed to JUCE also becomes the button text, so the text is replaced here.
    setButtonText (buttonText);
}

void VanticTolveTopButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    g.setFont (vanticFonts->slot (VanticFonts::montserratRegular).withHeight (0.55f * heightFloat));
    g.setColour (vanticColors->slot (VanticPainting::toolBarStateSlot (isEnabled(), down, highlighted)));
    paintText (g);
}

void VanticTolveTopButton::paintText (juce::Graphics& g)
{
    // Text that is too wide for the rectangle ends in an ellipsis.
    g.drawText (getButtonText(), localBoundsFloat, juce::Justification::centred, true);
}

VanticTolveTooltipButton::VanticTolveTooltipButton (const juce::String& name, const juce::String& buttonText)
    : WithTooltip<VanticTolveTopButton> (name, buttonText)
{
}

//==============================================================================
VanticMinimalButton::VanticMinimalButton (const juce::String& name)
    : FloatPrecisionTextButton (name)
{
}

void VanticMinimalButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto h = heightFloat;
    const auto face = VanticPainting::insetFace (localBoundsFloat, 0.07f * h);

    // The face appears only while the button is enabled and hovered or pressed: alpha 0.5 when
    // hovered, 0.75 when pressed.
    if (isEnabled() && (highlighted || down))
    {
        g.setColour (vanticColors->slot (33).withAlpha (down ? 0.75f : 0.5f));
        g.fillRoundedRectangle (face, 0.15f * h);
    }

    g.setColour (vanticColors->slot (isEnabled() ? 9 : 12));
    g.setFont (vanticFonts->slot (VanticFonts::latoRegular).withHeight (0.5f * h));
    // This draws the component name, not the button text.
    g.drawText (getName(), face, juce::Justification::centred, true);
}

//==============================================================================
VanticHyperLinkButton::VanticHyperLinkButton (const juce::String& name, const juce::String& link)
    : FloatPrecisionTextButton (name),
      linkText (link)
{
}

VanticHyperLinkButton::VanticHyperLinkButton (const juce::String& name)
    : FloatPrecisionTextButton (name)
{
}

void VanticHyperLinkButton::setLinkText (const juce::String& link)
{
    linkText = link;
    repaint();
}

void VanticHyperLinkButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto h = heightFloat;
    const auto lit = highlighted || down;
    // At w = 100 and h = 20 a side-justified link gets x = offset + 8 and width 84.
    const auto area = linkJustification == juce::Justification::centred
                          ? localBoundsFloat
                          : juce::Rectangle<float> (offsetFloat.x + 0.4f * h, offsetFloat.y, widthFloat - 0.8f * h, h);

    g.setColour (vanticColors->slot (lit ? 9 : 10));
    g.setFont (vanticFonts->slot (lit ? VanticFonts::latoLightUnderlined : VanticFonts::latoLight).withHeight (0.6f * h));
    g.drawText (linkText, area, linkJustification, true);
}

//==============================================================================
VanticBaseToggleButton::VanticBaseToggleButton (const juce::String& name)
    : FloatPrecisionToggleButton (name)
{
}

//==============================================================================
VanticPngToggleButton::VanticPngToggleButton (const juce::String& name, const juce::String& offImageName,
                                              const juce::String& onImageName, bool isMomentary)
    : FloatPrecisionToggleButton (name),
      momentary (isMomentary),
      onImage (getImageAsset (onImageName.toStdString())),
      offImage (getImageAsset (offImageName.toStdString()))
{
}

void VanticPngToggleButton::paintButton (juce::Graphics& g, bool, bool down)
{
    // A momentary button ignores the toggle state and follows the press alone.
    const auto on = momentary ? down : getToggleState();
    const auto& image = on ? onImage : offImage;

    // The picture is centred in the float rectangle and keeps its proportions.
    if (image.isValid())
        g.drawImage (image, localBoundsFloat, juce::RectanglePlacement::centred);

    // The disabled overlay is drawn over the picture.
    if (! isEnabled())
        paintWhenDisabled (g);
}
