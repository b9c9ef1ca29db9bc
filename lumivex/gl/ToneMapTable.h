#pragma once

#include "lumivex/gl/Functions.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lumivex::gl
{
/** Texels along each axis of the 3D tone-mapping table. */
inline constexpr int toneMapSide = 64;

/** Side of the square PNG image that carries the table: an 8 × 8 grid of 64 × 64 tiles. */
inline constexpr int toneMapImageSide = 512;

/** Decodes the table's PNG file (read at 16 bits a channel) into the 64³ RGBA float texels
    of the 3D table, red fastest, then green, then blue. Slice b is the tile in grid column
    b mod 8 and grid row b / 8 counted from the image's bottom; within it texel (r, g) is
    pixel r from the tile's left and g from its bottom row. Alpha is 1. Gives an empty list
    when the bytes do not decode or the image is not exactly 512 × 512. Makes no GL call. */
[[nodiscard]] std::vector<float> decodeToneMapTable (const std::uint8_t* data, std::size_t size);

/** Makes the 64³ RGBA16F 3D texture (linear filtering, clamped on all axes) from decoded
    texels and returns its name. The texture stays bound to the active unit's 3D target. */
[[nodiscard]] GLuint createToneMapTexture (const Functions& gl, const std::vector<float>& texels);
} // namespace lumivex::gl
