/*
 * Asks the operating system whether a native window is on screen. The answer is empty for a null
 * handle or when the platform has no query, so the caller chooses the default.
 */
#include "appkit/gl/NativeWindow.h"

#include <juce_core/juce_core.h>

#if JUCE_WINDOWS
 #include <windows.h>
#elif JUCE_LINUX
 #include "appkit/support/JuceInternals.h"
#endif

namespace brisquel::appkit::nativewindow
{
std::optional<bool> isShown (void* nativeHandle)
{
    if (nativeHandle == nullptr)
        return std::nullopt;

   #if JUCE_WINDOWS
    const auto window = static_cast<HWND> (nativeHandle);
    // Minimising is a state of the top-level window, so an embedded child asks its root ancestor.
    return IsWindowVisible (window) != FALSE && IsIconic (GetAncestor (window, GA_ROOT)) == FALSE;
   #elif JUCE_LINUX
    // The X server's answer: viewable covers the window's parents, a host's window too.
    const auto state = support::JuceInternals::x11WindowState (reinterpret_cast<unsigned long> (nativeHandle));
    if (! state.has_value())
        return std::nullopt;
    return state->viewable && ! state->minimised;
   #else
    return std::nullopt;
   #endif
}
} // namespace brisquel::appkit::nativewindow
