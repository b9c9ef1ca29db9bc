// The only source that sees the framework's X11 declarations; Xlib's macros stay out of
// every other file.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "appkit/support/JuceInternals.h"

#include "appkit/support/ThreadRules.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <juce_events/native/juce_linux_EventLoopInternal.h>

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
