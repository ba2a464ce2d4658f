/*
 * Draws the top bar's two level meters and their end markers, and lays out the bar with its logo
 * and captions. The editor passes peaks through setInOutLevels to each meter's setPeak, which
 * updates the held peak, the 0 to 1 level and the clip countdown, then rebuilds the lit path and
 * repaints. resized builds the background path once the size is known. Both path builders share
 * setPolygon and read pointLength and middleY, so resized must set those first. placeComponents
 * sizes every child in fractions of the section's float bounds.
 */
#include "framework/gui/editor/VanticTolveTopSection.h"

#include "framework/gui/style/VanticAssets.h"

#include <cmath>

VanticTolveLevelMeterIndicator::VanticTolveLevelMeterIndicator()
{
    // Purely decorative: clicks pass through to whatever lies beneath.
    setInterceptsMouseClicks (false, false);
}

void VanticTolveLevelMeterIndicator::paint (juce::Graphics& g)
{
    const auto x = offsetFloat.x, y = offsetFloat.y, w = widthFloat, h = heightFloat;
    // Each bar is 0.11 of the height wide, e.g. 2.2 px for a 20 px marker, drawn at the left and
    // right edges.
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
    if (! std::isfinite (peak))
        peak = 1.0f;

    // Stops once the input and the held peak agree within restThreshold, e.g. silence after the
    // meter has decayed, so a resting meter neither rebuilds nor repaints.
    if (std::abs (peak - heldPeak) < restThreshold)
        return;

    // Attack is instant; any other peak decays the held one by 5 %, e.g. held 0.5 with a peak of
    // 0.4 gives 0.475.
    heldPeak = peak > heldPeak ? peak : 0.95f * heldPeak;

    const auto dB = juce::Decibels::gainToDecibels (heldPeak, -100.0f);
    // Maps -60 to 0 dB onto 0 to 1: a held peak of 0.1 is -20 dB, giving (-20 + 60) / 60 ≈ 0.67.
    // Zero and anything at or below -100 dB read as empty.
    level = heldPeak <= 0.0f || dB <= -100.0f ? 0.0f : juce::jlimit (0.0f, 1.0f, (dB + 60.0f) / 60.0f);

    // 0.998 of the scale is about -0.12 dB; each such update restarts the countdown, and later
    // updates run it down.
    if (level > 0.998f)
        clipHold = clipHoldUpdates;
    else if (clipHold > 0)
        --clipHold;

    // Path building is skipped before the first layout, when there is no size to build from.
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

    // The corner cut is 0.2 of the height, and the cut corners meet the sides at mid-height; both
    // path builders read these values.
    pointLength = 0.2f * heightFloat;
    middleY = 0.5f * heightFloat;
    getBackgroundPath();
    getSignalPath (signalPath, 0.3f);
}

namespace
{
    /** target := the closed polygon through the points, each relative to origin. */
    void setPolygon (juce::Path& target, juce::Point<float> origin, std::initializer_list<juce::Point<float>> points)
    {
        target.clear();
        auto first = true;

        for (const auto& p : points)
        {
            // std::exchange yields true only for the first point, which starts the subpath; every
            // later point is joined by a line.
            if (std::exchange (first, false))
                target.startNewSubPath (origin + p);
            else
                target.lineTo (origin + p);
        }

        target.closeSubPath();
    }
}

void VanticTolveLevelMeter::getBackgroundPath()
{
    const auto w = widthFloat, h = heightFloat;
    // i insets the bar by 0.3 of the height on every side. The unmirrored bar is cut at top left
    // and bottom right, the mirrored one at top right and bottom left.
    const auto p = pointLength, m = middleY, i = 0.3f * h;

    if (! mirrored)
        setPolygon (backgroundPath, offsetFloat, { { i + p, i }, { w - i, i }, { w - i, m }, { w - p - i, h - i }, { i, h - i }, { i, m } });
    else
        setPolygon (backgroundPath, offsetFloat, { { i, i }, { w - p - i, i }, { w - i, m }, { w - i, h - i }, { p + i, h - i }, { i, m } });
}

void VanticTolveLevelMeter::getSignalPath (juce::Path& target, float inset)
{
    const auto w = widthFloat, h = heightFloat;
    const auto p = pointLength, m = middleY;
    const auto c = inset * h;
    // With the 0.3 inset this is -0.04 h, so the lit part's inner edge bends slightly off the
    // middle line.
    const auto e = (0.22f - inset) * h / 2.0f;
    // The lit length runs from the right end for the input meter and from the left end for the
    // mirrored one. At level 0 the polygon lies past the end, and the alpha below hides it.
    const auto L = level * w;

    if (! mirrored)
        setPolygon (target, offsetFloat, { { w - L + p + c, c }, { w - c, c }, { w - c, m + e }, { w - p - c, h - c }, { w - L + c, h - c }, { w - L + c, m - e } });
    else
        setPolygon (target, offsetFloat, { { c, c }, { L - p - c, c }, { L - c, m - e }, { L - c, h - c }, { p + c, h - c }, { c, m + e } });
}

void VanticTolveLevelMeter::paint (juce::Graphics& g)
{
    g.setColour (backgroundColour);
    g.fillPath (backgroundPath);

    // While the clip countdown runs, the lit part is drawn in the clip colour at full opacity;
    // otherwise it fades in, e.g. level 0.1 gives alpha 0.5.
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
    // The section itself ignores clicks, while its children still receive them.
    setInterceptsMouseClicks (false, true);
    inputIndicator.setName ("input level indicator");
    outputIndicator.setName ("output level indicator");
    inputMeter.setName ("input level meter");
    outputMeter.setName ("output level meter");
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
        label->setBorderSize ({});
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

    // Each meter is 0.18 W wide and 0.1 H high, centred vertically at 0.32 W and 0.68 W, so the
    // pair sits symmetric about the logo.
    const auto mw = 0.18f * W, mh = 0.1f * H, meterTop = cy - mh / 2.0f;
    const auto inputLeft = x0 + 0.32f * W - mw / 2.0f;
    const auto outputLeft = x0 + 0.68f * W - mw / 2.0f;
    inputMeter.setBoundsFloat (inputLeft, meterTop, mw, mh);
    outputMeter.setBoundsFloat (outputLeft, meterTop, mw, mh);

    // Each marker is a fifth of its meter wide and stands over the meter's outer end, inset by
    // 0.065 of the meter's width.
    const auto iw = 0.2f * mw, ih = 0.07f * H, indicatorTop = meterTop - ih;
    inputIndicator.setBoundsFloat (inputLeft + 0.065f * mw, indicatorTop, iw, ih);
    outputIndicator.setBoundsFloat (outputLeft + mw - 0.065f * mw - iw, indicatorTop, iw, ih);

    // Each caption is ten label heights wide, starts half a label height below its meter and lines
    // up with the meter's outer edge.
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
    // The logo box spans 0.405 to 0.595 of the width; centred placement keeps the image's aspect
    // ratio inside it.
    g.drawImage (logoImage, { x0 + 0.405f * W, y0 + 0.352f * H, 0.19f * W, 0.28f * H },
                 juce::RectanglePlacement::centred);
}
