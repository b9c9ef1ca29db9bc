// What the build embeds fits what its readers expect, whichever tool made the files: the
// room file reads, names only textures the set holds at the stated sizes, has the six
// cameras and rigs for both models; the pictures and the tone-mapping table have the
// sizes and formats their users check.

#include "lumivex/rig/Rig.h"
#include "resources/ResourceSets.h"
#include "verdell/view/RoomFileReader.h"

#include <webp/decode.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace
{
namespace res = verdell::resources;

// Looks resources up by file name and compares what their own headers say with what the room or
// the test expects. The first test parses the room into a scene, holds each kind 0 image against
// the WebP file that carries its number, then builds a fresh rig from that one scene for each
// controls table. The second test reads only picture headers, so neither test decodes a pixel. A
// failed lookup or header read becomes an empty size, and so shows up as a size mismatch.
struct Size
{
    int width = 0;
    int height = 0;

    friend bool operator== (const Size&, const Size&) = default;
};

Size webpSize (res::Resource r)
{
    Size s;
    // The null test comes first so that WebPGetInfo is not handed a missing resource.
    if (r.data == nullptr || ! WebPGetInfo (r.data, r.size, &s.width, &s.height))
        return {};
    return s;
}

std::uint32_t bigEndian (const std::uint8_t* p)
{
    // The casts matter: a plain byte is promoted to signed int, and 0x80 shifted left by 24 does
    // not fit there. The bytes 0, 0, 2, 0 give 2 · 256 = 512.
    return (std::uint32_t (p[0]) << 24) | (std::uint32_t (p[1]) << 16) | (std::uint32_t (p[2]) << 8) | p[3];
}
} // namespace

TEST (EmbeddedRoom, ReadsWithItsTexturesCamerasAndBothRigs)
{
    const auto file = res::roomResource ("verdell_room.bin");
    ASSERT_NE (file.data, nullptr);
    lumivex::Scene scene;
    std::vector<verdell::view::RoomFileImage> images;
    std::string error;
    ASSERT_TRUE (verdell::view::readRoomFile (file.data, file.size, scene, images, error)) << error;

    for (const auto& image : images)
    {
        if (image.kind != 0)
            continue;
        char name[32];
        // Pads to three digits, so image 7 is looked up as tex_007.webp.
        std::snprintf (name, sizeof name, "tex_%03u.webp", image.number);
        const auto texture = res::roomResource (name);
        ASSERT_NE (texture.data, nullptr) << name << " is named by the room but not built in";
        EXPECT_EQ (webpSize (texture), (Size { int (image.width), int (image.height) })) << name;
    }

    for (const char* camera : { "cam_mk1_a", "cam_mk1_b", "cam_mk1_c", "cam_mk2_a", "cam_mk2_b", "cam_mk2_c" })
        EXPECT_TRUE (std::any_of (scene.cameras.begin(), scene.cameras.end(), [camera] (const auto& c) { return c.name == camera; }))
            << camera;

    const auto lanes = res::viewResourceText ("spring_lanes.txt");
    for (const char* controls : { "spring_controls_mk1.txt", "spring_controls_mk2.txt" })
    {
        lumivex::verdell::Rig rig;
        std::string logged;
        rig.log = [&logged] (const std::string& line) { logged += line; };
        std::vector<std::uint8_t> moving;
        EXPECT_TRUE (lumivex::verdell::Rig::build (rig, scene, lanes, res::viewResourceText (controls), moving))
            << controls << ": " << rig.error;
        // Holds one flag per draw, with 1 marking a moving one.
        EXPECT_EQ (moving.size(), scene.draws.size());
        EXPECT_GT (std::count (moving.begin(), moving.end(), 1), 0);
        EXPECT_NE (logged.find ("rig: "), std::string::npos);
    }
}

TEST (EmbeddedRoom, PicturesAndToneMapHaveTheirSizes)
{
    for (const char* still : { "verdell_still_mk1_a.webp", "verdell_still_mk1_b.webp", "verdell_still_mk1_c.webp",
                               "verdell_still_mk2_a.webp", "verdell_still_mk2_b.webp", "verdell_still_mk2_c.webp",
                               "verdell_splash_sky.webp" })
        EXPECT_EQ (webpSize (res::viewResource (still)), (Size { 2000, 1000 })) << still;

    // The PNG's header chunk: 512 × 512, 16 bits a channel, RGB (colour type 2).
    const auto lut = res::viewResource ("agx_lut.png");
    // 8 signature bytes, 4 of length, 4 of type, 13 of IHDR data and 4 of checksum make 33. The
    // assertion stops the test before the fixed offsets below could read past a shorter resource.
    ASSERT_GE (lut.size, 33u);
    EXPECT_EQ (std::string (reinterpret_cast<const char*> (lut.data) + 12, 4), "IHDR");
    EXPECT_EQ (bigEndian (lut.data + 16), 512u);
    EXPECT_EQ (bigEndian (lut.data + 20), 512u);
    EXPECT_EQ (lut.data[24], 16);
    EXPECT_EQ (lut.data[25], 2);
}
