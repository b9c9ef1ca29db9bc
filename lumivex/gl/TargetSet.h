#pragma once

#include "lumivex/gl/Handles.h"

#include <cstdint>

namespace lumivex::gl
{
/** One set of render targets of one size: the G-buffer, the lit image and the depth, with
    the four framebuffers over them. Every texture is 2D and clamped to its edges.

    | framebuffer    | colour                                | depth         |
    |----------------|---------------------------------------|---------------|
    | `gbuffer`      | 0 albedo, 1 normal, 2 coat, 3 hdr     | `depth`       |
    | `hdrOnly`      | 0 hdr                                 | none          |
    | `hdrWithDepth` | 0 hdr                                 | `depth`       |
    | `lighting`     | 0 hdr                                 | `depthBuffer` | */
struct TargetSet
{
    Texture albedo;            ///< RGBA8, nearest: base colour, metalness in a
    Texture normal;            ///< RGBA16F, nearest: world normal, roughness in w
    Texture coat;              ///< RGBA8, nearest: coat weight, coat roughness
    Texture hdr;               ///< RGBA16F, linear: the lit image
    Texture depth;             ///< DEPTH_COMPONENT32F, nearest: the G-buffer's depth
    Renderbuffer depthBuffer;  ///< DEPTH_COMPONENT32F: a copy of `depth` for the light volumes
    Framebuffer gbuffer;       ///< the G-buffer pass's target
    Framebuffer hdrOnly;       ///< the lit image alone
    Framebuffer hdrWithDepth;  ///< the lit image over the G-buffer's depth (forward passes)
    Framebuffer lighting;      ///< the lit image over the depth copy (lights, ambient, sky, haze)
    std::int32_t width = 0;    ///< the set's width
    std::int32_t height = 0;   ///< the set's height

    /** The outcome of `allocate`. */
    enum class Allocation
    {
        unchanged,  ///< the set already had this size
        made,       ///< made anew, complete
        incomplete, ///< made anew, but the G-buffer framebuffer is not complete
    };

    /** Makes the set at `w` × `h`, or does nothing when it exists at that size. Leaves the
        default framebuffer and no texture bound. */
    Allocation allocate (const Functions& gl, std::int32_t w, std::int32_t h);

    /** Deletes every object; the set is then of size 0. */
    void release (const Functions& gl);
};

/** A depth texture with a framebuffer that draws into it alone (no colour buffer), for
    shadow maps: linear filtering, clamped, compare mode on with LEQUAL. */
struct DepthMap
{
    Texture texture;         ///< DEPTH_COMPONENT32F
    Framebuffer framebuffer; ///< depth attachment only, draw and read buffers NONE
    std::int32_t size = 0;   ///< side in pixels the texture was made with

    /** Makes the texture and framebuffer at `side` × `side`, or gives the texture a new
        image of that size when they exist. Leaves the default framebuffer bound. */
    void allocate (const Functions& gl, std::int32_t side);

    /** Deletes both. */
    void release (const Functions& gl);
};
} // namespace lumivex::gl
