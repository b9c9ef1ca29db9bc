// The one source of the wrapper that sees the framework's X11 declarations; Xlib's
// macros stay out of every other file.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "targets/clap/ClapX11Connection.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

#include <juce_events/native/juce_linux_EventLoopInternal.h>

namespace verdell::clap
{
namespace
{
::Display* frameworkDisplay()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
}
} // namespace

void ClapX11Connection::flush()
{
    if (auto* display = frameworkDisplay())
    {
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        juce::X11Symbols::getInstance()->xFlush (display);
    }
}

void ClapX11Connection::serveQueuedEvents()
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
} // namespace verdell::clap
