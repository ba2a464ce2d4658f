/*
 * Declares the plug-in's parameter layout factory, the list of ids a preset covers, and the
 * helpers that append one float, int or bool parameter to a list. ParameterList owns each
 * parameter until createParameterLayout moves the whole list into the layout.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "framework/processor/ParameterIds.h"

/** The host parameters of the plug-in, declared in one place. */
namespace PluginParameters
{
    using ParameterList = std::vector<std::unique_ptr<juce::RangedAudioParameter>>;

    /* Each call builds new parameter objects, in the same fixed order every time. */
    juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    /** The ids whose changes mark the current preset as modified. */
    juce::StringArray getPresetManagerParameters();

    /* Each add function appends to the end of the list; none checks whether the id is already
       present. */
    void addAndConnectFloatParameter (ParameterList& params, juce::String id, juce::String displayName, int version,
                                      juce::NormalisableRange<float> range, float defaultValue);
    void addAndConnectFloatParameter (ParameterList& params, ParameterDescription description, int version,
                                      juce::NormalisableRange<float> range, float defaultValue);
    /* One string supplies both the id, lowercased, and the host name, with '-' replaced by spaces. */
    void addAndConnectIntParameter (ParameterList& params, juce::String idAndName, int version,
                                    int minValue, int maxValue, int defaultValue);
    void addAndConnectBoolParameter (ParameterList& params, juce::String id, juce::String displayName, int version,
                                     bool defaultValue);
}
