#pragma once

// A small LV2 host on lilv, the library through which Ardour and most Linux hosts load LV2
// plug-ins. It finds the plug-in by its URI in a world that holds the built bundle alone (not
// ~/.lv2), instantiates it with the features hosts give, and drives it through LV2's
// interfaces only: audio and control ports, atom sequences that carry patch:Set messages and
// MIDI, and the state interface.

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace lv2host
{
    /** The host's table of URIs: one for everything it loads, as a DAW keeps one. */
    class UridMap
    {
    public:
        UridMap();
        UridMap (const UridMap&) = delete;
        UridMap& operator= (const UridMap&) = delete;

        LV2_URID map (const char* uri);
        const char* unmap (LV2_URID urid) const;

        LV2_URID_Map mapFeature {};
        LV2_URID_Unmap unmapFeature {};

    private:
        mutable std::mutex lock;
        std::map<std::string, LV2_URID> ids;
        std::deque<std::string> uris; // the URI of id n at n - 1; a deque keeps them in place
    };

    /** A node lilv hands over, freed when it goes. */
    struct Node
    {
        explicit Node (LilvNode* n = nullptr) : node (n) {}
        ~Node() { lilv_node_free (node); }
        Node (const Node&) = delete;
        Node& operator= (const Node&) = delete;

        operator const LilvNode*() const { return node; }
        explicit operator bool() const { return node != nullptr; }

        LilvNode* node;
    };

    /** A parameter as the plug-in's description declares it (patch:writable). */
    struct Parameter
    {
        std::string uri, label;
        std::string unit; // the units:unit, empty when none is declared
        LV2_URID urid = 0;
        float minimum = 0.0f, maximum = 0.0f, defaultValue = 0.0f;
        bool toggled = false, enumeration = false, integer = false;
        std::vector<std::pair<float, std::string>> scalePoints; // value and label, by value
    };

    /** The URIDs the host itself speaks. */
    struct Urids
    {
        explicit Urids (UridMap& map);

        LV2_URID atomChunk, atomFloat, atomDouble, atomInt, atomLong, atomObject, atomSequence, atomString, atomUrid;
        LV2_URID patchSet, patchProperty, patchValue, midiEvent;
        LV2_URID maxBlockLength, minBlockLength, nominalBlockLength, sequenceSize, sampleRate;
    };

    /** The loaded bundle, shared by every instance: the world, the plug-in found in it by its
        URI, and what its description says about its parameters and ports. */
    struct Bundle
    {
        static Bundle& get();

        /** The built bundle's folder, or MORVALDEN_LV2_BUNDLE to load an installed copy. */
        std::string path;
        std::string uri;
        std::string loadError;
        LilvWorld* world = nullptr;
        const LilvPlugin* plugin = nullptr;
        UridMap urids;
        Urids ids { urids };

        /** In the order the description lists them. */
        std::vector<Parameter> parameters;

        std::vector<uint32_t> audioInputs, audioOutputs;
        int atomInput = -1, atomOutput = -1, latencyOutput = -1, enabledInput = -1, freeWheelingInput = -1;
        size_t atomInputMinimumSize = 0, atomOutputMinimumSize = 0;
        std::vector<std::pair<uint32_t, float>> otherControlInputs; // index and default
        uint32_t numPorts = 0;

        const Parameter* parameterWithLabel (const std::string& label) const;
        LV2_URID uridOf (const std::string& label) const;
    };

    /** An atom sequence for the plug-in's control input, forged as a host forges it. Events
        are added in the order of their frames. */
    class EventSequence
    {
    public:
        EventSequence();
        EventSequence (const EventSequence&) = delete;
        EventSequence& operator= (const EventSequence&) = delete;

        /** A patch:Set of the property (a parameter's URID) to a float value. */
        EventSequence& patchSet (int64_t frame, LV2_URID property, float value);
        /** A patch:Get of every parameter, as a host asks for the plug-in's values. */
        EventSequence& patchGet (int64_t frame);
        EventSequence& midi (int64_t frame, std::initializer_list<uint8_t> bytes);
        /** Any atom: a type and its body, as a host that sends something else would. */
        EventSequence& atom (int64_t frame, LV2_URID type, const void* body, uint32_t size);

        LV2_Atom_Sequence* get() { return reinterpret_cast<LV2_Atom_Sequence*> (storage.data()); }

    private:
        std::vector<uint64_t> storage; // 8-byte aligned, as atoms are
        LV2_Atom_Forge forge {};
        LV2_Atom_Forge_Frame sequenceFrame {};
    };

    /** A copy of a sequence placed so that it ends where the host's readable memory ends, as
        a host's buffer may: a plug-in that reads one byte past the sequence's end stops the
        program. */
    class GuardedSequence
    {
    public:
        /** In a buffer of bufferBytes (zeros after the sequence), or of the sequence's own
            size when that is more. */
        explicit GuardedSequence (const LV2_Atom_Sequence& sequence, size_t bufferBytes = 0);
        ~GuardedSequence();

        GuardedSequence (const GuardedSequence&) = delete;
        GuardedSequence& operator= (const GuardedSequence&) = delete;

        LV2_Atom_Sequence* get() const { return reinterpret_cast<LV2_Atom_Sequence*> (start); }
        /** The sequence's last event, for a test to damage. */
        LV2_Atom_Event* lastEvent() const;

    private:
        uint8_t* mapping = nullptr;
        size_t mappingSize = 0;
        uint8_t* start = nullptr;
    };

    /** One event the plug-in wrote to its atom output. */
    struct OutputEvent
    {
        int64_t frame = 0;
        LV2_URID type = 0;
        std::vector<uint8_t> body;

        bool isMidi() const;
        /** For a patch:Set: its property and its float value; false for anything else. */
        bool patchSet (LV2_URID& property, float& value) const;
    };

    /** One property the plug-in stored through the state interface. */
    struct StoredProperty
    {
        LV2_URID type = 0;
        uint32_t flags = 0;
        std::vector<char> value;

        bool operator== (const StoredProperty&) const = default;
    };

    using State = std::map<LV2_URID, StoredProperty>;

    /** One instance of the plug-in, instantiated and connected as a host does it, and activated
        when the host starts it: by activate(), or at the first run. */
    class PluginInstance
    {
    public:
        PluginInstance (double sampleRate, int maxBlockLength);
        ~PluginInstance();

        PluginInstance (const PluginInstance&) = delete;
        PluginInstance& operator= (const PluginInstance&) = delete;

        bool isValid() const { return instance != nullptr; }

        /** Starts the plug-in, as a host does before its first run (a host restores a saved
            state before this). */
        void activate();
        /** Stops the plug-in, as a host does before it starts it again (activate). */
        void deactivate();
        bool isActive() const { return active; }
        /** The size of the host's atom sequences (its bufsz:sequenceSize). */
        size_t sequenceSize() const { return (size_t) sequenceBytes; }

        /** lilv's instance and the features it was made with, for what hosts beside it (a UI). */
        LilvInstance* lilvInstance() const { return instance; }
        const LV2_Feature* const* featureList() const { return features.data(); }
        int numInputs() const { return (int) Bundle::get().audioInputs.size(); }
        int numOutputs() const { return (int) Bundle::get().audioOutputs.size(); }

        /** Plays one block; inputs and outputs hold a channel per audio port, each at least
            numSamples long (ports without a channel hear silence). The events go to the atom
            input; without them it gets an empty sequence. */
        void run (std::vector<std::vector<float>>& inputs, std::vector<std::vector<float>>& outputs, int numSamples,
                  EventSequence* events = nullptr);
        /** The same with a sequence of the host's own making. */
        void run (std::vector<std::vector<float>>& inputs, std::vector<std::vector<float>>& outputs, int numSamples,
                  const LV2_Atom_Sequence* events);

        /** Heap allocations and blocking locks on the calling thread during the last run, and
            the locks taken (by address). */
        std::size_t allocationsInLastRun = 0, locksInLastRun = 0;
        std::vector<const void*> locksTakenInLastRun;
        /** What the plug-in wrote to its atom output in the last run. */
        std::vector<OutputEvent> outputEvents;
        /** The room the host offers on the atom output, in bytes (as the output atom's size
            says it); 0 offers the whole buffer. */
        uint32_t outputCapacity = 0;
        /** False when the last run's output held an event that does not lie wholly inside the
            sequence (read up to its end only), or a sequence larger than the room offered. */
        bool outputIntact = true;
        /** The latency port after the last run. */
        float latency = -1.0f;
        /** The control inputs the host sets: lv2:enabled and lv2:freeWheeling. */
        float enabled = 1.0f, freeWheeling = 0.0f;

        /** The plug-in's state through its state interface, as it stores it. */
        State store();
        /** Hands the plug-in these properties through its state interface's retrieve. */
        LV2_State_Status retrieve (const State& state);

        /** A session's record of the instance, as a host writes it with lilv (Turtle). */
        std::string saveSession();
        /** Restores a record written by saveSession, through lilv; false when lilv cannot read it. */
        bool restoreSession (const std::string& turtle);

    private:
        LilvInstance* instance = nullptr;
        const LV2_State_Interface* stateInterface = nullptr;
        bool active = false;

        int32_t blockLength = 0, sequenceBytes = 0;
        float rate = 44100.0f;
        std::vector<LV2_Options_Option> options;
        std::vector<LV2_Feature> featureStore;
        std::vector<const LV2_Feature*> features;

        std::vector<uint64_t> inputSequence, outputSequence;
        std::vector<float> otherControls, silence, scratch;
        float latencyValue = 0.0f;
    };

    /** The plug-in's state string: its state's bytes in JUCE's own base-64 form ("<size>." and
        6 bits a character, least significant first). */
    std::string encodeStateString (const std::vector<char>& bytes);
    std::vector<char> decodeStateString (const std::string& text);
}
