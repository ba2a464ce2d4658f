#pragma once

#include "framework/gui/widgets/FloatPrecision.h"
#include "framework/gui/widgets/PopupValueLabels.h"
#include "framework/gui/widgets/VanticButtons.h"

/** A widget drawn from pictures its panel owns: the panel decodes each picture once and
    hands the widgets pointers to it, so several widgets share one image. The pointers stay
    valid for the panel's life; a widget never frees them. Until its pictures arrive a
    widget draws nothing and its asset size stays 1 × 1. Message thread only. */
class SharedImageAsset : public ImageAsset
{
public:
    /** Takes one shared picture. */
    virtual void getSharedAsset (juce::Image* image) = 0;
    /** Takes two shared pictures; nothing here. */
    virtual void getSharedAssets (juce::Image*, juce::Image*) {}
    /** Takes three shared pictures; nothing here. */
    virtual void getSharedAssets (juce::Image*, juce::Image*, juce::Image*) {}
};

/** A two-position switch from one picture: the released or off position in its upper half,
    the pressed or on position in its lower half. It shows the toggle state, or, when it
    follows the mouse button (a foot switch), whether it is pressed right now. A disabled
    switch shows the upper half. The asset size is one half of the picture. */
class VanticSharedPngToggleOneAssetButton : public FloatPrecisionToggleButton,
                                            public SharedImageAsset
{
public:
    VanticSharedPngToggleOneAssetButton (const juce::String& name, bool followsMouseDown);

    void getSharedAsset (juce::Image* image) override;
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    void enablementChanged() override;

    /** Cuts the half again when the state it shows has changed since the last cut. */
    void refreshCurrentImage();
    /** Cuts the half for the state now shown. */
    void setCurrentImage();

    /** Whether the lower half is the one shown now. */
    bool showsLowerHalf() const noexcept { return lowerHalfShown; }

    bool lastToggleState = false;
    bool followsMouseDown;
    bool lastMouseDown = false;
    juce::Image* sharedImage = nullptr;
    juce::Image currentImage;

private:
    bool lowerHalfShown = false;
};

/** A switch picture drawn in one state only: while the state differs from inverted (on for
    a plain switch, off for an inverted one). The state is the toggle state, or whether it is
    pressed right now when it follows the mouse button. The asset size is the picture's. */
class VanticSharedPngOnlyOnToggleButton : public FloatPrecisionToggleButton,
                                          public SharedImageAsset
{
public:
    VanticSharedPngOnlyOnToggleButton (const juce::String& name, bool followsMouseDown, bool inverted);

    void getSharedAsset (juce::Image* image) override;
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    /** Whether the picture is drawn in the current state. */
    bool showsPicture() const;

    /** Drawn over the picture while the switch is disabled; nothing here. */
    virtual void paintWhenDisabled (juce::Graphics&) {}

    bool followsMouseDown;
    bool inverted;
    juce::Image* sharedImage = nullptr;
};

/** A knob drawn from a film strip: numFrames frames stacked from the minimum at the top to
    the maximum at the bottom, each one asset height tall. The asset size is one frame; an
    owner that hands over a strip also sets it. */
class VanticSharedPngRotarySlider : public FloatPrecisionRotarySlider,
                                    public SharedImageAsset
{
public:
    explicit VanticSharedPngRotarySlider (const juce::String& name);

    /** Takes the strip and cuts the frame for the current value. */
    void getSharedAsset (juce::Image* image) override;
    /** Cuts the frame for the current value. */
    void valueChanged() override;
    void paint (juce::Graphics&) override;

    /** Drawn over the frame while the knob is disabled; nothing here. */
    virtual void paintWhenDisabled (juce::Graphics&) {}

    /** The frame a value shows: the range split into numFrames equal steps, the maximum
        showing the last frame. */
    static int frameFor (double value, double minimum, double maximum, int numFrames);

    /** The frame now cut (0 until a strip arrives). */
    int getCurrentFrameIndex() const noexcept { return currentFrameIndex; }

    int numFrames = 101;
    juce::Image* stripImage = nullptr;
    juce::Image currentFrame;

private:
    int currentFrameIndex = 0;
};

/** The amp's knob: a skirt and a marker that turn with the value over a cap that does not.
    The three pictures have one size (the asset size) and share their centre. 306 degrees of
    travel, upright at mid-range. The value label opens above it; a double click types a
    value. */
class MorvaldenKnob : public VanticSharedPngRotarySlider,
                      public EditablePopupLabelManager
{
public:
    explicit MorvaldenKnob (const juce::String& name);

    /** Takes the skirt (bottom), the cap and the marker. */
    void getSharedAssets (juce::Image* bottom, juce::Image* cap, juce::Image* marker) override;
    using VanticSharedPngRotarySlider::getSharedAssets;
    void paint (juce::Graphics&) override;

    /** The turn in radians for a value: −153° at the minimum, +153° at the maximum,
        clockwise positive, from the value at single precision. */
    static float angleFor (double value, double minimum, double maximum);

    juce::Image* capImage = nullptr;
    juce::Image* markerImage = nullptr;
};

/** The power amp's film-strip knob with its value label and typed entry. */
class Knob : public VanticSharedPngRotarySlider,
             public EditablePopupLabelManager
{
public:
    explicit Knob (const juce::String& name);
};

/** A lamp picture shown only while lit; its owner sets isOn and repaints it. */
class SharedPngOnlyOnLed : public FloatPrecisionComponent,
                           public SharedImageAsset
{
public:
    explicit SharedPngOnlyOnLed (const juce::String& name);

    void getSharedAsset (juce::Image* image) override;
    void paint (juce::Graphics&) override;

    juce::Image* sharedImage = nullptr;
    bool isOn = false;
};
