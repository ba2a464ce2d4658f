// The plug-in's editor as an LV2 X11 UI, hosted through suil as Linux hosts host it, on the
// private X display of tests/support/with-xvfb.sh (1920 × 1080, 24-bit): its size from the
// saved state and from the host, its look beside the VST3 build's editor, and closing and
// opening it again. Pictures of both editors go to lv2_ui_pictures/ in the build's tests
// folder, for people to look at.

#include <gtest/gtest.h>

#include "tests/host/Lv2TestSupport.h"
#include "tests/host/Lv2UiHost.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/XTestDisplay.h"

#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/vstspeaker.h"

#include <png.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

using namespace lv2ui;

// The SDK's sources that ship with JUCE do not define the window frame's interface ids.
namespace Steinberg
{
    DEF_CLASS_IID (IPlugFrame)
    DEF_CLASS_IID (Linux::IRunLoop)
}

namespace
{
    // The atoms a desktop's window manager makes, which the UI's toolkit names in its windows'
    // properties; Xvfb alone has none.
    const auto* const atomsEnvironment = testing::AddGlobalTestEnvironment (new shelltest::WindowManagerAtoms);

    /** The editor's size as the plug-in's state holds it (it writes its size there after
        every resize). */
    Size storedEditorSize (lv2host::PluginInstance& plugin)
    {
        const auto bytes = lv2test::bytesOf (plugin.store());

        if (bytes.empty())
            return { -1, -1 };

        const auto xml = pluginstate::splitState (bytes).text;
        return { std::atoi (pluginstate::attribute (xml, "lastUIWidth").c_str()), std::atoi (pluginstate::attribute (xml, "lastUIHeight").c_str()) };
    }

    /** Restores the plug-in's own state with another stored editor size, as a host restores
        a session saved with the editor at that size. */
    bool restoreWithEditorSize (lv2host::PluginInstance& plugin, Size size)
    {
        auto state = plugin.store();
        const auto bytes = lv2test::bytesOf (state);

        if (bytes.empty())
            return false;

        const auto parts = pluginstate::splitState (bytes);
        auto xml = pluginstate::withAttribute (parts.text, "lastUIWidth", std::to_string (size.first).c_str());
        xml = pluginstate::withAttribute (xml, "lastUIHeight", std::to_string (size.second).c_str());
        state[lv2test::stateKey()] = lv2test::stateOfBytes (pluginstate::joinState (xml, parts.trailer)).at (lv2test::stateKey());
        return plugin.retrieve (state) == LV2_STATE_SUCCESS;
    }

    //==============================================================================
    /** An area of the screen, read back from the X server: what a user sees. */
    struct Picture
    {
        int width = 0, height = 0;
        std::vector<uint32_t> pixels; // 0xRRGGBB

        static Picture of (::Display* display, int x, int y, int w, int h)
        {
            Picture picture;
            auto* image = ::XGetImage (display, DefaultRootWindow (display), x, y, (unsigned) w, (unsigned) h, AllPlanes, ZPixmap);

            if (image == nullptr)
                return picture;

            picture.width = w;
            picture.height = h;

            for (int row = 0; row < h; ++row)
                for (int column = 0; column < w; ++column)
                    picture.pixels.push_back ((uint32_t) XGetPixel (image, column, row) & 0xffffff);

            XDestroyImage (image);
            return picture;
        }

        bool operator== (const Picture& other) const { return width == other.width && height == other.height && pixels == other.pixels; }

        /** Whether it shows anything: not one colour all over. */
        bool showsSomething() const
        {
            return ! pixels.empty() && std::any_of (pixels.begin(), pixels.end(), [this] (auto p) { return p != pixels.front(); });
        }

        /** The share of pixels whose colour differs from the other picture's by more than a
            trace (any channel by more than 24 of 255). */
        double differingShare (const Picture& other) const
        {
            if (width != other.width || height != other.height || pixels.empty())
                return 1.0;

            size_t differing = 0;

            for (size_t i = 0; i < pixels.size(); ++i)
                for (int shift : { 0, 8, 16 })
                    if (std::abs ((int) ((pixels[i] >> shift) & 0xff) - (int) ((other.pixels[i] >> shift) & 0xff)) > 24)
                    {
                        ++differing;
                        break;
                    }

            return (double) differing / (double) pixels.size();
        }

