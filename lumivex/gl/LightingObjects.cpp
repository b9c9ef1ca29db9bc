/*
 * Creates depth textures for shadow lookups and deletes the cached lighting objects. Both public
 * makers go through one helper, which returns a bare GL name that the caller must own, for example
 * through `Texture::adopt`.
 */
#include "lumivex/gl/LightingObjects.h"

#include "lumivex/gl/GlEnums.h"

namespace lumivex::gl
{
namespace
{
GLint asInt (GLenum e) { return static_cast<GLint> (e); }

void depthParameters (const Functions& gl, GLenum target)
{
    // Only level 0 is given storage, so the default mipmapped minifying filter would leave the
    // texture incomplete.
    gl.TexParameteri (target, TEXTURE_MIN_FILTER, asInt (LINEAR));
    gl.TexParameteri (target, TEXTURE_MAG_FILTER, asInt (LINEAR));
    gl.TexParameteri (target, TEXTURE_WRAP_S, asInt (CLAMP_TO_EDGE));
    gl.TexParameteri (target, TEXTURE_WRAP_T, asInt (CLAMP_TO_EDGE));
    gl.TexParameteri (target, TEXTURE_WRAP_R, asInt (CLAMP_TO_EDGE));
    // Makes a lookup return the result of reference <= stored depth instead of the depth itself;
    // with linear filtering the results may be blended.
    gl.TexParameteri (target, TEXTURE_COMPARE_MODE, asInt (COMPARE_REF_TO_TEXTURE));
    gl.TexParameteri (target, TEXTURE_COMPARE_FUNC, asInt (LEQUAL));
}

GLuint makeDepth (const Functions& gl, bool cube, std::int32_t side, const float* texels)
{
    GLuint name = 0;
    gl.GenTextures (1, &name);
    const GLenum target = cube ? TEXTURE_CUBE_MAP : TEXTURE_2D;
    gl.BindTexture (target, name);
    // A cube is complete only when all six faces have the same size and format. Each face reads
    // the same `texels`; null allocates storage with undefined contents, to be rendered or cleared
    // before sampling.
    if (cube)
        for (GLenum face = 0; face < 6; ++face)
            gl.TexImage2D (TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, asInt (DEPTH_COMPONENT32F), side, side, 0, DEPTH_COMPONENT, FLOAT, texels);
    else
        gl.TexImage2D (TEXTURE_2D, 0, asInt (DEPTH_COMPONENT32F), side, side, 0, DEPTH_COMPONENT, FLOAT, texels);
    depthParameters (gl, target);
    gl.BindTexture (target, 0);
    return name;
}
} // namespace

GLuint makeDepthTexture (const Functions& gl, bool cube, std::int32_t side)
{
    return makeDepth (gl, cube, side, nullptr);
}

GLuint makeFallbackDepth (const Functions& gl, bool cube)
{
    const float one = 1.0f;
    // One float is enough because the side is 1, even for the cube, whose six uploads each read it
    // again.
    return makeDepth (gl, cube, 1, &one);
}

void LightingObjects::releaseLampMaps (const Functions& gl)
{
    for (LampMap& map : lampMaps)
        map.texture.reset (gl);
    // The index holds positions in `lampMaps`, so both are emptied together and no entry points
    // past the end.
    lampMaps.clear();
    lampIndex.clear();
    fallback2D.reset (gl);
    fallbackCube.reset (gl);
}

void LightingObjects::release (const Functions& gl)
{
    releaseLampMaps (gl);
    for (Texture& volume : probes)
        volume.reset (gl);
    probeBox = {};
    for (DepthMap& map : focusMaps)
        map.release (gl);
    envCube.reset (gl);
    envSize = 0;
    envTopLevel = 0.0f;
}
} // namespace lumivex::gl
