#pragma once

#include "framework/gui/widgets/FloatPrecision.h"
#include "framework/gui/style/VanticColors.h"
#include "framework/gui/style/VanticFonts.h"

class VanticTooltipPopup;

/** The delayed tooltip of a button: mixed into the button, it shows tooltipPopup once the
    pointer has stayed over the button for tooltipDelayMs, and again every tooltipDelayMs
    until stopped. The popup registers itself here when it is built for the button. */
class TooltipConnection : public juce::Timer
{
public:
    static constexpr int tooltipDelayMs = 1000;

    ~TooltipConnection() override { stopTimer(); }

    void timerCallback() override;

    /** Pointer entered: show the tooltip after the delay. */
    void startTooltipTimer() { startTimer (tooltipDelayMs); }

    /** Pointer left or pressed: cancel the delay and hide the tooltip. */
    void hideTooltip();

    VanticTooltipPopup* tooltipPopup = nullptr;
};

/** Adds the tooltip rules to a kit button: entering arms the tooltip; leaving and any press,
    of any mouse button, hide it. The mouse routing of the base stays as it is. */
template <typename ButtonBase>
class WithTooltip : public ButtonBase,
                    public TooltipConnection
{
public:
    using ButtonBase::ButtonBase;

    void mouseEnter (const juce::MouseEvent& e) override
    {
        ButtonBase::mouseEnter (e);
        startTooltipTimer();
    }

    void mouseExit (const juce::MouseEvent& e) override
    {
        ButtonBase::mouseExit (e);
        hideTooltip();
    }

    void mouseDown (const juce::MouseEvent& e) override
    {
        ButtonBase::mouseDown (e);
        hideTooltip();
    }
};

/** A small caption box shown beside a tool-bar button. It does not own or place itself: the
    editor adds it as a hidden child and gives it its bounds. Transparent to the mouse. */
class VanticTooltipPopup : public FloatPrecisionComponent
{
public:
    /** Registers itself with the attached component when that is a TooltipConnection. */
    VanticTooltipPopup (const juce::String& name, const juce::String& caption, juce::Component& attachedComponent);
    explicit VanticTooltipPopup (const juce::String& name);

    void paint (juce::Graphics&) override;
    virtual void paintText (juce::Graphics&);

    juce::SharedResourcePointer<VanticFonts> vanticFonts;
    juce::SharedResourcePointer<VanticColors> vanticColors;
    juce::String caption;
};