        bool savePng (const std::filesystem::path& file) const
        {
            std::filesystem::create_directories (file.parent_path());
            std::vector<uint8_t> rgb;

            for (auto p : pixels)
                rgb.insert (rgb.end(), { (uint8_t) (p >> 16), (uint8_t) (p >> 8), (uint8_t) p });

            png_image image {};
            image.version = PNG_IMAGE_VERSION;
            image.width = (png_uint_32) width;
            image.height = (png_uint_32) height;
            image.format = PNG_FORMAT_RGB;
            return png_image_write_to_file (&image, file.c_str(), 0, rgb.data(), 0, nullptr) != 0;
        }
    };

    /** Waits until the area shows something and two readings a tenth of a second apart
        agree, turning the given loop meanwhile: the editor has painted. */
    Picture settledPicture (::Display* display, std::pair<int, int> at, Size size, const std::function<void()>& turn)
    {
        Picture last;

        for (int attempt = 0; attempt < 200; ++attempt)
        {
            for (int i = 0; i < 20; ++i)
            {
                turn();
                std::this_thread::sleep_for (std::chrono::milliseconds (5));
            }

            auto now = Picture::of (display, at.first, at.second, size.first, size.second);

            if (now.showsSomething() && now == last)
                return now;

            last = std::move (now);
        }

        return last;
    }

    std::filesystem::path pictureFolder() { return buildpaths::lv2UiPictures; }

    //==============================================================================
    /** The VST3 build's editor in a host window of its own at (40, 40), as a Linux VST3 host
        shows it: the view attached to an X11 window, every size the view asks for taken, and
        the host's run loop offered with the frame. The plug-in then does its editor's work on
        the thread that turns that loop (this one, in idle()), as in a DAW; without a run loop
        it would run its own message thread beside the calls made here, and a resize from here
        could cross the editor's own one-time resize. */
    class Vst3EditorWindow final : public Steinberg::U::Implements<Steinberg::U::Directly<Steinberg::IPlugFrame, Steinberg::Linux::IRunLoop>>
    {
    public:
        Vst3EditorWindow (::Display* displayIn, Steinberg::Vst::IEditController& controller) : display (displayIn)
        {
            view = controller.createView (Steinberg::Vst::ViewType::kEditor);

            if (view == nullptr)
                return;

            view->setFrame (this);
            Steinberg::ViewRect rect {};
            view->getSize (&rect);
            const auto screen = DefaultScreen (display);
            window = ::XCreateSimpleWindow (display, RootWindow (display, screen), 40, 40, (unsigned) rect.getWidth(),
                                            (unsigned) rect.getHeight(), 0, BlackPixel (display, screen), BlackPixel (display, screen));
            ::XMapWindow (display, window);
            ::XSync (display, False);
            view->attached (reinterpret_cast<void*> (window), Steinberg::kPlatformTypeX11EmbedWindowID);
        }

        ~Vst3EditorWindow() override
        {
            if (view != nullptr)
            {
                view->removed();
                view->setFrame (nullptr);
                view->release();
            }

            if (window != 0)
                ::XDestroyWindow (display, window);

            ::XSync (display, False);
        }

        /** The host resizes its window to a size the view accepts. */
        void resize (int width, int height)
        {
            Steinberg::ViewRect rect (0, 0, width, height);
            view->checkSizeConstraint (&rect);
            ::XResizeWindow (display, window, (unsigned) rect.getWidth(), (unsigned) rect.getHeight());
            ::XSync (display, False);
            view->onSize (&rect);
        }

        /** Whether the plug-in has taken the host's loop for its editor's work. */
        bool runsOnTheHostsLoop() const { return ! handlers.empty(); }

        /** One turn of the host's loop: the handlers of the descriptors that can be read,
            then the timers that are due. A handler may register or unregister others. */
        void idle()
        {
            auto ready = handlers;
            std::vector<pollfd> fds;

            for (const auto& h : ready)
                fds.push_back ({ h.fd, POLLIN, 0 });

            if (! fds.empty() && ::poll (fds.data(), fds.size(), 0) > 0)
                for (size_t i = 0; i < fds.size(); ++i)
                    if ((fds[i].revents & POLLIN) != 0 && isRegistered (ready[i]))
                        ready[i].handler->onFDIsSet (ready[i].fd);

            const auto now = std::chrono::steady_clock::now();
            auto due = timers;

            for (auto& t : due)
                if (t.next <= now && isRegistered (t.handler))
                {
                    for (auto& registered : timers)
                        if (registered.handler == t.handler)
                            registered.next = now + t.interval;

                    t.handler->onTimer();
                }
        }

