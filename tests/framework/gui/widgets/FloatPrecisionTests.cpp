/*
 * Checks the float-precision widget layer. `setBoundsFloat` must round a float rectangle outward
 * to whole pixels while keeping the fractional offset, centre and size. The slider and button
 * wrappers must route mouse events to their plain and Extra hooks in a fixed order. `Recorder`
 * logs each hook it installs as a tagged string, so a test compares the order of calls as one
 * vector. `AttachedSlider` binds a slider to a parameter host, so value checks can read both the
 * slider and the parameter. The button tests call the Component mouse handlers directly with right
 * and left presses.
 */
#include <gtest/gtest.h>

#include "tests/support/GuiTestSupport.h"
#include "framework/gui/widgets/FloatPrecision.h"

using namespace guitest;

namespace
{
    // Counts `resized()` calls, so a test can tell whether a float move that keeps the same pixel
    // bounds still triggers a layout.
    struct CountingComponent : FloatPrecisionComponent
    {
        void resized() override { ++layouts; }
        int layouts = 0;
    };

    struct Recorder
    {
        // Installs all ten callbacks. Each appends the tag plus a suffix, with + marking the Extra
        // variant, so one vector records which hooks ran and in what order. The lambdas capture
        // `this`, so the `Recorder` must outlive every event sent to the hooked manager.
        void hook (MouseEventsManager& m, const std::string& tag)
        {
            m.onRightClick = [this, tag] { calls.push_back (tag + "right"); };
            m.onMouseDown = [this, tag] { calls.push_back (tag + "down"); };
            m.onMouseUp = [this, tag] { calls.push_back (tag + "up"); };
            m.onMouseDrag = [this, tag] { calls.push_back (tag + "drag"); };
            m.onMouseDoubleClick = [this, tag] { calls.push_back (tag + "double"); };
            m.onRightClickExtra = [this, tag] { calls.push_back (tag + "right+"); };
            m.onMouseDownExtra = [this, tag] { calls.push_back (tag + "down+"); };
            m.onMouseUpExtra = [this, tag] { calls.push_back (tag + "up+"); };
            m.onMouseDragExtra = [this, tag] { calls.push_back (tag + "drag+"); };
            m.onMouseDoubleClickExtra = [this, tag] { calls.push_back (tag + "double+"); };
        }

        std::vector<std::string> calls;
    };

    /** A horizontal slider attached to the cab-mix parameter (0 to 1, default 0.5). */
    struct AttachedSlider
    {
        // Sizes the slider to 200 by 30 and shows it before attaching, so drags cross a real
        // track. The JUCE attachment then sets the slider's value from the parameter.
        AttachedSlider()
        {
            slider.setBoundsFloat (0.0f, 0.0f, 200.0f, 30.0f);
            slider.setVisible (true);
            attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (host.state, "cab-mix", slider);
        }

        // Declared first, so it is destroyed last: after the attachment and the slider that use
        // its state.
        ParameterHost host;
        FloatPrecisionHorizontalSlider slider { "mix" };
        std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    };
}

