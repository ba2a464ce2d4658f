/*
 * Loads the plug-in's X11 UI through suil into a top-level window the host creates itself, and
 * gives the tests a host's UI loop around it. The constructor picks a UI suil can embed, maps the
 * host window, builds the feature list and creates the suil instance. After that, idle and
 * idleUntil turn the loop while the plug-in plays blocks of silence, and resizeFromHost,
 * widgetSize and screenPosition read and change sizes through the X server. XErrorRecorder
 * installs a static Xlib handler that appends to one mutex-guarded list shared by the whole
 * process.
 */
#include "tests/host/Lv2UiHost.h"

#include <lv2/instance-access/instance-access.h>

#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>

namespace lv2ui
{
    using lv2host::Node;

    namespace
    {
        // Turns a file URI into a local path; an empty string when lilv cannot parse it, after
        // freeing lilv's allocation.
        std::string pathOf (const LilvNode* fileUri)
        {
            char* path = lilv_file_uri_parse (lilv_node_as_uri (fileUri), nullptr);
            std::string result = path != nullptr ? path : "";
            lilv_free (path);
            return result;
        }
    }

    void playSilence (lv2host::PluginInstance& plugin)
    {
        // The vectors are value-initialised to zeros, so the inputs are silence; the outputs are
        // discarded.
        std::vector<std::vector<float>> inputs ((size_t) plugin.numInputs(), std::vector<float> (silenceBlock)),
            outputs ((size_t) plugin.numOutputs(), std::vector<float> (silenceBlock));
        plugin.run (inputs, outputs, silenceBlock);
    }

    //==============================================================================
    Lv2UiWindow::Lv2UiWindow (::Display* displayIn, lv2host::PluginInstance& pluginIn)
        : display (displayIn), plugin (pluginIn)
    {
        auto& bundle = lv2host::Bundle::get();
        auto* uis = lilv_plugin_get_uis (bundle.plugin);
        const LilvUI* found = nullptr;
        const LilvNode* uiType = nullptr;
        const Node x11 (lilv_new_uri (bundle.world, LV2_UI__X11UI));

        LILV_FOREACH (uis, i, uis)
        {
            const auto* candidate = lilv_uis_get (uis, i);

            // Takes the first UI that suil can embed in an X11 parent; uiType receives that UI's
            // own type, which suil_instance_new needs.
            if (lilv_ui_is_supported (candidate, suil_ui_supported, x11, &uiType) != 0)
            {
                found = candidate;
                break;
            }
        }

        // With no UI found, ui and hostWindow stay empty, so isOpen is false and the destructor
        // has nothing to free.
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

        // requestSize is static and gets back to this window through the handle.
        hostResize.handle = this;
        hostResize.ui_resize = requestSize;
        // The features point into featureStorage, a member, so they stay valid as long as the
        // window lives. The parent feature carries the X window ID cast to a pointer.
        featureStorage = { LV2_Feature { LV2_URID__map, &bundle.urids.mapFeature },
                           LV2_Feature { LV2_UI__parent, reinterpret_cast<void*> (hostWindow) },
                           LV2_Feature { LV2_UI__resize, &hostResize },
                           LV2_Feature { LV2_INSTANCE_ACCESS_URI, lilv_instance_get_handle (plugin.lilvInstance()) },
                           LV2_Feature { LV2_UI__idleInterface, nullptr } };

        for (auto& f : featureStorage)
            features.push_back (&f);

        // LV2 feature arrays end with a null pointer.
        features.push_back (nullptr);

        // The write function discards whatever the UI sends to ports; the UI reaches the plug-in
        // through instance access instead.
        host = suil_host_new ([] (SuilController, uint32_t, uint32_t, uint32_t, const void*) {}, nullptr, nullptr, nullptr);
        ui = suil_instance_new (host, this, LV2_UI__X11UI, bundle.uri.c_str(), lilv_node_as_uri (lilv_ui_get_uri (found)),
                                lilv_node_as_uri (uiType), pathOf (lilv_ui_get_bundle_uri (found)).c_str(),
                                pathOf (lilv_ui_get_binary_uri (found)).c_str(), features.data());
        lilv_uis_free (uis);

        if (ui == nullptr)
        {
            problem = "suil could not load the UI";
            return;
        }

        // suil hands back the X window ID as a pointer.
        widget = (::Window) reinterpret_cast<uintptr_t> (suil_instance_get_widget (ui));
        idleInterface = static_cast<const LV2UI_Idle_Interface*> (suil_instance_extension_data (ui, LV2_UI__idleInterface));

        // The UI still counts as open here; idle then skips the UI's own call and only syncs with
        // the server.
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

    // Records the request, resizes the host window to match and returns 0, which ui:resize reads
    // as success.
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

    // The condition is checked before each turn, so one that already holds returns true without
    // idling. Each turn idles, plays a silent block and sleeps for 5 ms.
    bool Lv2UiWindow::idleUntil (const std::function<bool()>& condition, double limit)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double> (limit);

        while (! condition())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;

            idle();
            playSilence (plugin);
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }

        return true;
    }

    // The host window is resized first and the UI told afterwards. The result is false when the UI
    // has no resize interface or its call returns non-zero.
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

        // Gives (-1, -1) when there is no widget or the server cannot report it.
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
        // Shared by the static handler and every recorder; each new recorder clears it.
        std::mutex errorsLock;
        std::vector<std::string> recordedErrors;
    }

    XErrorRecorder::XErrorRecorder()
    {
        const std::scoped_lock lock (errorsLock);
        recordedErrors.clear();
        // Keeps the handler it replaces so the destructor can restore it.
        previous = ::XSetErrorHandler (record);
    }

    XErrorRecorder::~XErrorRecorder()
    {
        ::XSetErrorHandler (previous);
    }

    bool XErrorRecorder::install()
    {
        // XSetErrorHandler returns the handler it replaces, so getting record back means this one
        // was already installed.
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
        // Xlib ignores the handler's return value.
        return 0;
    }
}
