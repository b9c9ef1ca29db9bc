#pragma once

// Helpers shared by the texture painters: colours given in sRGB bytes, mixing, and loops
// over an image's pixels by their texture coordinates.

#include "tools/room/Image.h"
#include "tools/room/Noise.h"

#include <algorithm>
#include <cstdint>

namespace roomgen
{
/** An sRGB colour from 0xRRGGBB, as 0..1 values (still sRGB-encoded, as colour maps hold them). */
[[nodiscard]] inline V3 hex (std::uint32_t rgb)
{
    return { static_cast<float> ((rgb >> 16) & 0xff) / 255.0f, static_cast<float> ((rgb >> 8) & 0xff) / 255.0f,
             static_cast<float> (rgb & 0xff) / 255.0f };
}

[[nodiscard]] inline V3 mix (V3 a, V3 b, float t) { return a + (b - a) * t; }

[[nodiscard]] inline float clamp01 (float v) { return std::clamp (v, 0.0f, 1.0f); }

[[nodiscard]] inline float smoothstep (float e0, float e1, float x)
{
    const float t = clamp01 ((x - e0) / (e1 - e0));
    return t * t * (3.0f - 2.0f * t);
}

/** Calls paint(u, v, x, y) for every pixel, u and v the pixel centre in [0, 1). */
template <typename Paint>
void forEachPixel (Image& image, Paint&& paint)
{
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
        {
            const float u = (static_cast<float> (x) + 0.5f) / static_cast<float> (image.width);
            const float v = (static_cast<float> (y) + 0.5f) / static_cast<float> (image.height);
            paint (u, v, x, y);
        }
}

/** A metal-roughness pixel: roughness in green, metalness in blue, red left at 1. */
inline void setRoughMetal (Image& image, int x, int y, float roughness, float metalness)
{
    image.set (x, y, { 1.0f, clamp01 (roughness), clamp01 (metalness) });
}
} // namespace roomgen
