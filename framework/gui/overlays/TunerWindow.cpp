/*
 * Draws and drives the tuner popup and its two small controls. The fine-tune slider writes its
 * value into referencePitch. setNote uses that reference to turn each detected frequency into a
 * note name, a semitone fraction and an accuracy class, or clears the note after a run of no-pitch
 * results. placeComponents builds the fixed paths and the gradient from the window's float bounds,
 * and paintAdditional draws those paths with setNote's state, so layout must come before painting.
 * The slider and the MUTE switch share outlineBox and drawCentredLine for their look.
 */
#include "framework/gui/overlays/TunerWindow.h"

#include "framework/processor/ParameterIds.h"

#include <cmath>

namespace
{
    /** The box the tuner's slider and switch draw in: their float bounds inset by half the
        outline's thickness (l = 0.05 h). */
    juce::Rectangle<float> outlineBox (const FloatPrecision& widget, float& thickness)
    {
        // For example, h = 40 gives l = 2 and a box inset by 1 on each side.
        thickness = 0.05f * widget.heightFloat;
        return widget.localBoundsFloat.reduced (0.5f * thickness);
    }

    void drawCentredLine (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, const juce::Font& font)
    {
        g.setFont (font);
        g.drawText (text, area, juce::Justification::centred, false);
    }

    /** A chevron of six points: the tip, the arms' inner ends at armX, and the outer edge t
        further in the direction it points (-1 left, +1 right). */
    void makeChevron (juce::Path& path, float tipX, float cy, float armX, float armDy, float t, float direction)
    {
        // outer is signed, so the same six points give a left- or right-pointing chevron whose
        // outer edge lies t beyond the inner one.
        const auto outer = direction * t;
        path.clear();
        path.startNewSubPath (armX + outer, cy - armDy);
        path.lineTo (armX, cy - armDy);
        path.lineTo (tipX, cy);
        path.lineTo (armX, cy + armDy);
        path.lineTo (armX + outer, cy + armDy);
        path.lineTo (tipX + outer, cy);
        path.closeSubPath();
    }

    constexpr float hexagonRotation = 0.5183628f;
}

//==============================================================================
VanticFineTuneSlider::VanticFineTuneSlider()
    : FloatPrecisionVerticalSlider ("fine tune")
{
}

juce::String VanticFineTuneSlider::getValueText() const
{
    return juce::String (getValue()) + " Hz";
}

void VanticFineTuneSlider::paint (juce::Graphics& g)
{
    float l;
    const auto box = outlineBox (*this, l);

    // Held draws darker than hover, matching the switch's pressed and highlighted shades.
    if (isHeld())
    {
        g.setColour (juce::Colours::grey.withAlpha (0.3f));
        g.fillRect (box);
    }
    else if (isPointerInside())
    {
        g.setColour (juce::Colours::grey.withAlpha (0.2f));
        g.fillRect (box);
    }

    g.setColour (vanticColors->slot (97));
    g.drawRect (box, l);

    drawCentredLine (g, getValueText(), box, vanticFonts->slot (VanticFonts::latoLight).withHeight (0.5f * heightFloat));
}

//==============================================================================
VanticTunerToggleButton::VanticTunerToggleButton (const juce::String& name)
    : VanticBaseToggleButton (name)
{
}

void VanticTunerToggleButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    float l;
    const auto box = outlineBox (*this, l);
    const auto accent = vanticColors->slot (97);

    if (getToggleState())
    {
        // While on, the box is filled in the accent colour, dimmed to 0.85 when hovered and 0.7
        // when pressed, and the text uses slot 0 so it stands out against the fill.
        g.setColour (accent.withAlpha (down ? 0.7f : highlighted ? 0.85f
                                                                 : 1.0f));
        g.fillRect (box);
        g.setColour (vanticColors->slot (0));
    }
    else
    {
        if (down || highlighted)
        {
            g.setColour (juce::Colours::grey.withAlpha (down ? 0.3f : 0.2f));
            g.fillRect (box);
        }

        g.setColour (accent);
        g.drawRect (box, l);
    }

    drawCentredLine (g, getButtonText().toUpperCase(), box, vanticFonts->slot (VanticFonts::latoLight).withHeight (0.5f * heightFloat));
}

