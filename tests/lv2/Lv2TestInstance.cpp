/*
 * Drives the plug-in through its LV2 descriptor the way a host would. The constructor instantiates
 * it with the URID map, options and bounded-block features, sizes the audio and atom buffers, and
 * connects every port. Tests queue events that stay sorted by frame. Each run forges those events
 * into the control input, activates the instance once, and plays one block. Afterwards the control
 * output is read back as MIDI or parameter values. State goes through the state interface as a
 * single property, and the forge and the plug-in share one URID table through uridMap.
 */
#include "tests/lv2/Lv2TestInstance.h"

#include "lv2/atom/forge.h"
#include "lv2/atom/util.h"
#include "lv2/buf-size/buf-size.h"
#include "lv2/midi/midi.h"
#include "lv2/options/options.h"
#include "lv2/patch/patch.h"

#include "tests/lv2/Lv2Client.h"

namespace
{
    // Each atom buffer holds 65536 bytes, kept as 8192 uint64 words so that atoms start 8-byte
    // aligned, which is why the sizes below divide by 8.
    constexpr size_t controlBufferBytes = 1 << 16;
    const juce::String pluginUri { "https://www.vantic-dsp.com/plugins/morvalden" };
}

Lv2TestInstance::Lv2TestInstance (double sampleRate, int maxBlockSize)
    : maxBlock (maxBlockSize)
{
    const int32_t blockLength = maxBlockSize;
    // The option array ends with an all-zero entry, and features ends with nullptr, as LV2 lists
    // must.
    const LV2_Options_Option options[] {
        { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), map (LV2_ATOM__Int), &blockLength },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr }
    };

    const LV2_Feature mapFeature { LV2_URID__map, &uridMap };
    const LV2_Feature optionsFeature { LV2_OPTIONS__options, const_cast<LV2_Options_Option*> (options) };
    const LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    const LV2_Feature* features[] { &mapFeature, &optionsFeature, &boundedFeature, nullptr };

    // Index 0 is taken as the plug-in under test.
    descriptor = lv2_descriptor (0);
    handle = descriptor->instantiate (descriptor, sampleRate, "/nonexistent/Morvalden.lv2/", features);

    // After a failed instantiation the buffers stay empty and both channel counts stay 0, and the
    // destructor then skips deactivate and cleanup.
    if (handle == nullptr)
        return;

    numInputs = processor().getTotalNumInputChannels();
    numOutputs = processor().getTotalNumOutputChannels();
    inputs.assign ((size_t) numInputs, std::vector<float> ((size_t) maxBlockSize));
    outputs.assign ((size_t) numOutputs, std::vector<float> ((size_t) maxBlockSize));
    controlIn.assign (controlBufferBytes / 8, 0);
    controlOut.assign (controlBufferBytes / 8, 0);

    // The port order JUCE's client writes into the TTL: audio inputs, audio outputs, then the
    // control input and output, latency, free-wheeling and enabled.
    uint32_t port = 0;

    for (auto& channel : inputs)
        descriptor->connect_port (handle, port++, channel.data());

    for (auto& channel : outputs)
        descriptor->connect_port (handle, port++, channel.data());

    // This order must match the port indices in the TTL, so adding a port there means adding it
    // here at the same place.
    for (auto* data : std::initializer_list<void*> { controlIn.data(), controlOut.data(), &latencyPort, &freeWheelingPort, &enabledPort })
        descriptor->connect_port (handle, port++, data);
}

Lv2TestInstance::~Lv2TestInstance()
{
    if (handle != nullptr)
    {
        // Deactivate is called only if a run activated the instance.
        if (active)
            descriptor->deactivate (handle);

        descriptor->cleanup (handle);
    }
}

juce::AudioProcessor& Lv2TestInstance::processor() const
{
    return lv2client::processorOf (handle);
}

juce::String Lv2TestInstance::propertyUri (const juce::String& id)
{
    return pluginUri + ":" + id;
}

LV2_URID Lv2TestInstance::map (const char* uri)
{
    // A URI mapped before is found without allocating.
    if (const auto it = urids.find (std::string_view (uri)); it != urids.end())
        return it->second;

    // URIDs count up from 1 in order of first request, so 0 is never handed out and can mean "no
    // property" in PendingEvent.
    return urids.emplace (uri, (LV2_URID) urids.size() + 1).first->second;
}