        Steinberg::tresult PLUGIN_API resizeView (Steinberg::IPlugView* v, Steinberg::ViewRect* size) override
        {
            ::XResizeWindow (display, window, (unsigned) size->getWidth(), (unsigned) size->getHeight());
            ::XFlush (display);
            return v->onSize (size);
        }

        Steinberg::tresult PLUGIN_API registerEventHandler (Steinberg::Linux::IEventHandler* handler, Steinberg::Linux::FileDescriptor fd) override
        {
            if (handler == nullptr)
                return Steinberg::kInvalidArgument;

            handlers.push_back ({ handler, fd });
            return Steinberg::kResultTrue;
        }

        Steinberg::tresult PLUGIN_API unregisterEventHandler (Steinberg::Linux::IEventHandler* handler) override
        {
            std::erase_if (handlers, [handler] (const auto& h) { return h.handler == handler; });
            return Steinberg::kResultTrue;
        }

        Steinberg::tresult PLUGIN_API registerTimer (Steinberg::Linux::ITimerHandler* handler, Steinberg::Linux::TimerInterval milliseconds) override
        {
            if (handler == nullptr)
                return Steinberg::kInvalidArgument;

            const auto interval = std::chrono::milliseconds (std::max<Steinberg::Linux::TimerInterval> (milliseconds, 1));
            timers.push_back ({ handler, interval, std::chrono::steady_clock::now() + interval });
            return Steinberg::kResultTrue;
        }

        Steinberg::tresult PLUGIN_API unregisterTimer (Steinberg::Linux::ITimerHandler* handler) override
        {
            std::erase_if (timers, [handler] (const auto& t) { return t.handler == handler; });
            return Steinberg::kResultTrue;
        }

        Steinberg::IPlugView* view = nullptr;

    private:
        struct Handler
        {
            Steinberg::Linux::IEventHandler* handler;
            Steinberg::Linux::FileDescriptor fd;
        };

        struct Timer
        {
            Steinberg::Linux::ITimerHandler* handler;
            std::chrono::milliseconds interval;
            std::chrono::steady_clock::time_point next;
        };

        bool isRegistered (const Handler& h) const
        {
            return std::any_of (handlers.begin(), handlers.end(), [&] (const auto& r) { return r.handler == h.handler && r.fd == h.fd; });
        }

        bool isRegistered (Steinberg::Linux::ITimerHandler* handler) const
        {
            return std::any_of (timers.begin(), timers.end(), [handler] (const auto& t) { return t.handler == handler; });
        }

        ::Display* display;
        ::Window window = 0;
        std::vector<Handler> handlers;
        std::vector<Timer> timers;
    };


    //==============================================================================
    class Lv2Editor : public testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_NE (display, nullptr) << "no X display";
            ASSERT_TRUE (plugin.isValid()) << lv2host::Bundle::get().loadError;
            // Started, as a host's track holds it.
            plugin.activate();
        }

        void TearDown() override
        {
            if (display != nullptr)
                ::XCloseDisplay (display);
        }

        /** Opens the UI and waits until its window has the size it asks for. */
        std::unique_ptr<Lv2UiWindow> open (Size expected)
        {
            auto window = std::make_unique<Lv2UiWindow> (display, plugin);
            EXPECT_TRUE (window->isOpen() && window->problem.empty()) << window->problem;

            if (! window->isOpen())
                return nullptr;

            EXPECT_TRUE (window->idleUntil ([&] { return window->widgetSize() == expected; }))
                << "the UI is " << window->widgetSize().first << " x " << window->widgetSize().second;
            return window;
        }

        Picture pictureOf (Lv2UiWindow& window)
        {
            return settledPicture (display, window.screenPosition(), window.widgetSize(), [&] { window.idle(); playSilence (plugin); });
        }

        ::Display* display = ::XOpenDisplay (nullptr);
        lv2host::PluginInstance plugin { 48000.0, silenceBlock };
    };
}

