// The editor of "Quorvane Verdell.clap" embedded in a window of the test host, with the
// host's loop (timers and file descriptors) as the only thing driving the framework.

#include "tests/clap/ClapTestHost.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <unistd.h>

using verdell::test::ClapInstance;
using verdell::test::ClapLibrary;

namespace
{
constexpr unsigned long parentColour = 0xff00ff; // a colour no editor paints everywhere
constexpr int editorTimeoutMs = 20000;
// What the plug-in asks of the X server must reach it at once, not with the next
// unrelated traffic of its connection (which can be seconds away).
constexpr int promptMs = 1000;

int xErrors = 0;

// Xlib's default handler ends the process on any protocol error, and a plug-in's
// toolkit may cause harmless ones (properties of atoms no window manager made, on a
// bare X server). Hosts that embed plug-ins install a handler; so does this one.
int countXError (Display*, XErrorEvent*)
{
    ++xErrors;
    return 0;
}

/** The host's own top-level window on its own X connection. */
class HostWindow
{
public:
    HostWindow()
    {
        XSetErrorHandler (countXError);
        // Right after clients went away the server may refuse a connection for a moment
        // (EAGAIN); a few short retries ride that out.
        constexpr int attempts = 40;
        for (int attempt = 0; attempt < attempts && display == nullptr; ++attempt)
        {
            display = XOpenDisplay (nullptr);
            if (display == nullptr)
                std::this_thread::sleep_for (std::chrono::milliseconds (50));
        }
        if (display == nullptr)
            return;
        const auto screen = DefaultScreen (display);
        window = XCreateSimpleWindow (display, RootWindow (display, screen), 0, 0, 1200, 900, 0, 0, parentColour);
        XMapWindow (display, window);
        XSync (display, False);
    }

    ~HostWindow()
    {
        if (display == nullptr)
            return;
        XDestroyWindow (display, window);
        XCloseDisplay (display);
    }

    HostWindow (const HostWindow&) = delete;
    HostWindow& operator= (const HostWindow&) = delete;

    [[nodiscard]] bool isOpen() const { return display != nullptr; }
    [[nodiscard]] Window handle() const { return window; }

    /** The windows the plug-in made inside ours. */
    [[nodiscard]] std::vector<Window> children() const
    {
        XSync (display, False);
        Window root = 0, parent = 0, *list = nullptr;
        unsigned int count = 0;
        std::vector<Window> result;
        if (XQueryTree (display, window, &root, &parent, &list, &count) != 0)
            result.assign (list, list + count);
        if (list != nullptr)
            XFree (list);
        return result;
    }

    [[nodiscard]] bool isViewable (Window w) const
    {
        XWindowAttributes attributes {};
        return XGetWindowAttributes (display, w, &attributes) != 0 && attributes.map_state == IsViewable;
    }

    [[nodiscard]] std::pair<int, int> sizeOf (Window w) const
    {
        XWindowAttributes attributes {};
        XGetWindowAttributes (display, w, &attributes);
        return { attributes.width, attributes.height };
    }

    /** Whether the window shows something other than the host's colour and black. */
    [[nodiscard]] bool showsPaint (Window w) const
    {
        const auto [width, height] = sizeOf (w);
        if (width <= 0 || height <= 0)
            return false;
        XImage* image = XGetImage (display, w, 0, 0, static_cast<unsigned> (width), static_cast<unsigned> (height), AllPlanes, ZPixmap);
        if (image == nullptr)
            return false;
        bool painted = false;
        constexpr int stride = 7;
        for (int y = 0; y < height && ! painted; y += stride)
            for (int x = 0; x < width && ! painted; x += stride)
            {
                const auto pixel = XGetPixel (image, x, y) & 0xffffff;
                painted = pixel != parentColour && pixel != 0;
            }
        XDestroyImage (image);
        return painted;
    }

private:
    Display* display = nullptr;
    Window window = 0;
};
} // namespace

// Hosts with a reactor for the plug-in's descriptors, and hosts with timers alone.
class VerdellClapGui : public testing::TestWithParam<bool>
{
};

INSTANTIATE_TEST_SUITE_P (HostLoops, VerdellClapGui, testing::Values (true, false),
                          [] (const auto& test) { return test.param ? "TimersAndFds" : "TimersOnly"; });