void Lv2TestInstance::addEvent (PendingEvent event)
{
    // upper_bound puts a new event after all events at the same frame, so equal frames keep the
    // order they were added; adding frame 5 to frames 0, 5, 9 inserts it before 9.
    const auto later = std::upper_bound (pending.begin(), pending.end(), event.frame,
                                         [] (int frame, const PendingEvent& e) { return frame < e.frame; });
    pending.insert (later, std::move (event));
}

void Lv2TestInstance::setParameterAt (int frame, const juce::String& parameterId, float plainValue)
{
    addEvent ({ frame, PendingEvent::Kind::set, map (propertyUri (parameterId).toRawUTF8()), plainValue, {} });
}

void Lv2TestInstance::sendMidiAt (int frame, std::vector<juce::uint8> bytes)
{
    addEvent ({ frame, PendingEvent::Kind::midi, 0, 0.0f, std::move (bytes) });
}

void Lv2TestInstance::askForValuesAt (int frame, const juce::String& parameterId)
{
    // An empty id stores property 0, which forgeInputSequence turns into a patch:Get with no
    // property key, asking for every value.
    addEvent ({ frame, PendingEvent::Kind::get, parameterId.isEmpty() ? 0 : map (propertyUri (parameterId).toRawUTF8()), 0.0f, {} });
}

void Lv2TestInstance::forgeInputSequence()
{
    LV2_Atom_Forge forge;
    lv2_atom_forge_init (&forge, &uridMap);
    lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (controlIn.data()), controlBufferBytes);

    LV2_Atom_Forge_Frame sequence;
    // A unit of 0 makes the event times frame offsets; pending is already in frame order, so the
    // times never decrease.
    lv2_atom_forge_sequence_head (&forge, &sequence, 0);

    for (const auto& event : pending)
    {
        lv2_atom_forge_frame_time (&forge, event.frame);

        if (event.kind == PendingEvent::Kind::midi)
        {
            lv2_atom_forge_atom (&forge, (uint32_t) event.bytes.size(), map (LV2_MIDI__MidiEvent));
            lv2_atom_forge_write (&forge, event.bytes.data(), (uint32_t) event.bytes.size());
            continue;
        }

        LV2_Atom_Forge_Frame object;

        if (event.kind == PendingEvent::Kind::get)
        {
            // A get is an object with only a property key, or with no keys at all for a request
            // for every value.
            lv2_atom_forge_object (&forge, &object, 0, map (LV2_PATCH__Get));

            if (event.property != 0)
            {
                lv2_atom_forge_key (&forge, map (LV2_PATCH__property));
                lv2_atom_forge_urid (&forge, event.property);
            }

            lv2_atom_forge_pop (&forge, &object);
            continue;
        }

        // A set carries both the property URID and the plain float value.
        lv2_atom_forge_object (&forge, &object, 0, map (LV2_PATCH__Set));
        lv2_atom_forge_key (&forge, map (LV2_PATCH__property));
        lv2_atom_forge_urid (&forge, event.property);
        lv2_atom_forge_key (&forge, map (LV2_PATCH__value));
        lv2_atom_forge_float (&forge, event.value);
        lv2_atom_forge_pop (&forge, &object);
    }

    lv2_atom_forge_pop (&forge, &sequence);
    // Clearing here means each queued event is sent in exactly one run.
    pending.clear();
}

void Lv2TestInstance::run (const float* input, int numSamples)
{
    // Blocks must fit the buffers sized in the constructor from maxBlockSize.
    jassert (numSamples <= maxBlock);

    for (auto& channel : inputs)
        std::copy (input, input + numSamples, channel.begin());

    forgeInputSequence();

    // exchange returns the old flag, so activate runs only before the first block.
    if (! std::exchange (active, true))
        descriptor->activate (handle);

    // The control output is handed over empty, with its capacity as its size.
    auto* out = reinterpret_cast<LV2_Atom*> (controlOut.data());
    // An LV2 host hands over the output atom with its capacity as its size; the plug-in writes its
    // sequence over it.
    out->size = (uint32_t) (controlBufferBytes - sizeof (LV2_Atom));
    out->type = map (LV2_ATOM__Chunk);

    descriptor->run (handle, (uint32_t) numSamples);

    // The tail past numSamples is zeroed so that output() never shows samples left over from an
    // earlier, longer run.
    for (auto& channel : outputs)
        std::fill (channel.begin() + numSamples, channel.end(), 0.0f);
}