//==============================================================================
TunerWindow::TunerWindow (juce::AudioProcessorValueTreeState& apvts)
    : parameters (apvts)
{
    // The six accuracy colours are read once here; paintAdditional indexes them by the size of
    // accuracyClass.
    for (size_t i = 0; i < accuracyColours.size(); ++i)
        accuracyColours[i] = vanticColors->slot (104 + (int) i);

    titleLabel.setColour (juce::Label::textColourId, vanticColors->slot (95));
    minusCentsLabel.setColour (juce::Label::textColourId, vanticColors->slot (96));
    plusCentsLabel.setColour (juce::Label::textColourId, vanticColors->slot (96));

    // With snapping off, a click does not jump the value; a drag of 500 px covers the whole range,
    // which gives fine steps.
    fineTuneSlider.setSliderSnapsToMousePosition (false);
    fineTuneSlider.setMouseDragSensitivity (500);
    fineTuneSlider.onValueChange = [this] { referencePitch = (float) fineTuneSlider.getValue(); };

    // After the callback, so the stored reference takes effect at once.
    tunerPitchAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (apvts, TUNER_PITCH_ID,
                                                                                                   fineTuneSlider);

    // Forwards the state after the click has already toggled it.
    muteButton.onClick = [this] { muteButtonClicked (muteButton.getToggleState()); };

    addAndMakeVisible (titleLabel);
    addAndMakeVisible (minusCentsLabel);
    addAndMakeVisible (plusCentsLabel);
    addAndMakeVisible (fineTuneSlider);
    addAndMakeVisible (muteButton);
}

TunerWindow::~TunerWindow() = default;

juce::Rectangle<float> TunerWindow::getBoundsInEditor (float w, float h)
{
    float width, height;

    // Portrait example: 400 × 800 gives width min (380, 440) = 380 and height 237.5. Landscape
    // example: 800 × 500 gives height 240 and width 384, centred at (400, 250).
    if (h > w)
    {
        width = juce::jmin (0.95f * w, 0.55f * h);
        height = 0.625f * width;
    }
    else
    {
        height = 0.48f * h;
        width = 1.6f * height;
    }

    return juce::Rectangle<float> (width, height).withCentre ({ 0.5f * w, 0.5f * h });
}

void TunerWindow::setNote (float frequency)
{
    if (frequency > 0.0f)
    {
        // Any positive reading resets the no-pitch run, even one that the checks below then drop
        // without changing the note.
        noNote = false;
        noSignalCount = 0;

        // s is the signed distance from the reference in semitones; 880 Hz against 440 Hz gives
        // 12.
        const auto s = 12.0f * std::log2 (frequency / referencePitch);

        if (! std::isfinite (s))
            return;

        const auto r = std::round (s);
        // For example, s = 2.3 gives r = 2 and a fraction of 0.3; rounding keeps the fraction
        // within ±0.5.
        centsFraction = s - r;

        // The remainder keeps the dividend's sign: notes far below the reference have none.
        const auto index = ((int) r + 41) % 12;

        if (index < 0)
            return;

        // The offset 41 makes r = 0 land on the reference: 440 Hz against 440 Hz gives 41 % 12 =
        // 5, "A", and 880 Hz gives 53 % 12 = 5 again, so the octave drops out.
        noteText = noteNames[(size_t) index];
        // This counts tenths of a semitone: 0.3 gives 3 and -0.26 gives -3, and the sign later
        // picks the arrow.
        accuracyClass = (int) std::round (centsFraction * 10.0f);
        repaint();
        return;
    }

    if (noNote)
        return;

    // With a limit of 15, the first 14 no-pitch calls only count; the 15th clears the note and
    // restarts the count.
    if (noSignalCount++ < noSignalPollsToClear - 1)
        return;

    noSignalCount = 0;
    noNote = true;
    noteText = "-";
    repaint();
}