TEST_P (VerdellClapGui, EmbedsTheEditorInTheHostWindowAndClosesCleanly)
{
    const bool fdSupport = GetParam();
    ASSERT_NE (std::getenv ("DISPLAY"), nullptr) << "needs an X display";
    HostWindow window;
    ASSERT_TRUE (window.isOpen());

    ClapLibrary library (VERDELL_CLAP_BUNDLE);
    ASSERT_TRUE (library.isLoaded()) << library.error();
    auto instance = std::make_unique<ClapInstance> (library, "com.quorvane.verdell", verdell::test::HostOptions { fdSupport });
    ASSERT_TRUE (instance->isReady());
    auto& host = instance->host();
    const auto* plugin = instance->clapPlugin();

    const auto* gui = instance->extension<clap_plugin_gui_t> (CLAP_EXT_GUI);
    ASSERT_NE (gui, nullptr);
    EXPECT_TRUE (gui->is_api_supported (plugin, CLAP_WINDOW_API_X11, false));
    EXPECT_FALSE (gui->is_api_supported (plugin, CLAP_WINDOW_API_X11, true));
    EXPECT_FALSE (gui->is_api_supported (plugin, CLAP_WINDOW_API_WAYLAND, false));
    const char* preferred = nullptr;
    bool floating = true;
    ASSERT_TRUE (gui->get_preferred_api (plugin, &preferred, &floating));
    EXPECT_STREQ (preferred, CLAP_WINDOW_API_X11);
    EXPECT_FALSE (floating);

    const auto fdsBefore = host.fds.size();
    ASSERT_TRUE (gui->create (plugin, CLAP_WINDOW_API_X11, false));
    uint32_t width = 0, height = 0;
    ASSERT_TRUE (gui->get_size (plugin, &width, &height));
    EXPECT_GT (width, 0u);
    EXPECT_GT (height, 0u);

    clap_window_t parent {};
    parent.api = CLAP_WINDOW_API_X11;
    parent.x11 = window.handle();
    ASSERT_TRUE (gui->set_parent (plugin, &parent));
    ASSERT_TRUE (gui->show (plugin));
    if (fdSupport)
    {
        EXPECT_GT (host.fds.size(), fdsBefore) << "the X connection was not handed to the host";
    }

    // The editor's window sits in ours, at its size, and gets painted by messages the
    // host's loop delivers.
    ASSERT_TRUE (host.runUntil ([&] { return window.children().size() == 1; }, editorTimeoutMs));
    const auto child = window.children().front();
    EXPECT_EQ (window.sizeOf (child), std::make_pair (static_cast<int> (width), static_cast<int> (height)));
    EXPECT_TRUE (host.runUntil ([&] { return window.isViewable (child) && window.showsPaint (child); }, editorTimeoutMs))
        << "the editor never painted";
    EXPECT_EQ (host.fdCallbacks > 0, fdSupport);
    EXPECT_GT (host.timerCallbacks, 0);

    ASSERT_TRUE (gui->hide (plugin));
    EXPECT_TRUE (host.runUntil ([&] { return ! window.isViewable (child); }, promptMs)) << "hide did not reach the server";

    gui->destroy (plugin);
    EXPECT_TRUE (host.runUntil ([&] { return window.children().empty(); }, promptMs))
        << "the editor's window stayed in the host's";
    host.runFor (50);

    // A second editor after the first one is gone.
    ASSERT_TRUE (gui->create (plugin, CLAP_WINDOW_API_X11, false));
    ASSERT_TRUE (gui->set_parent (plugin, &parent));
    ASSERT_TRUE (gui->show (plugin));
    EXPECT_TRUE (host.runUntil ([&] { return window.children().size() == 1; }, editorTimeoutMs));
    gui->destroy (plugin);

    // Destroying the instance takes every descriptor and timer back from the host.
    host.runFor (20);
    instance->destroyPlugin();
    EXPECT_TRUE (host.fds.empty());
    EXPECT_TRUE (host.timers.empty());
    EXPECT_EQ (host.fdUnregisterFailures, 0);
    EXPECT_TRUE (window.children().empty());
}

