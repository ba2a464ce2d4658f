#pragma once

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// X11 last, after JUCE's and GoogleTest's headers too: it defines macros (None, Bool, Status)
// that theirs would trip over.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace shelltest
{
    /** A connection to the test's X display, to find the app's window and ask it to close
        the way a window manager's close button does. */
    class XTestDisplay
    {
    public:
        XTestDisplay() : display (::XOpenDisplay (nullptr))
        {
            // The app makes and drops windows while it starts; one that goes between the
            // listing of the windows and a question about it is simply not a candidate.
            ::XSetErrorHandler (ignoreVanishedWindows);
        }
        ~XTestDisplay()
        {
            if (display != nullptr)
                ::XCloseDisplay (display);
        }

        bool isOpen() const noexcept { return display != nullptr; }

        /** The viewable top-level window that the process pid has made, if there is one (the
            first, when it has several). */
        std::optional<::Window> findWindowOf (pid_t pid) const
        {
            const auto windows = findWindowsOf (pid);

            if (windows.empty())
                return std::nullopt;

            return windows.front();
        }

        std::string getClassName (::Window window) const
        {
            ::XClassHint hint {};
            std::string name;

            if (::XGetClassHint (display, window, &hint) != 0)
            {
                name = hint.res_class != nullptr ? hint.res_class : "";
                ::XFree (hint.res_name);
                ::XFree (hint.res_class);
            }

            return name;
        }

        /** What a window manager sends when the user clicks a window's close button. */
        void requestClose (::Window window) const
        {
            ::XEvent event {};
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.message_type = ::XInternAtom (display, "WM_PROTOCOLS", False);
            event.xclient.format = 32;
            event.xclient.data.l[0] = (long) ::XInternAtom (display, "WM_DELETE_WINDOW", False);
            event.xclient.data.l[1] = CurrentTime;
            ::XSendEvent (display, window, False, NoEventMask, &event);
            ::XFlush (display);
        }

        /** Ends the connection of the client that made a window, as the X server ends every
            client's connection when a session ends or the server goes (and as xkill does). */
        void killClientOf (::Window window) const
        {
            ::XKillClient (display, window);
            ::XSync (display, False);
        }

        /** A window's area on the screen, in root coordinates. */
        std::optional<std::array<int, 4>> getScreenArea (::Window window) const
        {
            ::XWindowAttributes attributes {};
            int x = 0, y = 0;
            ::Window child {};

            if (::XGetWindowAttributes (display, window, &attributes) == 0
                || ::XTranslateCoordinates (display, window, DefaultRootWindow (display), 0, 0, &x, &y, &child) == 0)
                return std::nullopt;

            return std::array<int, 4> { x, y, attributes.width, attributes.height };
        }

        /** A left click at a point of a window (window coordinates), made by the X server's
            test extension, so that it arrives as a user's click does: the pointer moves there,
            the button goes down and up. */
        void click (::Window window, int x, int y) const
        {
            movePointer (window, x, y);
            ::XTestFakeButtonEvent (display, Button1, True, CurrentTime);
            ::XTestFakeButtonEvent (display, Button1, False, CurrentTime);
            ::XFlush (display);
        }

        /** Gives a window the keyboard, as a window manager does with a window that has just
            appeared (the test display has no window manager). */
        void focus (::Window window) const
        {
            ::XSetInputFocus (display, window, RevertToParent, CurrentTime);
            ::XFlush (display);
        }

        /** The window that has the keyboard, if any. */
        std::optional<::Window> focusedWindow() const
        {
            ::Window focused {};
            int revertTo = 0;
            ::XGetInputFocus (display, &focused, &revertTo);

            if (focused == None || focused == PointerRoot)
                return std::nullopt;

            return focused;
        }

        /** Presses and releases one key, without modifiers, through the test extension, so that
            it reaches the window that has the keyboard as a user's key does. */
        void typeKey (::KeySym key) const
        {
            const auto code = ::XKeysymToKeycode (display, key);
            ::XTestFakeKeyEvent (display, code, True, CurrentTime);
            ::XTestFakeKeyEvent (display, code, False, CurrentTime);
            ::XFlush (display);
        }

        /** Every viewable top-level window that the process pid has made. */
        std::vector<::Window> findWindowsOf (pid_t pid) const
        {
            ::Window root {}, parent {};
            ::Window* children = nullptr;
            unsigned int numChildren = 0;
            std::vector<::Window> found;

            if (::XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &numChildren) == 0)
                return found;

            for (unsigned int i = 0; i < numChildren; ++i)
            {
                ::XWindowAttributes attributes {};

                if (getPid (children[i]) == pid
                    && ::XGetWindowAttributes (display, children[i], &attributes) != 0
                    && attributes.map_state == IsViewable)
                    found.push_back (children[i]);
            }

            if (children != nullptr)
                ::XFree (children);

            return found;
        }

        /** Moves the pointer to a point of a window (window coordinates). */
        void movePointer (::Window window, int x, int y) const
        {
            int rootX = 0, rootY = 0;
            ::Window child {};
            ::XTranslateCoordinates (display, window, DefaultRootWindow (display), x, y, &rootX, &rootY, &child);
            ::XTestFakeMotionEvent (display, DefaultScreen (display), rootX, rootY, CurrentTime);
            ::XFlush (display);
        }

        /** Moves the pointer a little, as a hand on the mouse does. A window then receives
            fresh input, so an app that holds events read but not yet handled (Xlib keeps them
            until the connection has news) gets to them. */
        void nudgePointer (int dx, int dy) const
        {
            ::XTestFakeRelativeMotionEvent (display, dx, dy, CurrentTime);
            ::XFlush (display);
        }

    private:
        static int ignoreVanishedWindows (::Display*, ::XErrorEvent* error)
        {
            if (error->error_code != BadWindow)
                ADD_FAILURE() << "X error " << (int) error->error_code << " on request " << (int) error->request_code;

            return 0;
        }

        std::optional<pid_t> getPid (::Window window) const
        {
            ::Atom type {};
            int format = 0;
            unsigned long count = 0, remaining = 0;
            unsigned char* data = nullptr;
            std::optional<pid_t> pid;

            if (::XGetWindowProperty (display, window, ::XInternAtom (display, "_NET_WM_PID", False), 0, 1, False,
                                      XA_CARDINAL, &type, &format, &count, &remaining, &data)
                    == Success
                && data != nullptr && format == 32 && count == 1)
                pid = (pid_t) * reinterpret_cast<unsigned long*> (data);

            if (data != nullptr)
                ::XFree (data);

            return pid;
        }

        ::Display* display;
    };

    /** Makes the test display look like a desktop session's before any window is made.
        JUCE takes the window-manager protocol atoms (WM_PROTOCOLS, WM_DELETE_WINDOW, ...)
        only when they exist already, which on a desktop the window manager has seen to; on
        a bare X server JUCE would go without them, and its windows could not be asked to
        close. The connection stays open for the whole test program, so the server keeps
        the atoms. */
    class WindowManagerAtoms : public testing::Environment
    {
    public:
        void SetUp() override
        {
            display = ::XOpenDisplay (nullptr);

            if (display == nullptr)
                return;

            for (const auto* name : { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "_NET_WM_PING",
                                      "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",
                                      "_NET_WM_STATE_HIDDEN" })
                ::XInternAtom (display, name, False);

            ::XSync (display, False);
        }

        void TearDown() override
        {
            if (display != nullptr)
                ::XCloseDisplay (display);

            display = nullptr;
        }

    private:
        ::Display* display = nullptr;
    };
}
