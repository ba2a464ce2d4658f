#pragma once

#include <gtest/gtest.h>

#include "tests/support/GuiTestSupport.h"
#include "product/PluginProcessor.h"
#include "tests/support/WrapperTypes.h"
#include "product/gui/Editor.h"
#include "framework/processor/ParameterIds.h"

#include <memory>
#include <thread>

namespace producteditortest
{
    /** Closes an editor as a plug-in wrapper does: the processor lets go of it first. */
    struct EditorCloser
    {
        void operator() (Editor* editor) const
        {
            editor->processor.editorBeingDeleted (editor);
            delete editor;
        }
    };

    using OpenEditor = std::unique_ptr<Editor, EditorCloser>;

    inline std::unique_ptr<Processor> makeProcessor (juce::AudioProcessor::WrapperType type = juce::AudioProcessor::wrapperType_VST3)
    {
        return testhelpers::makeProcessorFor<Processor> (type);
    }

    /** Opens the processor's editor as a plug-in wrapper does. */
    inline OpenEditor openEditor (Processor& p)
    {
        return OpenEditor (dynamic_cast<Editor*> (p.createEditorIfNeeded()));
    }

    /** Sets a parameter the way host automation does, from a thread other than the message
        thread, then runs the message loop until the editor's attachments have heard it. */
    inline void automate (Processor& p, const juce::String& id, float plainValue)
    {
        auto* parameter = p.apvts.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;

        std::thread host ([&] { parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue)); });
        host.join();
        guitest::drainMessages();
    }

    inline float valueOf (Processor& p, const juce::String& id)
    {
        return p.apvts.getRawParameterValue (id)->load();
    }

    /** The float rectangle of a kit widget in the editor's coordinates. */
    template <typename Widget>
    juce::Rectangle<float> boundsInEditor (const Editor& editor, const Widget& w)
    {
        const auto origin = editor.getLocalPoint (w.getParentComponent(), juce::Point<int>()).toFloat();
        return juce::Rectangle<float> ((float) w.getX() + w.offsetFloat.x, (float) w.getY() + w.offsetFloat.y,
                                       w.widthFloat, w.heightFloat)
               + origin;
    }

    /** A point given in pixels of a panel's picture, in the editor's coordinates. */
    inline juce::Point<float> pictureToEditor (const Editor& editor, const EditorSection& panel, float x, float y)
    {
        const auto area = boundsInEditor (editor, panel);
        // Each panel has its picture's proportions and draws it over its whole area.
        const auto scale = area.getHeight() / (float) panel.backgroundImage.getHeight();
        return { area.getX() + x * scale, area.getY() + y * scale };
    }

    /** The mean colour of the 3 × 3 pixels around a point. */
    inline juce::Colour meanAround (const juce::Image& image, juce::Point<float> at)
    {
        int r = 0, g = 0, b = 0;
        const auto cx = (int) std::floor (at.x), cy = (int) std::floor (at.y);

        for (int y = cy - 1; y <= cy + 1; ++y)
            for (int x = cx - 1; x <= cx + 1; ++x)
            {
                const auto c = image.getPixelAt (x, y);
                r += c.getRed();
                g += c.getGreen();
                b += c.getBlue();
            }

        return juce::Colour ((juce::uint8) (r / 9), (juce::uint8) (g / 9), (juce::uint8) (b / 9));
    }

    inline float brightness (juce::Colour c)
    {
        return ((float) c.getRed() + (float) c.getGreen() + (float) c.getBlue()) / 3.0f;
    }

    /** The brightest grey level (mean of red, green, blue) inside an area of an image. */
    inline float brightestIn (const juce::Image& image, juce::Rectangle<int> area)
    {
        float best = 0.0f;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                best = juce::jmax (best, brightness (image.getPixelAt (x, y)));

        return best;
    }

    /** A processor with its editor open at a given width. */
    struct EditorAtWidth
    {
        explicit EditorAtWidth (int width)
        {
            processor->presetManager.lastUIWidth = width;
            editor = openEditor (*processor);
        }

        juce::Image snapshot() { return guitest::snapshot (*editor); }

        std::unique_ptr<Processor> processor = makeProcessor();
        OpenEditor editor;
    };

    struct Size
    {
        int width, height;
    };

    /** The editor's default size and its smallest. */
    inline const Size bothSizes[] = { { 1250, 706 }, { 1000, 565 } };
}