void TunerWindow::placeComponents()
{
    const auto x = offsetFloat.x, y = offsetFloat.y, W = widthFloat, H = heightFloat;
    // All positions are fractions of the window's float bounds, and C is the horizontal centre
    // shared by every centred element.
    const auto C = x + 0.5f * W;

    auto placeCentred = [] (FloatPrecision& widget, float w, float h, float cx, float cy) {
        widget.setBoundsFloat (cx - 0.5f * w, cy - 0.5f * h, w, h);
    };

    const auto titleHeight = 0.09f * H;
    titleLabel.setFont (vanticFonts->slot (VanticFonts::latoBold).withHeight (titleHeight));
    placeCentred (titleLabel, 8.0f * titleHeight, titleHeight, C, y + 0.145f * H);

    const auto centsHeight = 0.038f * H;

    for (auto* label : { &minusCentsLabel, &plusCentsLabel })
        label->setFont (vanticFonts->slot (VanticFonts::latoRegular).withHeight (centsHeight));

    placeCentred (minusCentsLabel, 8.0f * centsHeight, 2.2f * centsHeight, x + 0.2f * W, y + 0.37f * H);
    placeCentred (plusCentsLabel, 8.0f * centsHeight, 2.2f * centsHeight, x + 0.8f * W, y + 0.37f * H);

    const auto controlHeight = 0.088f * H;
    placeCentred (fineTuneSlider, 2.7f * controlHeight, controlHeight, x + 0.29f * W, y + 0.86f * H);
    placeCentred (muteButton, 2.7f * controlHeight, controlHeight, x + 0.71f * W, y + 0.86f * H);

    // The shapes.
    const auto R = 0.195f * H;
    // The hexagon is centred 0.64 H down, the same point where paintAdditional draws the note
    // text.
    const auto cy = y + 0.64f * H;

    hexagonPath.clear();
    hexagonPath.addPolygon ({ C, cy }, 6, R, hexagonRotation);

    const auto ringColour = vanticColors->slot (96);
    // The ring is full colour at 0.6 H and fades to transparent at 0.8 H, so only its upper part
    // shows.
    ringGradient = juce::ColourGradient (ringColour, C, y + 0.6f * H, ringColour.withAlpha (0.0f), C, y + 0.8f * H, false);

    markerY = y + 0.332f * H;

    ringPath.clear();
    // The ring is a hexagon of radius 0.75 H centred at 0.99 H; the gradient leaves only the part
    // near its top visible.
    ringPath.addPolygon ({ C, y + 0.99f * H }, 6, 0.75f * H, hexagonRotation);

    strokeThickness = 0.01f * H;
    ringStroke = juce::PathStrokeType (strokeThickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    // The pointer's apex starts half a stroke below markerY, and the triangle is 0.078 H tall and
    // 0.078 H wide at its base.
    const auto apexY = markerY + 0.5f * strokeThickness;
    pointerPath.clear();
    pointerPath.addTriangle (C, apexY, C + 0.039f * H, apexY + 0.078f * H, C - 0.039f * H, apexY + 0.078f * H);

    // The chevron tips sit 1.18 R either side of the centre, outside the hexagon's radius. The arm
    // offsets give arms of length a = 0.55 R, and t = 0.3 R is the chevron's thickness.
    const auto o = 1.18f * R, t = 0.3f * R, a = 0.55f * R;
    const auto armDx = 0.50904137f * a, armDy = 0.86074203f * a;
    makeChevron (sharpArrowPath, C - o, cy, C - o + armDx, armDy, t, -1.0f);
    makeChevron (flatArrowPath, C + o, cy, C + o - armDx, armDy, t, 1.0f);
}

void TunerWindow::paintAdditional (juce::Graphics& g)
{
    const auto x = offsetFloat.x, y = offsetFloat.y, W = widthFloat, H = heightFloat;
    const auto C = x + 0.5f * W;

    g.setGradientFill (ringGradient);
    g.strokePath (ringPath, ringStroke);

    g.setColour (vanticColors->slot (96));
    g.fillPath (pointerPath);

    // Without a note, the hexagon keeps the pointer's colour, and neither an arrow nor a marker is
    // drawn.
    if (noNote)
    {
        g.fillPath (hexagonPath);
    }
    else
    {
        // The size of the class picks the colour, clamped to the six entries: a fraction of 0.3
        // gives class 3 and entry 3.
        const auto colour = accuracyColours[(size_t) juce::jlimit (0, 5, std::abs (accuracyClass))];
        g.setColour (colour);
        g.fillPath (hexagonPath);

        // Within 0.05 of a semitone no arrow shows. A positive class means sharp, shown by the
        // left arrow for tuning down.
        if (std::abs (centsFraction) > 0.05f)
            g.fillPath (accuracyClass > 0 ? sharpArrowPath : flatArrowPath);

        // The fraction's ±0.5 range moves the marker up to 0.2 W either side of the centre.
        const auto markerX = x + 0.5f * W + 0.4f * W * centsFraction;
        g.fillRect (juce::Rectangle<float> (0.19f * 0.1f * H, 0.1f * H).withCentre ({ markerX, markerY }));
    }

    g.setColour (vanticColors->slot (2));
    g.setFont (vanticFonts->slot (VanticFonts::latoRegular).withHeight (0.145f * H));
    // The note text is drawn over the hexagon's centre in slot 2's colour, 0.145 H high.
    const auto box = juce::Rectangle<float> (0.58f * H, 0.145f * H).withCentre ({ C, y + 0.64f * H });
    g.drawText (noteText, box.toNearestInt(), juce::Justification::centred, false);
}
