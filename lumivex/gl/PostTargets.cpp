/*
 * Makes and frees colour images that can be drawn into, singly or as a chain of shrinking levels.
 * A ColourTarget keeps its GL objects when its size changes and swaps the image storage, while a
 * BloomChain drops its levels and builds new ones. Releasing zeroes the stored size, so the next
 * allocate for a real size builds again.
 */
#include "lumivex/gl/PostTargets.h"

#include "lumivex/RenderSize.h"
#include "lumivex/gl/GlEnums.h"

namespace lumivex::gl
{
void ColourTarget::allocate (const Functions& gl, std::int32_t w, std::int32_t h, GLenum internalFormat, GLenum filter)
{
    // Read before create, because it decides below whether sampling state and framebuffer still
    // have to be set up.
    const bool first = ! texture;
    if (first)
        texture.create (gl);
    gl.BindTexture (TEXTURE_2D, texture.get());
    const GLenum type = internalFormat == RGBA8 ? UNSIGNED_BYTE : FLOAT;
    gl.TexImage2D (TEXTURE_2D, 0, static_cast<GLint> (internalFormat), w, h, 0, RGBA, type, nullptr);
    if (first)
    {
        gl.TexParameteri (TEXTURE_2D, TEXTURE_MIN_FILTER, static_cast<GLint> (filter));
        gl.TexParameteri (TEXTURE_2D, TEXTURE_MAG_FILTER, static_cast<GLint> (filter));
        gl.TexParameteri (TEXTURE_2D, TEXTURE_WRAP_S, static_cast<GLint> (CLAMP_TO_EDGE));
        gl.TexParameteri (TEXTURE_2D, TEXTURE_WRAP_T, static_cast<GLint> (CLAMP_TO_EDGE));
    }
    gl.BindTexture (TEXTURE_2D, 0);
    if (first)
    {
        framebuffer.create (gl);
        gl.BindFramebuffer (FRAMEBUFFER, framebuffer.get());
        // The attachment refers to the texture object, so an image given to it by a later call
        // needs no new attachment.
        gl.FramebufferTexture2D (FRAMEBUFFER, COLOR_ATTACHMENT0, TEXTURE_2D, texture.get(), 0);
        gl.BindFramebuffer (FRAMEBUFFER, 0);
    }
    width = w;
    height = h;
}

void ColourTarget::release (const Functions& gl)
{
    framebuffer.reset (gl);
    texture.reset (gl);
    width = 0;
    height = 0;
}

void BloomChain::allocate (const Functions& gl, std::int32_t w, std::int32_t h)
{
    if (width == w && height == h)
        return;
    release (gl);
    width = w;
    height = h;
    for (const RenderSize size : bloomLevelSizes (w, h))
    {
        levels.emplace_back();
        levels.back().allocate (gl, size.width, size.height, RGBA16F, LINEAR);
    }
}

void BloomChain::release (const Functions& gl)
{
    for (ColourTarget& level : levels)
        level.release (gl);
    levels.clear();
    width = 0;
    height = 0;
}
} // namespace lumivex::gl
