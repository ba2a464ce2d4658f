/*
 * Implements the popup base, its close button and the veil behind it. resized calls
 * placeComponents, placeVeil and placeQuitButton in that order, then rebuilds the background path,
 * so the path always follows the final bounds. paint fills that path and then calls
 * paintAdditional, so subclass drawing lies on the background and under the children. openWindow
 * and closeWindow toggle visibility and fire the callbacks, and the veil passes each press to its
 * callback.
 */
#include "framework/gui/widgets/VanticPopupWindow.h"
#include "framework/gui/style/VanticPainting.h"

QuitButton::QuitButton()
    : FloatPrecisionTextButton ("quit")
{
    setButtonText ({});
}

void QuitButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto x = offsetFloat.x, y = offsetFloat.y, w = widthFloat, h = heightFloat;

    if (down || highlighted)
    {
        // Pressed uses slot 33 and hovered slot 34, both at 80 % alpha, on a face with corners of
        // 0.2 h.
        g.setColour (vanticColors->slot (down ? 33 : 34).withAlpha (0.8f));
        g.fillRoundedRectangle (x, y, w, h, 0.2f * h);
        g.setColour (vanticColors->slot (9));
    }
    else
    {
        g.setColour (vanticColors->slot (12));
    }

    // The two diagonals run between 31 % and 69 % of each side and together form the cross at 1
    // px.
    g.drawLine (x + 0.31f * w, y + 0.31f * h, x + 0.69f * w, y + 0.69f * h, 1.0f);
    g.drawLine (x + 0.31f * w, y + 0.69f * h, x + 0.69f * w, y + 0.31f * h, 1.0f);
}

//==============================================================================
VanticPopupWindow::VanticPopupWindow()
{
    addAndMakeVisible (quitButton);
    quitButton.onClick = [this] { closeWindow(); };
}

void VanticPopupWindow::openWindow()
{
    setVisible (true);
    // Passing true to toFront also asks for keyboard focus.
    toFront (true);
    // The owner's onWindowOpen runs before the subclass's hook.
    onWindowOpen();
    onWindowOpenAdditional();
}

void VanticPopupWindow::closeWindow()
{
    setVisible (false);
    // The window is hidden before onWindowClose runs.
    onWindowClose();
}

void VanticPopupWindow::paint (juce::Graphics& g)
{
    g.setColour (vanticColors->slot (111));
    g.fillPath (backgroundPath);
    paintAdditional (g);
}

void VanticPopupWindow::resized()
{
    placeComponents();
    placeVeil();
    placeQuitButton();
    getTolveSeriesBackgroundPath();
}

void VanticPopupWindow::placeQuitButton()
{
    float side;

    if (const auto* parent = getParentComponent())
    {
        const auto pw = (float) parent->getWidth(), ph = (float) parent->getHeight();
        // For a parent of 800 × 600 the side is 0.04 × 600 = 24; for one of 600 × 800 it is 0.05 ×
        // 600 = 30.
        side = ph > pw ? 0.05f * pw : 0.04f * ph;

        if (! juce::exactlyEqual (sizeMultiplier, 1.0f))
            side *= sizeMultiplier;
    }
    else
    {
        // Without a parent the button is sized from the popup itself, and sizeMultiplier is not
        // applied.
        side = 0.06f * heightFloat;
    }

    const auto inset = 0.3f * side;
    // The button keeps 0.3 of its side from the top and right edges: for a side of 24 that is 7.2.
    quitButton.setBoundsFloat (offsetFloat.x + widthFloat - inset - side, offsetFloat.y + inset, side, side);
}

void VanticPopupWindow::getTolveSeriesBackgroundPath()
{
    const auto x = offsetFloat.x, y = offsetFloat.y, w = widthFloat, h = heightFloat;
    const auto* parent = getParentComponent();
    // For an 800 × 600 parent the cut's legs are 8; without a parent they are 2.5 % of the popup's
    // height.
    const auto c = parent != nullptr ? 0.01f * (float) juce::jmax (parent->getWidth(), parent->getHeight())
                                     : 0.025f * h;

    backgroundPath = VanticPainting::cutCornerShape ({ x, y, w, h }, c);
}

//==============================================================================
VanticBackgroundVeil::VanticBackgroundVeil() = default;

void VanticBackgroundVeil::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::black.withAlpha (opacity));

    if (roundedCorners)
        g.fillRoundedRectangle (localBoundsFloat, cornerSizeFactor * juce::jmin (widthFloat, heightFloat));
    else
        g.fillRect (localBoundsFloat);
}

void VanticBackgroundVeil::mouseDown (const juce::MouseEvent&)
{
    // Each press on the veil calls the callback, whatever button or position.
    callbackOnMouseDown();
}
