#pragma once

#include "framework/gui/widgets/FloatPrecision.h"
#include "framework/gui/style/VanticColors.h"
#include "framework/gui/style/VanticFonts.h"

#include <functional>

/** The close button of a popup: a thin cross, grey at rest and white on a grey face while
    hovered or pressed. */
class QuitButton : public FloatPrecisionTextButton
{
public:
    QuitButton();

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    juce::SharedResourcePointer<VanticColors> vanticColors;
    juce::SharedResourcePointer<VanticFonts> vanticFonts;
};

/** Base of the editor's dialogs, which are components inside the editor shown over the veil.

    Draws the popup background (palette slot 111, the bottom-right corner cut at 45°) and
    carries the close button in the top-right corner. Both size themselves from the parent:
    the cut's legs are 0.01 of the parent's larger side, the close button 0.04 of a landscape
    parent's height (0.05 of a portrait parent's width).

    Opening: openWindow() (visible, to front, onWindowOpen, onWindowOpenAdditional).
    Closing: closeWindow() (hidden, onWindowClose); the close button does exactly this. */
class VanticPopupWindow : public FloatPrecisionComponent
{
public:
    VanticPopupWindow();

    /** The opening protocol. */
    void openWindow();
    /** The closing protocol. */
    void closeWindow();

    /** Build hook for subclasses that need one; called from their own constructors. */
    virtual void addComponents() {}
    /** First step of resized. */
    virtual void placeComponents() {}
    /** Second step of resized, for a popup with an inner veil. */
    virtual void placeVeil() {}
    /** Last step of opening. */
    virtual void onWindowOpenAdditional() {}
    /** Drawn above the background and below the children. */
    virtual void paintAdditional (juce::Graphics&) {}
    /** Third step of resized. */
    virtual void placeQuitButton();

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Rebuilds backgroundPath from the float bounds and the parent's size. */
    void getTolveSeriesBackgroundPath();

    std::function<void()> onWindowClose = [] {};
    std::function<void()> onWindowOpen = [] {};
    juce::Path backgroundPath;
    QuitButton quitButton;
    juce::SharedResourcePointer<VanticFonts> vanticFonts;
    juce::SharedResourcePointer<VanticColors> vanticColors;
    /** Extra factor on the close button's size (applied only inside a parent). */
    float sizeMultiplier = 1.0f;
};

/** The translucent black layer over the editor while a popup is open. Every press on it goes
    to callbackOnMouseDown and to nothing below it. */
class VanticBackgroundVeil : public FloatPrecisionComponent
{
public:
    VanticBackgroundVeil();

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

    std::function<void()> callbackOnMouseDown = [] {};
    bool roundedCorners = false;
    /** Corner size as a fraction of the smaller side, when roundedCorners is set. */
    float cornerSizeFactor = 0.0f;
    float opacity = 0.7f;
};
