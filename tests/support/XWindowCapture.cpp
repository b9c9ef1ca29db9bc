/*
 * Reads a window's pixels over an X connection opened and closed within each capture, and turns
 * them into opaque ARGB using the image's channel masks. Failures found on the way come back as
 * text in the result. The error handler is process-wide and separate from the capture, so
 * tolerateXErrors must run beforehand if a protocol error during a capture is to be survived.
 */
#include "tests/support/XWindowCapture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <thread>

namespace verdell::test
{
namespace
{
int errors = 0;

int countError (Display*, XErrorEvent*)
{
    ++errors;
    // Xlib ignores this value; returning at all is what keeps the process running.
    return 0;
}

/** The 8-bit value of one colour channel of an X pixel, given the channel's mask. */
std::uint32_t channel (unsigned long pixel, unsigned long mask)
{
    // A zero mask has no set bit at which the loop below could stop.
    if (mask == 0)
        return 0;
    int shift = 0;
    while (((mask >> shift) & 1ul) == 0)
        ++shift;
    const auto max = mask >> shift;
    // Stretches narrow channels to 0..255: mask 0xf800 gives shift 11 and max 31, so a field of 16
    // becomes 16 * 255 / 31 = 131.
    return (std::uint32_t) (((pixel & mask) >> shift) * 255ul / max);
}
} // namespace

void tolerateXErrors()
{
    XSetErrorHandler (countError);
}

int xErrorCount()
{
    return errors;
}

XWindowPixels captureXWindow (unsigned long window)
{
    XWindowPixels result;
    // Right after other clients went away the server may refuse a connection for a moment.
    Display* display = nullptr;
    for (int attempt = 0; attempt < 40 && display == nullptr; ++attempt)
    {
        display = XOpenDisplay (nullptr);
        if (display == nullptr)
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }
    if (display == nullptr)
    {
        result.error = "cannot open the X display";
        return result;
    }

    XWindowAttributes attributes {};
    // XGetImage raises a protocol error for a window that isn't viewable, so that case is turned
    // away here.
    if (XGetWindowAttributes (display, (Window) window, &attributes) == 0 || attributes.map_state != IsViewable)
    {
        result.error = "the window is not mapped";
        XCloseDisplay (display);
        return result;
    }

    XImage* image = XGetImage (display, (Window) window, 0, 0, (unsigned) attributes.width,
                               (unsigned) attributes.height, AllPlanes, ZPixmap);
    if (image == nullptr)
    {
        result.error = "XGetImage failed";
        XCloseDisplay (display);
        return result;
    }

    result.width = attributes.width;
    result.height = attributes.height;
    result.argb.resize ((std::size_t) result.width * (std::size_t) result.height);
    for (int y = 0; y < result.height; ++y)
    {
        for (int x = 0; x < result.width; ++x)
        {
            const auto pixel = XGetPixel (image, x, y);
            result.argb[(std::size_t) y * (std::size_t) result.width + (std::size_t) x] =
                0xff000000u | (channel (pixel, image->red_mask) << 16) | (channel (pixel, image->green_mask) << 8)
                | channel (pixel, image->blue_mask);
        }
    }
    XDestroyImage (image);
    XCloseDisplay (display);
    return result;
}
} // namespace verdell::test
