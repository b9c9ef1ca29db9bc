#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace verdell::test
{
/** The pixels an X window shows, read from the X server. */
struct XWindowPixels
{
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb; ///< row by row, opaque
    std::string error;               ///< why the capture failed; empty on success
};

/** Makes X protocol errors harmless for this process and counts them. The framework
    installs such a handler only inside an application; in a plain test process Xlib's
    default handler ends the process on errors a bare X server causes routinely (a
    property of an atom that no window manager made). */
void tolerateXErrors();

/** The number of X protocol errors seen since `tolerateXErrors`. */
[[nodiscard]] int xErrorCount();

/** Reads what `window` (an X11 window id) shows on the display named by DISPLAY. Kept free
    of the framework's headers, which clash with Xlib's macros. */
[[nodiscard]] XWindowPixels captureXWindow (unsigned long window);
} // namespace verdell::test
