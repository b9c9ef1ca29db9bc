/*
 * Builds the images that the renderer draws into: a set of colour and depth targets of one size,
 * and a square depth map set up for comparisons. Within the set, four framebuffers share the `hdr`
 * image and two share `depth`, so passes that use different framebuffers build on the same pixels.
 * A TargetSet is released and made again when its size changes, while a DepthMap keeps its objects
 * and gets a new image.
 */
#include "lumivex/gl/TargetSet.h"

#include "lumivex/gl/GlEnums.h"

namespace lumivex::gl
{
namespace
{
GLint asInt (GLenum value) { return static_cast<GLint> (value); }

// Leaves the new texture bound; allocate unbinds once after the last one. No pixels are passed, so
// the contents are undefined until something is drawn or cleared.
void makeTexture (const Functions& gl, Texture& texture, GLenum internalFormat, GLenum format, GLenum type, GLenum filter,
                  std::int32_t w, std::int32_t h)
{
    texture.create (gl);
    gl.BindTexture (TEXTURE_2D, texture.get());
    gl.TexImage2D (TEXTURE_2D, 0, asInt (internalFormat), w, h, 0, format, type, nullptr);
    gl.TexParameteri (TEXTURE_2D, TEXTURE_MIN_FILTER, asInt (filter));
    gl.TexParameteri (TEXTURE_2D, TEXTURE_MAG_FILTER, asInt (filter));
    gl.TexParameteri (TEXTURE_2D, TEXTURE_WRAP_S, asInt (CLAMP_TO_EDGE));
    gl.TexParameteri (TEXTURE_2D, TEXTURE_WRAP_T, asInt (CLAMP_TO_EDGE));
}

void attachColour (const Functions& gl, GLuint attachment, const Texture& texture)
{
    // Acts on the framebuffer bound at the time. The attachment constants are consecutive, so 2
    // gives colour attachment 2.
    gl.FramebufferTexture2D (FRAMEBUFFER, COLOR_ATTACHMENT0 + attachment, TEXTURE_2D, texture.get(), 0);
}
} // namespace

TargetSet::Allocation TargetSet::allocate (const Functions& gl, std::int32_t w, std::int32_t h)
{
    // The objects are made and released together, so the G-buffer handle stands for the whole set.
    if (gbuffer && width == w && height == h)
        return Allocation::unchanged;

    release (gl);
    width = w;
    height = h;
    makeTexture (gl, albedo, RGBA8, RGBA, UNSIGNED_BYTE, NEAREST, w, h);
    makeTexture (gl, normal, RGBA16F, RGBA, FLOAT, NEAREST, w, h);
    makeTexture (gl, coat, RGBA8, RGBA, UNSIGNED_BYTE, NEAREST, w, h);
    // Linear filtering lets a pass of another size sample this image smoothly; the nearest ones
    // return one pixel's values unmixed.
    makeTexture (gl, hdr, RGBA16F, RGBA, FLOAT, LINEAR, w, h);
    makeTexture (gl, depth, DEPTH_COMPONENT32F, DEPTH_COMPONENT, FLOAT, NEAREST, w, h);
    gl.BindTexture (TEXTURE_2D, 0);

    // A second depth store lets a pass test depth through `lighting` while its shader samples
    // `depth`; sampling a texture that is also attached can form a feedback loop. This only
    // reserves storage, and the copy has to be filled separately. Its format equals that of
    // `depth`, as a depth blit requires.
    depthBuffer.create (gl);
    gl.BindRenderbuffer (RENDERBUFFER, depthBuffer.get());
    gl.RenderbufferStorage (RENDERBUFFER, DEPTH_COMPONENT32F, w, h);
    gl.BindRenderbuffer (RENDERBUFFER, 0);

    gbuffer.create (gl);
    gl.BindFramebuffer (FRAMEBUFFER, gbuffer.get());
    attachColour (gl, 0, albedo);
    attachColour (gl, 1, normal);
    attachColour (gl, 2, coat);
    attachColour (gl, 3, hdr);
    gl.FramebufferTexture2D (FRAMEBUFFER, DEPTH_ATTACHMENT, TEXTURE_2D, depth.get(), 0);
    const GLenum drawBuffers[4] { COLOR_ATTACHMENT0, COLOR_ATTACHMENT0 + 1, COLOR_ATTACHMENT0 + 2, COLOR_ATTACHMENT0 + 3 };
    // The draw buffer list is stored in the bound framebuffer and starts with attachment 0 alone,
    // so without this call outputs 1 to 3 would be lost. The framebuffers below have one colour
    // image and keep the default.
    gl.DrawBuffers (4, drawBuffers);
    const bool complete = gl.CheckFramebufferStatus (FRAMEBUFFER) == FRAMEBUFFER_COMPLETE;

    hdrOnly.create (gl);
    gl.BindFramebuffer (FRAMEBUFFER, hdrOnly.get());
    attachColour (gl, 0, hdr);

    hdrWithDepth.create (gl);
    gl.BindFramebuffer (FRAMEBUFFER, hdrWithDepth.get());
    attachColour (gl, 0, hdr);
    gl.FramebufferTexture2D (FRAMEBUFFER, DEPTH_ATTACHMENT, TEXTURE_2D, depth.get(), 0);

    lighting.create (gl);
    gl.BindFramebuffer (FRAMEBUFFER, lighting.get());
    attachColour (gl, 0, hdr);
    gl.FramebufferRenderbuffer (FRAMEBUFFER, DEPTH_ATTACHMENT, RENDERBUFFER, depthBuffer.get());

    gl.BindFramebuffer (FRAMEBUFFER, 0);
    return complete ? Allocation::made : Allocation::incomplete;
}

void TargetSet::release (const Functions& gl)
{
    // Framebuffers go first, because a deleted texture keeps its storage while an unbound
    // framebuffer still has it attached.
    for (Framebuffer* framebuffer : { &gbuffer, &hdrOnly, &hdrWithDepth, &lighting })
        framebuffer->reset (gl);
    for (Texture* texture : { &albedo, &normal, &coat, &hdr, &depth })
        texture->reset (gl);
    depthBuffer.reset (gl);
    width = 0;
    height = 0;
}

void DepthMap::allocate (const Functions& gl, std::int32_t side)
{
    if (! texture)
        texture.create (gl);
    gl.BindTexture (TEXTURE_2D, texture.get());
    // There is no size check, so a call with the same side also discards the stored depths.
    gl.TexImage2D (TEXTURE_2D, 0, asInt (DEPTH_COMPONENT32F), side, side, 0, DEPTH_COMPONENT, FLOAT, nullptr);
    gl.TexParameteri (TEXTURE_2D, TEXTURE_MIN_FILTER, asInt (LINEAR));
    gl.TexParameteri (TEXTURE_2D, TEXTURE_MAG_FILTER, asInt (LINEAR));
    gl.TexParameteri (TEXTURE_2D, TEXTURE_WRAP_S, asInt (CLAMP_TO_EDGE));
    gl.TexParameteri (TEXTURE_2D, TEXTURE_WRAP_T, asInt (CLAMP_TO_EDGE));
    // A shadow sampler now returns the result of a comparison, not the depth: against a stored
    // 0.5, a reference of 0.4 gives 1 and 0.6 gives 0. Linear filtering may blend the results of
    // neighbouring texels.
    gl.TexParameteri (TEXTURE_2D, TEXTURE_COMPARE_MODE, asInt (COMPARE_REF_TO_TEXTURE));
    gl.TexParameteri (TEXTURE_2D, TEXTURE_COMPARE_FUNC, asInt (LEQUAL));
    gl.BindTexture (TEXTURE_2D, 0);
    size = side;

    if (! framebuffer)
    {
        framebuffer.create (gl);
        gl.BindFramebuffer (FRAMEBUFFER, framebuffer.get());
        gl.FramebufferTexture2D (FRAMEBUFFER, DEPTH_ATTACHMENT, TEXTURE_2D, texture.get(), 0);
        // Both settings start at colour attachment 0, which is empty here, and older GL versions
        // treat such a framebuffer as incomplete.
        gl.DrawBuffer (NONE);
        gl.ReadBuffer (NONE);
        gl.BindFramebuffer (FRAMEBUFFER, 0);
    }
}

void DepthMap::release (const Functions& gl)
{
    framebuffer.reset (gl);
    texture.reset (gl);
    size = 0;
}
} // namespace lumivex::gl
