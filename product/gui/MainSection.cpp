/*
 * Owns the three panels and forwards each editor-level call to them in array order: adding,
 * picture loading, refresh, popup label height, MIDI-menu height and visibility, and the learn
 * callback. placeComponents sizes each panel from a share of the section's height and its
 * picture's aspect ratio, then centres it on a point given in shares of the section's width and
 * height.
 */
#include "product/gui/MainSection.h"

MainSection::MainSection (juce::AudioProcessorValueTreeState& parameterTree)
    : EditorSection (parameterTree, false),
      morvaldenSubsection (parameterTree),
      powerampSubsection (parameterTree),
      cabSubsection (parameterTree),
      subsections { &morvaldenSubsection, &powerampSubsection, &cabSubsection }
{
    initSection();
}

void MainSection::addComponents()
{
    for (auto* panel : subsections)
        addAndMakeVisible (panel);
}

void MainSection::placeComponents()
{
    const auto ox = offsetFloat.x, oy = offsetFloat.y, W = widthFloat, H = heightFloat;

    struct PanelPlace
    {
        EditorSection& panel;
        float height;  // share of H
        float aspect;  // the picture's width over its height
        float centreX; // share of W
        float centreY; // share of H
    };

    const PanelPlace places[] = {
        { morvaldenSubsection, 0.65f, 1252.0f / 1653.0f, 0.2f, 0.52f },
        { powerampSubsection, 0.4f, 1696.0f / 1345.0f, 0.655f, 0.346f },
        { cabSubsection, 0.61f, 2528.0f / 1624.0f, 0.655f, 0.73f },
    };

    for (const auto& p : places)
    {
        // Width follows height, so the picture keeps its shape; e.g. for the amp in a 1000 × 565
        // section, h = 0.65 × 565 = 367.25 and w ≈ 278.2, centred at x 200, y 293.8.
        const auto h = p.height * H, w = p.aspect * h;
        p.panel.setBoundsFloat (ox + p.centreX * W - w / 2.0f, oy + p.centreY * H - h / 2.0f, w, h);
    }
}

void MainSection::resetPopupLabelHeightForSubsections()
{
    for (auto* panel : subsections)
        panel->setPopupLabelHeight (popupLabelHeight);
}

void MainSection::getAssets (bool wait)
{
    // With wait set, each panel collects its own tasks before the next panel starts, so the panels
    // decode one after another; the takeAssets below only covers this section's own list, which
    // this method does not add to.
    for (auto* panel : subsections)
        panel->getAssets (wait);

    if (wait)
        takeAssets();
}

void MainSection::refreshUI()
{
    for (auto* panel : subsections)
        panel->refreshUI();
}

void MainSection::setAllMidiMenusVisible (bool visible)
{
    for (auto* panel : subsections)
        panel->setAllMidiMenusVisible (visible);
}

void MainSection::setMidiMenuHForSubsections()
{
    for (auto* panel : subsections)
    {
        // The height is copied first, so the panel's own forwarding and its menu placement both
        // use the new value.
        panel->midiMenuHeight = midiMenuHeight;
        panel->setMidiMenuHForSubsections();
        panel->placeAllMidiMenus();
    }
}

void MainSection::setMidiLearnLambdasForSubsections()
{
    // Captures this, so each click calls whatever midiLearnClicked holds at that moment.
    for (auto* panel : subsections)
        panel->midiLearnClicked = [this] (juce::String id, VanticMidiMenu* menu) { midiLearnClicked (id, menu); };
}
