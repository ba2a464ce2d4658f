/*
 * Builds the power-amp panel the way the amp panel is built: a power switch, two film-strip knobs
 * and one lamp, each bound to its parameter and placed in pixels of the 1345-high picture. Its
 * shared pictures come from a single task. setFuzzAssets gives each knob the strip and a frame
 * size, then places everything again. The lamp follows the power switch on each click and each
 * refresh.
 */
#include "product/gui/PowerampSubsection.h"

#include "product/gui/PanelLayout.h"
#include "framework/processor/ParameterIds.h"

PowerampSubsection::PowerampSubsection (juce::AudioProcessorValueTreeState& parameterTree)
    : EditorSection (parameterTree, true),
      powerStack ("Poweramp power button", POWERAMP_ON.id, false),
      resonanceStack ("Poweramp volume", POWERAMP_RESONANCE.id),
      presenceStack ("Poweramp anger", POWERAMP_PRESENCE.id),
      knobStacks { &resonanceStack, &presenceStack }
{
    initSection();
    designHeight = 1345;
}

void PowerampSubsection::addComponents()
{
    PanelLayout::connect (*this, powerStack);

    for (auto* stack : knobStacks)
        PanelLayout::connect (*this, *stack);

    addAndMakeVisible (led);
}

void PowerampSubsection::placeComponents()
{
    PanelLayout::place (*this, powerStack.button, 231, 679, 182, 182);

    const std::array<int, 2> knobX { 472, 884 };

    for (size_t i = 0; i < knobStacks.size(); ++i)
    {
        auto& knob = knobStacks[i]->knob;
        // Both knobs share the row at y 606; x comes from knobX in knobStacks order, resonance
        // first, then presence.
        PanelLayout::place (*this, knob, knobX[i], 606, knob.assetWidth, knob.assetHeight);
        // Raised 0.16 of the panel height, more than the amp panel's 0.095.
        PanelLayout::setValueLabelPlace (knobStacks[i]->valueLabel, popupLabelHeight, -0.16f * heightFloat);
    }

    PanelLayout::place (*this, led, 1354, 788, 74, 74);

    placeAllMidiMenus();
}

void PowerampSubsection::setLambdas()
{
    powerStack.button.onClick = [this] { refreshLed(); };
}

void PowerampSubsection::refreshUI()
{
    refreshLed();
}

void PowerampSubsection::refreshLed()
{
    led.isOn = powerStack.button.getToggleState();
    led.repaint();
}

void PowerampSubsection::paint (juce::Graphics& g)
{
    drawBackgroundCentred (g);
}

void PowerampSubsection::getSharedImages()
{
    getFuzzAsset();
}

void PowerampSubsection::getBackgroundImage()
{
    startBackgroundTask ("morvalden_power_amp_bg");
}

void PowerampSubsection::getFuzzAsset()
{
    startPictureTask ({ { "morvalden_power_amp_big_switch", &bigSwitchImage },
                        { "morvalden_power_amp_diode", &ledImage },
                        { "morvalden_power_amp_knob", &knobStripImage } },
                      [this] { setFuzzAssets(); });
}

void PowerampSubsection::setFuzzAssets()
{
    powerStack.button.getSharedAsset (&bigSwitchImage);
    led.getSharedAsset (&ledImage);

    for (auto* stack : knobStacks)
    {
        auto& knob = stack->knob;
        // Every knob points at the same strip image, which this section owns.
        knob.stripImage = &knobStripImage;
        knob.assetWidth = knobStripImage.getWidth();
        // The width is the whole strip's width while the height is one frame's; placeComponents
        // below uses this size.
        knob.assetHeight = knobFrameHeight;
        knob.valueChanged();
    }

    // The knobs take one frame's size.
    placeComponents();
    repaint();
}
