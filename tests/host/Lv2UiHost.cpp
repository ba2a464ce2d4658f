#include "tests/host/Lv2UiHost.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>

namespace lv2ui
{
    UridMap::UridMap()
    {
        feature.handle = this;
        feature.map = [] (LV2_URID_Map_Handle handle, const char* uri) { return static_cast<UridMap*> (handle)->map (uri); };
    }

    LV2_URID UridMap::map (const char* uri)
    {
        const auto [where, added] = ids.try_emplace (uri, (LV2_URID) ids.size() + 1);
        return where->second;
    }

    namespace
    {
        /** A lilv node released when it goes. */
        struct Node
        {
            explicit Node (LilvNode* n) : node (n) {}
            ~Node() { lilv_node_free (node); }
            Node (const Node&) = delete;
            Node& operator= (const Node&) = delete;
            LilvNode* node;
        };

        std::string pathOf (const LilvNode* fileUri)
        {
            char* path = lilv_file_uri_parse (lilv_node_as_uri (fileUri), nullptr);
            std::string result = path != nullptr ? path : "";
            lilv_free (path);
            return result;
        }

        const LV2_State_Interface* stateInterface (LilvInstance* instance)
        {
            return static_cast<const LV2_State_Interface*> (lilv_instance_get_extension_data (instance, LV2_STATE__interface));
        }
    }

    //==============================================================================
    Lv2Plugin::Lv2Plugin (const std::string& bundleFolder)
    {
        world = lilv_world_new();
        const Node bundle (lilv_new_file_uri (world, nullptr, (bundleFolder + "/").c_str()));
        lilv_world_load_bundle (world, bundle.node);

        const auto* plugins = lilv_world_get_all_plugins (world);

        if (lilv_plugins_size (plugins) != 1)
        {
            problem = "the bundle " + bundleFolder + " does not hold exactly one plug-in";
            return;
        }

        plugin = lilv_plugins_get (plugins, lilv_plugins_begin (plugins));

        // The host's block bound, given as JUCE's LV2 client needs it: an option, with the
        // bounded-block-length feature.
        const auto intType = urids.map (LV2_ATOM__Int);
        static const int32_t maxBlock = blockSize;
        const LV2_Options_Option options[] {
            { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), intType, &maxBlock },
            { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__nominalBlockLength), sizeof (int32_t), intType, &maxBlock },
            { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
        };
        optionsStorage.assign (reinterpret_cast<const uint8_t*> (options), reinterpret_cast<const uint8_t*> (options) + sizeof (options));

        featureStorage = { LV2_Feature { LV2_URID__map, &urids.feature },
                           LV2_Feature { LV2_OPTIONS__options, optionsStorage.data() },
                           LV2_Feature { LV2_BUF_SIZE__boundedBlockLength, nullptr } };

        for (auto& f : featureStorage)
            features.push_back (&f);

        features.push_back (nullptr);

        instance = lilv_plugin_instantiate (plugin, 48000.0, features.data());

        if (instance == nullptr)
        {
            problem = "the plug-in did not instantiate";
            return;
        }

        const Node audioClass (lilv_new_uri (world, LV2_CORE__AudioPort));
        const Node controlClass (lilv_new_uri (world, LV2_CORE__ControlPort));
        const Node atomClass (lilv_new_uri (world, LV2_ATOM__AtomPort));
        const Node inputClass (lilv_new_uri (world, LV2_CORE__InputPort));

        const auto numPorts = lilv_plugin_get_num_ports (plugin);
        std::vector<float> defaults (numPorts, 0.0f);
        lilv_plugin_get_port_ranges_float (plugin, nullptr, nullptr, defaults.data());
        audio.resize (numPorts);
        controls.assign (numPorts, 0.0f);
        atomBuffers.resize (numPorts);

        for (uint32_t i = 0; i < numPorts; ++i)
        {
            const auto* port = lilv_plugin_get_port_by_index (plugin, i);

            if (lilv_port_is_a (plugin, port, audioClass.node))
            {
                audio[i].assign (blockSize, 0.0f);
                numAudioInputs += lilv_port_is_a (plugin, port, inputClass.node) ? 1 : 0;
                lilv_instance_connect_port (instance, i, audio[i].data());
            }
            else if (lilv_port_is_a (plugin, port, controlClass.node))
            {
                controls[i] = std::isnan (defaults[i]) ? 0.0f : defaults[i];
                lilv_instance_connect_port (instance, i, &controls[i]);
            }
            else if (lilv_port_is_a (plugin, port, atomClass.node))
            {
                atomBuffers[i].assign (8192, 0);
                auto* sequence = reinterpret_cast<LV2_Atom_Sequence*> (atomBuffers[i].data());

                if (lilv_port_is_a (plugin, port, inputClass.node))
                {
                    sequence->atom = { sizeof (LV2_Atom_Sequence_Body), urids.map (LV2_ATOM__Sequence) };
                    sequence->body = { 0, 0 };
                }
                else
                {
                    atomOutputs.push_back (i);
                }

                lilv_instance_connect_port (instance, i, sequence);
            }
        }

