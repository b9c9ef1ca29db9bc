/*
 * Creates an OpenGL core context on a surfaceless EGL display and gives it a renderbuffer-backed
 * framebuffer in place of a window. Opening runs through display, context, making it current, GL
 * table and framebuffer, and stops at the first step that fails, with the reason kept in `error`.
 * GL calls go through the loaded table and act on the current context, so resizing and destruction
 * make it current first, while reading pixels relies on the caller for that. The display is shared
 * by the process; the context and GL objects belong to one instance.
 */
#include "tools/headless/HeadlessGl.h"

#include "lumivex/gl/GlEnums.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace verdell::tools
{
namespace gle = lumivex::gl;

namespace
{
// One EGL display serves every context of the process; it is never terminated, since
// terminating it would destroy the contexts of every other user.
struct Display
{
    EGLDisplay display = EGL_NO_DISPLAY;
    std::string error;
};

const Display& surfacelessDisplay()
{
    static Display shared;
    static std::once_flag once;
    // The first caller does the set-up while other threads wait. A failure is kept as well: later
    // calls get the same error text and EGL is not tried again.
    std::call_once (once, [] {
        const auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC> (eglGetProcAddress ("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay == nullptr)
        {
            shared.error = "EGL has no eglGetPlatformDisplayEXT";
            return;
        }
        EGLDisplay display = getPlatformDisplay (EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major = 0;
        EGLint minor = 0;
        if (display == EGL_NO_DISPLAY || eglInitialize (display, &major, &minor) != EGL_TRUE)
        {
            char text[96];
            std::snprintf (text, sizeof (text), "no surfaceless EGL display (EGL error 0x%x)", eglGetError());
            shared.error = text;
            return;
        }
        // Set only after eglInitialize succeeded, so EGL_NO_DISPLAY in the shared record tells
        // callers that the set-up failed.
        shared.display = display;
    });
    return shared;
}

// Reads the error of the latest EGL call on this thread, so it must run straight after the failed
// call, before another one replaces the code.
std::string eglFailure (const char* what)
{
    char text[128];
    std::snprintf (text, sizeof (text), "%s failed (EGL error 0x%x)", what, eglGetError());
    return text;
}
} // namespace

HeadlessGl::HeadlessGl() = default;

HeadlessGl::~HeadlessGl()
{
    if (context == nullptr)
        return;
    const Display& shared = surfacelessDisplay();
    // The GL names can be deleted only while their context is current. If that fails they go with
    // the context, which shares its objects with no other.
    if (makeCurrent())
        deleteTargets();
    // EGL puts off destroying a context that is still current, so it is released from this thread
    // first.
    eglMakeCurrent (shared.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext (shared.display, static_cast<EGLContext> (context));
}

void* HeadlessGl::procAddress (const char* name)
{
    return reinterpret_cast<void*> (eglGetProcAddress (name));
}

bool HeadlessGl::open (int width, int height)
{
    error.clear();
    const Display& shared = surfacelessDisplay();
    if (shared.display == EGL_NO_DISPLAY)
    {
        error = shared.error;
        return false;
    }

    // A repeated open keeps the context and goes on to reload the table and rebuild the
    // framebuffer.
    if (context == nullptr)
    {
        // The bound API is per-thread state that starts as OpenGL ES, so desktop OpenGL has to be
        // chosen before the context is created.
        if (eglBindAPI (EGL_OPENGL_API) != EGL_TRUE)
        {
            error = eglFailure ("eglBindAPI");
            return false;
        }
        const EGLint attributes[] = {
            EGL_CONTEXT_MAJOR_VERSION, 3,
            EGL_CONTEXT_MINOR_VERSION, 2,
            EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
            EGL_NONE,
        };
        EGLContext made = eglCreateContext (shared.display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
        if (made == EGL_NO_CONTEXT)
        {
            error = eglFailure ("eglCreateContext (OpenGL 3.2 core)");
            return false;
        }
        context = made;
    }

    if (! makeCurrent())
        return false;

    std::string missing;
    // After a failed first open the context stays, but the target names are still 0, so the
    // destructor calls nothing through the incomplete table.
    if (! gl.load (&HeadlessGl::procAddress, missing))
    {
        error = "GL entry points missing: " + missing;
        return false;
    }
    return resize (width, height);
}

bool HeadlessGl::makeCurrent()
{
    if (context == nullptr)
    {
        error = "no context";
        return false;
    }
    if (eglMakeCurrent (surfacelessDisplay().display, EGL_NO_SURFACE, EGL_NO_SURFACE, static_cast<EGLContext> (context)) != EGL_TRUE)
    {
        error = eglFailure ("eglMakeCurrent");
        return false;
    }
    return true;
}

// A size of 0 or below is refused before the old framebuffer is touched. Otherwise its pixels are
// lost and its GL name may change, so a name fetched earlier must be fetched again.
bool HeadlessGl::resize (int width, int height)
{
    error.clear();
    if (width <= 0 || height <= 0)
    {
        error = "the framebuffer needs a size above 0";
        return false;
    }
    if (! makeCurrent())
        return false;
    deleteTargets();
    w = width;
    h = height;
    return makeTargets();
}

// Overwrites the three names, so the old targets must be deleted beforehand. The new framebuffer
// stays bound for drawing and reading. If it is incomplete the names are kept, and the next resize
// or the destructor frees them.
bool HeadlessGl::makeTargets()
{
    gl.GenRenderbuffers (1, &colour);
    gl.BindRenderbuffer (gle::RENDERBUFFER, colour);
    gl.RenderbufferStorage (gle::RENDERBUFFER, gle::RGBA8, w, h);
    gl.GenRenderbuffers (1, &depth);
    gl.BindRenderbuffer (gle::RENDERBUFFER, depth);
    gl.RenderbufferStorage (gle::RENDERBUFFER, gle::DEPTH24_STENCIL8, w, h);
    gl.BindRenderbuffer (gle::RENDERBUFFER, 0);

    gl.GenFramebuffers (1, &fbo);
    gl.BindFramebuffer (gle::FRAMEBUFFER, fbo);
    gl.FramebufferRenderbuffer (gle::FRAMEBUFFER, gle::COLOR_ATTACHMENT0, gle::RENDERBUFFER, colour);
    gl.FramebufferRenderbuffer (gle::FRAMEBUFFER, gle::DEPTH_STENCIL_ATTACHMENT, gle::RENDERBUFFER, depth);
    const gle::GLenum status = gl.CheckFramebufferStatus (gle::FRAMEBUFFER);
    gl.Viewport (0, 0, w, h);
    if (status != gle::FRAMEBUFFER_COMPLETE)
    {
        char text[96];
        std::snprintf (text, sizeof (text), "the offscreen framebuffer is incomplete (0x%x)", status);
        error = text;
        return false;
    }
    return true;
}

void HeadlessGl::deleteTargets()
{
    if (fbo != 0)
        gl.DeleteFramebuffers (1, &fbo);
    if (colour != 0)
        gl.DeleteRenderbuffers (1, &colour);
    if (depth != 0)
        gl.DeleteRenderbuffers (1, &depth);
    // Zero means nothing is held: a second call then deletes nothing, and readPixels returns an
    // empty vector.
    fbo = colour = depth = 0;
}

std::vector<std::uint8_t> HeadlessGl::readPixels() const
{
    if (fbo == 0)
        return {};
    const auto rowBytes = static_cast<std::size_t> (w) * 4;
    std::vector<std::uint8_t> bottomUp (rowBytes * static_cast<std::size_t> (h));
    gl.BindFramebuffer (gle::READ_FRAMEBUFFER, fbo);
    // The buffer has no room for row padding: at width 3 a row is 12 bytes, which an alignment of
    // 8 would stretch to 16.
    gl.PixelStorei (gle::PACK_ALIGNMENT, 1);
    gl.ReadPixels (0, 0, w, h, gle::RGBA, gle::UNSIGNED_BYTE, bottomUp.data());

    std::vector<std::uint8_t> topDown (bottomUp.size());
    // GL delivers the bottom row first, so rows are copied in reverse: at height 4, output row 0
    // comes from source row 3.
    for (int y = 0; y < h; ++y)
        std::copy_n (bottomUp.begin() + static_cast<std::ptrdiff_t> (rowBytes) * (h - 1 - y),
                     rowBytes,
                     topDown.begin() + static_cast<std::ptrdiff_t> (rowBytes) * y);
    return topDown;
}

std::string HeadlessGl::rendererName() const
{
    if (gl.GetString == nullptr)
        return {};
    const auto* name = reinterpret_cast<const char*> (gl.GetString (gle::RENDERER));
    return name != nullptr ? name : "";
}
} // namespace verdell::tools
