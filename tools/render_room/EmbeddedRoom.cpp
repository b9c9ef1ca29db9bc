/*
 * Fills a scene from the resources built into the program. The room file is parsed first, which
 * yields the scene and a list of its images; each image then fills the texture at the same index,
 * from a WebP resource of its own or, for the sky, from a PNG inside the room file. After a
 * failure the scene may be partly filled.
 */
#include "tools/render_room/EmbeddedRoom.h"

#include "resources/ResourceSets.h"
#include "tools/room/Preview.h"
#include "verdell/view/RoomFileReader.h"

#include <webp/decode.h>

#include <cstdio>
#include <vector>

namespace verdell::tools
{
namespace
{
namespace res = verdell::resources;

// Pads the number to three digits: 7 gives tex_007.webp, while 1234 keeps its four.
std::string textureName (std::uint32_t number)
{
    char name[32];
    std::snprintf (name, sizeof name, "tex_%03u.webp", number);
    return name;
}

// Fills every texture's pixels: the WebP files of the room set, the sky from inside the file.
std::string decodeTextures (lumivex::Scene& scene, const std::vector<verdell::view::RoomFileImage>& images, const res::Resource& file)
{
    for (std::size_t i = 0; i < images.size() && i < scene.textures.size(); ++i)
    {
        const auto& image = images[i];
        auto& texture = scene.textures[i];
        if (image.kind == 1)
            continue; // the sky, below
        const auto webp = res::roomResource (textureName (image.number));
        int w = 0, h = 0;
        std::uint8_t* pixels = webp.data == nullptr ? nullptr : WebPDecodeRGBA (webp.data, webp.size, &w, &h);
        // The decoded size must equal the one the scene states, since only the pixels are replaced
        // here.
        if (pixels == nullptr || w != texture.width || h != texture.height)
        {
            WebPFree (pixels);
            return "texture " + std::to_string (image.number) + " does not decode";
        }
        texture.pixels.assign (pixels, pixels + static_cast<std::size_t> (w) * static_cast<std::size_t> (h) * 4);
        WebPFree (pixels);
    }
    for (const auto& image : images)
        if (image.kind == 1)
        {
            // Comparing with what is left after the offset avoids a sum that could wrap: size 100,
            // offset 90 and length 20 fail because 20 > 10.
            if (image.offset > file.size || image.length > file.size - image.offset)
                return "the sky lies outside the room file";
            const std::vector<std::uint8_t> png (file.data + image.offset, file.data + image.offset + image.length);
            if (! roomgen::fillSkyPixels (scene, png))
                return "the sky does not decode";
        }
    return {};
}
} // namespace

std::string loadEmbeddedRoom (lumivex::Scene& scene)
{
    const auto file = res::roomResource ("verdell_room.bin");
    if (file.data == nullptr)
        return "no room built in";
    std::vector<verdell::view::RoomFileImage> images;
    std::string error;
    if (! verdell::view::readRoomFile (file.data, file.size, scene, images, error))
        return "the room file: " + error;
    return decodeTextures (scene, images, file);
}
} // namespace verdell::tools