TEST_F (Lv2Editor, OpensAtTheStoredSizeAndFollowsTheHostsResize)
{
    {
        const auto window = open ({ 1250, 706 });
        ASSERT_NE (window, nullptr);
        ASSERT_FALSE (window->requests.empty());
        EXPECT_EQ (window->requests.back(), Size (1250, 706));

        // The host's frame dragged to a size: the editor takes the largest size inside it
        // with its proportions (width : height = 1 : 0.565), within 1000 × 565 and the
        // display's bounds, and asks the host for exactly that, as a VST3 host would get it.
        const struct
        {
            Size host, editor;
        } resizes[] { { { 1600, 1000 }, { 1600, 904 } },
                      { { 1400, 904 }, { 1400, 791 } },
                      { { 1800, 700 }, { 1239, 700 } },
                      { { 500, 200 }, { 1000, 565 } } };

        for (const auto& resize : resizes)
        {
            SCOPED_TRACE (std::to_string (resize.host.first) + " x " + std::to_string (resize.host.second));
            ASSERT_TRUE (window->resizeFromHost (resize.host.first, resize.host.second));
            EXPECT_TRUE (window->idleUntil ([&] { return storedEditorSize (plugin) == resize.editor; }, 5.0))
                << "the editor is " << storedEditorSize (plugin).first << " x " << storedEditorSize (plugin).second;
            EXPECT_EQ (window->requests.back(), resize.editor);
            EXPECT_TRUE (window->idleUntil ([&] { return window->widgetSize() == resize.editor; }, 5.0))
                << "the UI's window is " << window->widgetSize().first << " x " << window->widgetSize().second;
        }
    }

    // A session saved with the editor at 1600 pixels opens it at that width.
    ASSERT_TRUE (restoreWithEditorSize (plugin, { 1600, 904 }));
    const auto window = open ({ 1600, 904 });
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->requests.back(), Size (1600, 904));
}

TEST_F (Lv2Editor, LooksLikeTheVst3EditorAtTwoSizes)
{
    // The VST3 build on a track like the LV2's: the same number of inputs, playing.
    vst3host::PluginInstance vst3 (vst3host::componentUid());
    ASSERT_TRUE (vst3.isValid()) << vst3host::Bundle::get().loadError;
    ASSERT_TRUE (vst3.setArrangement (plugin.numInputs() == 1 ? Steinberg::Vst::SpeakerArr::kMono : Steinberg::Vst::SpeakerArr::kStereo,
                                      Steinberg::Vst::SpeakerArr::kStereo));
    ASSERT_TRUE (vst3.start (48000.0, 512));

    for (const auto size : { Size (1250, 706), Size (1600, 904) })
    {
        const auto name = std::to_string (size.first) + "x" + std::to_string (size.second);
        SCOPED_TRACE (name);
        Picture lv2Picture, vst3Picture;

        {
            ASSERT_TRUE (restoreWithEditorSize (plugin, size));
            const auto window = open (size);
            ASSERT_NE (window, nullptr);
            lv2Picture = pictureOf (*window);
        }

        {
            Vst3EditorWindow window (display, *vst3.controller);
            ASSERT_NE (window.view, nullptr);
            ASSERT_TRUE (window.runsOnTheHostsLoop());
            window.resize (size.first, size.second);
            vst3Picture = settledPicture (display, { 40, 40 }, size, [&] { window.idle(); });
        }

        EXPECT_TRUE (lv2Picture.savePng (pictureFolder() / ("lv2_editor_" + name + ".png")));
        EXPECT_TRUE (vst3Picture.savePng (pictureFolder() / ("vst3_editor_" + name + ".png")));
        ASSERT_TRUE (lv2Picture.showsSomething());
        ASSERT_TRUE (vst3Picture.showsSomething());
        const auto share = lv2Picture.differingShare (vst3Picture);
        std::printf ("%s: %.5f %% of the pixels differ\n", name.c_str(), 100.0 * share);
        EXPECT_EQ (share, 0.0) << "the LV2 UI and the VST3 editor differ (pictures in " << pictureFolder().string() << ")";
    }
}

TEST_F (Lv2Editor, ClosesAndReopensWithoutAnXError)
{
    XErrorRecorder errors;

    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE ("opening " + std::to_string (round + 1));
        const auto window = open ({ 1250, 706 });
        ASSERT_NE (window, nullptr);
        // The UI's toolkit may take the process's error handler when it opens; the errors
        // are the test's from here on.
        errors.install();
        EXPECT_TRUE (pictureOf (*window).showsSomething());
        for (const auto size : { Size (1400, 791), Size (1250, 706) })
        {
            ASSERT_TRUE (window->resizeFromHost (size.first, size.second));
            EXPECT_TRUE (window->idleUntil ([&] { return window->widgetSize() == size; }, 5.0));
        }
    }

    // What the UI's toolkit still had on its way to the server when it closed.
    for (int i = 0; i < 20; ++i)
    {
        playSilence (plugin);
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }

    ::XSync (display, False);
    EXPECT_TRUE (errors.install()) << "a UI kept the process's X error handler after it closed";
    EXPECT_EQ (errors.errors(), std::vector<std::string>());
}
