/*
 * Holds the string ids and display names of the plug-in's host parameters, and groups the ids into
 * one list per part of the chain. Display names use '-' where the host should show a space:
 * PluginParameters turns "Cab:-Mix" into "Cab: Mix" before registering it. Ids are plain
 * lower-case text with '-' or '_'. The four id lists are the ones getPresetManagerParameters joins
 * into the set of ids a preset covers.
 */
#pragma once

#include <juce_core/juce_core.h>

/** An id and the display name it is shown under. */
struct ParameterDescription
{
    // The key the parameter is registered under in its juce::ParameterID and looked up by in the
    // parameter tree.
    juce::String id;
    // Passed through PluginParameters' hostName, so each '-' becomes a space in what the host
    // shows.
    juce::String name;
};

// Every translation unit gets its own copy of these constants, built when the
// bundle loads. The id lists refer to the text of the strings above them.

static const juce::String PLUGIN_MONO_ID = "mono-input";
static const juce::String PLUGIN_MONO_NAME = "Mono Input";
static const juce::String TUNER_PITCH_ID = "tunerPitch";
static const juce::String TUNER_PITCH_NAME = "Tuner Pitch";
static const juce::String STUDIO_ENV_ID = "studioEnv";
static const juce::String STUDIO_ENV_NAME = "Studio Environment";

// MIDI actions
static const juce::String PREVIOUS_PRESET_ID = "switch_preset_previous";
static const juce::String NEXT_PRESET_ID = "switch_preset_next";
// Used as a prefix that further text is appended to, not as a complete id on its own.
static const juce::String CURRENT_PRESET_PREFIX_ID = "set_preset_";

static const juce::String INPUT_GAIN_ID = "input-gain";
static const juce::String OUTPUT_GAIN_ID = "output-gain";
static const juce::String GATE_THRESHOLD_ID = "gate-threshold";
static const juce::String INPUT_TRANSPOSE_ID = "input-transpose";
static const juce::String INPUT_GAIN_NAME = "Input-Gain";
static const juce::String OUTPUT_GAIN_NAME = "Output-Gain";
static const juce::String GATE_THRESHOLD_NAME = "Gate-Threshold";
// The transpose parameter is registered from INPUT_TRANSPOSE_ID alone (lowercased for the id, '-'
// to space for the name), so the host shows "input transpose", not this text.
static const juce::String INPUT_TRANSPOSE_NAME = "Input-Transpose";

// The three on/off switches; createParameterLayout registers each as a bool that starts on.
static const ParameterDescription STOMP_ON { "stomp-on", "Stomp:-On" };
static const ParameterDescription POWERAMP_ON { "power-amp-on", "Power-Amp:-On" };
static const ParameterDescription CAB_ON { "cab-on", "Cab:-On" };

// Both the gain, gate and transpose controls and the three switches; each list below holds the
// knobs of one part.
static const juce::Array<juce::StringRef> BOTTOM_IDS { INPUT_GAIN_ID, OUTPUT_GAIN_ID, GATE_THRESHOLD_ID, INPUT_TRANSPOSE_ID,
                                                       STOMP_ON.id, POWERAMP_ON.id, CAB_ON.id };

static const ParameterDescription STOMP_BOOST { "morvalden-boost", "Morvalden:-Boost" };
static const ParameterDescription STOMP_LOW { "morvalden-low", "Morvalden:-Low" };
static const ParameterDescription STOMP_MID { "morvalden-mid", "Morvalden:-Mid" };
static const ParameterDescription STOMP_HIGH { "morvalden-high", "Morvalden:-High" };
static const ParameterDescription STOMP_VOLUME { "morvalden-volume", "Morvalden:-Volume" };
static const ParameterDescription STOMP_GAIN { "morvalden-gain", "Morvalden:-Gain" };
// Five of these are 0 to 10 knobs starting at 5; STOMP_BOOST is registered as a bool starting off.
static const juce::Array<juce::StringRef> STOMP_IDS { STOMP_BOOST.id, STOMP_LOW.id, STOMP_MID.id, STOMP_HIGH.id, STOMP_VOLUME.id, STOMP_GAIN.id };

static const ParameterDescription POWERAMP_RESONANCE { "power-amp-resonance", "Power-Amp:-Resonance" };
static const ParameterDescription POWERAMP_PRESENCE { "power-amp-presence", "Power-Amp:-Presence" };
// Both are 0 to 10 knobs starting at 0.
static const juce::Array<juce::StringRef> POWERAMP_IDS { POWERAMP_RESONANCE.id, POWERAMP_PRESENCE.id };

static const ParameterDescription CAB_MIX { "cab-mix", "Cab:-Mix" };
// The mix runs 0 to 1 in steps of 0.01 and starts at 0.5.
static const juce::Array<juce::StringRef> CAB_IDS { CAB_ON.id, CAB_MIX.id };
