#pragma once

#include "framework/state/StateAndPresetManager.h"

/** Holder for built-in preset data shared by every manager and preset bar of the process.
    This product embeds no presets, so it holds nothing. */
struct PluginPresets
{
};

/** The product's state manager: leaves the input-side parameters ("mono-input",
    "gate-threshold", "input-gain", "input-transpose") out of preset files and preset loads,
    opens the editor 1250 wide, and offers the processor two state hooks. */
class PluginStateAndPresetManager : public StateAndPresetManager
{
public:
    PluginStateAndPresetManager (juce::AudioProcessor& processor, juce::AudioProcessorValueTreeState& parameterTree,
                                 juce::StringArray markingIds, juce::UndoManager& undo);

    void addStockPresetArrays() override {}
    void loadDefaultPreset() override {}
    bool loadStockPreset (const juce::String& name) override { return loadStockPresetFromBinary (name); }
    void saveStateAdditional (std::unique_ptr<juce::XmlElement>& xml) override { saveStateSpecific (xml); }
    void loadStateAdditional (std::unique_ptr<juce::XmlElement>& xml) override { loadStateSpecific (xml); }

    std::function<void (std::unique_ptr<juce::XmlElement>&)> saveStateSpecific = [] (auto&) {};
    std::function<void (std::unique_ptr<juce::XmlElement>&)> loadStateSpecific = [] (auto&) {};

    juce::SharedResourcePointer<PluginPresets> pluginPresets;

    // The editor's size limits (its aspect ratio is 0.565).
    static constexpr int defaultWidth = 1250;
    static constexpr int minWidth = 1000, minHeight = 565, maxWidth = 4000, maxHeight = 2260;
};
