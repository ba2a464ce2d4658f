#pragma once

#include "framework/gui/widgets/FloatPrecision.h"
#include "framework/gui/style/VanticColors.h"
#include "framework/gui/style/VanticFonts.h"
#include "framework/gui/widgets/VanticTooltips.h"

/** A tool-bar button drawn as its icon picture "icon_" + name, used as a mask in the state
    colour (123 disabled, 9 pressed, 10 hovered, 12 otherwise). */
class VanticTolveTopIconButton : public WithTooltip<FloatPrecisionTextButton>
{
public:
    explicit VanticTolveTopIconButton (const juce::String& name);

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    juce::Image icon;
    juce::SharedResourcePointer<VanticColors> vanticColors;
};

/** The icon button as a toggle: on counts as pressed. */
class VanticTolveTopToggleIconButton : public WithTooltip<FloatPrecisionToggleButton>
{
public:
    explicit VanticTolveTopToggleIconButton (const juce::String& name);

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    juce::Image icon;
    juce::SharedResourcePointer<VanticColors> vanticColors;
};

/** The mono/stereo toggle: one circle while on (mono), two overlapping circles while off. */
class VanticTolveTopMonoStereoIconButton : public WithTooltip<FloatPrecisionToggleButton>
{
public:
    explicit VanticTolveTopMonoStereoIconButton (const juce::String& name);

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    juce::SharedResourcePointer<VanticColors> vanticColors;
};

/** A tool-bar text button: its text in Montserrat Regular at 0.55 h, in the state colour. */
class VanticTolveTopButton : public FloatPrecisionTextButton
{
public:
    VanticTolveTopButton (const juce::String& name, const juce::String& text);

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    /** Draws the text; colour and font are set. */
    virtual void paintText (juce::Graphics&);

    juce::SharedResourcePointer<VanticColors> vanticColors;
    juce::SharedResourcePointer<VanticFonts> vanticFonts;
};

class VanticTolveTooltipButton : public WithTooltip<VanticTolveTopButton>
{
public:
    VanticTolveTooltipButton (const juce::String& name, const juce::String& text);
};

/** A plain text button of the popups: draws its component name, on a grey face while the
    pointer is over it or it is pressed. */
class VanticMinimalButton : public FloatPrecisionTextButton
{
public:
    explicit VanticMinimalButton (const juce::String& name);

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    juce::SharedResourcePointer<VanticColors> vanticColors;
    juce::SharedResourcePointer<VanticFonts> vanticFonts;
};

/** A text link: Lato Light at 0.6 h, underlined and white while hovered or pressed. With a
    justification other than centred it keeps 0.4 h free at each side. */
class VanticHyperLinkButton : public FloatPrecisionTextButton
{
public:
    VanticHyperLinkButton (const juce::String& name, const juce::String& linkText);
    explicit VanticHyperLinkButton (const juce::String& name);

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    /** Sets linkText and repaints. */
    void setLinkText (const juce::String& text);

    juce::String linkText;
    juce::SharedResourcePointer<VanticColors> vanticColors;
    juce::SharedResourcePointer<VanticFonts> vanticFonts;
    juce::Justification linkJustification { juce::Justification::centred };
};

/** A toggle with the shared palette and fonts; JUCE's look draws it unless a subclass
    paints. */
class VanticBaseToggleButton : public FloatPrecisionToggleButton
{
public:
    explicit VanticBaseToggleButton (const juce::String& name);

    juce::SharedResourcePointer<VanticFonts> vanticFonts;
    juce::SharedResourcePointer<VanticColors> vanticColors;
};

/** A widget drawn from a picture: the natural size of one picture, 1 × 1 until one is
    known. */
class ImageAsset
{
public:
    virtual ~ImageAsset() = default;

    virtual void getAsset() {}

    int assetWidth = 1;
    int assetHeight = 1;
};

/** A toggle drawn from two pictures. A momentary one shows the on picture only while the
    mouse button is held on it; otherwise the toggle state chooses. */
class VanticPngToggleButton : public FloatPrecisionToggleButton,
                              public ImageAsset
{
public:
    VanticPngToggleButton (const juce::String& name, const juce::String& offImageName,
                           const juce::String& onImageName, bool momentary);

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    /** Drawn over the picture while the button is disabled; nothing here. */
    virtual void paintWhenDisabled (juce::Graphics&) {}

    bool momentary;
    juce::Image onImage;
    juce::Image offImage;
};
