#pragma once

#include "lumivex/Scene.h"
#include "lumivex/gl/Handles.h"

#include <cstdint>
#include <vector>

namespace lumivex::gl
{
/** True when the texture can be read: it has a size, and its pixel buffer holds at least
    width × height RGBA texels (bytes, or floats for a float texture). A texture whose
    buffer is shorter (not decoded, freed, or cut short) is never read. Makes no GL call. */
[[nodiscard]] bool hasPixels (const Scene::Texture& texture) noexcept;

/** Which of the two caches a texture is made for. */
enum class ColourSpace
{
    srgb,   ///< base colour, emission, planet maps: decoded from sRGB when sampled
    linear, ///< metal-roughness, normal, sky
};

/** One GL texture per scene texture and colour space, made once and kept until release.

    The upload makes every texture the frame binds, while the room still holds its pixels;
    the frame only looks them up. */
class TextureCache
{
public:
    /** Empties both caches and sizes them to `count` textures, none made. */
    void resize (const Functions& gl, std::size_t count);

    /** The texture of scene image `image` in `space`, made on the first call: 0 when the
        index is out of the table or the texture has no readable pixels (`hasPixels`). A
        float texture becomes RGBA16F; otherwise SRGB8_ALPHA8 (sRGB) or RGBA8 (linear).
        Rows go up as stored (the first at t = 0), with mipmaps, trilinear filtering,
        repeat on both axes, and 8× anisotropy when `anisotropic`. */
    GLuint make (const Functions& gl, const Scene& scene, std::int32_t image, ColourSpace space, bool anisotropic);

    /** The texture already made for `image` in `space`, or 0; never makes one. */
    [[nodiscard]] GLuint find (std::int32_t image, ColourSpace space) const noexcept;

    /** Deletes every texture of both caches. */
    void release (const Functions& gl);

private:
    std::vector<Texture> srgb;
    std::vector<Texture> linear;
};

/** The three 1×1 RGBA8 textures (nearest filtering) that stand in for missing maps. */
struct FallbackTextures
{
    Texture white;      ///< (255, 255, 255, 255)
    Texture black;      ///< (0, 0, 0, 255)
    Texture flatNormal; ///< (128, 128, 255, 255)

    /** Makes the three. */
    void create (const Functions& gl);
    /** Deletes the three. */
    void release (const Functions& gl);
};
} // namespace lumivex::gl
