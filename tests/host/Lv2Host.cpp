/*
 * Gives the tests a host for the LV2 build. A process-wide Bundle loads only the built bundle
 * through lilv, sorts its ports into roles and reads its patch:writable parameters in the order
 * the files write them, all with one shared URID map. EventSequence builds input sequences of
 * patch:Set, patch:Get and MIDI events, and GuardedSequence copies such a sequence so that its
 * last byte sits against a page that cannot be read. PluginInstance instantiates the plug-in with
 * that map and its options, reconnects the ports on each run and counts allocations and locks
 * inside the run. After each run it turns the output sequence into OutputEvent values while
 * checking that the plug-in stayed inside the room it was offered; it also saves and restores
 * state and encodes state bytes as text.
 */
#include "tests/host/Lv2Host.h"

#include "tests/support/AllocationCounter.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/LockCounter.h"

#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/parameters/parameters.h>
#include <lv2/patch/patch.h>
#include <lv2/port-props/port-props.h>
#include <lv2/resize-port/resize-port.h>
#include <lv2/units/units.h>
#include <serd/serd.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace lv2host
{
    // The C callbacks are captureless lambdas, so the object travels in the handle as `this`; a
    // copy of a UridMap would still hand out the original's address.
    UridMap::UridMap()
    {
        mapFeature.handle = this;
        mapFeature.map = [] (LV2_URID_Map_Handle handle, const char* uri) { return static_cast<UridMap*> (handle)->map (uri); };
        unmapFeature.handle = this;
        unmapFeature.unmap = [] (LV2_URID_Unmap_Handle handle, LV2_URID urid) {
            return static_cast<UridMap*> (handle)->unmap (urid);
        };
    }

    // Ids are handed out densely from 1 in first-seen order, and 0 is never returned. For example,
    // a first URI gets 1 and a second gets 2, and mapping the first again finds 1 without growing
    // `uris`. try_emplace inserts only when the URI is absent, so the proposed value `uris.size()
    // + 1` is used only for a new URI.
    LV2_URID UridMap::map (const char* uri)
    {
        // The lock keeps `ids` and `uris` in step when map and unmap are called at the same time.
        const std::scoped_lock hold (lock);
        const auto [where, added] = ids.try_emplace (uri, (LV2_URID) uris.size() + 1);

        if (added)
            uris.emplace_back (uri);

        return where->second;
    }

    const char* UridMap::unmap (LV2_URID urid) const
    {
        const std::scoped_lock hold (lock);
        // Id n lives at index n - 1, so 0 and any id never handed out give nullptr.
        return urid >= 1 && urid <= uris.size() ? uris[urid - 1].c_str() : nullptr;
    }

    // Resolves once, through the given map, the fixed URIs that building and reading atoms and
    // options need, so that later code compares plain integers.
    Urids::Urids (UridMap& map)
        : atomChunk (map.map (LV2_ATOM__Chunk)),
          atomFloat (map.map (LV2_ATOM__Float)),
          atomDouble (map.map (LV2_ATOM__Double)),
          atomInt (map.map (LV2_ATOM__Int)),
          atomLong (map.map (LV2_ATOM__Long)),
          atomObject (map.map (LV2_ATOM__Object)),
          atomSequence (map.map (LV2_ATOM__Sequence)),
          atomString (map.map (LV2_ATOM__String)),
          atomUrid (map.map (LV2_ATOM__URID)),
          patchSet (map.map (LV2_PATCH__Set)),
          patchProperty (map.map (LV2_PATCH__property)),
          patchValue (map.map (LV2_PATCH__value)),
          midiEvent (map.map (LV2_MIDI__MidiEvent)),
          maxBlockLength (map.map (LV2_BUF_SIZE__maxBlockLength)),
          minBlockLength (map.map (LV2_BUF_SIZE__minBlockLength)),
          nominalBlockLength (map.map (LV2_BUF_SIZE__nominalBlockLength)),
          sequenceSize (map.map (LV2_BUF_SIZE__sequenceSize)),
          sampleRate (map.map (LV2_PARAMETERS__sampleRate))
    {
    }

    //==============================================================================
    namespace
    {
        /** The objects of the plug-in's patch:writable statements in the order its data files
            write them: RDF keeps no order, so lilv cannot tell it, but the files do. */
        std::vector<std::string> writablePropertiesInFileOrder (const LilvPlugin* plugin, const std::string& pluginUri)
        {
            // The state that the serd callbacks share through their handle: the prefixes and base
            // of the file being read, the plug-in's URI to match and the objects found so far.
            struct Reading
            {
                SerdEnv* env;
                const std::string& subject;
                std::vector<std::string> found;

                // Absolute URIs are returned as written, and prefixed names and relative
                // references are expanded against the current prefixes and base. If expansion
                // fails, the buffer is null and the result is an empty string, which matches
                // nothing.
                std::string expand (const SerdNode* node) const
                {
                    if (node->type == SERD_URI && serd_uri_string_has_scheme (node->buf))
                        return std::string ((const char*) node->buf, node->n_bytes);

                    auto expanded = serd_env_expand_node (env, node);
                    std::string text (expanded.buf != nullptr ? (const char*) expanded.buf : "", expanded.n_bytes);
                    serd_node_free (&expanded);
                    return text;
                }
            };

            std::vector<std::string> result;
            // Every data file lilv knows for the plug-in is read in the order lilv lists them.
            const auto* files = lilv_plugin_get_data_uris (plugin);

            LILV_FOREACH (nodes, i, files)
            {
                const auto* fileUri = lilv_node_as_uri (lilv_nodes_get (files, i));
                const auto base = serd_node_from_string (SERD_URI, (const uint8_t*) fileUri);
                // A fresh environment per file, based at the file's own URI, so a relative subject
                // such as <#x> resolves the way that file means it.
                Reading reading { serd_env_new (&base), pluginUri, {} };

                // The reader is given callbacks for the base, for prefixes and for statements, and
                // none for the end of an anonymous node.
                auto* reader = serd_reader_new (
                    SERD_TURTLE, &reading, nullptr,
                    [] (void* handle, const SerdNode* uri) { return serd_env_set_base_uri (static_cast<Reading*> (handle)->env, uri); },
                    [] (void* handle, const SerdNode* name, const SerdNode* uri) {
                        return serd_env_set_prefix (static_cast<Reading*> (handle)->env, name, uri);
                    },
                    [] (void* handle, SerdStatementFlags, const SerdNode*, const SerdNode* subject, const SerdNode* predicate,
                        const SerdNode* object, const SerdNode*, const SerdNode*) {
                        auto& r = *static_cast<Reading*> (handle);

                        // Subject and predicate are both compared in expanded form, so a prefixed
                        // name and a full URI match alike. Statements about other subjects are
                        // ignored.
                        if (r.expand (predicate) == LV2_PATCH__writable && r.expand (subject) == r.subject)
                            r.found.push_back (r.expand (object));

                        return SERD_SUCCESS;
                    },
                    nullptr);

                serd_reader_read_file (reader, (const uint8_t*) fileUri);
                serd_reader_free (reader);
                serd_env_free (reading.env);
                // Results are appended file by file, so a property written in two files appears
                // twice.
                result.insert (result.end(), reading.found.begin(), reading.found.end());
            }

            return result;
        }

        // Collects what the loaded data says about one property URI. Numbers that are absent
        // become NaN rather than 0, and the flags come from portProperty statements on the
        // property itself.
        Parameter describeParameter (LilvWorld* world, const std::string& uri)
        {
            const Node subject (lilv_new_uri (world, uri.c_str()));

            // Gives the first object of the statement `on predicate ?`, or a null node when there
            // is none.
            auto get = [&] (const LilvNode* on, const char* predicate) {
                const Node p (lilv_new_uri (world, predicate));
                return Node (lilv_world_get (world, on, p, nullptr));
            };

            auto has = [&] (const char* predicate, const char* object) {
                const Node p (lilv_new_uri (world, predicate));
                const Node o (lilv_new_uri (world, object));
                return lilv_world_ask (world, subject, p, o);
            };

            // NaN marks an absent number, so a missing minimum or default can be told apart from a
            // real 0.
            auto number = [] (const Node& node) { return node ? lilv_node_as_float (node) : std::nanf (""); };

            Parameter parameter;
            parameter.uri = uri;

            if (const auto label = get (subject, LILV_NS_RDFS "label"))
                parameter.label = lilv_node_as_string (label);

            if (const auto unit = get (subject, LV2_UNITS__unit))
                parameter.unit = lilv_node_as_string (unit);

            parameter.minimum = number (get (subject, LV2_CORE__minimum));
            parameter.maximum = number (get (subject, LV2_CORE__maximum));
            parameter.defaultValue = number (get (subject, LV2_CORE__default));
            parameter.toggled = has (LV2_CORE__portProperty, LV2_CORE__toggled);
            parameter.enumeration = has (LV2_CORE__portProperty, LV2_CORE__enumeration);
            parameter.integer = has (LV2_CORE__portProperty, LV2_CORE__integer);

            const Node scalePoint (lilv_new_uri (world, LV2_CORE__scalePoint));
            auto* points = lilv_world_find_nodes (world, subject, scalePoint, nullptr);

            LILV_FOREACH (nodes, i, points)
            {
                const auto* point = lilv_nodes_get (points, i);
                // A point without a label gets an empty one.
                const auto label = get (point, LILV_NS_RDFS "label");
                parameter.scalePoints.emplace_back (number (get (point, LILV_NS_RDF "value")),
                                                    label ? lilv_node_as_string (label) : "");
            }

            lilv_nodes_free (points);
            // Sorting makes the order of the points independent of the order lilv returned them.
            std::sort (parameter.scalePoints.begin(), parameter.scalePoints.end());
            return parameter;
        }

        // Sorts each port by index into a role. Audio ports go into the input and output lists. An
        // atom port records its index and its resize-port minimum size, or 0 when none is stated,
        // and a later atom port in the same direction replaces an earlier one. Control inputs
        // designated as enabled or freeWheeling, and a latency control output, get their own
        // slots. Every other control input is kept with its default, and other control outputs are
        // ignored.
        void describePorts (Bundle& b)
        {
            auto* world = b.world;
            const Node audio (lilv_new_uri (world, LV2_CORE__AudioPort)), control (lilv_new_uri (world, LV2_CORE__ControlPort)),
                atom (lilv_new_uri (world, LV2_ATOM__AtomPort)), input (lilv_new_uri (world, LV2_CORE__InputPort)),
                designation (lilv_new_uri (world, LV2_CORE__designation)), minimumSize (lilv_new_uri (world, LV2_RESIZE_PORT__minimumSize));

            b.numPorts = lilv_plugin_get_num_ports (b.plugin);

            for (uint32_t index = 0; index < b.numPorts; ++index)
            {
                const auto* port = lilv_plugin_get_port_by_index (b.plugin, index);
                const auto isInput = lilv_port_is_a (b.plugin, port, input);

                std::string designated;
                // Only the first designation of a port counts.
                if (auto* values = lilv_port_get_value (b.plugin, port, designation))
                {
                    if (lilv_nodes_size (values) > 0)
                        designated = lilv_node_as_uri (lilv_nodes_get_first (values));
                    lilv_nodes_free (values);
                }

                if (lilv_port_is_a (b.plugin, port, audio))
                {
                    (isInput ? b.audioInputs : b.audioOutputs).push_back (index);
                }
                else if (lilv_port_is_a (b.plugin, port, atom))
                {
                    const Node size (lilv_port_get (b.plugin, port, minimumSize));
                    (isInput ? b.atomInput : b.atomOutput) = (int) index;
                    (isInput ? b.atomInputMinimumSize : b.atomOutputMinimumSize) = size ? (size_t) lilv_node_as_int (size) : 0;
                }
                else if (lilv_port_is_a (b.plugin, port, control))
                {
                    // A designation holds only in its expected direction; an enabled or
                    // freeWheeling designation on an output falls through and is ignored.
                    if (designated == LV2_CORE__latency && ! isInput)
                        b.latencyOutput = (int) index;
                    else if (designated == LV2_CORE__enabled && isInput)
                        b.enabledInput = (int) index;
                    else if (designated == LV2_CORE__freeWheeling && isInput)
                        b.freeWheelingInput = (int) index;
                    else if (isInput)
                    {
                        // lilv_port_get_range hands back a new node that this code owns, so it is
                        // freed once its value has been read; a port without a default gets 0.
                        LilvNode* def = nullptr;
                        lilv_port_get_range (b.plugin, port, &def, nullptr, nullptr);
                        b.otherControlInputs.emplace_back (index, def != nullptr ? lilv_node_as_float (def) : 0.0f);
                        lilv_node_free (def);
                    }
                }
            }
        }
    }

    // The function-local static together with call_once loads the bundle exactly once, even when
    // tests ask from several threads. Later callers get the same object, including when loading
    // failed, in which case `plugin` stays null and `loadError` holds the reason.
    Bundle& Bundle::get()
    {
        static Bundle bundle;
        static std::once_flag loaded;

        std::call_once (loaded, [] {
            auto& b = bundle;
            // The environment variable, when set, points the tests at another bundle folder;
            // otherwise the folder of the built binary is used.
            const char* fromEnvironment = std::getenv ("MORVALDEN_LV2_BUNDLE");
            b.path = fromEnvironment != nullptr ? std::string (fromEnvironment)
                                                : std::filesystem::path (buildpaths::lv2Binary).parent_path().string();
            b.uri = buildpaths::lv2Uri;

            // Only the built bundle: lilv_world_load_all would also read ~/.lv2 and the system's folders.
            b.world = lilv_world_new();
            // lilv takes a bundle directory URI with its trailing slash.
            const Node bundleUri (lilv_new_file_uri (b.world, nullptr, (b.path + "/").c_str()));
            lilv_world_load_bundle (b.world, bundleUri);

            const Node pluginUri (lilv_new_uri (b.world, b.uri.c_str()));
            b.plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (b.world), pluginUri);

            // Without the plug-in the ports and parameters stay empty, and PluginInstance checks
            // `plugin` before doing anything.
            if (b.plugin == nullptr)
            {
                b.loadError = "no plug-in " + b.uri + " in " + b.path;
                return;
            }

            // lilv reads the plug-in's data files when first asked about it: the ports first.
            describePorts (b);

            // Each parameter's id comes from the same map the instance hands to the plug-in, so
            // property ids in patch:Set messages compare equal on both sides.
            for (const auto& uri : writablePropertiesInFileOrder (b.plugin, b.uri))
            {
                auto parameter = describeParameter (b.world, uri);
                parameter.urid = b.urids.map (uri.c_str());
                b.parameters.push_back (std::move (parameter));
            }
        });

        return bundle;
    }

    const Parameter* Bundle::parameterWithLabel (const std::string& label) const
    {
        // A linear search that returns the first parameter with the label, or nullptr.
        for (const auto& p : parameters)
            if (p.label == label)
                return &p;

        return nullptr;
    }

    LV2_URID Bundle::uridOf (const std::string& label) const
    {
        const auto* p = parameterWithLabel (label);
        // An unknown label gives 0, an id the map never hands out.
        return p != nullptr ? p->urid : 0;
    }

    //==============================================================================
    EventSequence::EventSequence() : storage (64 * 1024 / sizeof (uint64_t), 0)
    {
        // The storage is uint64_t so that the sequence starts on the 8-byte boundary that atoms
        // need; 64 KiB is 8192 words. The sequence frame opened here is never popped: the forge
        // updates the sizes of the open frames on every write, so the sequence is complete after
        // each call.
        auto& b = Bundle::get();
        lv2_atom_forge_init (&forge, &b.urids.mapFeature);
        lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (storage.data()), storage.size() * sizeof (uint64_t));
        lv2_atom_forge_sequence_head (&forge, &sequenceFrame, 0);
    }

    // Writes an object of type patch:Set with a URID property and a Float value at the given
    // frame. Popping the object frame closes it, so its size covers both pairs. Returning *this
    // lets calls be chained.
    EventSequence& EventSequence::patchSet (int64_t frame, LV2_URID property, float value)
    {
        const auto& ids = Bundle::get().ids;
        LV2_Atom_Forge_Frame object;
        lv2_atom_forge_frame_time (&forge, frame);
        lv2_atom_forge_object (&forge, &object, 0, ids.patchSet);
        lv2_atom_forge_key (&forge, ids.patchProperty);
        lv2_atom_forge_urid (&forge, property);
        lv2_atom_forge_key (&forge, ids.patchValue);
        lv2_atom_forge_float (&forge, value);
        lv2_atom_forge_pop (&forge, &object);
        return *this;
    }

    EventSequence& EventSequence::patchGet (int64_t frame)
    {
        LV2_Atom_Forge_Frame object;
        lv2_atom_forge_frame_time (&forge, frame);
        // An empty patch:Get object with no subject or property. Mapping the URI again on each
        // call returns the same id.
        lv2_atom_forge_object (&forge, &object, 0, Bundle::get().urids.map (LV2_PATCH__Get));
        lv2_atom_forge_pop (&forge, &object);
        return *this;
    }

    EventSequence& EventSequence::midi (int64_t frame, std::initializer_list<uint8_t> bytes)
    {
        // The bytes go out as one midi:MidiEvent atom exactly as given; nothing checks the status
        // byte or the length.
        return atom (frame, Bundle::get().ids.midiEvent, bytes.begin(), (uint32_t) bytes.size());
    }

    EventSequence& EventSequence::atom (int64_t frame, LV2_URID type, const void* body, uint32_t size)
    {
        lv2_atom_forge_frame_time (&forge, frame);
        // The header comes first, then the body. lv2_atom_forge_write pads the body to 8 bytes, so
        // the next event stays aligned.
        lv2_atom_forge_atom (&forge, size, type);
        lv2_atom_forge_write (&forge, body, size);
        return *this;
    }

    //==============================================================================
    GuardedSequence::GuardedSequence (const LV2_Atom_Sequence& sequence, size_t bufferBytes)
    {
        // The buffer's pages and one more that may not be read, right after its last byte.
        const auto sequenceBytes = sizeof (LV2_Atom) + sequence.atom.size;
        // The larger of the sequence's own size and the buffer size asked for. When the buffer is
        // larger, the bytes after the sequence stay zero, as a fresh anonymous mapping is.
        const auto bytes = std::max (sequenceBytes, bufferBytes);
        const auto page = (size_t) sysconf (_SC_PAGESIZE);
        // The bytes are rounded up to whole pages, plus one guard page. With 4096-byte pages and
        // 100 bytes this gives 8192 bytes: one page for the data and one for the guard.
        mappingSize = (bytes + page - 1) / page * page + page;
        auto* mapped = mmap (nullptr, mappingSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);

        if (mapped == MAP_FAILED)
            std::abort();

        mapping = static_cast<uint8_t*> (mapped);
        // Any read of the guard page faults, so a read past the buffer stops the program instead
        // of going unnoticed.
        mprotect (mapping + mappingSize - page, page, PROT_NONE);
        // The data ends right at the guard page. In the example above it starts 3996 bytes into
        // the mapping, so reading start + 100 faults.
        start = mapping + mappingSize - page - bytes;
        // Copies the header and `atom.size` bytes of body, so the source must hold that many bytes
        // in one piece.
        std::memcpy (start, &sequence, sequenceBytes);
    }

    GuardedSequence::~GuardedSequence() { munmap (mapping, mappingSize); }

    LV2_Atom_Event* GuardedSequence::lastEvent() const
    {
        LV2_Atom_Event* last = nullptr;

        // The walk steps by each event's own size, so the last event is found as it was written,
        // before any later change to a size.
        LV2_ATOM_SEQUENCE_FOREACH (get(), event)
            last = event;

        return last;
    }

    //==============================================================================
    bool OutputEvent::isMidi() const { return type == Bundle::get().ids.midiEvent; }

    bool OutputEvent::patchSet (LV2_URID& property, float& value) const
    {
        const auto& ids = Bundle::get().ids;

        // Anything that is not an object, or is too short to hold an object's body, is not a
        // patch:Set.
        if (type != ids.atomObject || body.size() < sizeof (LV2_Atom_Object_Body))
            return false;

        // The object again with its header in front, aligned, for lilv's atom helpers.
        std::vector<uint64_t> aligned ((sizeof (LV2_Atom) + body.size() + 7) / 8);
        // The body bytes are rebuilt into uint64_t storage with the atom header in front, because
        // lv2_atom_object_get needs an aligned object with its header. A 40-byte body takes (8 +
        // 40 + 7) / 8 = 6 words.
        auto* object = reinterpret_cast<LV2_Atom_Object*> (aligned.data());
        object->atom = { (uint32_t) body.size(), type };
        std::memcpy (&object->body, body.data(), body.size());

        if (object->body.otype != ids.patchSet)
            return false;

        const LV2_Atom* propertyAtom = nullptr;
        const LV2_Atom* valueAtom = nullptr;
        // Fills in the pointer for each key found; the list of keys ends with 0.
        lv2_atom_object_get (object, ids.patchProperty, &propertyAtom, ids.patchValue, &valueAtom, 0);

        // Only a URID property with a Float value is accepted, so a value sent as Double or Int
        // gives false.
        if (propertyAtom == nullptr || propertyAtom->type != ids.atomUrid || valueAtom == nullptr || valueAtom->type != ids.atomFloat)
            return false;

        property = reinterpret_cast<const LV2_Atom_URID*> (propertyAtom)->body;
        value = reinterpret_cast<const LV2_Atom_Float*> (valueAtom)->body;
        return true;
    }

    //==============================================================================
    PluginInstance::PluginInstance (double sampleRate, int maxBlockLength)
    {
        auto& b = Bundle::get();

        // When the bundle failed to load, `instance` stays null and nothing else is set up.
        if (b.plugin == nullptr)
            return;

        const auto& ids = b.ids;
        blockLength = maxBlockLength;
        rate = (float) sampleRate;
        // The sequence buffers are at least 64 KiB and grow to the largest minimum size an atom
        // port states; a minimum of 100000 bytes gives 100000.
        sequenceBytes = (int32_t) std::max ({ (size_t) 64 * 1024, b.atomInputMinimumSize, b.atomOutputMinimumSize });

        // The plug-in reads these options while it is being instantiated. The entries point at
        // this instance's own fields, so the values it reads are those fields, and the list ends
        // with an all-zero entry. The maximum and the nominal block length share `blockLength`,
        // and no minimum block length is offered.
        options = {
            { LV2_OPTIONS_INSTANCE, 0, ids.maxBlockLength, sizeof (int32_t), ids.atomInt, &blockLength },
            { LV2_OPTIONS_INSTANCE, 0, ids.nominalBlockLength, sizeof (int32_t), ids.atomInt, &blockLength },
            { LV2_OPTIONS_INSTANCE, 0, ids.sequenceSize, sizeof (int32_t), ids.atomInt, &sequenceBytes },
            { LV2_OPTIONS_INSTANCE, 0, ids.sampleRate, sizeof (float), ids.atomFloat, &rate },
            { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
        };

        // The features array holds pointers into `featureStore` and ends with nullptr.
        // boundedBlockLength carries no data.
        featureStore = {
            { LV2_URID__map, &b.urids.mapFeature },
            { LV2_URID__unmap, &b.urids.unmapFeature },
            { LV2_OPTIONS__options, options.data() },
            { LV2_BUF_SIZE__boundedBlockLength, nullptr },
        };

        for (auto& f : featureStore)
            features.push_back (&f);

        features.push_back (nullptr);

        instance = lilv_plugin_instantiate (b.plugin, sampleRate, features.data());

        // If instantiation fails, `instance` stays null and the buffers and ports below are never
        // set up.
        if (instance == nullptr)
            return;

        // The state interface may be absent; store and retrieve check for that.
        stateInterface = static_cast<const LV2_State_Interface*> (lilv_instance_get_extension_data (instance, LV2_STATE__interface));

        // Word counts for the byte size: 65536 bytes give 8192 uint64_t words, which keeps both
        // sequences aligned.
        inputSequence.assign ((size_t) sequenceBytes / sizeof (uint64_t), 0);
        outputSequence.assign ((size_t) sequenceBytes / sizeof (uint64_t), 0);
        otherControls.resize (b.otherControlInputs.size());
        silence.resize ((size_t) maxBlockLength);
        scratch.resize ((size_t) maxBlockLength);

        // Each remaining control input gets its own float set to its default, and nothing here
        // changes it afterwards.
        for (size_t i = 0; i < b.otherControlInputs.size(); ++i)
        {
            otherControls[i] = b.otherControlInputs[i].second;
            lilv_instance_connect_port (instance, b.otherControlInputs[i].first, &otherControls[i]);
        }

        if (b.latencyOutput >= 0)
            lilv_instance_connect_port (instance, (uint32_t) b.latencyOutput, &latencyValue);
        if (b.enabledInput >= 0)
            lilv_instance_connect_port (instance, (uint32_t) b.enabledInput, &enabled);
        if (b.freeWheelingInput >= 0)
            lilv_instance_connect_port (instance, (uint32_t) b.freeWheelingInput, &freeWheeling);
        // The atom output stays connected to one buffer for the life of the instance, while the
        // atom input is connected on every run because it switches between the caller's sequence
        // and the instance's own empty one.
        if (b.atomOutput >= 0)
            lilv_instance_connect_port (instance, (uint32_t) b.atomOutput, outputSequence.data());
    }

    PluginInstance::~PluginInstance()
    {
        // A failed instantiation leaves nothing to deactivate or free.
        if (instance == nullptr)
            return;

        // An active instance is deactivated before it is freed.
        if (active)
            lilv_instance_deactivate (instance);

        lilv_instance_free (instance);
    }

    void PluginInstance::activate()
    {
        // The guard makes repeated calls harmless and keeps `active` in step with what lilv was
        // told.
        if (instance != nullptr && ! active)
        {
            lilv_instance_activate (instance);
            active = true;
        }
    }

    void PluginInstance::deactivate()
    {
        if (instance != nullptr && active)
        {
            lilv_instance_deactivate (instance);
            active = false;
        }
    }

    void PluginInstance::run (std::vector<std::vector<float>>& inputs, std::vector<std::vector<float>>& outputs, int numSamples,
                              EventSequence* events)
    {
        // With no events, the run gets the instance's own empty sequence.
        run (inputs, outputs, numSamples, events != nullptr ? events->get() : nullptr);
    }

    void PluginInstance::run (std::vector<std::vector<float>>& inputs, std::vector<std::vector<float>>& outputs, int numSamples,
                              const LV2_Atom_Sequence* events)
    {
        auto& b = Bundle::get();
        // The first run activates the instance, so callers need no separate step.
        activate();

        // Ports the caller has no channel for hear silence and write into scratch space, as
        // in a host whose track has fewer channels than the plug-in has ports.
        std::fill (silence.begin(), silence.end(), 0.0f);

        // Audio ports are reconnected on every run because the caller's vectors can differ from
        // call to call. Channels beyond the ports the plug-in has are ignored.
        for (size_t i = 0; i < b.audioInputs.size(); ++i)
            lilv_instance_connect_port (instance, b.audioInputs[i], i < inputs.size() ? inputs[i].data() : silence.data());

        for (size_t i = 0; i < b.audioOutputs.size(); ++i)
            lilv_instance_connect_port (instance, b.audioOutputs[i], i < outputs.size() ? outputs[i].data() : scratch.data());

        // An empty sequence when there is nothing to say; the output's size is the room it has.
        auto* input = reinterpret_cast<LV2_Atom_Sequence*> (inputSequence.data());
        // The size covers only the sequence body's header, so the sequence holds no events; a unit
        // of 0 means event times are in frames.
        input->atom = { sizeof (LV2_Atom_Sequence_Body), b.ids.atomSequence };
        input->body = { 0, 0 };

        auto* output = reinterpret_cast<LV2_Atom_Sequence*> (outputSequence.data());
        // The room is the whole output buffer minus its atom header: 65536 - 8 = 65528 bytes.
        const auto room = (uint32_t) (outputSequence.size() * sizeof (uint64_t) - sizeof (LV2_Atom));
        // `outputCapacity` can shrink the room, and 0 means no limit. The Chunk type and the room
        // as its size tell the plug-in how much it may write.
        output->atom = { outputCapacity != 0 ? std::min (outputCapacity, room) : room, b.ids.atomChunk };
        // Saved before the run because the plug-in overwrites the size with what it wrote.
        const auto offered = output->atom.size;

        if (b.atomInput >= 0)
            lilv_instance_connect_port (instance, (uint32_t) b.atomInput, events != nullptr ? const_cast<LV2_Atom_Sequence*> (events) : input);

        {
            // The counters are scoped to the run call alone, so only work done inside the
            // plug-in's run is counted.
            const AllocationCounter allocations;
            const LockCounter locks;
            lilv_instance_run (instance, (uint32_t) numSamples);
            allocationsInLastRun = allocations.count();
            locksInLastRun = locks.count();
            locksTakenInLastRun = locks.locks();
        }

        // The latency is copied out after the run, once the plug-in has written its port.
        latency = latencyValue;
        outputEvents.clear();

        outputIntact = true;

        // If the plug-in left the Chunk type in place, it wrote no sequence: no events, and the
        // output counts as intact.
        if (output->atom.type != b.ids.atomSequence)
            return;

        // A sequence claiming more than it was offered is not intact. Reading is limited to the
        // offered bytes either way.
        outputIntact = output->atom.size <= offered;
        const auto* end = reinterpret_cast<const uint8_t*> (&output->body) + std::min (output->atom.size, offered);

        // The loop itself runs to the claimed size, so every event is checked against the offered
        // end before it is read.
        LV2_ATOM_SEQUENCE_FOREACH (output, event)
        {
            const auto* at = reinterpret_cast<const uint8_t*> (event);

            // The event's header and then its body must both fit before `end`. For example, with
            // the end at byte 100, an event starting at 90 cannot fit its 16-byte header. An event
            // that crosses the end clears `outputIntact`; one that starts at or past the end
            // leaves it as it was.
            if (at + sizeof (LV2_Atom_Event) > end || event->body.size > (size_t) (end - at - sizeof (LV2_Atom_Event)))
            {
                outputIntact = outputIntact && at >= end;
                break;
            }

            const auto* body = reinterpret_cast<const uint8_t*> (LV2_ATOM_BODY_CONST (&event->body));
            // Each event is copied out with its frame, its type and its body bytes, so OutputEvent
            // no longer depends on the buffer.
            outputEvents.push_back ({ event->time.frames, event->body.type, std::vector<uint8_t> (body, body + event->body.size) });
        }
    }

    //==============================================================================
    State PluginInstance::store()
    {
        // Without a state interface an empty State is returned.
        State state;

        if (stateInterface == nullptr)
            return state;

        // The store callback copies each value under its key, a later value for the same key
        // replaces the earlier one, and saving asks for POD, portable values only.
        stateInterface->save (
            lilv_instance_get_handle (instance),
            [] (LV2_State_Handle handle, uint32_t key, const void* value, size_t size, uint32_t type, uint32_t flags) {
                const auto* bytes = static_cast<const char*> (value);
                (*static_cast<State*> (handle))[key] = { type, flags, std::vector<char> (bytes, bytes + size) };
                return LV2_STATE_SUCCESS;
            },
            &state, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features.data());

        return state;
    }

    // Without a state interface the status is LV2_STATE_ERR_UNKNOWN and nothing is restored.
    LV2_State_Status PluginInstance::retrieve (const State& state)
    {
        if (stateInterface == nullptr)
            return LV2_STATE_ERR_UNKNOWN;

        return stateInterface->restore (
            lilv_instance_get_handle (instance),
            [] (LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags) -> const void* {
                // The pointers returned point into `state`'s own vectors, so `state` must outlive
                // the restore call; an unknown key gives nullptr.
                const auto& s = *static_cast<const State*> (handle);
                const auto found = s.find (key);

                if (found == s.end())
                    return nullptr;

                *size = found->second.value.size();
                *type = found->second.type;
                *flags = found->second.flags;
                return found->second.value.data();
            },
            const_cast<State*> (&state), 0, features.data());
    }

    namespace
    {
        /** The host's controls, as lilv asks for them when it records a session. */
        struct ControlValues
        {
            // Lets the session callbacks reach the instance's enabled and freeWheeling values.
            PluginInstance& instance;
            // The id of atom:Float, the only type these control values are reported in or accepted
            // as.
            LV2_URID floatType;
        };
    }

    // Records a lilv session of the instance, with its state and the values of the enabled and
    // freeWheeling controls, as Turtle text. The result is an empty string when no state can be
    // made.
    std::string PluginInstance::saveSession()
    {
        auto& b = Bundle::get();
        ControlValues controls { *this, b.ids.atomFloat };

        auto* state = lilv_state_new_from_instance (
            b.plugin, instance, &b.urids.mapFeature, nullptr, nullptr, nullptr, nullptr,
            [] (const char* symbol, void* handle, uint32_t* size, uint32_t* type) -> const void* {
                auto& c = *static_cast<ControlValues*> (handle);
                *size = sizeof (float);
                *type = c.floatType;

                // Only the enabled and freeWheeling controls have values; any other symbol is
                // reported with size 0, type 0 and no value.
                if (std::strcmp (symbol, "enabled") == 0)
                    return &c.instance.enabled;
                if (std::strcmp (symbol, "freeWheeling") == 0)
                    return &c.instance.freeWheeling;

                *size = 0;
                *type = 0;
                return nullptr;
            },
            &controls, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features.data());

        if (state == nullptr)
            return {};

        // The text is produced with both map and unmap, and both the text and the state are freed
        // before returning.
        auto* text = lilv_state_to_string (b.world, &b.urids.mapFeature, &b.urids.unmapFeature, state,
                                           "urn:morvalden-test:session", nullptr);
        std::string result (text != nullptr ? text : "");
        lilv_free (text);
        lilv_state_free (state);
        return result;
    }

    bool PluginInstance::restoreSession (const std::string& turtle)
    {
        auto& b = Bundle::get();
        // Parses the Turtle with the same map, so ids in the session match those the plug-in
        // already uses.
        auto* state = lilv_state_new_from_string (b.world, &b.urids.mapFeature, turtle.c_str());

        // False means only that the text could not be parsed; restoring reports no status.
        if (state == nullptr)
            return false;

        ControlValues controls { *this, b.ids.atomFloat };

        lilv_state_restore (
            state, instance,
            [] (const char* symbol, void* handle, const void* value, uint32_t size, uint32_t type) {
                auto& c = *static_cast<ControlValues*> (handle);

                // A value that is not one float-sized atom:Float is ignored, as is every symbol
                // other than enabled and freeWheeling.
                if (size != sizeof (float) || type != c.floatType)
                    return;

                if (std::strcmp (symbol, "enabled") == 0)
                    std::memcpy (&c.instance.enabled, value, sizeof (float));
                else if (std::strcmp (symbol, "freeWheeling") == 0)
                    std::memcpy (&c.instance.freeWheeling, value, sizeof (float));
            },
            &controls, 0, features.data());

        lilv_state_free (state);
        return true;
    }

    //==============================================================================
    namespace
    {
        // 64 characters, so each character's index is one 6-bit value.
        constexpr char stateAlphabet[] = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
    }

    // Writes the byte count, a dot, then 6 bits per character, taken least significant bit first
    // across the bytes. One byte 0x03 gives "1.C.": bits 0 and 1 make 3, which is 'C', and the
    // second character holds only zero bits, which is '.'.
    std::string encodeStateString (const std::vector<char>& bytes)
    {
        // Rounds up to whole characters: 3 bytes are 24 bits, which take 4 characters, and 1 byte
        // takes 2.
        const auto numChars = (bytes.size() * 8 + 5) / 6;
        std::string text = std::to_string (bytes.size()) + ".";
        text.reserve (text.size() + numChars);

        for (size_t i = 0; i < numChars; ++i)
        {
            unsigned value = 0;

            for (size_t bit = 0; bit < 6; ++bit)
            {
                const auto at = i * 6 + bit;

                // Bit positions past the last byte read as zero, which pads the last character.
                if (at / 8 < bytes.size() && (((unsigned char) bytes[at / 8] >> (at % 8)) & 1u) != 0)
                    value |= 1u << bit;
            }

            text += stateAlphabet[value];
        }

        return text;
    }

    // Reverses encodeStateString: the count before the dot sets the size, and each character adds
    // its 6 bits at a running position.
    std::vector<char> decodeStateString (const std::string& text)
    {
        const auto dot = text.find ('.');

        // Text without a dot decodes to no bytes.
        if (dot == std::string::npos)
            return {};

        // strtoul stops at the dot, so only the leading digits give the byte count, and the vector
        // starts out zeroed.
        std::vector<char> bytes (std::strtoul (text.c_str(), nullptr, 10), 0);
        size_t at = 0;

        for (auto c : text.substr (dot + 1))
        {
            // strchr would also find the string's terminator for a zero character, so that
            // character is excluded before the lookup. Characters not in the alphabet are skipped
            // without using up bits.
            const auto* found = c != 0 ? std::strchr (stateAlphabet, c) : nullptr;

            if (found == nullptr)
                continue;

            const auto value = (unsigned) (found - stateAlphabet);

            // Bits that land past the byte count are dropped, so the padding bits in the last
            // character are ignored.
            for (size_t bit = 0; bit < 6; ++bit, ++at)
                if (at / 8 < bytes.size() && ((value >> bit) & 1u) != 0)
                    bytes[at / 8] = (char) ((unsigned char) bytes[at / 8] | (1u << (at % 8)));
        }

        return bytes;
    }
}
