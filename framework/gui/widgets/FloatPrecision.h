#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Places a widget at a rectangle with fractional coordinates.

    Layout code places every kit widget with setBoundsFloat. The component gets the smallest
    whole-pixel bounds that contain the rectangle, and the widget paints inside the exact
    float rectangle, kept here in its own coordinates. */
class FloatPrecision
{
public:
    virtual ~FloatPrecision() = default;

    /** Coordinates relative to the parent, as for juce::Component::setBounds. Calls
        resized() every time, also when the whole-pixel bounds stay the same, so a
        fractional move lays out the children again. Does nothing unless the object is also
        a juce::Component. */
    void setBoundsFloat (float x, float y, float width, float height);

    /** The float rectangle in the widget's own coordinates: x and y are the fractional
        offset, width and height the float size. */
    juce::Rectangle<float> localBoundsFloat;
    /** The fractional offset of the float origin inside the whole-pixel bounds. */
    juce::Point<float> offsetFloat;
    float widthFloat = 0.0f;
    float heightFloat = 0.0f;
    /** The centre of localBoundsFloat. */
    juce::Point<float> localCentreFloat;
};

/** The mouse hooks of the kit's sliders and editable value labels.

    The plain set belongs to the widget's owner (MIDI menus); the Extra set belongs to the
    popup value label machinery. Each Extra hook runs right after its plain twin. Hooks are
    called unchecked: replace one only with a callable function. */
class MouseEventsManager
{
public:
    std::function<void()> onRightClick = [] {};
    std::function<void()> onMouseDown = [] {};
    std::function<void()> onMouseDoubleClick = [] {};
    std::function<void()> onMouseUp = [] {};
    std::function<void()> onMouseDrag = [] {};
    std::function<void()> onMouseExit = [] {};
    std::function<void()> onMouseEnter = [] {};

    std::function<void()> onRightClickExtra = [] {};
    std::function<void()> onMouseDownExtra = [] {};
    std::function<void()> onMouseDoubleClickExtra = [] {};
    std::function<void()> onMouseUpExtra = [] {};
    std::function<void()> onMouseDragExtra = [] {};
    std::function<void()> onMouseExitExtra = [] {};
    std::function<void()> onMouseEnterExtra = [] {};

    /** Each event's plain hook, then its Extra twin. */
    void fireEnter()
    {
        onMouseEnter();
        onMouseEnterExtra();
    }
    void fireExit()
    {
        onMouseExit();
        onMouseExitExtra();
    }
    void fireDown()
    {
        onMouseDown();
        onMouseDownExtra();
    }
    void fireDrag()
    {
        onMouseDrag();
        onMouseDragExtra();
    }
    void fireUp()
    {
        onMouseUp();
        onMouseUpExtra();
    }
    void fireRightClick()
    {
        onRightClick();
        onRightClickExtra();
    }
    void fireDoubleClick()
    {
        onMouseDoubleClick();
        onMouseDoubleClickExtra();
    }
};

/** True when the event's modifiers hold the right mouse button. */
inline bool isRightButtonEvent (const juce::MouseEvent& e) noexcept
{
    return e.mods.isRightButtonDown();
}

//==============================================================================
class FloatPrecisionComponent : public juce::Component,
                                public FloatPrecision
{
public:
    FloatPrecisionComponent() = default;
    explicit FloatPrecisionComponent (const juce::String& name) : juce::Component (name) {}
};

/** A JUCE button whose right mouse button never presses, drags or clicks it: a right
    release calls onRightClick instead. onMouseExit runs whenever the pointer leaves. */
template <typename JuceButton>
class FloatPrecisionButton : public JuceButton,
                             public FloatPrecision
{
public:
    using JuceButton::JuceButton;

    std::function<void()> onRightClick = [] {};
    std::function<void()> onMouseExit = [] {};

    void mouseDown (const juce::MouseEvent& e) override
    {
        if (! isRightButtonEvent (e))
            JuceButton::mouseDown (e);
    }

    void mouseDrag (const juce::MouseEvent& e) override
    {
        if (! isRightButtonEvent (e))
            JuceButton::mouseDrag (e);
    }

    void mouseUp (const juce::MouseEvent& e) override
    {
        if (isRightButtonEvent (e))
            onRightClick();
        else
            JuceButton::mouseUp (e);
    }

    void mouseExit (const juce::MouseEvent& e) override
    {
        JuceButton::mouseExit (e);
        onMouseExit();
    }
};

/** Constructed with or without a component name (a name is also JUCE's button text). */
class FloatPrecisionTextButton : public FloatPrecisionButton<juce::TextButton>
{
public:
    using FloatPrecisionButton<juce::TextButton>::FloatPrecisionButton;
};

class FloatPrecisionToggleButton : public FloatPrecisionButton<juce::ToggleButton>
{
public:
    using FloatPrecisionButton<juce::ToggleButton>::FloatPrecisionButton;
};

class FloatPrecisionLabel : public juce::Label,
                            public FloatPrecision
{
public:
    FloatPrecisionLabel (const juce::String& name = {}, const juce::String& text = {});
};

/** The mouse routing shared by the three slider bases.

    JUCE's handler runs first, then the plain hook, then the Extra hook. The right button
    never moves the slider and never opens JUCE's slider menu: its release fires onRightClick
    and onRightClickExtra. While doubleClickOpensEditor is set, a double click skips JUCE's
    reset to the parameter default and only runs the two double-click hooks. */
class FloatPrecisionSlider : public juce::Slider,
                             public FloatPrecision,
                             public MouseEventsManager
{
public:
    FloatPrecisionSlider (const juce::String& name, SliderStyle style);

    bool doubleClickOpensEditor = false;

    /** True while the pointer is over the slider or a (non-right) button is held on it. */
    bool isHoveredOrHeld() const noexcept { return pointerInside || buttonHeld; }
    /** True while a (non-right) mouse button is held on the slider. */
    bool isHeld() const noexcept { return buttonHeld; }
    /** True while the pointer is over the slider. */
    bool isPointerInside() const noexcept { return pointerInside; }

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

private:
    void setHoverState (bool inside, bool held);

    bool pointerInside = false;
    bool buttonHeld = false;
};

class FloatPrecisionVerticalSlider : public FloatPrecisionSlider
{
public:
    explicit FloatPrecisionVerticalSlider (const juce::String& name = {})
        : FloatPrecisionSlider (name, LinearVertical) {}
};

class FloatPrecisionRotarySlider : public FloatPrecisionSlider
{
public:
    explicit FloatPrecisionRotarySlider (const juce::String& name)
        : FloatPrecisionSlider (name, RotaryVerticalDrag) {}
};

class FloatPrecisionHorizontalSlider : public FloatPrecisionSlider
{
public:
    explicit FloatPrecisionHorizontalSlider (const juce::String& name)
        : FloatPrecisionSlider (name, LinearHorizontal) {}
};

class FloatPrecisionTextEditor : public juce::TextEditor,
                                 public FloatPrecision
{
public:
    using juce::TextEditor::TextEditor;
};

class FloatPrecisionComboBox : public juce::ComboBox,
                               public FloatPrecision
{
public:
    using juce::ComboBox::ComboBox;
};

class FloatPrecisionListBox : public juce::ListBox,
                              public FloatPrecision
{
public:
    using juce::ListBox::ListBox;
};
