#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "lv2/atom/atom.h"
#include "lv2/core/lv2.h"
#include "lv2/state/state.h"
#include "lv2/urid/urid.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

/** One instance of the plug-in as an LV2 host makes it: the features the bundle requires (URID
    map, options with the largest block, bounded block length), every port connected, events
    for the control port forged into an atom sequence, and the state interface's save and
    restore. Input is one or more channels of audio per run; the outputs are kept. */
class Lv2TestInstance
{
public:
    Lv2TestInstance (double sampleRate, int maxBlockSize);
    ~Lv2TestInstance();

    Lv2TestInstance (const Lv2TestInstance&) = delete;
    Lv2TestInstance& operator= (const Lv2TestInstance&) = delete;

    juce::AudioProcessor& processor() const;

    int getNumInputs() const noexcept { return numInputs; }
    int getNumOutputs() const noexcept { return numOutputs; }

    /** The plug-in's URI, + ":" + a parameter id, the key of every plug-in property. */
    static juce::String propertyUri (const juce::String& id);

    /** Events of the next run, at their frames (kept in frame order, as hosts send them). */
    void setParameterAt (int frame, const juce::String& parameterId, float plainValue);
    void sendMidiAt (int frame, std::vector<juce::uint8> bytes);

    /** A patch:Get for one parameter, or for all with an empty id. */
    void askForValuesAt (int frame, const juce::String& parameterId = {});

    /** The lv2:enabled port: 0 bypasses. */
    void setEnabled (bool enabled) noexcept { enabledPort = enabled ? 1.0f : 0.0f; }

    /** Plays numSamples of input (every input port gets the same channel) with the events
        given since the last run. The first run activates the instance, as hosts do after
        instantiating it and restoring a session's state. Once the URIs it uses are mapped (after a first run with the
        same kinds of events), the host's side of a run allocates nothing. */
    void run (const float* input, int numSamples);

    const std::vector<float>& output (int channel) const { return outputs[(size_t) channel]; }

    /** The MIDI events the last run put on the control output: frame and bytes. */
    std::vector<std::pair<juce::int64, std::vector<juce::uint8>>> outputMidi() const;

    /** The parameter values the last run sent on the control output (patch:Set), in order:
        parameter id and plain value. */
    std::vector<std::pair<juce::String, float>> outputParameterValues() const;

    /** The state string the plug-in stores, or nothing when it stores none. */
    std::optional<std::string> saveState();

    /** Restores with one property, the state string by default; the status restore gives. */
    LV2_State_Status restoreState (const std::string& value);
    LV2_State_Status restoreState (const std::string& value, const juce::String& key, const char* typeUri);

    LV2_URID map (const char* uri);

private:
    struct PendingEvent
    {
        enum class Kind { set, get, midi };

        int frame;
        Kind kind;
        LV2_URID property; // for a set, or a get of one parameter
        float value;
        std::vector<juce::uint8> bytes;
    };

    void addEvent (PendingEvent event);
    void forgeInputSequence();

    std::map<std::string, LV2_URID, std::less<>> urids;
    LV2_URID_Map uridMap { this, [] (LV2_URID_Map_Handle h, const char* uri) { return static_cast<Lv2TestInstance*> (h)->map (uri); } };

    int maxBlock;
    int numInputs = 0, numOutputs = 0;
    const LV2_Descriptor* descriptor = nullptr;
    LV2_Handle handle = nullptr;

    std::vector<std::vector<float>> inputs, outputs;
    std::vector<juce::uint64> controlIn, controlOut; // 8-byte aligned atom buffers
    float latencyPort = -1.0f, freeWheelingPort = 0.0f, enabledPort = 1.0f;
    bool active = false;
    std::vector<PendingEvent> pending;
};