std::vector<std::pair<juce::int64, std::vector<juce::uint8>>> Lv2TestInstance::outputMidi() const
{
    std::vector<std::pair<juce::int64, std::vector<juce::uint8>>> result;
    const auto* sequence = reinterpret_cast<const LV2_Atom_Sequence*> (controlOut.data());
    // map may insert a new entry, hence the const_cast in a const method.
    const auto midiType = const_cast<Lv2TestInstance*> (this)->map (LV2_MIDI__MidiEvent);

    LV2_ATOM_SEQUENCE_FOREACH (sequence, event)
    {
        if (event->body.type != midiType)
            continue;

        // The MIDI bytes follow the event header directly, so event + 1 points at them.
        const auto* bytes = reinterpret_cast<const juce::uint8*> (event + 1);
        result.emplace_back (event->time.frames, std::vector<juce::uint8> (bytes, bytes + event->body.size));
    }

    return result;
}

std::vector<std::pair<juce::String, float>> Lv2TestInstance::outputParameterValues() const
{
    auto& self = const_cast<Lv2TestInstance&> (*this);
    const auto prefix = propertyUri ({});
    std::vector<std::pair<juce::String, float>> result;
    const auto* sequence = reinterpret_cast<const LV2_Atom_Sequence*> (controlOut.data());

    LV2_ATOM_SEQUENCE_FOREACH (sequence, event)
    {
        if (event->body.type != self.map (LV2_ATOM__Object))
            continue;

        const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);

        if (object->body.otype != self.map (LV2_PATCH__Set))
            continue;

        const LV2_Atom* property = nullptr;
        const LV2_Atom* value = nullptr;
        lv2_atom_object_get (object, self.map (LV2_PATCH__property), &property, self.map (LV2_PATCH__value), &value, 0);

        if (property == nullptr || value == nullptr || value->type != self.map (LV2_ATOM__Float))
            continue;

        const auto urid = reinterpret_cast<const LV2_Atom_URID*> (property)->body;

        // Reverse lookup is a linear scan of every mapped URI; stripping the prefix leaves the
        // parameter id, or an empty string when the URI lacks the prefix.
        for (const auto& [uri, mapped] : urids)
            if (mapped == urid)
                result.emplace_back (juce::String (uri).fromFirstOccurrenceOf (prefix, false, false),
                                     reinterpret_cast<const LV2_Atom_Float*> (value)->body);
    }

    return result;
}

namespace
{
    // One saved property: its key, its type and a copy of its bytes.
    struct Property
    {
        LV2_URID key = 0, type = 0;
        std::string value;
    };
}

std::optional<std::string> Lv2TestInstance::saveState()
{
    const auto* state = static_cast<const LV2_State_Interface*> (descriptor->extension_data (LV2_STATE__interface));
    std::vector<Property> stored;

    // The lambda captures nothing, so it converts to the C function pointer, and the handle is the
    // vector it appends to.
    const auto store = [] (LV2_State_Handle h, uint32_t key, const void* value, size_t size, uint32_t type, uint32_t) -> LV2_State_Status
    {
        static_cast<std::vector<Property>*> (h)->push_back ({ key, type, std::string (static_cast<const char*> (value), size) });
        return LV2_STATE_SUCCESS;
    };

    if (state == nullptr || state->save (handle, store, &stored, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, nullptr) != LV2_STATE_SUCCESS)
        return {};

    // Only the StateString key with atom:String type counts; any other stored property is ignored.
    const auto key = map ((pluginUri + ":StateString").toRawUTF8());

    for (const auto& property : stored)
        if (property.key == key && property.type == map (LV2_ATOM__String))
            return property.value;

    return {};
}

LV2_State_Status Lv2TestInstance::restoreState (const std::string& value)
{
    return restoreState (value, pluginUri + ":StateString", LV2_ATOM__String);
}

LV2_State_Status Lv2TestInstance::restoreState (const std::string& value, const juce::String& key, const char* typeUri)
{
    const auto* state = static_cast<const LV2_State_Interface*> (descriptor->extension_data (LV2_STATE__interface));

    if (state == nullptr)
        return LV2_STATE_ERR_NO_FEATURE;

    Property property { map (key.toRawUTF8()), map (typeUri), value };

    const auto retrieve = [] (LV2_State_Handle h, uint32_t wanted, size_t* size, uint32_t* type, uint32_t* flags) -> const void*
    {
        const auto& p = *static_cast<const Property*> (h);

        // Any other key gets nullptr, so the plug-in finds only the one property it was given.
        if (wanted != p.key)
            return nullptr;

        *size = p.value.size();
        *type = p.type;
        *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
        return p.value.data();
    };

    // Restore gets flags 0 and no features, and its status is returned unchanged.
    return state->restore (handle, retrieve, &property, 0, nullptr);
}
