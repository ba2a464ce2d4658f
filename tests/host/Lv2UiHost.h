#pragma once

// A small LV2 host for the plug-in's editor, made as Linux hosts make theirs: lilv
// instantiates the plug-in from the built bundle, and suil loads its X11 UI into a window of
// the host's own, gives it the host's features (the parent window, resize, instance access)
// and calls its idle interface.

#include <lilv/lilv.h>
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>
#include <suil/suil.h>

#include <X11/Xlib.h>

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace lv2ui
{
    using Size = std::pair<int, int>;

    /** The host's URID map, one id per URI for the life of the host. */
    class UridMap
    {
    public:
        UridMap();

        LV2_URID map (const char* uri);

        LV2_URID_Map feature {};

    private:
        std::map<std::string, LV2_URID> ids;
    };

    /** The state the plug-in saves through its state interface: its properties by key. */
    struct SavedState
    {
        struct Property
        {
            std::string value;
            uint32_t type = 0;
            uint32_t flags = 0;
        };

        std::map<uint32_t, Property> properties;
    };

    /** The plug-in from the bundle, instantiated at 48 kHz with its ports connected and
        activated, as a host's track holds it. */
    class Lv2Plugin
    {
    public:
        /** bundleFolder is the built bundle (the folder holding manifest.ttl). */
        explicit Lv2Plugin (const std::string& bundleFolder);
        ~Lv2Plugin();

        bool isValid() const { return instance != nullptr; }
        std::string uri() const;
        std::string problem;

        /** How many audio inputs the plug-in has. */
        int audioInputs() const { return numAudioInputs; }

        /** Processes one block of silence, as a host's audio thread would between UI calls. */
        void run();

        SavedState saveState();
        bool restoreState (const SavedState& state);

        UridMap urids;
        LilvWorld* world = nullptr;
        const LilvPlugin* plugin = nullptr;
        LilvInstance* instance = nullptr;

    private:
        static constexpr int blockSize = 512;
        int numAudioInputs = 0;
        std::vector<std::vector<float>> audio;
        std::vector<float> controls;
        std::vector<std::vector<uint64_t>> atomBuffers;
        std::vector<uint32_t> atomOutputs;
        std::array<LV2_Feature, 3> featureStorage {};
        std::vector<const LV2_Feature*> features;
        std::vector<uint8_t> optionsStorage;
    };

    /** The plug-in's X11 UI in a top-level window of the host's own on the display: suil
        loads it from the bundle, the host's window is its parent. The host takes every size
        the UI asks for (ui:resize) and tells the UI when it changes its window's size. */
    class Lv2UiWindow
    {
    public:
        Lv2UiWindow (::Display* display, Lv2Plugin& plugin);
        /** Frees the UI, then destroys the host's window, in the order hosts close a UI. */
        ~Lv2UiWindow();

        bool isOpen() const { return ui != nullptr; }
        std::string problem;

        /** One turn of the host's UI loop: the UI's idle call, then the host's own X events. */
        void idle();
        /** Turns the loop until the condition holds; false when it did not within the time
            limit (seconds). */
        bool idleUntil (const std::function<bool()>& condition, double limit = 20.0);

        /** The host changes its window's size, as when a user drags the host's frame, and
            tells the UI through its resize interface. */
        bool resizeFromHost (int width, int height);

        /** The size of the UI's own window (the widget), as the X server has it. */
        Size widgetSize() const;
        /** The host window's position on the screen. */
        std::pair<int, int> screenPosition() const;

        /** The sizes the UI asked the host for, in order. */
        std::vector<Size> requests;

        ::Window hostWindow = 0;
        ::Window widget = 0;

    private:
        static int requestSize (LV2UI_Feature_Handle handle, int width, int height);

        ::Display* display;
        Lv2Plugin& plugin;
        SuilHost* host = nullptr;
        SuilInstance* ui = nullptr;
        const LV2UI_Idle_Interface* idleInterface = nullptr;
        LV2UI_Resize hostResize {};
        std::array<LV2_Feature, 5> featureStorage {};
        std::vector<const LV2_Feature*> features;
    };

    /** Records every X protocol error of the process from the moment it is made until it
        goes (Xlib's error handler is one per process, whichever connection erred). A UI that
        installs a handler of its own when it opens takes the errors from this one; install()
        takes them back and says whether someone else had them. */
    class XErrorRecorder
    {
    public:
        XErrorRecorder();
        ~XErrorRecorder();

        /** Makes this the process's handler again; true when it already was. */
        bool install();

        /** Each error as "request R, error E (minor M)". */
        std::vector<std::string> errors() const;

    private:
        static int record (::Display*, ::XErrorEvent*);
        XErrorHandler previous = nullptr;
    };
}
