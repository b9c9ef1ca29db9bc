/*
 * Turns the encoded images of a room into the pixel buffers of scene textures. decodeTexture()
 * picks the path from the job: the sky is a PNG of RGBE bytes cut out of the room file and becomes
 * linear floats, while the other textures come from files of their own and become straight RGBA
 * bytes. Both paths compare the decoded size with the width and height already in the texture, so
 * those must be set before the call. An empty text means success. freeTexturePixels() gives the
 * memory back.
 */
#include "verdell/view/TextureDecode.h"

#include "appkit/support/ImageLoader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>

// Static, so that another decoder elsewhere in a program never meets these symbols.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb/stb_image.h>

namespace verdell::view
{
namespace
{
    constexpr const char* skyFails = "the sky does not decode";
    constexpr const char* textureFails = "a texture does not decode";
    constexpr const char* textureSizeDiffers = "a texture's size is not the room's";

    std::size_t pixelCount (const lumivex::Scene::Texture& texture)
    {
        return static_cast<std::size_t> (texture.width) * static_cast<std::size_t> (texture.height);
    }

    std::string decodeSky (const resources::Resource& roomFile, const TextureJob& job, lumivex::Scene::Texture& texture)
    {
        // The length is compared with what remains after the offset, since offset + length could
        // wrap around in 64 bits. The last test is there because the decoder takes the length as
        // an int.
        if (roomFile.data == nullptr || job.offset > roomFile.size || job.length > roomFile.size - job.offset
            || job.length > static_cast<std::uint64_t> (std::numeric_limits<int>::max()))
            return skyFails;

        int width = 0, height = 0, channels = 0;
        // Four channels are requested because the PNG's alpha channel carries the shared exponent.
        // The pointer frees the decoder's buffer on every return.
        const std::unique_ptr<stbi_uc, void (*) (void*)> rgbe (
            stbi_load_from_memory (roomFile.data + job.offset, static_cast<int> (job.length), &width, &height, &channels, 4),
            stbi_image_free);
        if (rgbe == nullptr || width != texture.width || height != texture.height)
            return skyFails;

        const auto count = pixelCount (texture);
        texture.floatPixels.resize (count * 4);
        const stbi_uc* in = rgbe.get();
        float* out = texture.floatPixels.data();
        for (std::size_t i = 0; i < count; ++i, in += 4, out += 4)
        {
            const auto linear = linearFromRgbe (in[0], in[1], in[2], in[3]);
            std::copy (linear.begin(), linear.end(), out);
        }
        return {};
    }

    std::string decodeWebp (const resources::Resource& file, lumivex::Scene::Texture& texture)
    {
        auto image = brisquel::appkit::support::loadImage (file.data, file.size);
        if (! image.isValid())
            return textureFails;
        if (image.getWidth() != texture.width || image.getHeight() != texture.height)
            return textureSizeDiffers;

        // The loop below reads each pixel as a PixelARGB, so an image in another format has to be
        // converted first.
        image = image.convertedToFormat (juce::Image::ARGB);
        const juce::Image::BitmapData bits (image, juce::Image::BitmapData::readOnly);
        texture.pixels.resize (pixelCount (texture) * 4);
        std::uint8_t* out = texture.pixels.data();
        for (int y = 0; y < texture.height; ++y)
            for (int x = 0; x < texture.width; ++x, out += 4)
            {
                // Each pixel is looked up by its coordinates, so padding at the end of a bitmap
                // row does not reach the tightly packed output.
                const auto* pixel = reinterpret_cast<const juce::PixelARGB*> (bits.getPixelPointer (x, y));
                const auto rgba = straightFromPremultiplied (pixel->getAlpha(), pixel->getRed(), pixel->getGreen(), pixel->getBlue());
                std::copy (rgba.begin(), rgba.end(), out);
            }
        return {};
    }
} // namespace

std::string textureFileName (std::uint32_t number)
{
    char name[32];
    std::snprintf (name, sizeof name, "tex_%03u.webp", number);
    return name;
}

std::array<float, 4> linearFromRgbe (std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t e) noexcept
{
    if (e == 0)
        return { 0.0f, 0.0f, 0.0f, 1.0f };
    // 136 is the exponent bias of 128 plus 8 for the division of the byte by 256. With e = 128 and
    // c = 128 the result is 128.5 / 256, about 0.502.
    const int exponent = static_cast<int> (e) - 136;
    const auto channel = [exponent] (std::uint8_t c) { return std::ldexp (static_cast<float> (c) + 0.5f, exponent); };
    return { channel (r), channel (g), channel (b), 1.0f };
}

std::array<std::uint8_t, 4> straightFromPremultiplied (std::uint8_t a, std::uint8_t r, std::uint8_t g, std::uint8_t b) noexcept
{
    if (a == 0)
        return { 0, 0, 0, 0 };
    // The division rounds down: a channel of 64 at alpha 128 gives 127. The limit of 255 catches a
    // channel larger than its alpha, which would otherwise wrap around in the byte.
    const auto channel = [a] (std::uint8_t c)
    { return static_cast<std::uint8_t> (std::min (255u, static_cast<unsigned> (c) * 255u / static_cast<unsigned> (a))); };
    return { channel (r), channel (g), channel (b), a };
}

std::string decodeTexture (const RoomResources& sets,
                           const resources::Resource& roomFile,
                           const TextureJob& job,
                           lumivex::Scene::Texture& texture)
{
    if (job.inFile)
        return decodeSky (roomFile, job, texture);
    return decodeWebp (sets.roomFile (textureFileName (job.number)), texture);
}

void freeTexturePixels (lumivex::Scene& scene) noexcept
{
    for (auto& texture : scene.textures)
    {
        // Swapping with an empty vector releases the memory; clear() would keep the capacity.
        std::vector<std::uint8_t>().swap (texture.pixels);
        std::vector<float>().swap (texture.floatPixels);
    }
}
} // namespace verdell::view
