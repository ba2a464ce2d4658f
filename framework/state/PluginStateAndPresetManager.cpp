/*
 * Sets up the product's state manager. Three input-side parameters are left out of both preset
 * saving and preset loading; then the presets are gathered and the editor's size limits and
 * default width applied.
 */
#include "framework/state/PluginStateAndPresetManager.h"

#include "framework/processor/ParameterIds.h"

PluginStateAndPresetManager::PluginStateAndPresetManager (juce::AudioProcessor& processor,
                                                          juce::AudioProcessorValueTreeState& parameterTree,
                                                          juce::StringArray markingIds, juce::UndoManager& undo)
    : StateAndPresetManager (processor, parameterTree, markingIds, undo)
{
    for (const auto& id : { GATE_THRESHOLD_ID, INPUT_GAIN_ID, INPUT_TRANSPOSE_ID })
    {
        presetSaveExcludedIds.add (id);
        presetLoadExcludedIds.add (id);
    }

    addAllPresets();
    setUISizeLimits (minWidth, minHeight, maxWidth, maxHeight);
    setDefaultUIWidth (defaultWidth);
}
