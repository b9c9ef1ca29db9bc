#pragma once

#include "lumivex/gl/Functions.h"

#include <cstdint>
#include <string>
#include <vector>

namespace verdell::tools
{
/** An OpenGL 3.2 core context without a display, for tests and tools: EGL on Mesa's
    surfaceless platform, with an offscreen framebuffer of a chosen size to draw into and
    read back. It needs no X server. The context is current on the thread that opened it.

    Failures are values: `open` returns false and `lastError` says why. */
class HeadlessGl
{
public:
    HeadlessGl();
    /** Deletes the framebuffer and destroys the context. */
    ~HeadlessGl();
    HeadlessGl (const HeadlessGl&) = delete;
    HeadlessGl& operator= (const HeadlessGl&) = delete;

    /** Makes the context current on this thread and an offscreen framebuffer of
        `width` × `height` (RGBA8 colour, 24-bit depth with stencil), and loads the GL table. */
    bool open (int width, int height);

    /** Gives the framebuffer a new size. */
    bool resize (int width, int height);

    /** Makes this context current on the calling thread again. */
    bool makeCurrent();

    /** Why the last `open`, `resize` or `makeCurrent` failed. */
    [[nodiscard]] const std::string& lastError() const { return error; }

    /** The GL entry points of this context. */
    [[nodiscard]] const lumivex::gl::Functions& functions() const { return gl; }

    /** The GL name of the offscreen framebuffer. */
    [[nodiscard]] lumivex::gl::GLuint framebuffer() const { return fbo; }

    /** Framebuffer width in pixels. */
    [[nodiscard]] int width() const { return w; }
    /** Framebuffer height in pixels. */
    [[nodiscard]] int height() const { return h; }

    /** The framebuffer's colour as RGBA8, rows from the top. */
    [[nodiscard]] std::vector<std::uint8_t> readPixels() const;

    /** The GL renderer's name ("llvmpipe (...)"). */
    [[nodiscard]] std::string rendererName() const;

    /** The lookup the GL table is filled from (eglGetProcAddress). */
    static void* procAddress (const char* name);

private:
    bool makeTargets();
    void deleteTargets();

    void* context = nullptr;
    lumivex::gl::Functions gl;
    lumivex::gl::GLuint fbo = 0;
    lumivex::gl::GLuint colour = 0;
    lumivex::gl::GLuint depth = 0;
    int w = 0;
    int h = 0;
    std::string error;
};
} // namespace verdell::tools
