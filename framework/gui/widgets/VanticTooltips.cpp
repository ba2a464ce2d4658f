/*
 * Shows a caption popup after a button has been hovered for a delay and hides it on exit or press.
 * The popup finds its button at construction and stores itself in the button's TooltipConnection;
 * the connection's timer then makes it visible, and hideTooltip stops the timer before hiding it.
 */
#include "framework/gui/widgets/VanticTooltips.h"

#include "framework/gui/style/VanticPainting.h"

void TooltipConnection::timerCallback()
{
    // Null while no popup has registered with this button.
    if (tooltipPopup != nullptr)
        tooltipPopup->setVisible (true);
}

void TooltipConnection::hideTooltip()
{
    // Stopped first, so a pending delay cannot show the popup again after it is hidden.
    stopTimer();

    if (tooltipPopup != nullptr)
        tooltipPopup->setVisible (false);
}

//==============================================================================
VanticTooltipPopup::VanticTooltipPopup (const juce::String& name, const juce::String& captionText,
                                        juce::Component& attachedComponent)
    : VanticTooltipPopup (name)
{
    caption = captionText;

    // A component that is not a TooltipConnection gets no link, and the popup is then never shown
    // by the timer.
    if (auto* connection = dynamic_cast<TooltipConnection*> (&attachedComponent))
        connection->tooltipPopup = this;
}

VanticTooltipPopup::VanticTooltipPopup (const juce::String& name)
    : FloatPrecisionComponent (name)
{
    // Neither the popup nor its children take clicks, so the components beneath keep receiving the
    // mouse.
    setInterceptsMouseClicks (false, false);
}

void VanticTooltipPopup::paint (juce::Graphics& g)
{
    VanticPainting::fillShadowedFace (g, localBoundsFloat, vanticColors->slot (116));
    paintText (g);
}

void VanticTooltipPopup::paintText (juce::Graphics& g)
{
    const auto h = heightFloat;

    g.setColour (vanticColors->slot (10));
    g.setFont (vanticFonts->slot (VanticFonts::montserratMedium).withHeight (0.8f * h));
    // The text area is shortened by 0.12 h on the right and at the bottom.
    g.drawText (caption, juce::Rectangle<float> (offsetFloat.x, offsetFloat.y, widthFloat - 0.12f * h, h - 0.12f * h),
                juce::Justification::centred, true);
}
