/*
 * Widgets that paint from pictures their panel owns and lends by pointer. Each widget takes its
 * pointer through getSharedAsset and draws nothing until a valid picture is there. The two-half
 * switch caches the cut half for its shown state and refreshes it when painted. The only-on switch
 * and the lamp decide at each paint whether to draw the whole picture. The film-strip knob cuts a
 * frame whenever its value changes, and the amp knob turns two pictures around a fixed cap.
 */
#include "product/gui/SharedImageWidgets.h"

#include <cmath>

namespace
{
    void drawCentred (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area)
    {
        // A centred placement scales the picture to fit the area, keeping its aspect ratio, and
        // centres it.
        g.drawImage (image, area, juce::RectanglePlacement::centred);
    }
}

//==============================================================================
VanticSharedPngToggleOneAssetButton::VanticSharedPngToggleOneAssetButton (const juce::String& name, bool followsMouse)
    : FloatPrecisionToggleButton (name),
      followsMouseDown (followsMouse)
{
}

void VanticSharedPngToggleOneAssetButton::getSharedAsset (juce::Image* image)
{
    sharedImage = image;

    if (image != nullptr)
    {
        assetWidth = image->getWidth();
        // The asset is one half of the picture: a 100 × 80 picture gives 100 × 40.
        assetHeight = image->getHeight() / 2;
    }

    setCurrentImage();
}

void VanticSharedPngToggleOneAssetButton::refreshCurrentImage()
{
    // The press is the button's own: held on it, the pointer over it (dragging off shows the
    // released half again, as releasing there does not click).
    const auto pressed = isDown();

    // For a switch that follows the mouse, a changed press recuts at once. The toggle check below
    // matters only for the other kind, since setCurrentImage ignores lastToggleState for a
    // mouse-following switch.
    if (followsMouseDown && pressed != lastMouseDown)
    {
        lastMouseDown = pressed;
        setCurrentImage();
        return;
    }

    if (getToggleState() != lastToggleState)
    {
        lastToggleState = getToggleState();
        setCurrentImage();
    }
}

void VanticSharedPngToggleOneAssetButton::setCurrentImage()
{
    const auto shownOn = followsMouseDown ? lastMouseDown : lastToggleState;
    // A disabled switch always shows the upper half. The flag is set even when there is no picture
    // to cut.
    lowerHalfShown = shownOn && isEnabled();

    if (sharedImage == nullptr || ! sharedImage->isValid())
    {
        currentImage = {};
        return;
    }

    // With an odd height, the last row belongs to neither half: 81 rows give halves of rows 0–39
    // and 40–79.
    const auto half = sharedImage->getHeight() / 2;
    currentImage = sharedImage->getClippedImage ({ 0, lowerHalfShown ? half : 0, sharedImage->getWidth(), half });
}

void VanticSharedPngToggleOneAssetButton::enablementChanged()
{
    // Enablement decides which half is shown, so the cut is redone here rather than waiting for a
    // state change.
    setCurrentImage();
    repaint();
}

void VanticSharedPngToggleOneAssetButton::paintButton (juce::Graphics& g, bool, bool)
{
    if (sharedImage == nullptr)
        return;

    // Because state changes are picked up at paint time, a toggle or press shows at the next
    // repaint.
    refreshCurrentImage();

    if (currentImage.isValid())
        drawCentred (g, currentImage, localBoundsFloat);
}

//==============================================================================
VanticSharedPngOnlyOnToggleButton::VanticSharedPngOnlyOnToggleButton (const juce::String& name, bool followsMouse,
                                                                      bool invertedState)
    : FloatPrecisionToggleButton (name),
      followsMouseDown (followsMouse),
      inverted (invertedState)
{
}

void VanticSharedPngOnlyOnToggleButton::getSharedAsset (juce::Image* image)
{
    sharedImage = image;

    if (image != nullptr)
    {
        assetWidth = image->getWidth();
        assetHeight = image->getHeight();
    }
}

bool VanticSharedPngOnlyOnToggleButton::showsPicture() const
{
    const auto state = followsMouseDown ? isDown() : getToggleState();
    // An inverted switch draws while its state is off: for an inverted switch that is off, false
    // != true holds, so the picture is drawn.
    return state != inverted;
}

void VanticSharedPngOnlyOnToggleButton::paintButton (juce::Graphics& g, bool, bool)
{
    if (sharedImage == nullptr)
        return;

    if (showsPicture() && sharedImage->isValid())
        drawCentred (g, *sharedImage, localBoundsFloat);

    // The disabled overlay is painted even when the picture itself is hidden.
    if (! isEnabled())
        paintWhenDisabled (g);
}

