// The only source that sees the framework's X11 declarations; Xlib's macros stay out of
// every other file.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "appkit/support/JuceInternals.h"

#include "appkit/support/ThreadRules.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <atomic>
#include <cstring>

namespace juce
{
// Defined by the framework's Linux message loop (see the header).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace brisquel::appkit::support
{
namespace
{
    ::Display* frameworkDisplay()
    {
        auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
        return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    }

    // Deeper than any real window tree; only a loop in a broken server's answers gets there.
    constexpr int deepestWindowTree = 64;

    std::atomic<int> trappedXErrors { 0 };

    int trapXError (::Display*, XErrorEvent*)
    {
        ++trappedXErrors;
        return 0;
    }

    /** Catches the X errors of the requests made while it lives. A window of another
        program can go at any moment, and Xlib's default handler, which a plug-in host may
        leave in place, ends the process on the first error. Hold the X lock around it: the
        handler is the process's, and only round-trip requests may be made, so each error
        arrives before the request returns. */
    class XErrorTrap
    {
    public:
        XErrorTrap() : previous (juce::X11Symbols::getInstance()->xSetErrorHandler (trapXError))
        {
            trappedXErrors.store (0);
        }
        ~XErrorTrap() { juce::X11Symbols::getInstance()->xSetErrorHandler (previous); }
        XErrorTrap (const XErrorTrap&) = delete;
        XErrorTrap& operator= (const XErrorTrap&) = delete;

        [[nodiscard]] bool caught() const { return trappedXErrors.load() > 0; }

    private:
        XErrorHandler previous;
    };

    /** The WM_STATE value of a window, or nothing when it has none. */
    std::optional<unsigned long> wmStateOf (::Display* display, ::Window window, Atom wmState)
    {
        if (wmState == None)
            return std::nullopt;
        const juce::XWindowSystemUtilities::GetXProperty property (display, window, wmState, 0, 2, false, wmState);
        if (! property.success || property.actualType != wmState || property.actualFormat != 32 || property.numItems == 0)
            return std::nullopt;
        unsigned long value = 0; // format-32 data comes as longs
        std::memcpy (&value, property.data, sizeof (value));
        return value;
    }

    /** Whether a window's _NET_WM_STATE holds _NET_WM_STATE_HIDDEN. */
    bool isMarkedHidden (::Display* display, ::Window window)
    {
        const auto netState = juce::XWindowSystemUtilities::Atoms::getIfExists (display, "_NET_WM_STATE");
        const auto hidden = juce::XWindowSystemUtilities::Atoms::getIfExists (display, "_NET_WM_STATE_HIDDEN");
        if (netState == None || hidden == None)
            return false;

        constexpr long mostStates = 64;
        const juce::XWindowSystemUtilities::GetXProperty property (display, window, netState, 0, mostStates, false, XA_ATOM);
        if (! property.success || property.actualType != XA_ATOM || property.actualFormat != 32)
            return false;
        for (unsigned long i = 0; i < property.numItems; ++i)
        {
            unsigned long atom = 0;
            std::memcpy (&atom, property.data + i * sizeof (unsigned long), sizeof (atom));
            if (atom == hidden)
                return true;
        }
        return false;
    }
} // namespace

bool JuceInternals::dispatchPendingMessages()
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    return juce::dispatchNextMessageOnSystemQueue (true);
}

std::vector<int> JuceInternals::eventLoopFds()
{
    return juce::LinuxEventLoopInternal::getRegisteredFds();
}

void JuceInternals::serveEventLoopFd (int fd)
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd);
}

void JuceInternals::flushX11()
{
    if (auto* display = frameworkDisplay())
    {
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        juce::X11Symbols::getInstance()->xFlush (display);
    }
}

void JuceInternals::serveQueuedX11Events()
{
    auto* display = frameworkDisplay();
    if (display == nullptr)
        return;

    int queued = 0;
    {
        // XPending flushes the output buffer and reads what the server has sent.
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        queued = juce::X11Symbols::getInstance()->xPending (display);
    }
    if (queued > 0)
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (
            juce::X11Symbols::getInstance()->xConnectionNumber (display));
}

std::optional<JuceInternals::X11WindowState> JuceInternals::x11WindowState (unsigned long window)
{
    auto* display = frameworkDisplay();
    if (display == nullptr)
        return std::nullopt;

    auto* x11 = juce::X11Symbols::getInstance();
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    const XErrorTrap trap;

    X11WindowState state;
    XWindowAttributes attributes {};
    if (x11->xGetWindowAttributes (display, (::Window) window, &attributes) == 0 || trap.caught())
        return X11WindowState {};
    state.viewable = attributes.map_state == IsViewable;

    // A window manager marks the top-level windows it manages with WM_STATE; it may have put
    // them in frames of its own, so the child of the root is the top level only without one.
    const auto wmState = juce::XWindowSystemUtilities::Atoms::getIfExists (display, "WM_STATE");
    auto current = (::Window) window;
    std::optional<unsigned long> topLevelState;
    for (int depth = 0; depth < deepestWindowTree; ++depth)
    {
        topLevelState = wmStateOf (display, current, wmState);
        if (topLevelState.has_value())
            break;

        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        const auto found = x11->xQueryTree (display, current, &root, &parent, &children, &count);
        if (children != nullptr)
            x11->xFree (children);
        if (found == 0 || trap.caught())
            return X11WindowState {}; // gone: its ancestors go with it
        if (parent == root || parent == 0)
            break;
        current = parent;
    }

    state.minimised = topLevelState == (unsigned long) IconicState || isMarkedHidden (display, current);
    return trap.caught() ? X11WindowState {} : state;
}

//==============================================================================
struct JuceInternals::FdSetWatcher::Listener final : juce::LinuxEventLoopInternal::Listener
{
    explicit Listener (std::function<void()> callback) : onChange (std::move (callback))
    {
        juce::LinuxEventLoopInternal::registerLinuxEventLoopListener (*this);
    }

    ~Listener() override
    {
        juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener (*this);
    }

    void fdCallbacksChanged() override
    {
        if (onChange)
            onChange();
    }

    std::function<void()> onChange;
};

JuceInternals::FdSetWatcher::FdSetWatcher (std::function<void()> onChange)
    : listener (std::make_unique<Listener> (std::move (onChange)))
{
}

JuceInternals::FdSetWatcher::~FdSetWatcher() = default;
} // namespace brisquel::appkit::support
