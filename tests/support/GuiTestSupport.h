#pragma once

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <functional>

#include "tests/support/ParameterHolder.h"
#include "tests/support/TestHelpers.h"

namespace guitest
{
    inline const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
    inline const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };
    inline const juce::ModifierKeys noButton {};

    /** A mouse event on the desktop's main mouse source, as a peer would deliver it. */
    inline juce::MouseEvent mouseEvent (juce::Component& target, juce::Point<float> position, juce::ModifierKeys mods,
                                        int clicks = 1, juce::Point<float> downPosition = { -1.0f, -1.0f })
    {
        const auto now = juce::Time::getCurrentTime();

        if (downPosition.x < 0.0f)
            downPosition = position;

        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, &target, &target, now, downPosition, now,
                                 clicks, position != downPosition);
    }

    inline juce::Point<float> centreOf (const juce::Component& c)
    {
        return c.getLocalBounds().toFloat().getCentre();
    }

    /** Press and release of one button at a point, as JUCE delivers a click. */
    inline void click (juce::Component& c, juce::ModifierKeys button, juce::Point<float> at)
    {
        c.mouseDown (mouseEvent (c, at, button));
        c.mouseUp (mouseEvent (c, at, button));
    }

    inline void click (juce::Component& c, juce::ModifierKeys button) { click (c, button, centreOf (c)); }

    /** A second click: press, release, then the double click JUCE sends after them. */
    inline void doubleClick (juce::Component& c)
    {
        const auto at = centreOf (c);
        click (c, leftButton, at);
        c.mouseDown (mouseEvent (c, at, leftButton, 2));
        c.mouseUp (mouseEvent (c, at, leftButton, 2));
        c.mouseDoubleClick (mouseEvent (c, at, leftButton, 2));
    }

    /** Press at from, drag to to, release there. */
    inline void drag (juce::Component& c, juce::ModifierKeys button, juce::Point<float> from, juce::Point<float> to)
    {
        c.mouseDown (mouseEvent (c, from, button));
        c.mouseDrag (mouseEvent (c, to, button, 1, from));
        c.mouseUp (mouseEvent (c, to, button, 1, from));
    }

    inline void enter (juce::Component& c) { c.mouseEnter (mouseEvent (c, centreOf (c), noButton)); }
    inline void leave (juce::Component& c) { c.mouseExit (mouseEvent (c, { -5.0f, -5.0f }, noButton)); }

    /** Runs every message already posted, in order: returns once a marker posted after them
        has run. */
    inline void drainMessages()
    {
        bool reached = false;
        juce::MessageManager::callAsync ([&reached] { reached = true; });

        while (! reached)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    /** Runs the message loop in short slices until condition holds; the cap only keeps a
        broken build from hanging (a loaded machine may take long, so only a failure waits it). */
    inline bool runUntil (const std::function<bool()>& condition, int capMilliseconds = testhelpers::eventCapMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) capMilliseconds;

        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;

            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        }

        return true;
    }

    /** Moves the display's pointer to a point of a component on the desktop (a window of its
        own or inside one), and lets the window get the move as the window system reports it.
        False when the component is not on screen or the pointer did not get there. */
    inline bool movePointerTo (juce::Component& onDesktop, juce::Point<int> local)
    {
        auto* peer = onDesktop.getPeer();

        if (peer == nullptr)
            return false;

        const auto screen = onDesktop.localPointToGlobal (local);
        juce::Desktop::setMousePosition (screen);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                peer->getComponent().getLocalPoint (nullptr, screen).toFloat(), {},
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());

        return runUntil ([&] {
            return juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt() == screen;
        });
    }

    inline juce::Image snapshot (juce::Component& c)
    {
        return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
    }

    inline juce::Colour pixel (const juce::Image& image, float x, float y)
    {
        return image.getPixelAt ((int) std::floor (x), (int) std::floor (y));
    }

    /** The most opaque pixel of an image (the first one found among equals). */
    inline juce::Colour mostOpaquePixel (const juce::Image& image)
    {
        juce::Colour best = juce::Colours::transparentBlack;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (const auto c = image.getPixelAt (x, y); c.getAlpha() > best.getAlpha())
                    best = c;

        return best;
    }

    /** Same red, green and blue within a tolerance (antialiased edges round a little). */
    inline testing::AssertionResult rgbNear (juce::Colour actual, juce::Colour expected, int tolerance = 2)
    {
        const auto near = [&] (juce::uint8 a, juce::uint8 b) { return std::abs ((int) a - (int) b) <= tolerance; };

        if (near (actual.getRed(), expected.getRed()) && near (actual.getGreen(), expected.getGreen())
            && near (actual.getBlue(), expected.getBlue()))
            return testing::AssertionSuccess();

        return testing::AssertionFailure() << actual.toDisplayString (true) << " is not " << expected.toDisplayString (true);
    }

    /** A plain, visible parent standing in for the editor, filled in one colour. */
    struct StandInEditor : juce::Component
    {
        StandInEditor (int w, int h, juce::Colour fillColour = juce::Colours::transparentBlack) : fill (fillColour)
        {
            setBounds (0, 0, w, h);
            setVisible (true);
        }

        void paint (juce::Graphics& g) override { g.fillAll (fill); }

        juce::Colour fill;
    };

    /** A processor holding only the parameters the widget tests attach to. */
    struct ParameterHost : testhelpers::ParameterHolder
    {
        ParameterHost() : ParameterHolder (createLayout()) {}

        static juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
        {
            juce::AudioProcessorValueTreeState::ParameterLayout layout;
            layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "input-gain", 1 }, "Input Gain",
                                                                     juce::NormalisableRange<float> (-12.0f, 12.0f, 0.1f), 0.0f));
            layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "cab-mix", 1 }, "Cab Mix",
                                                                     juce::NormalisableRange<float> (0.0f, 1.0f, 0.01f), 0.5f));
            return layout;
        }

        float value (const juce::String& id) const { return state.getRawParameterValue (id)->load(); }
    };
}
