#pragma once

#include "tests/support/GuiTestSupport.h"
#include "tests/framework/state/StateTestSupport.h"
#include "framework/gui/presets/PresetManagerComponent.h"
#include "framework/gui/widgets/VanticPopupWindow.h"

#include <functional>

namespace presettest
{
    /** Runs the message loop until everything posted so far, and everything that posts in
        turn (asynchronous list notifications, the state manager's deliveries to the bar), has
        run. */
    inline void settle()
    {
        for (int round = 0; round < 6; ++round)
            guitest::drainMessages();
    }

    using guitest::runUntil;

    /** The parameter tree writes parameter changes into its state, and so into the undo
        history, on a timer of its own; copying the state does the same at once. */
    inline void flushParametersToUndoHistory (Processor& p)
    {
        p.apvts.copyState();
    }

    /** A preset file as a user or another program could have left it: the given values, the
        input-side parameters included. */
    inline void writePresetFile (const juce::String& name, const std::map<juce::String, float>& values)
    {
        const auto block = statetest::presetFileData (name, values);
        ASSERT_TRUE (statetest::presetFolder().getChildFile (name + ".xml").replaceWithData (block.getData(), block.getSize()));
    }

    inline juce::Colour slotColour (int slot)
    {
        juce::SharedResourcePointer<VanticColors> colours;
        return colours->slot (slot);
    }

    /** The brightest opaque pixel, by its red channel (the palette is grey). */
    inline juce::Colour brightestPixel (const juce::Image& image)
    {
        juce::Colour best = juce::Colours::black;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (const auto c = image.getPixelAt (x, y); c.getAlpha() == 255 && c.getRed() > best.getRed())
                    best = c;

        return best;
    }

    /** Values of three presets that differ from each other and from the defaults. */
    inline std::map<juce::String, float> presetValues (int which)
    {
        const auto f = (float) which;
        return { { "output-gain", -3.0f - f }, { "cab-mix", 0.1f + 0.2f * f }, { "morvalden-gain", 2.0f + f }, { "power-amp-presence", 1.0f + f }, { "input-gain", 6.0f + f }, { "gate-threshold", -50.0f - f }, { "input-transpose", 2.0f + f }, { "mono-input", 0.0f } };
    }

    /** Preset files "A", "B" and "C" with presetValues (0), (1) and (2). */
    inline void writePresetsAToC()
    {
        for (int i = 0; i < 3; ++i)
            writePresetFile (juce::String::charToString ((juce::juce_wchar) ('A' + i)), presetValues (i));
    }

    /** Stands in for the plug-in editor: a plug-in editor component holding the preset bar
        and the veil, wired as the framework editor wires them. Popup menus of the bar open
        inside it. */
    struct TestEditor : juce::AudioProcessorEditor
    {
        explicit TestEditor (Processor& p, int width = 1250, int height = 706)
            : juce::AudioProcessorEditor (p), pluginProcessor (p)
        {
            setSize (width, height);
            setVisible (true);
        }

        /** Creates the bar as the editor does; its veil lies above the bar and below the popups. */
        void openBar()
        {
            bar = std::make_unique<PluginPresetManagerComponent> (*this, &pluginProcessor.presetManager, true);

            bar->onSavePopupOpen = [this] { ++opened; veil.setVisible (true); };
            bar->onDeletePopupOpen = [this] { ++opened; veil.setVisible (true); };
            bar->onSavePopupClose = [this] { ++closed; veil.setVisible (false); };
            bar->onDeletePopupClose = [this] { ++closed; veil.setVisible (false); };
            bar->uiUpdateOnChange = [this] { ++uiUpdates; };

            addAndMakeVisible (*bar);
            bar->addButtonTooltips();
            addChildComponent (veil);
            veil.callbackOnMouseDown = [this] { onVeilClicked(); };
            resized();
        }

        /** The editor's veil click, as far as the preset bar is concerned. */
        void onVeilClicked()
        {
            if (bar->savePopupOpen)
            {
                veil.setVisible (false);
                bar->closeSavePopup();
            }

            if (bar->deletePopupOpen)
            {
                veil.setVisible (false);
                bar->closeDeletePopup();
            }
        }

        void resized() override
        {
            const auto w = (float) getWidth(), h = (float) getHeight();
            veil.setBoundsFloat (0.0f, 0.0f, w, h);

            if (bar != nullptr)
                bar->setBoundsFloat (0.5f * w - 0.15f * w, 0.017f * h, 0.3f * w, 0.029f * h);
        }

        /** Child components of a type, in z-order. */
        template <typename Type>
        int countChildren() const
        {
            int n = 0;

            for (auto* child : getChildren())
                n += dynamic_cast<Type*> (child) != nullptr ? 1 : 0;

            return n;
        }

        /** True while a popup menu window is open inside the editor. */
        bool hasMenuWindow() const
        {
            for (auto* child : getChildren())
                if (child->getName() == "menu" && child->isVisible())
                    return true;

            return false;
        }

        Processor& pluginProcessor;
        VanticBackgroundVeil veil;
        int opened = 0, closed = 0, uiUpdates = 0;
        std::unique_ptr<PluginPresetManagerComponent> bar;
    };

    /** Types text into a field key by key, as a keyboard does. */
    inline void typeInto (juce::TextEditor& field, const juce::String& text)
    {
        for (auto c : text)
            field.keyPressed (juce::KeyPress ((int) c, juce::ModifierKeys(), c));
    }

    /** Selects everything in a field and deletes it with the keyboard. */
    inline void clearByKeyboard (juce::TextEditor& field)
    {
        field.keyPressed (juce::KeyPress ('a', juce::ModifierKeys::commandModifier, 0));
        field.keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey));
    }

    inline void pressReturn (juce::TextEditor& field)
    {
        field.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    }
}