// The resizable editor with a live GL view inside the host's window: the size calls answer
// from the editor's 5:3 constrainer, and destroying the GUI while GL draws tears it down.
TEST (VerdellClapGui, ResizesThroughTheConstrainerAndTearsALiveGlViewDownCleanly)
{
    ASSERT_NE (std::getenv ("DISPLAY"), nullptr) << "needs an X display";
    char pattern[] = "/tmp/verdell-clap-gl-XXXXXX";
    ASSERT_NE (::mkdtemp (pattern), nullptr);
    const std::string folder = pattern;
    {
        std::ofstream settings (folder + "/GL.settings");
        settings << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES><VALUE name=\"mode\" val=\"live\"/></PROPERTIES>\n";
    }
    ::setenv ("BRISQUEL_GL_DIR", folder.c_str(), 1);
    const auto healthyStart = [&] {
        std::ifstream in (folder + "/GL.settings");
        std::stringstream text;
        text << in.rdbuf();
        return text.str().find ("healthyRenderer") != std::string::npos;
    };

    HostWindow window;
    ASSERT_TRUE (window.isOpen());
    ClapLibrary library (VERDELL_CLAP_BUNDLE);
    ASSERT_TRUE (library.isLoaded()) << library.error();
    auto instance = std::make_unique<ClapInstance> (library, "com.quorvane.verdell", verdell::test::HostOptions { true });
    ASSERT_TRUE (instance->isReady());
    auto& host = instance->host();
    const auto* plugin = instance->clapPlugin();
    const auto* gui = instance->extension<clap_plugin_gui_t> (CLAP_EXT_GUI);
    ASSERT_NE (gui, nullptr);

    ASSERT_TRUE (gui->create (plugin, CLAP_WINDOW_API_X11, false));
    EXPECT_TRUE (gui->can_resize (plugin));
    clap_gui_resize_hints_t hints {};
    ASSERT_TRUE (gui->get_resize_hints (plugin, &hints));
    EXPECT_TRUE (hints.can_resize_horizontally && hints.can_resize_vertically);
    EXPECT_TRUE (hints.preserve_aspect_ratio);
    ASSERT_GT (hints.aspect_ratio_height, 0u);
    EXPECT_NEAR ((double) hints.aspect_ratio_width / hints.aspect_ratio_height, 5.0 / 3.0, 1.0e-3);

    struct Row
    {
        uint32_t width, height, expectedWidth, expectedHeight;
    };
    for (const auto& row : { Row { 1000, 600, 1000, 600 }, Row { 300, 200, 600, 360 }, Row { 4000, 2400, 2400, 1440 },
                             Row { 1200, 720, 1200, 720 } })
    {
        uint32_t width = row.width, height = row.height;
        ASSERT_TRUE (gui->adjust_size (plugin, &width, &height));
        EXPECT_EQ (width, row.expectedWidth) << row.width << " x " << row.height;
        EXPECT_EQ (height, row.expectedHeight) << row.width << " x " << row.height;
    }
    uint32_t width = 1300, height = 700;
    ASSERT_TRUE (gui->adjust_size (plugin, &width, &height));
    EXPECT_LE (std::abs ((int) width * 3 - (int) height * 5), 5) << width << " x " << height;

    clap_window_t parent {};
    parent.api = CLAP_WINDOW_API_X11;
    parent.x11 = window.handle();
    ASSERT_TRUE (gui->set_parent (plugin, &parent));
    ASSERT_TRUE (gui->show (plugin));
    ASSERT_TRUE (host.runUntil ([&] { return window.children().size() == 1; }, editorTimeoutMs));
    const auto child = window.children().front();

    // The host sets a size: the editor lays out again at it.
    ASSERT_TRUE (gui->set_size (plugin, 1200, 720));
    EXPECT_TRUE (host.runUntil ([&] { return window.sizeOf (child) == std::make_pair (1200, 720); }, editorTimeoutMs));
    ASSERT_TRUE (gui->get_size (plugin, &width, &height));
    EXPECT_EQ (width, 1200u);
    EXPECT_EQ (height, 720u);

    // Live GL inside the host's window: the guard records a healthy start.
    EXPECT_TRUE (host.runUntil ([&] { return healthyStart() && window.showsPaint (child); }, 120000))
        << "no healthy GL start in the host's window";

    // Destroyed while GL draws: the GL host stops before the editor's children go.
    gui->destroy (plugin);
    EXPECT_TRUE (host.runUntil ([&] { return window.children().empty(); }, editorTimeoutMs));
    host.runFor (50);
    instance->destroyPlugin();
    EXPECT_TRUE (host.timers.empty());
    EXPECT_TRUE (window.children().empty());
    ::unsetenv ("BRISQUEL_GL_DIR");
    std::filesystem::remove_all (folder);
}
