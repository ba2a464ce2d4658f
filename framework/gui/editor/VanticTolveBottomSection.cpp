/*
 * Builds and lays out the bottom bar: four knobs, each with a caption and a MIDI menu, and a
 * studio caption used only in the stand-alone app. rows() pairs each knob with its menu, caption,
 * parameter id, centre (a fraction of the width) and caption width (a multiple of the knob size).
 * Placement, MIDI set-up and right-click wiring all loop over that one table.
 */
#include "framework/gui/editor/VanticTolveBottomSection.h"

#include "framework/processor/ParameterIds.h"

VanticTolveBottomSection::VanticTolveBottomSection (juce::AudioProcessorValueTreeState& parameterTree)
    : VanticEditorSection (parameterTree)
{
    setName ("bottom section");
    // The bar lets clicks through itself, while its knobs and menus still receive them.
    setInterceptsMouseClicks (false, true);
    initSection();
}

std::array<VanticTolveBottomSection::KnobRow, 4> VanticTolveBottomSection::rows()
{
    return { { { inputGainKnob, inputGainMidiMenu, inputLabel, INPUT_GAIN_ID, 0.05f, 1.5f },
               { gateKnob, gateMidiMenu, gateLabel, GATE_THRESHOLD_ID, 0.10f, 1.5f },
               { transposeKnob, transposeMidiMenu, transposeLabel, INPUT_TRANSPOSE_ID, 0.15f, 2.25f },
               { outputGainKnob, outputGainMidiMenu, outputLabel, OUTPUT_GAIN_ID, 0.95f, 1.5f } } };
}

std::array<VanticMidiMenu*, 4> VanticTolveBottomSection::getMidiMenus() noexcept
{
    return { &inputGainMidiMenu, &gateMidiMenu, &transposeMidiMenu, &outputGainMidiMenu };
}

void VanticTolveBottomSection::addComponents()
{
    for (auto* caption : { &inputLabel, &gateLabel, &transposeLabel, &outputLabel })
        addAndMakeVisible (*caption);

    // Added hidden; only addStudioEnvComponents in the stand-alone app shows it.
    addChildComponent (studioLabel);

    addAndConnectSlider (inputGainAttachment, inputGainKnob, INPUT_GAIN_ID, true);
    addAndConnectSlider (gateAttachment, gateKnob, GATE_THRESHOLD_ID, true);
    addAndConnectSlider (transposeAttachment, transposeKnob, INPUT_TRANSPOSE_ID, true);
    addAndConnectSlider (outputGainAttachment, outputGainKnob, OUTPUT_GAIN_ID, true);

    // The studio caption is styled here too, so it is ready when it is shown.
    for (auto* caption : { &inputLabel, &outputLabel, &gateLabel, &transposeLabel, &studioLabel })
    {
        caption->setColour (juce::Label::textColourId, vanticColors->slot (151));
        caption->setBorderSize ({});
    }
}

void VanticTolveBottomSection::placeComponents()
{
    const auto x0 = offsetFloat.x, y0 = offsetFloat.y, W = widthFloat, H = heightFloat;
    const auto s = 0.34f * H;
    const auto lh = 0.28f * s;
    const auto knobCentreY = y0 + 0.565f * H;
    // The knob side is 34% of the bar height and the caption height 28% of that. With H = 100 the
    // knob is 34 px, centred 56.5 px down, and the caption is 9.52 px tall, centred at 84.7 px.
    const auto captionTop = y0 + 0.847f * H - lh / 2.0f;
    const auto captionFont = vanticFonts->slot (VanticFonts::montserratRegular).withHeight (lh);

    for (auto& row : rows())
    {
        const auto cx = x0 + row.centreX * W;
        const auto lw = row.captionWidth * s;

        row.knob.setBoundsFloat (cx - s / 2.0f, knobCentreY - s / 2.0f, s, s);
        row.caption.setBoundsFloat (cx - lw / 2.0f, captionTop, lw, lh);
        row.caption.setFont (captionFont);
    }

    // Laid out only while shown, so it is never placed outside the stand-alone app.
    if (studioLabel.isVisible())
    {
        const auto lw = 1.5f * s;
        studioLabel.setBoundsFloat (x0 + 0.9f * W - lw / 2.0f, captionTop, lw, lh);
        studioLabel.setFont (captionFont);
    }

    // The menus hang over each knob's top-right corner.
    const auto a = midiMenuHeight;

    for (auto& row : rows())
    {
        const auto& knob = row.knob;
        const auto kx = (float) knob.getX() + knob.offsetFloat.x;
        const auto ky = (float) knob.getY() + knob.offsetFloat.y;
        // A menu is 2.3a wide and a tall, and 25% of its width overhangs the knob's right edge.
        // With a = 20 it is 46 by 20 and juts 11.5 px right and 15 px above the knob's drawn top.
        row.menu.setBoundsFloat (kx + knob.widthFloat - 0.75f * 2.3f * a, ky - 0.75f * a, 2.3f * a, a);
    }
}

void VanticTolveBottomSection::setMidiMenus()
{
    for (auto& row : rows())
        setupAndAddMidiMenu (row.menu, row.parameterId);
}

void VanticTolveBottomSection::setMidiRightClickLambdas()
{
    for (auto& row : rows())
    {
        auto& menu = row.menu;

        row.knob.onRightClick = [&menu] { menu.toggleVisibility(); };

        // Leaving the knob arms the menu's hide, so a menu opened by a right click goes away
        // unless the pointer reaches it in time.
        row.knob.onMouseExit = [&menu] { menu.startHideTimer(); };
    }
}

void VanticTolveBottomSection::setAllMidiMenusVisible (bool pinned)
{
    for (auto* menu : getMidiMenus())
    {
        menu->alwaysVisible = pinned;
        // Unpinning hides every menu at once, without the hide delay.
        menu->setVisible (pinned);
    }
}
