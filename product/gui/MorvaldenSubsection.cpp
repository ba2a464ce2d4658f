/*
 * Builds the amp panel. The constructor binds each stack to its parameter id, addComponents
 * connects the stacks to the tree and adds the lamps, and placeComponents maps every widget from
 * pixels of the front picture into the section. Pictures come from two tasks: the background, and
 * one group for the switches, lamps and knob layers. When takeAssets collects that group,
 * setOverdriveAssets hands the images to the widgets and lays them out again. The lamps follow the
 * switches' toggle states through refreshLeds, which runs on each click and each refresh.
 */
#include "product/gui/MorvaldenSubsection.h"

#include "product/gui/PanelLayout.h"
#include "framework/processor/ParameterIds.h"

MorvaldenSubsection::MorvaldenSubsection (juce::AudioProcessorValueTreeState& parameterTree)
    : EditorSection (parameterTree, true),
      powerStack ("Morvalden power button", STOMP_ON.id, true),
      boostStack ("Morvalden boost button", STOMP_BOOST.id, false, true),
      lowStack ("Morvalden low", STOMP_LOW.id),
      midStack ("Morvalden mid", STOMP_MID.id),
      highStack ("Morvalden high", STOMP_HIGH.id),
      volumeStack ("Morvalden volume", STOMP_VOLUME.id),
      gainStack ("Morvalden gain", STOMP_GAIN.id),
      knobStacks { &lowStack, &midStack, &highStack, &volumeStack, &gainStack }
{
    initSection();
    // Matches the front picture's height, the scale of the pixel rectangles used in
    // placeComponents.
    designHeight = 1653;
}

void MorvaldenSubsection::addComponents()
{
    PanelLayout::connect (*this, powerStack);
    PanelLayout::connect (*this, boostStack);
    addAndMakeVisible (powerLed);
    addAndMakeVisible (boostLed);

    for (auto* stack : knobStacks)
        PanelLayout::connect (*this, *stack);
}

void MorvaldenSubsection::placeComponents()
{
    PanelLayout::place (*this, powerStack.button, 444, 1188, 349, 380);
    PanelLayout::place (*this, boostStack.button, 778, 1330, 89, 89);

    // Top-left corners in picture pixels, in knobStacks order: low, mid and high on the upper row,
    // volume and gain lower down.
    const std::array<juce::Point<int>, 5> knobOrigins { { { 138, 206 }, { 474, 206 }, { 805, 206 }, { 120, 573 }, { 816, 573 } } };

    for (size_t i = 0; i < knobStacks.size(); ++i)
    {
        auto& knob = knobStacks[i]->knob;
        // Uses the knob's own asset size, so this placement is redone once the pictures are handed
        // over.
        PanelLayout::place (*this, knob, knobOrigins[i].x, knobOrigins[i].y, knob.assetWidth, knob.assetHeight);
        // Raises the label by 0.095 of the panel height; e.g. a 367-high panel lifts it about 34.9
        // pixels.
        PanelLayout::setValueLabelPlace (knobStacks[i]->valueLabel, popupLabelHeight, -0.095f * heightFloat);
    }

    PanelLayout::place (*this, powerLed, 582, 126, 92, 92);
    PanelLayout::place (*this, boostLed, 880, 1410, 92, 92);

    placeAllMidiMenus();
}

void MorvaldenSubsection::setLambdas()
{
    // Both switches refresh both lamps, because the boost lamp depends on the power state too.
    powerStack.button.onClick = [this] { refreshLeds(); };
    boostStack.button.onClick = [this] { refreshLeds(); };
}

void MorvaldenSubsection::refreshUI()
{
    refreshLeds();
}

void MorvaldenSubsection::refreshLeds()
{
    const auto ampOn = powerStack.button.getToggleState();
    powerLed.isOn = ampOn;
    powerLed.repaint();

    // Boost on with the amp off leaves the boost lamp dark.
    boostLed.isOn = ampOn && boostStack.button.getToggleState();
    boostLed.repaint();
}

void MorvaldenSubsection::paint (juce::Graphics& g)
{
    drawBackgroundCentred (g);
}

void MorvaldenSubsection::getSharedImages()
{
    getOverdriveAsset();
}

void MorvaldenSubsection::getBackgroundImage()
{
    startBackgroundTask ("morvalden_bg");
}

void MorvaldenSubsection::getOverdriveAsset()
{
    // One task decodes all six pictures; both lamps share the diode picture and all five knobs
    // share the three layers.
    startPictureTask ({ { "morvalden_switch", &footSwitchImage },
                        { "morvalden_boost_switch", &boostSwitchImage },
                        { "morvalden_diode", &ledImage },
                        { "morvalden_knob_bottom", &knobBottomImage },
                        { "morvalden_knob_cap", &knobCapImage },
                        { "morvalden_knob_marker", &knobMarkerImage } },
                      [this] { setOverdriveAssets(); });
}

void MorvaldenSubsection::setOverdriveAssets()
{
    // The widgets receive pointers to images that this section owns.
    powerStack.button.getSharedAsset (&footSwitchImage);
    boostStack.button.getSharedAsset (&boostSwitchImage);
    powerLed.getSharedAsset (&ledImage);
    boostLed.getSharedAsset (&ledImage);

    for (auto* stack : knobStacks)
        stack->knob.getSharedAssets (&knobBottomImage, &knobCapImage, &knobMarkerImage);

    // The knobs take their pictures' size.
    placeComponents();
    repaint();
}
