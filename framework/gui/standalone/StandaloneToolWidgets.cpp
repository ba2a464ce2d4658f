/*
 * Paints the stand-alone tools' widgets and runs the two dots' display state. The recording dot
 * blinks on its own timer from startBlinking until stopBlinking. The beat dot changes colour only
 * when flip is called and draws only while its active flag is set. The tempo field and the gain
 * slider share one state-to-palette mapping, standaloneSliderStateSlot.
 */
#include "framework/gui/standalone/StandaloneToolWidgets.h"

#include "framework/gui/style/VanticAssets.h"
#include "framework/gui/style/VanticPainting.h"

int standaloneSliderStateSlot (bool enabled, bool held, bool hovered) noexcept
{
    // A disabled control gets slot 139 whatever its held and hovered flags; an enabled one takes
    // the tool bar's mapping.
    return enabled ? VanticPainting::toolBarStateSlot (true, held, hovered) : 139;
}

//==============================================================================
RecordingIndicator::RecordingIndicator()
    : FloatPrecisionComponent ("recording indicator")
{
    // Clicks pass through the dot, so the stop button under it takes them.
    setInterceptsMouseClicks (false, false);
}

RecordingIndicator::~RecordingIndicator()
{
    stopTimer();
}

void RecordingIndicator::startBlinking()
{
    setVisible (true);
    // Starting lit makes the first frame red; the timer then flips the colour every 800 ms.
    blinkOn = true;
    startTimer (blinkIntervalMs);
    repaint();
}

void RecordingIndicator::stopBlinking()
{
    setVisible (false);
    blinkOn = false;
    stopTimer();
    repaint();
}

void RecordingIndicator::paint (juce::Graphics& g)
{
    g.setColour (blinkOn ? juce::Colours::red : juce::Colours::darkred);
    g.fillEllipse (localBoundsFloat);
}

void RecordingIndicator::timerCallback()
{
    blinkOn = ! blinkOn;
    repaint();
}

//==============================================================================
MetronomeIndicator::MetronomeIndicator()
    : FloatPrecisionComponent ("recording indicator")
{
    setInterceptsMouseClicks (false, false);
}

void MetronomeIndicator::flip()
{
    beatFlip = ! beatFlip;
    repaint();
}

void MetronomeIndicator::paint (juce::Graphics& g)
{
    // Nothing is drawn until active is set, so a flip while stopped changes only the colour the
    // next visible frame starts with.
    if (! active)
        return;

    g.setColour (beatFlip ? juce::Colours::skyblue : juce::Colours::darkblue);
    g.fillEllipse (localBoundsFloat);
}

//==============================================================================
namespace
{
    std::unique_ptr<juce::Drawable> folderIcon (juce::Colour colour)
    {
        // The asset may be missing; a null icon is returned as it is, and paintButton then draws
        // nothing.
        auto icon = getSvgAsset ("folder");

        if (icon != nullptr)
            icon->replaceColour (juce::Colours::black, colour);

        return icon;
    }
}

// vanticColors is declared before the three icons, so it is built before these initialisers call
// slot; all three icons are made once here.
RecordingFolderButton::RecordingFolderButton()
    : WithTooltip<FloatPrecisionTextButton> ("open recording folder"),
      pressedIcon (folderIcon (vanticColors->slot (9))),
      hoverIcon (folderIcon (vanticColors->slot (10))),
      normalIcon (folderIcon (vanticColors->slot (12)))
{
}

void RecordingFolderButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // A press wins over hover.
    const auto& icon = down ? pressedIcon : (highlighted ? hoverIcon : normalIcon);

    if (icon != nullptr)
        icon->drawWithin (g, localBoundsFloat, juce::RectanglePlacement::centred, 1.0f);
}

//==============================================================================
MetronomeBPMSlider::MetronomeBPMSlider()
    : WithTooltip<FloatPrecisionRotarySlider> ("metronome bpm slider")
{
    // The interval of 1 snaps any value, set or dragged, to a whole number within 60 to 240.
    setRange (minimumBpm, maximumBpm, 1.0);
    // The async notification reaches listeners later, from the message loop, not during
    // construction.
    setValue (defaultBpm, juce::sendNotificationAsync);
}

juce::String MetronomeBPMSlider::getDisplayText() const
{
    return juce::String (getValue());
}

void MetronomeBPMSlider::paint (juce::Graphics& g)
{
    g.setColour (vanticColors->slot (standaloneSliderStateSlot (isEnabled(), isHeld(), isPointerInside())));
    g.setFont (vanticFonts->slot (VanticFonts::montserratRegularCopy).withHeight (0.55f * heightFloat));
    g.drawText (getDisplayText(), localBoundsFloat, juce::Justification::centred, true);
}

//==============================================================================
MetronomeTapTempoButton::MetronomeTapTempoButton()
    : VanticTolveTooltipButton ("metronome tap tempo", {})
{
}

void MetronomeTapTempoButton::paintText (juce::Graphics& g)
{
    const auto h = heightFloat;
    // For h = 20 the ring sits 5.6 px inside each edge and is drawn 1.5 px thick.
    g.drawEllipse (VanticPainting::insetFace (localBoundsFloat, 0.28f * h), 0.075f * h);
}

//==============================================================================
MetronomeGainSlider::MetronomeGainSlider()
    : WithTooltip<VanticTolveFlatHorizontalSlider> ("metronome gain slider")
{
    setRange (minimumDb, maximumDb, stepDb);
    setValue (0.0, juce::sendNotificationAsync);
}

void MetronomeGainSlider::paint (juce::Graphics& g)
{
    // The path is brought up to date before stroking, so the stroke never uses a stale path.
    updateHexagonPathIfStale();

    g.setColour (vanticColors->slot (standaloneSliderStateSlot (isEnabled(), isHeld(), isPointerInside())));
    g.strokePath (hexagonPath, juce::PathStrokeType (0.09f * heightFloat, juce::PathStrokeType::curved,
                                                     juce::PathStrokeType::rounded));
}

//==============================================================================
StudioEnvButton2::StudioEnvButton2()
    : WithTooltip<VanticPngToggleButton> ("Studio Environment button", "headphones_3", "headphones_3", false)
{
}

void StudioEnvButton2::paint (juce::Graphics& g)
{
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    const auto on = getToggleState();
    // Pressed takes one slot whatever the toggle state; only the hovered and idle states split on
    // it.
    const auto slot = isDown() ? 128 : (isOver() ? (on ? 129 : 130) : (on ? 131 : 132));
    g.setColour (vanticColors->slot (slot));

    const auto& r = localBoundsFloat;
    const auto t = 0.047f * 0.8f * r.getWidth();
    // The stroke is centred on the path, so insetting by t/2 keeps it inside the bounds: for width
    // 50, t = 1.88 and the ellipse starts 0.94 in.
    g.drawEllipse (r.getX() + t / 2.0f, r.getY() + t / 2.0f, r.getWidth() - t, r.getHeight() - t, t);

    // With the last argument true, the picture's alpha is filled with the current colour, so the
    // picture takes the state colour set above.
    if (onImage.isValid())
        g.drawImage (onImage, VanticPainting::insetFace (r, 0.25f * r.getHeight()), juce::RectanglePlacement::centred, true);
}
