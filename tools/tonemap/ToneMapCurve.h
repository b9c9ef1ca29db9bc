#pragma once

#include "tools/png/PngWriter.h"

#include <array>
#include <cstdint>

namespace verdell::tools::tonemap
{
/** The tone map shader's log2 encoding of linear light, in stops around middle grey 0.18:
    s = (log2(c / 0.18) - low) / (high - low), clamped to 0..1. */
inline constexpr double encodingLow = -12.47393;
/** Upper end of the shader's encoding, stops above middle grey. */
inline constexpr double encodingHigh = 12.5260688;

/** Texels along each axis of the table. */
inline constexpr int tableSide = 64;
/** Side of the square image that carries the table as an 8 × 8 grid of tiles. */
inline constexpr int imageSide = 512;

/** A colour of three doubles. */
using Rgb = std::array<double, 3>;

/** Linear scene light that the shader encodes as `encoded` (each 0..1). */
[[nodiscard]] Rgb linearFromEncoded (const Rgb& encoded);

/** Our view transform: scene-linear Rec.709 light to an sRGB-encoded display value in
    0..1. Colours pass through an inset of their primaries toward white, a per-channel
    log-domain S-curve, a medium-high-contrast look (more contrast and saturation round
    middle grey), and a partial outset before the display encoding. Greys stay grey and
    rise monotonically with the light. */
[[nodiscard]] Rgb displayFromLinear (const Rgb& linear);

/** The 16-bit entry of table texel (r, g, b): the transform of the light the shader encodes
    as (r, g, b) / 63, so the shader's lookup at s · 63/64 + 0.5/64 meets texel centres. */
[[nodiscard]] std::array<std::uint16_t, 3> tableEntry (int r, int g, int b);

/** Where texel (r, g, b) sits in the image: its column and its row counted from the top.
    Slice b is the tile in grid column b mod 8 and grid row b / 8 from the image's bottom;
    within the tile r counts from the left and g from the tile's bottom row. */
struct ImagePlace
{
    int column = 0;    ///< pixel column from the left
    int rowFromTop = 0; ///< pixel row from the top
};

/** The image place of table texel (r, g, b). */
[[nodiscard]] ImagePlace imagePlace (int r, int g, int b);

/** The whole table as a 512 × 512 RGB image of 16-bit samples. */
[[nodiscard]] PngImage bakeTable();
} // namespace verdell::tools::tonemap
