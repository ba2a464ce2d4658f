#pragma once

#include <gtest/gtest.h>

#include "tests/framework/gui/standalone/FakeAudioDevices.h"
#include "framework/gui/standalone/AudioDeviceSettingsPanel.h"
#include "framework/gui/standalone/VanticDeviceSelector.h"
#include "framework/gui/standalone/VanticStandaloneLookAndFeel.h"

#include <vector>

namespace devicetest
{
    /** The first and last column of an image region where some pixel is brighter than the
        background by more than 30 % of the way to white: where light text was drawn on a
        darker face. (-1, -1) without any. */
    inline std::pair<int, int> inkColumns (const juce::Image& image, juce::Rectangle<int> region, juce::Colour background)
    {
        std::pair<int, int> span { -1, -1 };
        const auto brightness = [] (juce::Colour c) { return (int) c.getRed() + c.getGreen() + c.getBlue(); };

        for (int x = region.getX(); x < region.getRight(); ++x)
            for (int y = region.getY(); y < region.getBottom(); ++y)
                if (brightness (image.getPixelAt (x, y)) > brightness (background) + (765 - brightness (background)) * 3 / 10)
                {
                    if (span.first < 0)
                        span.first = x;

                    span.second = x;
                    break;
                }

        return span;
    }

    /** Where a text lands when drawn centred, in a font, in a box of the given size: the
        columns its ink covers. */
    inline std::pair<int, int> inkOfCentredText (const juce::String& text, const juce::Font& font, int width, int height)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        {
            juce::Graphics g (image);
            g.fillAll (juce::Colours::black);
            g.setColour (juce::Colours::white);
            g.setFont (font);
            g.drawText (text, juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height),
                        juce::Justification::centred, true);
        }
        return inkColumns (image, image.getBounds(), juce::Colours::black);
    }

    /** Two ink spans alike within a pixel at each end. */
    inline testing::AssertionResult sameInk (std::pair<int, int> actual, std::pair<int, int> expected)
    {
        if (actual.first >= 0 && std::abs (actual.first - expected.first) <= 1 && std::abs (actual.second - expected.second) <= 1)
            return testing::AssertionSuccess();

        return testing::AssertionFailure() << "ink " << actual.first << ".." << actual.second << ", expected "
                                           << expected.first << ".." << expected.second;
    }

    /** The layout values a test hands to the device panel. */
    struct Layout
    {
        float rowHeight = 20.0f, labelHeight = 12.0f, labelWidth = 100.0f, gap = 10.0f, controlX = 130.0f, labelX = 20.0f;
    };

    /** A device panel on a fake device manager, inside a plain parent that draws it with the
        settings window's look, placed at fractional coordinates. Device errors are collected
        instead of being shown. */
    struct SelectorHarness
    {
        explicit SelectorHarness (juce::AudioDeviceManager& manager, int maxInputs = 2, int maxOutputs = 2,
                                  Layout l = {}, juce::Rectangle<float> bounds = { 0.5f, 40.25f, 540.0f, 440.0f })
            : layout (l), selector (manager, 0, maxInputs, 0, maxOutputs, true, true, false, false)
        {
            parent.setLookAndFeel (&lookAndFeel);
            parent.setBounds (0, 0, 600, 520);
            parent.addAndMakeVisible (selector);

            selector.onDeviceError = [this] (const juce::String& title, const juce::String& message) {
                errors.push_back ({ title, message });
            };

            selector.layoutRowHeight = layout.rowHeight;
            selector.layoutLabelHeight = layout.labelHeight;
            selector.layoutLabelWidth = layout.labelWidth;
            selector.layoutGap = layout.gap;
            selector.layoutControlX = layout.controlX;
            selector.layoutLabelX = layout.labelX;
            selector.setBoundsFloat (bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight());
        }

        ~SelectorHarness() { parent.setLookAndFeel (nullptr); }

        AudioDeviceSettingsPanel& panel()
        {
            jassert (selector.settingsPanel != nullptr);
            return *selector.settingsPanel;
        }

        struct Error
        {
            juce::String title, message;
        };

        Layout layout;
        VanticStandaloneLookAndFeel lookAndFeel;
        juce::Component parent;
        VanticDeviceSelector selector;
        std::vector<Error> errors;
    };

    /** The items of a combo box in menu order: id and text, a separator as id 0 and "---". */
    inline std::vector<std::pair<int, juce::String>> menuItems (juce::ComboBox& box)
    {
        std::vector<std::pair<int, juce::String>> items;

        for (juce::PopupMenu::MenuItemIterator it (*box.getRootMenu()); it.next();)
        {
            const auto& item = it.getItem();
            items.emplace_back (item.isSeparator ? 0 : item.itemID, item.isSeparator ? juce::String ("---") : item.text);
        }

        return items;
    }

    /** The top edge of a float-placed widget in its parent, with its fraction. */
    template <typename FloatWidget>
    float floatTop (const FloatWidget& widget)
    {
        return (float) widget.getY() + widget.offsetFloat.y;
    }
}
