#pragma once

#include <optional>

namespace brisquel::appkit::nativewindow
{
/** Whether a native window (a peer's handle) is on screen: visible with all its parents,
    and its top-level window not minimised. A window embedded in another program's window
    follows that window. Nothing when the platform cannot tell. Message thread. */
[[nodiscard]] std::optional<bool> isShown (void* nativeHandle);
} // namespace brisquel::appkit::nativewindow