TEST (FloatPrecision, SetBoundsFloatRoundsOutwardAndKeepsTheFraction)
{
    struct Case
    {
        float x, y, w, h;
        juce::Rectangle<int> pixels;
        juce::Point<float> offset, centre;
    };

    // Each case pairs a float rectangle with the expected integer bounds, sub-pixel offset and
    // local centre. For the first case, x 10.25 floors to 10 with offset 0.25, and the right edge
    // 10.25 + 20.5 = 30.75 ceils to 31, giving width 21. Likewise y 4.5 floors to 4 and the bottom
    // 14.5 ceils to 15, giving height 11. The centre is offset plus half the size: 0.25 + 10.25 =
    // 10.5 and 0.5 + 5 = 5.5.
    const Case cases[] = {
        { 10.25f, 4.5f, 20.5f, 10.0f, { 10, 4, 21, 11 }, { 0.25f, 0.5f }, { 10.5f, 5.5f } },
        { -0.5f, 0.0f, 3.0f, 2.0f, { -1, 0, 4, 2 }, { 0.5f, 0.0f }, { 2.0f, 1.0f } },
        { 7.0f, 8.0f, 5.0f, 6.0f, { 7, 8, 5, 6 }, { 0.0f, 0.0f }, { 2.5f, 3.0f } },
        { 0.9f, 0.1f, 0.2f, 0.2f, { 0, 0, 2, 1 }, { 0.9f, 0.1f }, { 1.0f, 0.2f } },
    };

    for (const auto& c : cases)
    {
        CountingComponent widget;
        widget.setBoundsFloat (c.x, c.y, c.w, c.h);

        EXPECT_EQ (widget.getBounds(), c.pixels) << c.x << ", " << c.y;
        EXPECT_FLOAT_EQ (widget.offsetFloat.x, c.offset.x);
        EXPECT_FLOAT_EQ (widget.offsetFloat.y, c.offset.y);
        EXPECT_FLOAT_EQ (widget.localCentreFloat.x, c.centre.x);
        EXPECT_FLOAT_EQ (widget.localCentreFloat.y, c.centre.y);
        // Local float bounds start at the sub-pixel offset, not at zero, and keep the unrounded
        // size.
        EXPECT_EQ (widget.localBoundsFloat, juce::Rectangle<float> (c.offset.x, c.offset.y, c.w, c.h));
        EXPECT_FLOAT_EQ (widget.widthFloat, c.w);
        EXPECT_FLOAT_EQ (widget.heightFloat, c.h);
    }
}

TEST (FloatPrecision, AFractionalMoveKeepsThePixelsAndStillLaysOut)
{
    CountingComponent widget;
    widget.setBoundsFloat (10.25f, 4.5f, 20.5f, 10.0f);
    const auto layouts = widget.layouts;

    // The right edge 10.4 + 20.5 = 30.9 still ceils to 31, so the pixel bounds stay the same and
    // only the offset moves to 0.4. Even so, `resized()` must run once more.
    widget.setBoundsFloat (10.4f, 4.5f, 20.5f, 10.0f);

    EXPECT_EQ (widget.getBounds(), juce::Rectangle<int> (10, 4, 21, 11));
    EXPECT_NEAR (widget.offsetFloat.x, 0.4f, 1.0e-5f);
    EXPECT_EQ (widget.layouts, layouts + 1);
}

TEST (FloatPrecisionSlider, TheRightButtonNeverMovesTheSlider)
{
    AttachedSlider fixture;
    auto& slider = fixture.slider;
    Recorder recorder;
    recorder.hook (slider, "");

    // A right-button drag across most of the track must leave the value at its default 0.5. It
    // must fire only the right-click hook and its Extra variant, with no down, drag or up hooks.
    drag (slider, rightButton, { 100.0f, 15.0f }, { 190.0f, 15.0f });

    EXPECT_DOUBLE_EQ (slider.getValue(), 0.5);
    EXPECT_FLOAT_EQ (fixture.host.value ("cab-mix"), 0.5f);
    EXPECT_EQ (recorder.calls, (std::vector<std::string> { "right", "right+" }));

    // The same drag with the left button does move it.
    drag (slider, leftButton, { 100.0f, 15.0f }, { 190.0f, 15.0f });
    // Shows the drag helper does reach the value, so the unchanged value above comes from the
    // right button and not from the helper.
    EXPECT_GT (slider.getValue(), 0.9);
}

TEST (FloatPrecisionSlider, JuceRunsFirstThenThePlainThenTheExtraHook)
{
    AttachedSlider fixture;
    auto& slider = fixture.slider;
    std::vector<std::string> calls;

    // JUCE's press handler has run when the value already follows the press; its release
    // handler ends the drag gesture.
    slider.onMouseDown = [&] { calls.push_back (slider.getValue() > 0.9 ? "down after juce" : "down before juce"); };
    slider.onMouseDownExtra = [&] { calls.push_back ("down+"); };
    slider.onMouseUp = [&] { calls.push_back ("up"); };
    slider.onMouseUpExtra = [&] { calls.push_back ("up+"); };

    // Counts JUCE's drag-end notification, which its release handling sends, so the log shows
    // where that falls among the hooks.
    int dragEnds = 0;
    struct EndListener : juce::Slider::Listener
    {
        explicit EndListener (std::function<void()> f) : onEnd (std::move (f)) {}
        void sliderValueChanged (juce::Slider*) override {}
        void sliderDragEnded (juce::Slider*) override { onEnd(); }
        std::function<void()> onEnd;
    } listener ([&] { ++dragEnds; calls.push_back ("juce up"); });
    slider.addListener (&listener);

    // A press near the right end moves the value above 0.9 in JUCE's handler, which is how the
    // down hook tells whether JUCE already ran.
    click (slider, leftButton, { 195.0f, 15.0f });
    // Removed before the listener leaves scope, because the slider lives in the fixture declared
    // before it.
    slider.removeListener (&listener);

    // On both press and release, JUCE's handler runs first, then the plain hook, then the Extra
    // hook.
    EXPECT_EQ (calls, (std::vector<std::string> { "down after juce", "down+", "juce up", "up", "up+" }));
    EXPECT_EQ (dragEnds, 1);
}

