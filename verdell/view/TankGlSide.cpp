/*
 * Loads the GL function table, keeps an off-screen framebuffer with one colour texture, and moves
 * its pixels out, either by a blit into the host's framebuffer or by a read-back into memory.
 * loadTable() has to come first, since the framebuffer calls go through its table.
 * ensureFramebuffer() then sets the size that copyToHost() and readFramebuffer() use as their
 * extent. releaseAll() returns the object to its empty state while the context is still current,
 * so it can serve a later one.
 */
#include "verdell/view/TankGlSide.h"

#include "appkit/gl/GpuHost.h"
#include "lumivex/gl/GlEnums.h"
#include "verdell/Diagnostics.h"

#include <juce_opengl/juce_opengl.h>

#include <cstdio>

namespace verdell::view
{
namespace
{
namespace gle = lumivex::gl;

// Not in the renderer's list: it never reads another framebuffer's binding back.
constexpr gle::GLenum readFramebufferBinding = 0x8CAA;

juce::String flag (bool on)
{
    return on ? "1" : "0";
}
} // namespace

TankGlSide::~TankGlSide()
{
    // The context never closed (or closed without telling us): its names went with it, so
    // the renderer is dropped without touching GL.
    renderer.reset();
}

bool TankGlSide::hostLive() const
{
    auto* host = owner.getHost();
    return host != nullptr && host->isAttached() && ! host->failed() && ! host->getContext().failed();
}

bool TankGlSide::loadTable()
{
    // Starts from an empty table, so that no pointer from an earlier context lingers where this
    // load finds none.
    gl = {};
    std::string missing;
    tableComplete = gl.load ([] (const char* name) { return juce::OpenGLHelpers::getExtensionFunction (name); }, missing);
    if (hooks.table)
        hooks.table (gl);
    // The hook may have changed entries since the load, so completeness is asked again; both
    // answers must be true.
    tableComplete = tableComplete && gl.complete();
    if (! tableComplete && diagEnabled())
        diagLog ("GL table incomplete: " + juce::String (missing));
    return tableComplete;
}

TankGlSide::GLuint TankGlSide::boundDrawFramebuffer() const
{
    // With an incomplete table GetIntegerv may be missing, so it is not called; 0 is GL's name for
    // the default framebuffer.
    if (! tableComplete)
        return 0;
    gle::GLint bound = 0;
    gl.GetIntegerv (gle::FRAMEBUFFER_BINDING, &bound);
    return static_cast<GLuint> (bound);
}

void TankGlSide::ensureFramebuffer (int width, int height)
{
    // A change of either side remakes the framebuffer: going from 800 × 600 to 801 × 600 frees the
    // old one, and fboHoldsFrame goes false with it.
    if (fbo != 0 && fboWidth == width && fboHeight == height)
        return;
    freeFramebuffer();

    gl.GenTextures (1, &fboColour);
    gl.BindTexture (gle::TEXTURE_2D, fboColour);
    // The null pointer allocates storage without filling it: the pixels are undefined until
    // something is drawn.
    gl.TexImage2D (gle::TEXTURE_2D, 0, static_cast<gle::GLint> (gle::RGBA8), width, height, 0, gle::RGBA, gle::UNSIGNED_BYTE,
                   nullptr);
    // GL's default minifying filter expects mipmaps; with level 0 alone the texture would be
    // incomplete when sampled.
    gl.TexParameteri (gle::TEXTURE_2D, gle::TEXTURE_MIN_FILTER, static_cast<gle::GLint> (gle::NEAREST));
    gl.TexParameteri (gle::TEXTURE_2D, gle::TEXTURE_MAG_FILTER, static_cast<gle::GLint> (gle::NEAREST));
    gl.BindTexture (gle::TEXTURE_2D, 0);

    gl.GenFramebuffers (1, &fbo);
    // Binds `fbo` for drawing and reading and leaves it bound. The early return above binds
    // nothing, so callers must not rely on the binding afterwards.
    gl.BindFramebuffer (gle::FRAMEBUFFER, fbo);
    gl.FramebufferTexture2D (gle::FRAMEBUFFER, gle::COLOR_ATTACHMENT0, gle::TEXTURE_2D, fboColour, 0);
    if (gl.CheckFramebufferStatus (gle::FRAMEBUFFER) != gle::FRAMEBUFFER_COMPLETE && diagEnabled())
        diagLog ("the view's framebuffer is incomplete at " + juce::String (width) + "x" + juce::String (height));
    fboWidth = width;
    fboHeight = height;
}

void TankGlSide::freeFramebuffer()
{
    if (fbo != 0)
        gl.DeleteFramebuffers (1, &fbo);
    if (fboColour != 0)
        gl.DeleteTextures (1, &fboColour);
    // Zero names make a second call harmless, and the zero size makes the next ensureFramebuffer()
    // build anew.
    fbo = fboColour = 0;
    fboWidth = fboHeight = 0;
    fboHoldsFrame = false;
}

void TankGlSide::copyToHost (GLuint hostFbo, const brisquel::appkit::GpuFrame& frame) const
{
    // The framework may leave the scissor on from its own painting; it would clip the copy.
    const bool scissor = juce::gl::glIsEnabled (juce::gl::GL_SCISSOR_TEST) != 0;
    if (scissor)
        gl.Disable (gle::SCISSOR_TEST);
    // Both bindings stay after the copy: `fbo` for reading, `hostFbo` for drawing.
    gl.BindFramebuffer (gle::READ_FRAMEBUFFER, fbo);
    gl.BindFramebuffer (gle::DRAW_FRAMEBUFFER, hostFbo);
    // The blit takes corners, not sizes: a viewport at x 10 with width 800 spans 10 to 810. With
    // equal sizes the copy is pixel for pixel; otherwise it scales to the nearest pixel.
    gl.BlitFramebuffer (0, 0, fboWidth, fboHeight, frame.viewportX, frame.viewportY, frame.viewportX + frame.viewportWidth,
                        frame.viewportY + frame.viewportHeight, gle::COLOR_BUFFER_BIT, gle::NEAREST);
    if (scissor)
        gl.Enable (gle::SCISSOR_TEST);
}

ReadBack TankGlSide::readFramebuffer() const
{
    ReadBack pixels;
    pixels.width = fboWidth;
    pixels.height = fboHeight;
    // Each factor is widened before multiplying, so the product is not formed in int. At 800 × 600
    // this gives 1,920,000 bytes.
    pixels.bytes.resize (static_cast<std::size_t> (fboWidth) * static_cast<std::size_t> (fboHeight) * 4u);
    gle::GLint previous = 0;
    gl.GetIntegerv (readFramebufferBinding, &previous);
    gl.BindFramebuffer (gle::READ_FRAMEBUFFER, fbo);
    // RGBA rows are multiples of 4 bytes long, so this alignment adds no padding and the buffer
    // fits exactly.
    gl.PixelStorei (gle::PACK_ALIGNMENT, 4);
    gl.ReadPixels (0, 0, fboWidth, fboHeight, gle::RGBA, gle::UNSIGNED_BYTE, pixels.bytes.data());
    gl.BindFramebuffer (gle::READ_FRAMEBUFFER, static_cast<GLuint> (previous));
    return pixels;
}

void TankGlSide::releaseAll()
{
    if (renderer != nullptr)
    {
        // release() needs the current context, so it runs before the object is destroyed; the
        // destructor of this class leaves it out for that reason.
        renderer->release();
        renderer.reset();
    }
    rendererHeld.store (false);
    rendererModel = -1;
    // The texture request is given back while `room` is still held, and only if one was made.
    if (glTextureHeld && room != nullptr)
        room->releaseTextures();
    glTextureHeld = false;
    glRoom.reset();
    room.reset();
    // Deleting needs the table's entries; without them the fields below are still cleared, so no
    // stale name reaches the next context.
    if (tableComplete)
        freeFramebuffer();
    fbo = fboColour = 0;
    fboWidth = fboHeight = 0;
    fboHoldsFrame = false;
    glReady.store (false);
    // The largest 64-bit value means that no publish was drawn yet; 0 would not do, as the view's
    // publish counter starts there.
    lastDrawnPublish = std::numeric_limits<std::uint64_t>::max();
}

void TankGlSide::logFrameState (int n, const brisquel::appkit::GpuFrame& frame, GLuint hostFbo) const
{
    using namespace juce::gl;
    GLint nowBound = 0;
    glGetIntegerv (GL_DRAW_FRAMEBUFFER_BINDING, &nowBound);
    GLint viewport[4] {};
    glGetIntegerv (GL_VIEWPORT, viewport);
    GLboolean mask[4] {};
    glGetBooleanv (GL_COLOR_WRITEMASK, mask);
    const juce::String area = juce::String (frame.viewportX) + " " + juce::String (frame.viewportY) + " "
                              + juce::String (frame.viewportWidth) + " " + juce::String (frame.viewportHeight);
    // glGetError() also clears the flag it returns, so logging a frame uses up a pending error. Of
    // the colour mask only red and alpha are shown.
    diagLog ("frame " + juce::String (n) + ": target " + area + " in " + juce::String (frame.targetWidth) + "x"
             + juce::String (frame.targetHeight) + ", fbo " + juce::String (hostFbo) + " (now " + juce::String (nowBound)
             + "), viewport " + juce::String (viewport[0]) + " " + juce::String (viewport[1]) + " " + juce::String (viewport[2])
             + " " + juce::String (viewport[3]) + ", scissor " + flag (glIsEnabled (GL_SCISSOR_TEST) != 0) + ", cull "
             + flag (glIsEnabled (GL_CULL_FACE) != 0) + ", depth " + flag (glIsEnabled (GL_DEPTH_TEST) != 0) + ", blend "
             + flag (glIsEnabled (GL_BLEND) != 0) + ", srgb " + flag (glIsEnabled (GL_FRAMEBUFFER_SRGB) != 0) + ", stencil "
             + flag (glIsEnabled (GL_STENCIL_TEST) != 0) + ", mask " + flag (mask[0] != 0) + " " + flag (mask[3] != 0)
             + ", gl error " + juce::String ((int) glGetError()) + ", gpu "
             + juce::String (renderer != nullptr ? renderer->gpuMs : 0.0, 2) + " ms");

    const int w = frame.viewportWidth, h = frame.viewportHeight;
    // The centre, a point near the left edge and one 20 pixels below the top, as GL counts y from
    // the bottom: in 800 × 600 these are (400, 300), (80, 300) and (400, 580).
    const int points[3][2] { { w / 2, h / 2 }, { w / 10, h / 2 }, { w / 2, h - 20 } };
    juce::String line = "frame " + juce::String (n) + " pixels:";
    for (const auto& p : points)
    {
        std::uint8_t rgba[4] {};
        glReadPixels (frame.viewportX + p[0], frame.viewportY + p[1], 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        char hex[16];
        std::snprintf (hex, sizeof hex, "%02x%02x%02x%02x", rgba[0], rgba[1], rgba[2], rgba[3]);
        line += " (" + juce::String (p[0]) + "," + juce::String (p[1]) + ")=" + juce::String (hex);
    }
    diagLog (line);
}

lumivex::LogFunction TankGlSide::logSink()
{
    // The lambda captures nothing, so it may outlive this object, and it asks diagEnabled() for
    // each line instead of once.
    return [] (const std::string& text) {
        if (diagEnabled())
            diagLog (juce::String (text).trimEnd());
    };
}
} // namespace verdell::view
