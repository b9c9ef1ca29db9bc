#pragma once

// The sky seen through the door and the windows: an evening sky over a desert ridge, with
// the low sun, a band of the galaxy and thousands of stars, as linear radiance in the
// renderer's equirectangular layout (row 0 straight up). Stored in the room file as a PNG
// of RGBE bytes.

#include "tools/room/Image.h"

#include <vector>

namespace roomgen
{
/** The sky's equirectangular picture, `width` × `height` (2:1), in linear radiance.
    `towardSun` is the unit world direction to the sun, `sunColour` its tint. Rows are
    painted on up to `threads` threads; the stars after them, in a fixed order. */
[[nodiscard]] Image paintSky (int width, int height, V3 towardSun, V3 sunColour, int threads);

/** The world direction (y up) of a pixel centre of the sky picture. */
[[nodiscard]] V3 skyDirection (float column, float row, int width, int height);

/** Packs radiance into RGBE bytes (shared exponent, decoded as (c + 0.5) · 2^(e − 136))
    and encodes them as an 8-bit RGBA PNG. */
[[nodiscard]] bool encodeRgbePng (const Image& radiance, std::vector<std::uint8_t>& png);

/** Decodes one RGBE pixel as the room's decoder does. */
[[nodiscard]] V3 decodeRgbe (const std::uint8_t* rgbe);
} // namespace roomgen
