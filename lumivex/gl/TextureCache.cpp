/*
 * Turns scene images into GL textures on request and remembers them in two tables indexed by scene
 * image number, one per colour space. The tables must be sized before the first request, because
 * an index beyond them yields name 0. A request fills an empty slot, a lookup only reads it, and a
 * release empties both tables, so they need sizing again afterwards.
 */
#include "lumivex/gl/TextureCache.h"

#include "lumivex/gl/GlEnums.h"

#include <array>

namespace lumivex::gl
{
namespace
{
constexpr float anisotropyLevel = 8.0f;

GLint asInt (GLenum value) { return static_cast<GLint> (value); }

// Nearest minification matters here: GL's default filter reads mipmaps, and with level 0 alone the
// texture would be incomplete.
void makeOnePixel (const Functions& gl, Texture& texture, std::array<std::uint8_t, 4> rgba)
{
    texture.create (gl);
    gl.BindTexture (TEXTURE_2D, texture.get());
    gl.TexImage2D (TEXTURE_2D, 0, asInt (RGBA8), 1, 1, 0, RGBA, UNSIGNED_BYTE, rgba.data());
    gl.TexParameteri (TEXTURE_2D, TEXTURE_MIN_FILTER, asInt (NEAREST));
    gl.TexParameteri (TEXTURE_2D, TEXTURE_MAG_FILTER, asInt (NEAREST));
}
} // namespace

bool hasPixels (const Scene::Texture& texture) noexcept
{
    if (texture.width <= 0 || texture.height <= 0)
        return false;
    // Widened to 64 bits before multiplying, so large sizes cannot overflow an int. A 2 × 2 image
    // needs 16 elements, bytes or floats alike.
    const std::uint64_t needed = static_cast<std::uint64_t> (texture.width) * static_cast<std::uint64_t> (texture.height) * 4;
    const std::uint64_t held = texture.isFloat ? texture.floatPixels.size() : texture.pixels.size();
    return held >= needed;
}

void TextureCache::resize (const Functions& gl, std::size_t count)
{
    release (gl);
    srgb.resize (count);
    linear.resize (count);
}

GLuint TextureCache::make (const Functions& gl, const Scene& scene, std::int32_t image, ColourSpace space, bool anisotropic)
{
    auto& cache = space == ColourSpace::srgb ? srgb : linear;
    if (image < 0 || static_cast<std::size_t> (image) >= cache.size() || static_cast<std::size_t> (image) >= scene.textures.size())
        return 0;
    Texture& texture = cache[static_cast<std::size_t> (image)];
    if (texture)
        return texture.get();

    const Scene::Texture& source = scene.textures[static_cast<std::size_t> (image)];
    // The slot stays empty on this path, so a later call tries again.
    if (! hasPixels (source))
        return 0;

    texture.create (gl);
    gl.BindTexture (TEXTURE_2D, texture.get());
    gl.PixelStorei (UNPACK_ALIGNMENT, 4);
    // Float images get the same format in either space, yet still occupy a separate slot in each
    // table.
    if (source.isFloat)
        gl.TexImage2D (TEXTURE_2D, 0, asInt (RGBA16F), source.width, source.height, 0, RGBA, FLOAT, source.floatPixels.data());
    else
        gl.TexImage2D (TEXTURE_2D, 0, asInt (space == ColourSpace::srgb ? SRGB8_ALPHA8 : RGBA8), source.width, source.height, 0, RGBA,
                       UNSIGNED_BYTE, source.pixels.data());
    // Built from level 0, so it must follow the upload; the trilinear filter set next needs the
    // whole chain.
    gl.GenerateMipmap (TEXTURE_2D);
    gl.TexParameteri (TEXTURE_2D, TEXTURE_MIN_FILTER, asInt (LINEAR_MIPMAP_LINEAR));
    gl.TexParameteri (TEXTURE_2D, TEXTURE_MAG_FILTER, asInt (LINEAR));
    gl.TexParameteri (TEXTURE_2D, TEXTURE_WRAP_S, asInt (REPEAT));
    gl.TexParameteri (TEXTURE_2D, TEXTURE_WRAP_T, asInt (REPEAT));
    if (anisotropic)
        gl.TexParameterf (TEXTURE_2D, TEXTURE_MAX_ANISOTROPY, anisotropyLevel);
    return texture.get();
}

GLuint TextureCache::find (std::int32_t image, ColourSpace space) const noexcept
{
    const auto& cache = space == ColourSpace::srgb ? srgb : linear;
    if (image < 0 || static_cast<std::size_t> (image) >= cache.size())
        return 0;
    return cache[static_cast<std::size_t> (image)].get();
}

void TextureCache::release (const Functions& gl)
{
    for (auto* cache : { &srgb, &linear })
    {
        for (Texture& texture : *cache)
            texture.reset (gl);
        cache->clear();
    }
}

void FallbackTextures::create (const Functions& gl)
{
    makeOnePixel (gl, white, { 255, 255, 255, 255 });
    makeOnePixel (gl, black, { 0, 0, 0, 255 });
    // Under the usual 2c − 1 decoding this is about (0.004, 0.004, 1), a normal pointing almost
    // straight out of the surface.
    makeOnePixel (gl, flatNormal, { 128, 128, 255, 255 });
}

void FallbackTextures::release (const Functions& gl)
{
    white.reset (gl);
    black.reset (gl);
    flatNormal.reset (gl);
}
} // namespace lumivex::gl