TEST (FloatPrecisionSlider, DoubleClickResetsToTheDefaultOnlyWithoutTheFlag)
{
    // Runs once with the editor flag off and once with it on. Off, the double click returns 0.8 to
    // the parameter default 0.5; on, the value stays at 0.8. Both hooks fire either way.
    for (const auto opensEditor : { false, true })
    {
        AttachedSlider fixture;
        auto& slider = fixture.slider;
        slider.doubleClickOpensEditor = opensEditor;
        slider.setValue (0.8, juce::sendNotificationSync);

        Recorder recorder;
        recorder.hook (slider, "");
        slider.mouseDoubleClick (mouseEvent (slider, centreOf (slider), leftButton, 2));

        EXPECT_NEAR (slider.getValue(), opensEditor ? 0.8 : 0.5, 1.0e-6) << opensEditor;
        EXPECT_EQ (recorder.calls, (std::vector<std::string> { "double", "double+" }));
    }
}

TEST (FloatPrecisionButton, ARightClickNeitherClicksNorToggles)
{
    FloatPrecisionTextButton textButton ("text");
    FloatPrecisionToggleButton toggle ("toggle");

    for (auto* button : std::initializer_list<juce::Button*> { &textButton, &toggle })
    {
        // Bounds and visibility give `centreOf` a point inside each button.
        button->setBounds (0, 0, 40, 20);
        button->setVisible (true);
    }

    int clicks = 0, rightClicks = 0;
    textButton.onClick = [&] { ++clicks; };
    toggle.onClick = [&] { ++clicks; };
    textButton.onRightClick = [&] { ++rightClicks; };
    toggle.onRightClick = [&] { ++rightClicks; };

    for (auto* button : std::initializer_list<juce::Button*> { &textButton, &toggle })
    {
        juce::Component& component = *button;
        // Sends the right press and drag straight to the Component handlers, so the wrappers'
        // overrides are exercised. `isDown` must stay false after each.
        component.mouseDown (mouseEvent (component, centreOf (component), rightButton));
        EXPECT_FALSE (button->isDown()) << "a right press shows the button pressed";
        component.mouseDrag (mouseEvent (component, centreOf (component), rightButton));
        EXPECT_FALSE (button->isDown()) << "a right drag shows the button pressed";

        // Even a button that looks pressed is not clicked by a right release.
        button->setState (juce::Button::buttonDown);
        component.mouseUp (mouseEvent (component, centreOf (component), rightButton));
        button->setState (juce::Button::buttonNormal);
    }

    // No right release clicked, and each of the two buttons fired `onRightClick` exactly once.
    EXPECT_EQ (clicks, 0);
    EXPECT_EQ (rightClicks, 2);
    EXPECT_FALSE (toggle.getToggleState());

    // The left button clicks and toggles as JUCE does.
    click (textButton, leftButton);
    click (toggle, leftButton);
    // One left click on each button gives two clicks and turns the toggle on, with no extra right
    // clicks.
    EXPECT_EQ (clicks, 2);
    EXPECT_TRUE (toggle.getToggleState());
    EXPECT_EQ (rightClicks, 2);
}

TEST (FloatPrecisionButton, LeavingCallsOnMouseExit)
{
    FloatPrecisionToggleButton toggle ("toggle");
    int exits = 0;
    toggle.onMouseExit = [&] { ++exits; };

    // A single leave must fire `onMouseExit` once, even without a prior enter.
    leave (toggle);
    EXPECT_EQ (exits, 1);
}