        lilv_instance_activate (instance);
    }

    Lv2Plugin::~Lv2Plugin()
    {
        if (instance != nullptr)
        {
            lilv_instance_deactivate (instance);
            lilv_instance_free (instance);
        }

        lilv_world_free (world);
    }

    std::string Lv2Plugin::uri() const
    {
        return plugin != nullptr ? lilv_node_as_uri (lilv_plugin_get_uri (plugin)) : "";
    }

    void Lv2Plugin::run()
    {
        // An output sequence offers its whole buffer to the plug-in before each run.
        for (const auto i : atomOutputs)
        {
            auto* sequence = reinterpret_cast<LV2_Atom_Sequence*> (atomBuffers[i].data());
            sequence->atom = { (uint32_t) (atomBuffers[i].size() * sizeof (uint64_t) - sizeof (LV2_Atom)),
                               urids.map (LV2_ATOM__Chunk) };
        }

        lilv_instance_run (instance, blockSize);
    }

    SavedState Lv2Plugin::saveState()
    {
        SavedState state;
        const auto* iface = stateInterface (instance);

        if (iface == nullptr)
            return state;

        iface->save (lilv_instance_get_handle (instance),
                     [] (LV2_State_Handle handle, uint32_t key, const void* value, size_t size, uint32_t type, uint32_t flags)
                     {
                         static_cast<SavedState*> (handle)->properties[key] = { std::string (static_cast<const char*> (value), size), type, flags };
                         return LV2_STATE_SUCCESS;
                     },
                     &state, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features.data());
        return state;
    }

    bool Lv2Plugin::restoreState (const SavedState& state)
    {
        const auto* iface = stateInterface (instance);

        if (iface == nullptr)
            return false;

        return iface->restore (lilv_instance_get_handle (instance),
                               [] (LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags) -> const void*
                               {
                                   const auto& properties = static_cast<const SavedState*> (handle)->properties;
                                   const auto found = properties.find (key);

                                   if (found == properties.end())
                                       return nullptr;

                                   *size = found->second.value.size();
                                   *type = found->second.type;
                                   *flags = found->second.flags;
                                   return found->second.value.data();
                               },
                               const_cast<SavedState*> (&state), LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features.data())
            == LV2_STATE_SUCCESS;
    }

    //==============================================================================
    Lv2UiWindow::Lv2UiWindow (::Display* displayIn, Lv2Plugin& pluginIn)
        : display (displayIn), plugin (pluginIn)
    {
        auto* uis = lilv_plugin_get_uis (plugin.plugin);
        const LilvUI* found = nullptr;
        const LilvNode* uiType = nullptr;
        const Node x11 (lilv_new_uri (plugin.world, LV2_UI__X11UI));

        LILV_FOREACH (uis, i, uis)
        {
            const auto* candidate = lilv_uis_get (uis, i);

            if (lilv_ui_is_supported (candidate, suil_ui_supported, x11.node, &uiType) != 0)
            {
                found = candidate;
                break;
            }
        }

        if (found == nullptr)
        {
            problem = "the plug-in has no X11 UI";
            lilv_uis_free (uis);
            return;
        }

        // The host's own top-level window, on the screen at (40, 40) as a host shows an
        // editor; the UI's window goes inside it and asks for its size.
        const auto screen = DefaultScreen (display);
        hostWindow = ::XCreateSimpleWindow (display, RootWindow (display, screen), 40, 40, 400, 300, 0,
                                            BlackPixel (display, screen), BlackPixel (display, screen));
        ::XStoreName (display, hostWindow, "LV2 host");
        ::XMapWindow (display, hostWindow);
        ::XSync (display, False);

        hostResize.handle = this;
        hostResize.ui_resize = requestSize;
        featureStorage = { LV2_Feature { LV2_URID__map, &plugin.urids.feature },
                           LV2_Feature { LV2_UI__parent, reinterpret_cast<void*> (hostWindow) },
                           LV2_Feature { LV2_UI__resize, &hostResize },
                           LV2_Feature { LV2_INSTANCE_ACCESS_URI, lilv_instance_get_handle (plugin.instance) },
                           LV2_Feature { LV2_UI__idleInterface, nullptr } };

        for (auto& f : featureStorage)
            features.push_back (&f);

        features.push_back (nullptr);

        host = suil_host_new ([] (SuilController, uint32_t, uint32_t, uint32_t, const void*) {}, nullptr, nullptr, nullptr);
        ui = suil_instance_new (host, this, LV2_UI__X11UI, plugin.uri().c_str(), lilv_node_as_uri (lilv_ui_get_uri (found)),
                                lilv_node_as_uri (uiType), pathOf (lilv_ui_get_bundle_uri (found)).c_str(),
                                pathOf (lilv_ui_get_binary_uri (found)).c_str(), features.data());
        lilv_uis_free (uis);

        if (ui == nullptr)
        {
            problem = "suil could not load the UI";
            return;
        }

        widget = (::Window) reinterpret_cast<uintptr_t> (suil_instance_get_widget (ui));
        idleInterface = static_cast<const LV2UI_Idle_Interface*> (suil_instance_extension_data (ui, LV2_UI__idleInterface));

        if (idleInterface == nullptr)
            problem = "the UI has no idle interface";
    }

    Lv2UiWindow::~Lv2UiWindow()
    {
        if (ui != nullptr)
            suil_instance_free (ui);

        if (host != nullptr)
            suil_host_free (host);

        if (hostWindow != 0)
        {
            ::XDestroyWindow (display, hostWindow);
            ::XSync (display, False);
        }
    }

    int Lv2UiWindow::requestSize (LV2UI_Feature_Handle handle, int width, int height)
    {
        auto& self = *static_cast<Lv2UiWindow*> (handle);
        self.requests.emplace_back (width, height);
        ::XResizeWindow (self.display, self.hostWindow, (unsigned) width, (unsigned) height);
        ::XFlush (self.display);
        return 0;
    }

    void Lv2UiWindow::idle()
    {
        if (idleInterface != nullptr)
            idleInterface->idle (suil_instance_get_handle (ui));

        ::XSync (display, False);
    }

    bool Lv2UiWindow::idleUntil (const std::function<bool()>& condition, double limit)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double> (limit);

        while (! condition())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;

            idle();
            plugin.run();
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }

        return true;
    }

    bool Lv2UiWindow::resizeFromHost (int width, int height)
    {
        const auto* resize = static_cast<const LV2UI_Resize*> (suil_instance_extension_data (ui, LV2_UI__resize));

        if (resize == nullptr || resize->ui_resize == nullptr)
            return false;

        ::XResizeWindow (display, hostWindow, (unsigned) width, (unsigned) height);
        ::XSync (display, False);
        return resize->ui_resize (suil_instance_get_handle (ui), width, height) == 0;
    }

    Size Lv2UiWindow::widgetSize() const
    {
        XWindowAttributes attributes {};

        if (widget == 0 || ::XGetWindowAttributes (display, widget, &attributes) == 0)
            return { -1, -1 };

        return { attributes.width, attributes.height };
    }

    std::pair<int, int> Lv2UiWindow::screenPosition() const
    {
        int x = 0, y = 0;
        ::Window child {};
        ::XTranslateCoordinates (display, hostWindow, DefaultRootWindow (display), 0, 0, &x, &y, &child);
        return { x, y };
    }

    //==============================================================================
    namespace
    {
        std::mutex errorsLock;
        std::vector<std::string> recordedErrors;
    }

    XErrorRecorder::XErrorRecorder()
    {
        const std::scoped_lock lock (errorsLock);
        recordedErrors.clear();
        previous = ::XSetErrorHandler (record);
    }

    XErrorRecorder::~XErrorRecorder()
    {
        ::XSetErrorHandler (previous);
    }

    bool XErrorRecorder::install()
    {
        return ::XSetErrorHandler (record) == record;
    }

    std::vector<std::string> XErrorRecorder::errors() const
    {
        const std::scoped_lock lock (errorsLock);
        return recordedErrors;
    }

    int XErrorRecorder::record (::Display*, ::XErrorEvent* event)
    {
        const std::scoped_lock lock (errorsLock);
        recordedErrors.push_back ("request " + std::to_string ((int) event->request_code) + ", error "
                                  + std::to_string ((int) event->error_code) + " (minor " + std::to_string ((int) event->minor_code) + ")");
        return 0;
    }
}
