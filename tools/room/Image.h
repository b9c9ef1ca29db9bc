#pragma once

// Pixel buffers the generator paints into, and their encoders: WebP for the textures,
// PNG for the sky and the debug views.

#include "tools/room/Geometry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace roomgen
{
/** An image of floats, 4 channels, rows from the top. What the values mean (sRGB-encoded
    colour, linear data, radiance) is the painter's. */
struct Image
{
    int width = 0;
    int height = 0;
    std::vector<float> pixels; ///< r, g, b, a per pixel

    Image() = default;
    Image (int w, int h, V3 fill = {}, float alpha = 1.0f);

    [[nodiscard]] float* at (int x, int y) { return pixels.data() + (static_cast<std::size_t> (y) * static_cast<std::size_t> (width) + static_cast<std::size_t> (x)) * 4; }
    [[nodiscard]] const float* at (int x, int y) const { return pixels.data() + (static_cast<std::size_t> (y) * static_cast<std::size_t> (width) + static_cast<std::size_t> (x)) * 4; }
    [[nodiscard]] V3 rgb (int x, int y) const { const float* p = at (x, y); return { p[0], p[1], p[2] }; }
    void set (int x, int y, V3 c) { float* p = at (x, y); p[0] = c.x; p[1] = c.y; p[2] = c.z; }

    /** Blends `c` over the pixel with coverage `a` (pixels outside are ignored). */
    void blend (int x, int y, V3 c, float a);

    /** A filled, antialiased disc. */
    void disc (float cx, float cy, float radius, V3 c, float alpha = 1.0f);
    /** A filled, antialiased ring between two radii. */
    void ring (float cx, float cy, float inner, float outer, V3 c, float alpha = 1.0f);
    /** An antialiased line with round ends. */
    void line (float x0, float y0, float x1, float y1, float width, V3 c, float alpha = 1.0f);
    /** A filled axis-aligned rectangle (antialiased edges). */
    void rect (float x0, float y0, float x1, float y1, V3 c, float alpha = 1.0f);
};

/** A texture made by the generator: its pixels as 8-bit RGBA (sRGB-encoded colour, or
    linear data for metal-roughness and normal maps) and how it is encoded. */
struct Texture8
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba; ///< straight alpha, rows from the top
    bool lossless = false;          ///< lossless WebP (labels with fine print)
    int quality = 82;               ///< lossy WebP quality
};

/** The float image quantised to bytes (each channel clamped to 0..1). */
[[nodiscard]] Texture8 toBytes (const Image& image, bool lossless = false, int quality = 82);

/** A normal map from a height field in the red channel (tiling): `strength` is the slope
    of a unit height step per pixel. Green points up the image. */
[[nodiscard]] Image normalsFromHeight (const Image& height, float strength);

/** Encodes a texture as WebP; false when the encoder fails. Single-threaded, so two runs
    give the same bytes. */
[[nodiscard]] bool encodeWebp (const Texture8& texture, std::vector<std::uint8_t>& out);

/** Encodes 8-bit RGBA (or RGB when `alpha` is false) rows as PNG; false when it fails. */
[[nodiscard]] bool encodePng (const std::vector<std::uint8_t>& pixels, int width, int height, bool alpha,
                              std::vector<std::uint8_t>& out);

/** Writes bytes to a file; false when it cannot. */
[[nodiscard]] bool writeFile (const std::string& path, const std::vector<std::uint8_t>& bytes);
} // namespace roomgen
