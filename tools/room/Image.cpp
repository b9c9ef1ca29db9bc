#include "tools/room/Image.h"
#include "tools/room/Noise.h"

#include <png.h>
#include <webp/encode.h>

#include <algorithm>
#include <cstdio>

namespace roomgen
{
Image::Image (int w, int h, V3 fill, float alpha) : width (w), height (h), pixels (static_cast<std::size_t> (w) * static_cast<std::size_t> (h) * 4)
{
    for (std::size_t i = 0; i < pixels.size(); i += 4)
    {
        pixels[i] = fill.x;
        pixels[i + 1] = fill.y;
        pixels[i + 2] = fill.z;
        pixels[i + 3] = alpha;
    }
}

void Image::blend (int x, int y, V3 c, float a)
{
    if (x < 0 || y < 0 || x >= width || y >= height || a <= 0.0f)
        return;
    a = std::min (a, 1.0f);
    float* p = at (x, y);
    p[0] += (c.x - p[0]) * a;
    p[1] += (c.y - p[1]) * a;
    p[2] += (c.z - p[2]) * a;
}

void Image::disc (float cx, float cy, float radius, V3 c, float alpha) { ring (cx, cy, -1.0f, radius, c, alpha); }

void Image::ring (float cx, float cy, float inner, float outer, V3 c, float alpha)
{
    const int x0 = static_cast<int> (std::floor (cx - outer - 1)), x1 = static_cast<int> (std::ceil (cx + outer + 1));
    const int y0 = static_cast<int> (std::floor (cy - outer - 1)), y1 = static_cast<int> (std::ceil (cy + outer + 1));
    for (int y = std::max (0, y0); y <= std::min (height - 1, y1); ++y)
        for (int x = std::max (0, x0); x <= std::min (width - 1, x1); ++x)
        {
            const float d = std::hypot (static_cast<float> (x) + 0.5f - cx, static_cast<float> (y) + 0.5f - cy);
            const float cover = std::clamp (outer - d + 0.5f, 0.0f, 1.0f) * std::clamp (d - inner + 0.5f, 0.0f, 1.0f);
            blend (x, y, c, cover * alpha);
        }
}

void Image::line (float ax, float ay, float bx, float by, float w, V3 c, float alpha)
{
    const float r = w * 0.5f;
    const int x0 = static_cast<int> (std::floor (std::min (ax, bx) - r - 1)), x1 = static_cast<int> (std::ceil (std::max (ax, bx) + r + 1));
    const int y0 = static_cast<int> (std::floor (std::min (ay, by) - r - 1)), y1 = static_cast<int> (std::ceil (std::max (ay, by) + r + 1));
    const float dx = bx - ax, dy = by - ay, len2 = std::max (dx * dx + dy * dy, 1e-12f);
    for (int y = std::max (0, y0); y <= std::min (height - 1, y1); ++y)
        for (int x = std::max (0, x0); x <= std::min (width - 1, x1); ++x)
        {
            const float px = static_cast<float> (x) + 0.5f - ax, py = static_cast<float> (y) + 0.5f - ay;
            const float t = std::clamp ((px * dx + py * dy) / len2, 0.0f, 1.0f);
            const float d = std::hypot (px - dx * t, py - dy * t);
            blend (x, y, c, std::clamp (r - d + 0.5f, 0.0f, 1.0f) * alpha);
        }
}

void Image::rect (float x0, float y0, float x1, float y1, V3 c, float alpha)
{
    for (int y = std::max (0, static_cast<int> (std::floor (y0))); y <= std::min (height - 1, static_cast<int> (std::ceil (y1))); ++y)
        for (int x = std::max (0, static_cast<int> (std::floor (x0))); x <= std::min (width - 1, static_cast<int> (std::ceil (x1))); ++x)
        {
            const float fx = static_cast<float> (x), fy = static_cast<float> (y);
            const float cx = std::clamp (std::min (x1, fx + 1) - std::max (x0, fx), 0.0f, 1.0f);
            const float cy = std::clamp (std::min (y1, fy + 1) - std::max (y0, fy), 0.0f, 1.0f);
            blend (x, y, c, cx * cy * alpha);
        }
}

Texture8 toBytes (const Image& image, bool lossless, int quality)
{
    Texture8 t;
    t.width = image.width;
    t.height = image.height;
    t.lossless = lossless;
    t.quality = quality;
    t.rgba.resize (image.pixels.size());
    for (std::size_t i = 0; i < image.pixels.size(); ++i)
        t.rgba[i] = static_cast<std::uint8_t> (std::lround (std::clamp (image.pixels[i], 0.0f, 1.0f) * 255.0f));
    return t;
}

Image normalsFromHeight (const Image& height, float strength)
{
    Image out (height.width, height.height);
    const auto h = [&] (int x, int y) { return height.at (wrap (x, height.width), wrap (y, height.height))[0]; };
    for (int y = 0; y < height.height; ++y)
        for (int x = 0; x < height.width; ++x)
        {
            const float dx = (h (x + 1, y) - h (x - 1, y)) * 0.5f * strength;
            const float dRow = (h (x, y + 1) - h (x, y - 1)) * 0.5f * strength;
            // Green points up the image, against the rows.
            const V3 n = normalize ({ -dx, dRow, 1.0f });
            out.set (x, y, { n.x * 0.5f + 0.5f, n.y * 0.5f + 0.5f, n.z * 0.5f + 0.5f });
        }
    return out;
}

bool encodeWebp (const Texture8& texture, std::vector<std::uint8_t>& out)
{
    WebPConfig config;
    if (! WebPConfigInit (&config))
        return false;
    config.thread_level = 0;
    config.method = 4;
    if (texture.lossless)
    {
        config.lossless = 1;
        config.quality = 70.0f;
    }
    else
    {
        config.quality = static_cast<float> (texture.quality);
        config.use_sharp_yuv = 1;
    }

    WebPPicture picture;
    if (! WebPPictureInit (&picture))
        return false;
    picture.width = texture.width;
    picture.height = texture.height;
    picture.use_argb = texture.lossless ? 1 : 0;

    bool opaque = true;
    for (std::size_t i = 3; i < texture.rgba.size(); i += 4)
        opaque = opaque && texture.rgba[i] == 255;
    bool imported = false;
    if (opaque)
    {
        std::vector<std::uint8_t> rgb;
        rgb.reserve (texture.rgba.size() / 4 * 3);
        for (std::size_t i = 0; i < texture.rgba.size(); i += 4)
            rgb.insert (rgb.end(), { texture.rgba[i], texture.rgba[i + 1], texture.rgba[i + 2] });
        imported = WebPPictureImportRGB (&picture, rgb.data(), texture.width * 3) != 0;
    }
    else
        imported = WebPPictureImportRGBA (&picture, texture.rgba.data(), texture.width * 4) != 0;
    if (! imported)
    {
        WebPPictureFree (&picture);
        return false;
    }

    WebPMemoryWriter writer;
    WebPMemoryWriterInit (&writer);
    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = &writer;
    const bool ok = WebPEncode (&config, &picture) != 0;
    WebPPictureFree (&picture);
    if (ok)
        out.assign (writer.mem, writer.mem + writer.size);
    WebPMemoryWriterClear (&writer);
    return ok;
}

namespace
{
void appendPng (png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<std::uint8_t>*> (png_get_io_ptr (png));
    out->insert (out->end(), data, data + length);
}
} // namespace

bool encodePng (const std::vector<std::uint8_t>& pixels, int width, int height, bool alpha, std::vector<std::uint8_t>& out)
{
    png_structp png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct (png) : nullptr;
    if (info == nullptr)
    {
        png_destroy_write_struct (&png, nullptr);
        return false;
    }
    if (setjmp (png_jmpbuf (png)))
    {
        png_destroy_write_struct (&png, &info);
        return false;
    }
    out.clear();
    png_set_write_fn (png, &out, appendPng, nullptr);
    png_set_compression_level (png, 6);
    png_set_IHDR (png, info, static_cast<png_uint_32> (width), static_cast<png_uint_32> (height), 8,
                  alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                  PNG_FILTER_TYPE_DEFAULT);
    png_write_info (png, info);
    const std::size_t stride = static_cast<std::size_t> (width) * (alpha ? 4 : 3);
    for (int y = 0; y < height; ++y)
        png_write_row (png, const_cast<png_bytep> (pixels.data() + static_cast<std::size_t> (y) * stride));
    png_write_end (png, nullptr);
    png_destroy_write_struct (&png, &info);
    return true;
}

bool writeFile (const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::FILE* f = std::fopen (path.c_str(), "wb");
    if (f == nullptr)
        return false;
    const bool ok = std::fwrite (bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose (f) == 0 && ok;
}
} // namespace roomgen
