#pragma once

#include "lumivex/gl/Handles.h"

#include <cstdint>
#include <vector>

namespace lumivex::gl
{
/** A colour texture (clamped to its edges) with a framebuffer that draws into it alone. */
struct ColourTarget
{
    Texture texture;         ///< the image
    Framebuffer framebuffer; ///< colour attachment 0 is `texture`
    std::int32_t width = 0;  ///< the image's width
    std::int32_t height = 0; ///< the image's height

    /** Makes the texture and framebuffer on first use and gives the texture a new
        `internalFormat` image of `w` × `h`. Leaves no framebuffer or texture bound. */
    void allocate (const Functions& gl, std::int32_t w, std::int32_t h, GLenum internalFormat, GLenum filter);

    /** Deletes both; the size becomes 0. */
    void release (const Functions& gl);
};

/** The bloom chain: up to six RGBA16F levels, each half the one before, for one render size. */
struct BloomChain
{
    std::vector<ColourTarget> levels; ///< level 0 is half the render size
    std::int32_t width = 0;           ///< the render size the chain was made for
    std::int32_t height = 0;          ///< the render size the chain was made for

    /** Makes the levels for a `w` × `h` render, or does nothing when they exist for it. */
    void allocate (const Functions& gl, std::int32_t w, std::int32_t h);

    /** Deletes every level. */
    void release (const Functions& gl);
};
} // namespace lumivex::gl
