#pragma once

// The UI half of the LV2 host, made as Linux hosts make theirs: the plug-in is an instance of
// the LV2 host beside it (tests/host/Lv2Host.h, on lilv), and suil loads its X11 UI into a
// window of the host's own, gives it the host's features (the parent window, resize, instance
// access) and calls its idle interface.

#include "tests/host/Lv2Host.h"

#include <lv2/core/lv2.h>
#include <lv2/ui/ui.h>
#include <suil/suil.h>

#include <X11/Xlib.h>

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace lv2ui
{
    using Size = std::pair<int, int>;

    /** The length of the blocks playSilence plays: the instance's maximum block length must be
        at least this. */
    constexpr int silenceBlock = 512;

    /** Plays one block of silence through the plug-in, as a host's audio thread does between
        the UI's calls (the plug-in's editor hears from it then). */
    void playSilence (lv2host::PluginInstance& plugin);

    /** The plug-in's X11 UI in a top-level window of the host's own on the display: suil
        loads it from the bundle, the host's window is its parent. The host takes every size
        the UI asks for (ui:resize) and tells the UI when it changes its window's size. While
        it waits for the UI, it plays the plug-in blocks of silence (playSilence). */
    class Lv2UiWindow
    {
    public:
        Lv2UiWindow (::Display* display, lv2host::PluginInstance& plugin);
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
        lv2host::PluginInstance& plugin;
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
