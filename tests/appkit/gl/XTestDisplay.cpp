/*
 * Drives windows over an X connection of its own and reads back what the screen shows. The
 * constructor opens the connection, and the window calls and the grab use it without a null check,
 * so a caller has to see isOpen() return true first. Calls that change a window end in XSync, so
 * the server has handled the request before they return and the code under test can already
 * observe it. DefaultXErrorHandler swaps a handler that Xlib keeps for the whole process, not for
 * one connection. writePicture is independent of the connection and saves any image.
 */
#include "tests/appkit/gl/XTestDisplay.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace brisquel::test
{
namespace
{
    Display* asDisplay (void* display)
    {
        return static_cast<Display*> (display);
    }
} // namespace

XTestDisplay::XTestDisplay()
{
    // Right after other clients went away the server may refuse a connection for a moment.
    constexpr int attempts = 40;
    // Forty tries 50 ms apart give the server about two seconds; after that display stays null and
    // isOpen() reports it.
    for (int attempt = 0; attempt < attempts && display == nullptr; ++attempt)
    {
        display = XOpenDisplay (nullptr);
        if (display == nullptr)
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }
}

XTestDisplay::~XTestDisplay()
{
    if (display != nullptr)
        XCloseDisplay (asDisplay (display));
}

bool XTestDisplay::isOpen() const noexcept
{
    return display != nullptr;
}

XTestDisplay::WindowId XTestDisplay::createWindow (int width, int height)
{
    auto* d = asDisplay (display);
    constexpr unsigned long hostColour = 0x305030;
    const auto window = XCreateSimpleWindow (d, DefaultRootWindow (d), 0, 0, (unsigned) width, (unsigned) height, 0, 0,
                                             hostColour);
    XMapWindow (d, window);
    XSync (d, False);
    return window;
}

void XTestDisplay::destroyWindow (WindowId window)
{
    XDestroyWindow (asDisplay (display), window);
    XSync (asDisplay (display), False);
}

void XTestDisplay::unmap (WindowId window)
{
    XUnmapWindow (asDisplay (display), window);
    XSync (asDisplay (display), False);
}

void XTestDisplay::map (WindowId window)
{
    XMapWindow (asDisplay (display), window);
    XSync (asDisplay (display), False);
}

void XTestDisplay::setWmIconic (WindowId window, bool iconic)
{
    auto* d = asDisplay (display);
    const auto wmState = XInternAtom (d, "WM_STATE", False);
    // Xlib takes format 32 data as an array of long, even where long has 64 bits, so an array of
    // 32-bit ints would be misread. The second element is the icon window, here none.
    const long value[2] = { iconic ? IconicState : NormalState, None };
    XChangeProperty (d, window, wmState, wmState, 32, PropModeReplace, reinterpret_cast<const unsigned char*> (value), 2);
    XSync (d, False);
}

void XTestDisplay::setNetWmHidden (WindowId window, bool hidden)
{
    auto* d = asDisplay (display);
    const auto netState = XInternAtom (d, "_NET_WM_STATE", False);
    // The element count below picks the state: 2 writes both atoms, 1 only the first. The property
    // thus exists in either case, and a reader has to search its list for the hidden atom, which
    // is not the first entry.
    const long states[2] = { (long) XInternAtom (d, "_NET_WM_STATE_ABOVE", False),
                             (long) XInternAtom (d, "_NET_WM_STATE_HIDDEN", False) };
    XChangeProperty (d, window, netState, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*> (states),
                     hidden ? 2 : 1);
    XSync (d, False);
}

juce::Image XTestDisplay::capture (WindowId window)
{
    auto* d = asDisplay (display);
    XWindowAttributes attributes {};
    if (XGetWindowAttributes (d, window, &attributes) == 0 || attributes.width <= 0 || attributes.height <= 0)
        return {};

    // The root's pixels at the window's place: what is on screen, the GL surface the
    // framework keeps in a child window of its own included.
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates (d, window, DefaultRootWindow (d), 0, 0, &x, &y, &child);
    // The rectangle has to lie wholly on the screen, otherwise the server answers with an error
    // instead of an image.
    XImage* grabbed = XGetImage (d, DefaultRootWindow (d), x, y, (unsigned) attributes.width,
                                 (unsigned) attributes.height, AllPlanes, ZPixmap);
    if (grabbed == nullptr)
        return {};

    juce::Image image (juce::Image::RGB, attributes.width, attributes.height, false);
    for (int row = 0; row < attributes.height; ++row)
        for (int column = 0; column < attributes.width; ++column)
        {
            // Assumes red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, so 0x305030 reads
            // as red 0x30, green 0x50, blue 0x30.
            const auto pixel = XGetPixel (grabbed, column, row);
            image.setPixelAt (column, row, juce::Colour ((juce::uint8) ((pixel >> 16) & 0xff),
                                                         (juce::uint8) ((pixel >> 8) & 0xff), (juce::uint8) (pixel & 0xff)));
        }
    XDestroyImage (grabbed);
    return image;
}

DefaultXErrorHandler::DefaultXErrorHandler()
    : previous (reinterpret_cast<void*> (XSetErrorHandler (nullptr)))
{
}

DefaultXErrorHandler::~DefaultXErrorHandler()
{
    // Scopes have to end in the reverse order of their start, or an older handler replaces a newer
    // one.
    XSetErrorHandler (reinterpret_cast<XErrorHandler> (previous));
}

juce::File writePicture (const juce::Image& image, const juce::String& name)
{
    const char* binary = std::getenv ("VERDELL_BINARY_DIR");
    const auto folder = binary != nullptr ? juce::File (juce::String (binary)).getChildFile ("pictures")
                                          : juce::File::getSpecialLocation (juce::File::tempDirectory);
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");
    // A FileOutputStream opens an existing file at its end, so an old picture left in place would
    // stay in front of the new one.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
        return {};
    return file;
}
} // namespace brisquel::test
