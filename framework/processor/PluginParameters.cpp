/*
 * Builds the plug-in's parameter layout and names the ids a preset covers. Each add function
 * creates one JUCE parameter of its type, with the id at the given version and a host name made by
 * replacing '-' with spaces, and appends it to a list of owning pointers. createParameterLayout
 * fills that list in a fixed order and then moves every pointer into the layout. The studio switch
 * is added only in the stand-alone wrapper, so the parameter set differs between wrappers.
 */
#include "framework/processor/PluginParameters.h"

namespace PluginParameters
{
    namespace
    {
        // Example: "Power-Amp:-Presence" becomes "Power Amp: Presence"; a name without '-' passes
        // unchanged.
        juce::String hostName (const juce::String& displayName) { return displayName.replace ("-", " "); }
    }

    // The version goes into the ParameterID the host keys on; the range carries the minimum,
    // maximum and step.
    void addAndConnectFloatParameter (ParameterList& params, juce::String id, juce::String displayName, int version,
                                      juce::NormalisableRange<float> range, float defaultValue)
    {
        params.push_back (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, version },
                                                                       hostName (displayName), range, defaultValue));
    }

    // Takes the id and the name from one description and forwards them to the overload above.
    void addAndConnectFloatParameter (ParameterList& params, ParameterDescription description, int version,
                                      juce::NormalisableRange<float> range, float defaultValue)
    {
        addAndConnectFloatParameter (params, description.id, description.name, version, range, defaultValue);
    }

    // One string gives both: the id is its lowercase form and the name its '-' replaced by spaces,
    // so "input-transpose" yields id "input-transpose" and name "input transpose".
    void addAndConnectIntParameter (ParameterList& params, juce::String idAndName, int version,
                                    int minValue, int maxValue, int defaultValue)
    {
        params.push_back (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { idAndName.toLowerCase(), version },
                                                                     hostName (idAndName), minValue, maxValue, defaultValue));
    }

    void addAndConnectBoolParameter (ParameterList& params, juce::String id, juce::String displayName, int version,
                                     bool defaultValue)
    {
        params.push_back (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, version },
                                                                      hostName (displayName), defaultValue));
    }

    // The parameters enter the layout in the order of these calls.
    juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
    {
        ParameterList params;

        // Both gains run from -12 to +12 in 0.1 steps and start at 0, the middle of the range.
        const juce::NormalisableRange<float> gainRange { -12.0f, 12.0f, 0.1f };
        addAndConnectFloatParameter (params, INPUT_GAIN_ID, INPUT_GAIN_NAME, 1, gainRange, 0.0f);
        addAndConnectFloatParameter (params, OUTPUT_GAIN_ID, OUTPUT_GAIN_NAME, 1, gainRange, 0.0f);
        // The threshold starts at -100, the bottom of its range.
        addAndConnectFloatParameter (params, GATE_THRESHOLD_ID, GATE_THRESHOLD_NAME, 1, { -100.0f, 0.0f, 0.1f }, -100.0f);

        // Whole steps from -12 to 12, starting at 0.
        addAndConnectIntParameter (params, INPUT_TRANSPOSE_ID, 1, -12, 12, 0);

        // All three switches start on.
        for (const auto& onSwitch : { STOMP_ON, POWERAMP_ON, CAB_ON })
            addAndConnectBoolParameter (params, onSwitch.id, onSwitch.name, 1, true);

        // The boost is the only one of that group that is a switch rather than a knob.
        addAndConnectBoolParameter (params, STOMP_BOOST.id, STOMP_BOOST.name, 1, false);

        const juce::NormalisableRange<float> knobRange { 0.0f, 10.0f, 0.1f };

        for (const auto& knob : { STOMP_LOW, STOMP_MID, STOMP_HIGH, STOMP_VOLUME, STOMP_GAIN })
            addAndConnectFloatParameter (params, knob, 1, knobRange, 5.0f);

        addAndConnectFloatParameter (params, POWERAMP_RESONANCE, 1, knobRange, 0.0f);
        addAndConnectFloatParameter (params, POWERAMP_PRESENCE, 1, knobRange, 0.0f);
        addAndConnectFloatParameter (params, CAB_MIX, 1, { 0.0f, 1.0f, 0.01f }, 0.5f);

        addAndConnectBoolParameter (params, PLUGIN_MONO_ID, PLUGIN_MONO_NAME, 1, true);

        // Only the stand-alone wrapper registers this id; in a plug-in host getRawParameterValue
        // finds nothing under it, so any lookup of it must allow for its absence.
        if (juce::PluginHostType::jucePlugInClientCurrentWrapperType == juce::AudioProcessor::wrapperType_Standalone)
            addAndConnectBoolParameter (params, STUDIO_ENV_ID, STUDIO_ENV_NAME, 1, false);

        // Whole steps from 370 to 520, starting at 440.
        addAndConnectFloatParameter (params, TUNER_PITCH_ID, TUNER_PITCH_NAME, 1, { 370.0f, 520.0f, 1.0f }, 440.0f);

        // The move iterators hand each unique_ptr over to the layout, leaving the list holding
        // empty pointers.
        return { std::make_move_iterator (params.begin()), std::make_move_iterator (params.end()) };
    }

    juce::StringArray getPresetManagerParameters()
    {
        juce::StringArray ids;

        // Every parameter that shapes the sound; the mono switch, the tuner's reference pitch
        // and the stand-alone app's studio room belong to the player's set-up, not to a preset.
        for (const auto* list : { &BOTTOM_IDS, &STOMP_IDS, &POWERAMP_IDS, &CAB_IDS })
            for (const auto& id : *list)
                ids.add (id);

        return ids;
    }
}