//==============================================================================
VanticSharedPngRotarySlider::VanticSharedPngRotarySlider (const juce::String& name)
    : FloatPrecisionRotarySlider (name)
{
}

int VanticSharedPngRotarySlider::frameFor (double value, double minimum, double maximum, int frames)
{
    const auto step = (maximum - minimum) / (double) frames;

    // An empty, reversed or non-numeric range gives no positive step, so frame 0 is shown.
    if (! (step > 0.0))
        return 0;

    // With a range of 0 to 1 over 101 frames, 0.5 gives 50.5, so frame 50. The maximum gives 101,
    // clamped to 100, and values below the minimum clamp to 0.
    const auto frame = (int) std::trunc ((value - minimum) / step);
    return juce::jlimit (0, frames - 1, frame);
}

void VanticSharedPngRotarySlider::getSharedAsset (juce::Image* image)
{
    stripImage = image;
    // The asset size is left as the owner set it, and the frame is cut with it at once.
    valueChanged();
}

void VanticSharedPngRotarySlider::valueChanged()
{
    if (stripImage == nullptr || ! stripImage->isValid())
        return;

    currentFrameIndex = frameFor (getValue(), getMinimum(), getMaximum(), numFrames);
    const auto top = currentFrameIndex * assetHeight;
    currentFrame = stripImage->getClippedImage ({ 0, top, assetWidth, assetHeight });
}

void VanticSharedPngRotarySlider::paint (juce::Graphics& g)
{
    if (currentFrame.isValid())
        g.drawImage (currentFrame, localBoundsFloat, juce::RectanglePlacement::stretchToFit);

    if (! isEnabled())
        paintWhenDisabled (g);
}

//==============================================================================
MorvaldenKnob::MorvaldenKnob (const juce::String& name)
    : VanticSharedPngRotarySlider (name)
{
}

void MorvaldenKnob::getSharedAssets (juce::Image* bottom, juce::Image* cap, juce::Image* marker)
{
    stripImage = bottom;
    capImage = cap;
    markerImage = marker;

    if (bottom != nullptr)
    {
        assetWidth = bottom->getWidth();
        assetHeight = bottom->getHeight();
    }

    valueChanged();
}

float MorvaldenKnob::angleFor (double value, double minimum, double maximum)
{
    const auto range = (float) maximum - (float) minimum;
    const auto p = range > 0.0f ? ((float) value - (float) minimum) / range : 0.0f;
    // Mid-range gives 0.5 × 5.340708 − 2.670354 = 0, which is upright. An empty range reads as the
    // minimum, −153°.
    return p * 5.340708f - 2.670354f;
}

void MorvaldenKnob::paint (juce::Graphics& g)
{
    if (stripImage == nullptr || capImage == nullptr || markerImage == nullptr)
        return;

    if (! stripImage->isValid() || ! capImage->isValid() || ! markerImage->isValid())
        return;

    // fitted is where the skirt lands when scaled to fit centred; its centre is the pivot of the
    // turn.
    const auto fitted = juce::RectanglePlacement (juce::RectanglePlacement::centred)
                            .appliedTo (stripImage->getBounds().toFloat(), localBoundsFloat);
    const auto turn = juce::RectanglePlacement (juce::RectanglePlacement::centred)
                          .getTransformToFit (stripImage->getBounds().toFloat(), localBoundsFloat)
                          .rotated (angleFor (getValue(), getMinimum(), getMaximum()), fitted.getCentreX(),
                                    fitted.getCentreY());

    // The skirt is drawn first, then the unturned cap, then the marker with the same turn, so the
    // marker stays above the cap.
    g.drawImageTransformed (*stripImage, turn);
    drawCentred (g, *capImage, localBoundsFloat);
    g.drawImageTransformed (*markerImage, turn);
}

//==============================================================================
Knob::Knob (const juce::String& name)
    : VanticSharedPngRotarySlider (name)
{
}

//==============================================================================
SharedPngOnlyOnLed::SharedPngOnlyOnLed (const juce::String& name)
    : FloatPrecisionComponent (name)
{
    // Clicks pass through the lamp to whatever lies under it.
    setInterceptsMouseClicks (false, false);
}

void SharedPngOnlyOnLed::getSharedAsset (juce::Image* image)
{
    sharedImage = image;

    if (image != nullptr)
    {
        assetWidth = image->getWidth();
        assetHeight = image->getHeight();
    }
}

void SharedPngOnlyOnLed::paint (juce::Graphics& g)
{
    if (sharedImage != nullptr && isOn && sharedImage->isValid())
        drawCentred (g, *sharedImage, localBoundsFloat);
}
