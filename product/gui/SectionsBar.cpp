/*
 * Lays out and paints the bottom section bar. SectionsBarSection reads its parent's size to draw a
 * line with end dots and to centre the bar over it, handing each button its line thickness first.
 * The bar spreads its three square buttons across its width, and each button rebuilds its
 * cut-corner shapes when resized.
 */
#include "product/gui/SectionsBar.h"

#include "framework/gui/style/VanticAssets.h"
#include "framework/gui/style/VanticPainting.h"
#include "framework/processor/ParameterIds.h"

namespace
{
    /** The button's square inset by i, its bottom-right corner cut by a diagonal. */
    juce::Path cutCornerOutline (float x, float y, float w, float h, float i)
    {
        // The cut is 0.12 of the inset side: a 40-high button inset by 3 is a 34-pixel square with
        // a 4.08-pixel corner cut.
        return VanticPainting::cutCornerShape ({ x + i, y + i, w - 2.0f * i, h - 2.0f * i }, 0.12f * (h - 2.0f * i));
    }
}

SectionButton::SectionButton (const juce::String& name, const juce::String& iconAsset)
    : FloatPrecisionToggleButton (name),
      icon (getImageAsset (iconAsset.toStdString())),
      iconName (iconAsset)
{
}

float SectionButton::hoverAlpha (bool isOn, bool isButtonDown) noexcept
{
    if (isOn)
        return isButtonDown ? 0.15f : 0.11f;

    return isButtonDown ? 0.05f : 0.035f;
}

void SectionButton::resized()
{
    const auto x = offsetFloat.x, y = offsetFloat.y, w = widthFloat, h = heightFloat;
    // The hover shape is inset half a line width less than the outline, so it reaches the outer
    // edge of the stroke drawn centred on the outline.
    outline = cutCornerOutline (x, y, w, h, 3.0f * lineThickness);
    hoverShape = cutCornerOutline (x, y, w, h, 2.5f * lineThickness);
}

void SectionButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    const juce::PathStrokeType stroke (lineThickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    const auto on = getToggleState();

    g.setColour (vanticColors->slot (110));
    g.fillPath (outline);

    if (isMouseOver || isButtonDown)
    {
        g.setColour (vanticColors->slot (134).withAlpha (hoverAlpha (on, isButtonDown)));
        g.fillPath (hoverShape);
    }

    const auto grey = outlineGrey (on);
    g.setColour (juce::Colour (grey, grey, grey));
    g.strokePath (outline, stroke);

    const auto x = offsetFloat.x, y = offsetFloat.y, w = widthFloat, h = heightFloat;
    // The icon box is inset by 0.15 of the height on every side, and the picture keeps its aspect
    // ratio inside it; a 40 × 40 button gives a 28 × 28 box starting 6 in.
    g.drawImage (icon, { x + 0.15f * h, y + 0.15f * h, w - 0.3f * h, h - 0.3f * h }, juce::RectanglePlacement::centred, true);
}

//==============================================================================
NewTolveSectionsBar::NewTolveSectionsBar (const juce::String& name, juce::AudioProcessorValueTreeState& parameterTree)
    : FloatPrecisionComponent (name),
      ComponentParameterConnections (parameterTree),
      stompStack ("stomp section", "stomp_icon", STOMP_ON.id),
      ampStack ("amp section", "amp_icon", POWERAMP_ON.id),
      cabStack ("top cab section", "cab_icon", CAB_ON.id),
      buttons { &stompStack.button, &ampStack.button, &cabStack.button }
{
    // Each stack's button is added and tied to its own parameter id through the stack's
    // attachment.
    for (auto* stack : { &stompStack, &ampStack, &cabStack })
        addAndConnectButton (stack->attachment, stack->button, stack->parameterId, true);
}

void NewTolveSectionsBar::resized()
{
    const auto ox = offsetFloat.x, oy = offsetFloat.y, W = widthFloat, H = heightFloat;
    // Buttons are squares as tall as the bar, and the width left over is split into two equal
    // gaps: a 200 × 40 bar gives 40-wide gaps and buttons at x 0, 80 and 160, the last ending at
    // 200.
    buttonWidth = buttonHeight = H;
    buttonGap = (W - 3.0f * H) / 2.0f;

    for (size_t i = 0; i < buttons.size(); ++i)
        buttons[i]->setBoundsFloat (ox + (float) i * (H + buttonGap), oy, H, H);
}

//==============================================================================
SectionsBarSection::SectionsBarSection (juce::AudioProcessorValueTreeState& parameterTree)
    : FloatPrecisionComponent ("Sections Bar Section"),
      sectionsBar ("Sections bar", parameterTree)
{
    addAndMakeVisible (sectionsBar);
    // The holder takes no clicks itself, but its children, the bar's buttons, still do.
    setInterceptsMouseClicks (false, true);
}

void SectionsBarSection::paint (juce::Graphics& g)
{
    auto* parent = getParentComponent();

    if (parent == nullptr)
        return;

    const auto pw = (float) parent->getWidth(), ph = (float) parent->getHeight();
    const auto cx = localCentreFloat.x, cy = localCentreFloat.y;
    // In a 1000 × 800 parent the line is 210 long with 6.8-wide dots. The bar set in resized is
    // 167.5 wide there, so the line shows 21.25 beyond each side of it.
    const auto L = 0.21f * pw;
    const auto d = juce::jmax (1.0f, 0.0085f * ph);

    g.setColour (vanticColors->slot (134));
    g.fillEllipse (cx - L / 2.0f - d / 2.0f, cy - d / 2.0f, d, d);
    g.fillEllipse (cx + L / 2.0f - d / 2.0f, cy - d / 2.0f, d, d);
    g.drawLine (cx - L / 2.0f, cy, cx + L / 2.0f, cy, juce::jmax (1.0f, 0.0015f * ph));
}

void SectionsBarSection::resized()
{
    // The first layout runs while the editor is set up, before the holder is its child.
    auto* parent = getParentComponent();

    if (parent == nullptr)
        return;

    const auto pw = (float) parent->getWidth(), ph = (float) parent->getHeight();
    const auto t = juce::jmax (1.0f, 0.0015f * ph);

    // The thickness is set before the bar's bounds, so a layout those bounds trigger builds the
    // outlines with it.
    for (auto* button : sectionsBar.buttons)
        button->lineThickness = t;

    const auto w = 0.1675f * pw, h = 0.064f * ph;
    sectionsBar.setBoundsFloat (localCentreFloat.x - w / 2.0f, localCentreFloat.y - h / 2.0f, w, h);
}
