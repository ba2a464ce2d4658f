/*
 * Draws a top strip with a centred logo and an input and an output level meter, each with a small
 * two-bar indicator above it and a label below it. The owner pushes peaks through setInOutLevels.
 * Each meter smooths the peak in setPeak, maps it to a 0..1 level, rebuilds its fill path and
 * repaints. All positions are fractions of the float bounds, and each meter rebuilds its cached
 * outline on its own resize.
 */
#include "gui/VanticTolveTopSection.h"

#include "gui/VanticAssets.h"

#include <cmath>

VanticTolveLevelMeterIndicator::VanticTolveLevelMeterIndicator()
{
    // Purely decorative, so presses pass through it.
    setInterceptsMouseClicks (false, false);
}

void VanticTolveLevelMeterIndicator::paint (juce::Graphics& g)
{
    const auto x = offsetFloat.x, y = offsetFloat.y, w = widthFloat, h = heightFloat;
    // Each bar is 0.11 of the height wide (6 px on a 55 px indicator) and sits flush with the left
    // or right edge.
    const auto d = 0.11f * h;

    g.setColour (juce::Colours::dimgrey);
    g.fillRect (x, y, d, h);
    g.fillRect (x + w - d, y, d, h);
}

//==============================================================================
VanticTolveLevelMeter::VanticTolveLevelMeter (bool isMirrored)
    : mirrored (isMirrored)
{
    backgroundPath.preallocateSpace (21);
    signalPath.preallocateSpace (21);
}

void VanticTolveLevelMeter::setPeak (float peak)
{
    // A NaN or infinite peak is treated as 1, that is 0 dB.
    if (! std::isfinite (peak))
        peak = 1.0f;

    // A near-identical peak skips everything, including the clip-hold countdown and the repaint.
    if (std::abs (peak - heldPeak) < 0.00001f)
        return;

    // A louder peak is taken at once; anything else decays the held value by 5% per call, so 0.8
    // becomes 0.76.
    heldPeak = peak > heldPeak ? peak : 0.95f * heldPeak;

    const auto dB = juce::Decibels::gainToDecibels (heldPeak, -100.0f);
    // Maps -60..0 dB onto 0..1. A held peak of 0.5 (about -6 dB) gives about 0.9, and anything at
    // or below -60 dB gives 0.
    level = heldPeak <= 0.0f || dB <= -100.0f ? 0.0f : juce::jlimit (0.0f, 1.0f, (dB + 60.0f) / 60.0f);

    // Within about 0.12 dB of full scale the clip colour is held for clipHoldUpdates later calls
    // that get past the early return.
    if (level > 0.998f)
        clipHold = clipHoldUpdates;
    else if (clipHold > 0)
        --clipHold;

    // Before the first layout the sizes are not valid, so resized builds the path.
    if (widthFloat >= 1.0f)
    {
        getSignalPath (signalPath, 0.3f);
        repaint();
    }
}

void VanticTolveLevelMeter::resized()
{
    if (widthFloat < 1.0f)
        return;

    // The cut corners span 0.2 of the height, and both path builders read these cached values.
    pointLength = 0.2f * heightFloat;
    middleY = 0.5f * heightFloat;
    getBackgroundPath();
    getSignalPath (signalPath, 0.3f);
}

void VanticTolveLevelMeter::getBackgroundPath()
{
    const auto x = offsetFloat.x, y = offsetFloat.y, w = widthFloat, h = heightFloat;
    const auto p = pointLength, m = middleY, i = 0.3f * h;

    backgroundPath.clear();

    const auto point = [&] (float px, float py, bool first = false)
    {
        if (first)
            backgroundPath.startNewSubPath (x + px, y + py);
        else
            backgroundPath.lineTo (x + px, y + py);
    };

    // Unmirrored, the top-left and bottom-right corners are cut. Mirrored, the top-right and
    // bottom-left are cut. Every point is inset by 0.3 of the height.
    if (! mirrored)
    {
        point (i + p, i, true);
        point (w - i, i);
        point (w - i, m);
        point (w - p - i, h - i);
        point (i, h - i);
        point (i, m);
    }
    else
    {
        point (i, i, true);
        point (w - p - i, i);
        point (w - i, m);
        point (w - i, h - i);
        point (p + i, h - i);
        point (i, m);
    }

    backgroundPath.closeSubPath();
}

