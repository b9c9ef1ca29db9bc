// Drives an application's window from outside, as a user's desktop would: waits until a
// top-level window with a given title is on screen, writes what it shows as a PNG, and asks
// it to close (WM_DELETE_WINDOW, what a window manager sends for the close button).
// Usage: x_window_tool <title> <png path, or -> <timeout seconds>
//        x_window_tool --hold
// The framework looks up the window-manager atoms once, at its start, and only where they
// exist; a bare X server without a window manager has none, and forgets atoms whenever its
// last client leaves. "--hold" makes them, as a window manager would, and stays connected
// (until it is ended) so that they last while the application runs.
// Exit status: 0 done, 2 no such window in time, 3 the window showed a blank picture,
// 4 the picture could not be written.

#include "tests/support/XWindowCapture.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace
{
std::string titleOf (Display* display, Window window)
{
    // The name may come as STRING or as UTF-8 text; either way its bytes are the title.
    XTextProperty property {};
    std::string title;
    if (XGetWMName (display, window, &property) != 0 && property.value != nullptr)
    {
        title.assign (reinterpret_cast<const char*> (property.value), property.nitems);
        XFree (property.value);
    }
    return title;
}

/** A viewable window with the title among the root's children and their children. */
Window findWindow (Display* display, Window parent, const std::string& title, int depth)
{
    Window root = 0, up = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, parent, &root, &up, &children, &count) == 0)
        return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i)
    {
        XWindowAttributes attributes;
        if (XGetWindowAttributes (display, children[i], &attributes) != 0 && attributes.map_state == IsViewable
            && titleOf (display, children[i]) == title)
            found = children[i];
        else if (depth > 0)
            found = findWindow (display, children[i], title, depth - 1);
    }
    if (children != nullptr)
        XFree (children);
    return found;
}

bool blank (const verdell::test::XWindowPixels& pixels)
{
    for (const auto p : pixels.argb)
        if (p != pixels.argb.front())
            return false;
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc == 2 && std::string (argv[1]) == "--hold")
    {
        Display* display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return 1;
        XInternAtom (display, "WM_PROTOCOLS", False);
        XInternAtom (display, "WM_DELETE_WINDOW", False);
        XSync (display, False);
        std::printf ("holding\n");
        std::fflush (stdout);
        for (;;)
            std::this_thread::sleep_for (std::chrono::seconds (1));
    }
    if (argc != 4)
    {
        std::fprintf (stderr, "usage: %s <title> <png or -> <timeout seconds>\n", argv[0]);
        return 1;
    }
    const std::string title = argv[1];
    const std::string png = argv[2];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (std::atoi (argv[3]));

    verdell::test::tolerateXErrors();
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
    {
        std::fprintf (stderr, "no display\n");
        return 1;
    }

    Window window = 0;
    while (window == 0 && std::chrono::steady_clock::now() < deadline)
    {
        window = findWindow (display, DefaultRootWindow (display), title, 1);
        if (window == 0)
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
    }
    if (window == 0)
    {
        std::fprintf (stderr, "no window titled \"%s\" appeared\n", title.c_str());
        XCloseDisplay (display);
        return 2;
    }

    // Give the application time to paint its first frames.
    std::this_thread::sleep_for (std::chrono::milliseconds (1500));
    int status = 0;
    if (png != "-")
    {
        const auto pixels = verdell::test::captureXWindow (window);
        if (! pixels.error.empty())
        {
            std::fprintf (stderr, "capture failed: %s\n", pixels.error.c_str());
            status = 4;
        }
        else
        {
            std::vector<unsigned char> rgb;
            rgb.reserve (pixels.argb.size() * 3);
            for (const auto p : pixels.argb)
            {
                rgb.push_back ((unsigned char) (p >> 16));
                rgb.push_back ((unsigned char) (p >> 8));
                rgb.push_back ((unsigned char) p);
            }
            if (stbi_write_png (png.c_str(), pixels.width, pixels.height, 3, rgb.data(), pixels.width * 3) == 0)
                status = 4;
            else if (blank (pixels))
                status = 3;
            std::printf ("captured %d x %d into %s\n", pixels.width, pixels.height, png.c_str());
        }
    }

    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom (display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) XInternAtom (display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent (display, window, False, NoEventMask, &event);
    XFlush (display);
    XCloseDisplay (display);
    return status;
}
