/*
 * Unpacks a tone-mapping cube from a flat PNG of tiles and uploads it as a 3D texture. Decoding is
 * pure CPU work that signals failure with an empty list, so a caller must check for that before
 * handing the texels to the upload step.
 */
#include "lumivex/gl/ToneMapTable.h"

#include "lumivex/gl/GlEnums.h"

#include <limits>
#include <memory>

// Static, so that another decoder elsewhere in a program never meets these symbols.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb/stb_image.h>

namespace lumivex::gl
{
std::vector<float> decodeToneMapTable (const std::uint8_t* data, std::size_t size)
{
    // The decoder takes its length as an int, so larger sizes are refused before the cast.
    if (data == nullptr || size == 0 || size > static_cast<std::size_t> (std::numeric_limits<int>::max()))
        return {};

    int width = 0;
    int height = 0;
    int channels = 0;
    // The final 4 asks for four channels whatever the file holds, which fixes the pixel stride
    // used below. The deleter frees the image on the early return too.
    const std::unique_ptr<stbi_us, void (*) (void*)> pixels (
        stbi_load_16_from_memory (data, static_cast<int> (size), &width, &height, &channels, 4), stbi_image_free);
    if (pixels == nullptr || width != toneMapImageSide || height != toneMapImageSide)
        return {};

    constexpr int tilesPerRow = toneMapImageSide / toneMapSide;
    std::vector<float> texels (static_cast<std::size_t> (toneMapSide) * toneMapSide * toneMapSide * 4);
    std::size_t out = 0;
    for (int b = 0; b < toneMapSide; ++b)
        for (int g = 0; g < toneMapSide; ++g)
            for (int r = 0; r < toneMapSide; ++r)
            {
                const int column = toneMapSide * (b % tilesPerRow) + r;
                // Image rows run from the top while tiles and green count from the bottom, hence
                // the flip. For b = 10, g = 3, r = 5 the column is 64 × 2 + 5 = 133 and the row is
                // 511 − 64 − 3 = 444.
                const int rowFromTop = toneMapImageSide - 1 - toneMapSide * (b / tilesPerRow) - g;
                const stbi_us* pixel = pixels.get() + (static_cast<std::size_t> (rowFromTop) * toneMapImageSide + column) * 4;
                texels[out++] = static_cast<float> (pixel[0]) / 65535.0f;
                texels[out++] = static_cast<float> (pixel[1]) / 65535.0f;
                texels[out++] = static_cast<float> (pixel[2]) / 65535.0f;
                texels[out++] = 1.0f;
            }
    return texels;
}

// Expects all 64³ × 4 = 1,048,576 floats; the list's size is not checked here.
GLuint createToneMapTexture (const Functions& gl, const std::vector<float>& texels)
{
    GLuint texture = 0;
    gl.GenTextures (1, &texture);
    gl.BindTexture (TEXTURE_3D, texture);
    gl.TexImage3D (TEXTURE_3D, 0, static_cast<GLint> (RGBA16F), toneMapSide, toneMapSide, toneMapSide, 0, RGBA, FLOAT, texels.data());
    gl.TexParameteri (TEXTURE_3D, TEXTURE_MIN_FILTER, static_cast<GLint> (LINEAR));
    gl.TexParameteri (TEXTURE_3D, TEXTURE_MAG_FILTER, static_cast<GLint> (LINEAR));
    gl.TexParameteri (TEXTURE_3D, TEXTURE_WRAP_S, static_cast<GLint> (CLAMP_TO_EDGE));
    gl.TexParameteri (TEXTURE_3D, TEXTURE_WRAP_T, static_cast<GLint> (CLAMP_TO_EDGE));
    gl.TexParameteri (TEXTURE_3D, TEXTURE_WRAP_R, static_cast<GLint> (CLAMP_TO_EDGE));
    return texture;
}
} // namespace lumivex::gl