void VanticTolveLevelMeter::getSignalPath (juce::Path& target, float inset)
{
    const auto x = offsetFloat.x, y = offsetFloat.y, w = widthFloat, h = heightFloat;
    const auto p = pointLength, m = middleY;
    const auto c = inset * h;
    // With the 0.3 inset used here, e is -0.04 of the height, so the side kinks sit 0.04 h off
    // middleY.
    const auto e = (0.22f - inset) * h / 2.0f;
    const auto L = level * w;

    target.clear();

    const auto point = [&] (float px, float py, bool first = false)
    {
        if (first)
            target.startNewSubPath (x + px, y + py);
        else
            target.lineTo (x + px, y + py);
    };

    // Unmirrored, the fill is anchored at the right edge and grows left to w - L. Mirrored, it
    // grows right from the left edge to L. Level 0.5 on a 200 px meter gives 100 px.
    if (! mirrored)
    {
        point (w - L + p + c, c, true);
        point (w - c, c);
        point (w - c, m + e);
        point (w - p - c, h - c);
        point (w - L + c, h - c);
        point (w - L + c, m - e);
    }
    else
    {
        point (c, c, true);
        point (L - p - c, c);
        point (L - c, m - e);
        point (L - c, h - c);
        point (p + c, h - c);
        point (c, m + e);
    }

    target.closeSubPath();
}

void VanticTolveLevelMeter::paint (juce::Graphics& g)
{
    g.setColour (backgroundColour);
    g.fillPath (backgroundPath);

    if (clipHold > 0)
        g.setColour (vanticColors->slot (93));
    else
        g.setColour (signalColour.withAlpha (juce::jlimit (0.0f, 1.0f, (level - 0.05f) * 10.0f)));

    g.fillPath (signalPath);
}

//==============================================================================
VanticTolveTopSection::VanticTolveTopSection (juce::AudioProcessorValueTreeState& parameterTree)
    : VanticEditorSection (parameterTree),
      logoImage (getImageAsset ("vantic_logo_white"))
{
    setName ("top section");
    // The section ignores presses itself but lets its children receive them.
    setInterceptsMouseClicks (false, true);
    inputIndicator.setName ("input level indicator");
    outputIndicator.setName ("output level indicator");
    inputMeter.setName ("input level meter");
    outputMeter.setName ("output level meter");
    // Runs after the names are set, because it calls the add hooks.
    initSection();
}

void VanticTolveTopSection::setInOutLevels (float inputPeak, float outputPeak)
{
    inputMeter.setPeak (inputPeak);
    outputMeter.setPeak (outputPeak);
}

void VanticTolveTopSection::addComponents()
{
    for (auto* label : { &inputLabel, &outputLabel })
    {
        label->setColour (juce::Label::textColourId, vanticColors->slot (150));
        addAndMakeVisible (*label);
    }

    addAndMakeVisible (inputIndicator);
    addAndMakeVisible (outputIndicator);
    addAndMakeVisible (inputMeter);
    addAndMakeVisible (outputMeter);
}

void VanticTolveTopSection::placeComponents()
{
    const auto x0 = offsetFloat.x, y0 = offsetFloat.y, W = widthFloat, H = heightFloat;
    const auto cy = y0 + H / 2.0f;

    // Meters are 0.18 W by 0.1 H, vertically centred on 0.32 W and 0.68 W. A 1000 by 100 section
    // gives 180 by 10 at y 45.
    const auto mw = 0.18f * W, mh = 0.1f * H, meterTop = cy - mh / 2.0f;
    const auto inputLeft = x0 + 0.32f * W - mw / 2.0f;
    const auto outputLeft = x0 + 0.68f * W - mw / 2.0f;
    inputMeter.setBoundsFloat (inputLeft, meterTop, mw, mh);
    outputMeter.setBoundsFloat (outputLeft, meterTop, mw, mh);

    // Indicators sit directly on the meters, inset 0.065 of a meter width from the outer ends. In
    // the example each is 36 by 7 at y 38.
    const auto iw = 0.2f * mw, ih = 0.07f * H, indicatorTop = meterTop - ih;
    inputIndicator.setBoundsFloat (inputLeft + 0.065f * mw, indicatorTop, iw, ih);
    outputIndicator.setBoundsFloat (outputLeft + mw - 0.065f * mw - iw, indicatorTop, iw, ih);

    // Labels are 0.09 H tall and ten times as wide, starting half a label below the meter, which
    // gives 90 by 9 at y 59.5. The input label is flush left with its meter and the output label
    // flush right.
    const auto lh = 0.09f * H, lw = 10.0f * lh, labelTop = cy + mh / 2.0f + lh / 2.0f;
    inputLabel.setBoundsFloat (inputLeft, labelTop, lw, lh);
    outputLabel.setBoundsFloat (outputLeft + mw - lw, labelTop, lw, lh);

    for (auto* label : { &inputLabel, &outputLabel })
        label->setFont (vanticFonts->slot (VanticFonts::montserratRegular).withHeight (lh));
}

void VanticTolveTopSection::paint (juce::Graphics& g)
{
    if (! logoImage.isValid())
        return;

    const auto x0 = offsetFloat.x, y0 = offsetFloat.y, W = widthFloat, H = heightFloat;
    // The box spans 0.405 W to 0.595 W, so the logo is centred horizontally and keeps its aspect
    // ratio inside the box.
    g.drawImage (logoImage, { x0 + 0.405f * W, y0 + 0.352f * H, 0.19f * W, 0.28f * H },
                 juce::RectanglePlacement::centred);
}
