#pragma once

// The one place that reaches into the framework's internals (Linux only). A wrapper that
// runs the framework inside someone else's loop (a plug-in host's, a test's) needs hooks
// the framework keeps for its own plug-in wrappers; they are used here and nowhere else.
//
// Relied on, as of JUCE 7.0.5:
//  - juce::dispatchNextMessageOnSystemQueue(bool), defined by juce_linux_Messaging.cpp and
//    declared in no header: serves what is ready on the loop's descriptors, without waiting
//    when asked, and says whether anything was served;
//  - juce::LinuxEventLoopInternal (juce_events/native/juce_linux_EventLoopInternal.h, not
//    included by juce_events.h): the descriptor list, its change listener, and the callback
//    for a ready descriptor;
//  - juce::XWindowSystem::getDisplay, juce::X11Symbols (xFlush, xPending,
//    xConnectionNumber, xGetWindowAttributes, xQueryTree, xSetErrorHandler, xFree) and
//    juce::XWindowSystemUtilities (ScopedXLock, GetXProperty, Atoms::getIfExists),
//    visible only with JUCE_GUI_BASICS_INCLUDE_XHEADERS.
// When the framework changes: check that these names and signatures still exist and mean
// the same (the linker reports a missing dispatchNextMessageOnSystemQueue only at link
// time), then run the support, CLAP and message-loop tests.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace brisquel::appkit::support
{
/** Hooks into the framework's Linux message loop and X server connection. Message thread
    only, except where a member says otherwise. */
class JuceInternals
{
public:
    /** Serves one round of what is ready on the message loop's descriptors (posted
        messages, X events) without waiting; true when something was served. The public
        dispatch loop needs modal loops, which our products keep switched off. */
    static bool dispatchPendingMessages();

    /** The descriptors the framework's message loop waits on. */
    [[nodiscard]] static std::vector<int> eventLoopFds();

    /** Runs the framework's callback for a descriptor that turned ready. */
    static void serveEventLoopFd (int fd);

    /** Sends the framework's buffered X requests to the server. The framework leaves them
        in Xlib's output buffer until something flushes it; in a host's loop nothing else
        does, so a window unmapped by a hide would stay on screen. Does nothing while the
        framework has no X connection. */
    static void flushX11();

    /** Flushes, then hands any events Xlib has already read to the framework, which reads
        events only when its connection's descriptor turns readable. Does nothing while the
        framework has no X connection. */
    static void serveQueuedX11Events();

    /** What the X server says of one window. */
    struct X11WindowState
    {
        bool viewable = false;  ///< the window and all its ancestors are mapped
        bool minimised = false; ///< its top-level window is iconified or marked hidden
    };

    /** The state of a window on the framework's X connection (a peer's native handle).
        Its top-level window is the nearest of itself and its ancestors that a window
        manager marked with WM_STATE, else the child of the root window, so a window
        embedded in another program's window is judged by that program's window; minimised
        means WM_STATE iconic or _NET_WM_STATE_HIDDEN there. A window that is gone reads as
        not viewable; X errors are caught, not passed to the process's handler. Nothing
        while the framework has no X connection. Any thread. */
    [[nodiscard]] static std::optional<X11WindowState> x11WindowState (unsigned long window);

    /** Calls a function each time the set of descriptors the message loop waits on
        changes, for as long as it lives. The call comes on the thread that changed the
        set (the message thread when a window opens or closes). */
    class FdSetWatcher
    {
    public:
        /** Starts watching. */
        explicit FdSetWatcher (std::function<void()> onChange);

        /** Stops watching. */
        ~FdSetWatcher();

        FdSetWatcher (const FdSetWatcher&) = delete;
        FdSetWatcher& operator= (const FdSetWatcher&) = delete;

    private:
        struct Listener;
        std::unique_ptr<Listener> listener;
    };
};
} // namespace brisquel::appkit::support
