#pragma once

// The test's own connection to the X server, standing for what another program does to
// windows: a host that hides its window or embeds ours in one of its own, a window manager
// that minimises, and a screen grab. Xlib's names stay in the source file.

#include <juce_graphics/juce_graphics.h>

namespace brisquel::test
{
class XTestDisplay
{
public:
    /** An X window id. */
    using WindowId = unsigned long;

    /** Connects to $DISPLAY. */
    XTestDisplay();
    ~XTestDisplay();
    XTestDisplay (const XTestDisplay&) = delete;
    XTestDisplay& operator= (const XTestDisplay&) = delete;

    /** Whether the connection is open. */
    [[nodiscard]] bool isOpen() const noexcept;

    /** A mapped top-level window of this connection, standing for a host's window. */
    [[nodiscard]] WindowId createWindow (int width, int height);

    /** Destroys a window made here. */
    void destroyWindow (WindowId window);

    /** Unmaps a window, as a program hiding it would. */
    void unmap (WindowId window);

    /** Maps a window again. */
    void map (WindowId window);

    /** Writes WM_STATE as a window manager does: iconic or normal. */
    void setWmIconic (WindowId window, bool iconic);

    /** Writes _NET_WM_STATE with or without _NET_WM_STATE_HIDDEN. */
    void setNetWmHidden (WindowId window, bool hidden);

    /** What the screen shows in a window's area (the windows inside it included). */
    [[nodiscard]] juce::Image capture (WindowId window);

private:
    void* display = nullptr;
};

/** Puts Xlib's default error handler in place, which ends the process on any X error, as
    a plug-in host may leave it; the previous handler comes back at the end of the scope. */
class DefaultXErrorHandler
{
public:
    DefaultXErrorHandler();
    ~DefaultXErrorHandler();
    DefaultXErrorHandler (const DefaultXErrorHandler&) = delete;
    DefaultXErrorHandler& operator= (const DefaultXErrorHandler&) = delete;

private:
    void* previous = nullptr;
};

/** Writes a picture as a PNG file under the build folder's "pictures" (the temporary
    folder outside CTest) and returns the file. */
juce::File writePicture (const juce::Image& image, const juce::String& name);
} // namespace brisquel::test
