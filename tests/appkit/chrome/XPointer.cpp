/*
 * Sends fake pointer events to the X server over one connection, which both functions share and
 * which stays open until the process ends.
 */
#include "tests/appkit/chrome/XPointer.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace verdell::test
{
namespace
{
/** One connection of our own for the fake events, opened on first use. */
Display* display()
{
    static Display* const connection = [] {
        auto* d = XOpenDisplay (nullptr);
        int event = 0, error = 0, major = 0, minor = 0;
        if (d != nullptr && ! XTestQueryExtension (d, &event, &error, &major, &minor))
        {
            XCloseDisplay (d);
            d = nullptr;
        }
        return d;
    }();
    return connection;
}
} // namespace

bool xPointerMoveTo (int x, int y)
{
    auto* d = display();
    if (d == nullptr)
        return false;
    // The -1 stands for the screen the pointer is on.
    XTestFakeMotionEvent (d, -1, x, y, CurrentTime);
    // Waits until the server has handled the event, so that it is out before the caller runs its
    // message loop.
    XSync (d, False);
    return true;
}

bool xPointerButton (int button, bool down)
{
    auto* d = display();
    if (d == nullptr)
        return false;
    XTestFakeButtonEvent (d, (unsigned int) button, down ? True : False, CurrentTime);
    XSync (d, False);
    return true;
}
} // namespace verdell::test
