#pragma once

// Reading a renderer's textures back in GL tests, and asking GL about their formats and
// parameters through entry points the renderer itself never needs.

#include "lumivex/gl/GlEnums.h"
#include "tools/headless/HeadlessGl.h"

#include <cstdint>
#include <vector>

namespace verdell::test
{
namespace gle = lumivex::gl;

/** Level 0 of a 2D texture as RGBA8, rows from the bottom. */
inline std::vector<std::uint8_t> readTexture8 (const gle::Functions& gl, gle::GLuint texture, int width, int height)
{
    std::vector<std::uint8_t> pixels (static_cast<std::size_t> (width) * static_cast<std::size_t> (height) * 4);
    gl.BindTexture (gle::TEXTURE_2D, texture);
    gl.PixelStorei (gle::PACK_ALIGNMENT, 1);
    gl.GetTexImage (gle::TEXTURE_2D, 0, gle::RGBA, gle::UNSIGNED_BYTE, pixels.data());
    gl.BindTexture (gle::TEXTURE_2D, 0);
    return pixels;
}

/** Level 0 of a 2D texture as RGBA floats (or one float a texel for `format` DEPTH_COMPONENT), rows from the bottom. */
inline std::vector<float> readTextureFloat (const gle::Functions& gl, gle::GLuint texture, int width, int height,
                                            gle::GLenum format = gle::RGBA)
{
    const std::size_t channels = format == gle::RGBA ? 4 : 1;
    std::vector<float> values (static_cast<std::size_t> (width) * static_cast<std::size_t> (height) * channels);
    gl.BindTexture (gle::TEXTURE_2D, texture);
    gl.PixelStorei (gle::PACK_ALIGNMENT, 4);
    gl.GetTexImage (gle::TEXTURE_2D, 0, format, gle::FLOAT, values.data());
    gl.BindTexture (gle::TEXTURE_2D, 0);
    return values;
}

/** What GL says of a texture: its level-0 size and internal format, and its parameters. */
struct TextureFacts
{
    int width = 0;           ///< level 0 width
    int height = 0;          ///< level 0 height
    int depth = 0;           ///< level 0 depth (3D textures)
    int internalFormat = 0;  ///< level 0 internal format
    int minFilter = 0;       ///< minification filter
    int magFilter = 0;       ///< magnification filter
    int wrapS = 0;           ///< s wrap
    int wrapT = 0;           ///< t wrap
    int compareMode = 0;     ///< depth compare mode
    float anisotropy = 0.0f; ///< the most anisotropy
};

/** Asks GL about `texture` on `target`. */
inline TextureFacts textureFacts (const gle::Functions& gl, gle::GLuint texture, gle::GLenum target = gle::TEXTURE_2D)
{
    using LevelParameter = void (*) (gle::GLenum, gle::GLint, gle::GLenum, gle::GLint*);
    using Parameteri = void (*) (gle::GLenum, gle::GLenum, gle::GLint*);
    using Parameterf = void (*) (gle::GLenum, gle::GLenum, gle::GLfloat*);
    static const auto level = reinterpret_cast<LevelParameter> (tools::HeadlessGl::procAddress ("glGetTexLevelParameteriv"));
    static const auto parameteri = reinterpret_cast<Parameteri> (tools::HeadlessGl::procAddress ("glGetTexParameteriv"));
    static const auto parameterf = reinterpret_cast<Parameterf> (tools::HeadlessGl::procAddress ("glGetTexParameterfv"));

    TextureFacts facts;
    gl.BindTexture (target, texture);
    level (target, 0, 0x1000, &facts.width);
    level (target, 0, 0x1001, &facts.height);
    level (target, 0, 0x8071, &facts.depth);
    level (target, 0, 0x1003, &facts.internalFormat);
    parameteri (target, gle::TEXTURE_MIN_FILTER, &facts.minFilter);
    parameteri (target, gle::TEXTURE_MAG_FILTER, &facts.magFilter);
    parameteri (target, gle::TEXTURE_WRAP_S, &facts.wrapS);
    parameteri (target, gle::TEXTURE_WRAP_T, &facts.wrapT);
    parameteri (target, gle::TEXTURE_COMPARE_MODE, &facts.compareMode);
    parameterf (target, gle::TEXTURE_MAX_ANISOTROPY, &facts.anisotropy);
    gl.BindTexture (target, 0);
    return facts;
}
} // namespace verdell::test
