// Writes the placeholder resources that stand in until their own generators exist, so the
// room loader, the renderer and the tank view can be built against files of the right
// names, formats and sizes.
//
//   PlaceholderResources <resources folder>           writes the files
//   PlaceholderResources --check <resources folder>   regenerates them in memory and fails,
//                                                     naming each file, when one differs
//
// Everything is made from fixed numbers, so a second run gives the same bytes. The files
// come in groups; when a real generator takes a group's files over, delete that group from
// `groups` below, and the check stops covering them. The rig tables are not placeholders:
// they are written by hand and are not made here; the still pictures and the splash sky
// are rendered by the stills tool (tools/stills).

#include "lumivex/Scene.h"
#include "verdell/view/RoomFileWriter.h"

#include <webp/encode.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

struct OutFile
{
    std::string path; // relative to the resources folder
    Bytes bytes;
    bool text = false; // written with LF; a checkout may hold it with CRLF
};

using Files = std::vector<OutFile>;

bool fail (const std::string& what)
{
    std::fprintf (stderr, "PlaceholderResources: %s\n", what.c_str());
    return false;
}

struct Rgb
{
    std::uint8_t r = 0, g = 0, b = 0;
};

Rgb mix (Rgb a, Rgb b, float t)
{
    const auto lerp = [t] (std::uint8_t x, std::uint8_t y)
    { return static_cast<std::uint8_t> (std::lround (static_cast<float> (x) + (static_cast<float> (y) - static_cast<float> (x)) * t)); };
    return { lerp (a.r, b.r), lerp (a.g, b.g), lerp (a.b, b.b) };
}

/** Lossless WebP of a packed RGB image: integer coding, the same bytes on every run. */
bool losslessWebp (const std::vector<std::uint8_t>& rgb, int width, int height, Bytes& out)
{
    std::uint8_t* encoded = nullptr;
    const auto size = WebPEncodeLosslessRGB (rgb.data(), width, height, width * 3, &encoded);
    if (size == 0)
        return fail ("WebP encoding failed");
    out.assign (encoded, encoded + size);
    WebPFree (encoded);
    return true;
}

// ---- room: the stub room file and its 38 textures (until the room generator lands) ----

constexpr int textureCount = 38;
constexpr int textureSize = 8;

/** A small two-tone checker, its hue walking round the colour circle with the number. */
bool texture (int number, Bytes& out)
{
    const float hue = static_cast<float> (number) / static_cast<float> (textureCount) * 6.2831853f;
    const auto channel = [hue] (float phase)
    { return static_cast<std::uint8_t> (std::lround (150.0f + 80.0f * std::cos (hue + phase))); };
    const Rgb light { channel (0.0f), channel (2.0943951f), channel (4.1887902f) };
    const Rgb dark = mix (light, {}, 0.4f);

    std::vector<std::uint8_t> rgb;
    for (int y = 0; y < textureSize; ++y)
        for (int x = 0; x < textureSize; ++x)
        {
            const auto c = ((x / 2 + y / 2) % 2 == 0) ? light : dark;
            rgb.insert (rgb.end(), { c.r, c.g, c.b });
        }
    return losslessWebp (rgb, textureSize, textureSize, out);
}

lumivex::Scene::Camera camera (const char* name, lumivex::Vec3 position)
{
    lumivex::Scene::Camera c;
    c.name = name;
    c.position = position;
    // Aimed at the middle of the tank, 4 cm above its floor contact.
    c.direction = { -position.x, 0.04f - position.y, -position.z };
    c.up = { 0.0f, 1.0f, 0.0f };
    return c;
}

/** A box of the tank's footprint as one primitive, in world axes (y up). */
lumivex::Scene::Primitive box (lumivex::Vec3 lo, lumivex::Vec3 hi)
{
    lumivex::Scene::Primitive p;
    const std::array<std::array<float, 3>, 6> normals { { { 1, 0, 0 }, { -1, 0, 0 }, { 0, 1, 0 }, { 0, -1, 0 }, { 0, 0, 1 }, { 0, 0, -1 } } };
    const std::array<float, 3> l { lo.x, lo.y, lo.z }, h { hi.x, hi.y, hi.z };
    for (std::uint32_t face = 0; face < 6; ++face)
    {
        const auto& n = normals[face];
        const int axis = n[0] != 0 ? 0 : (n[1] != 0 ? 1 : 2);
        const int u = (axis + 1) % 3, v = (axis + 2) % 3;
        const float side = n[static_cast<std::size_t> (axis)] > 0 ? h[static_cast<std::size_t> (axis)] : l[static_cast<std::size_t> (axis)];
        const std::array<std::array<float, 2>, 4> corners { { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } } };
        for (const auto& c : corners)
        {
            std::array<float, 3> pos {};
            pos[static_cast<std::size_t> (axis)] = side;
            pos[static_cast<std::size_t> (u)] = c[0] > 0 ? h[static_cast<std::size_t> (u)] : l[static_cast<std::size_t> (u)];
            pos[static_cast<std::size_t> (v)] = c[1] > 0 ? h[static_cast<std::size_t> (v)] : l[static_cast<std::size_t> (v)];
            p.positions.insert (p.positions.end(), pos.begin(), pos.end());
            p.normals.insert (p.normals.end(), n.begin(), n.end());
            p.uvs.insert (p.uvs.end(), { c[0], c[1] });
        }
        // Counter-clockwise seen from outside: flip the winding on the negative faces.
        const std::uint32_t b = face * 4;
        if (n[static_cast<std::size_t> (axis)] > 0)
            p.indices.insert (p.indices.end(), { b, b + 1, b + 2, b, b + 2, b + 3 });
        else
            p.indices.insert (p.indices.end(), { b, b + 2, b + 1, b, b + 3, b + 2 });
    }
    p.material = 0;
    p.min = lo;
    p.max = hi;
    return p;
}

bool room (Files& files)
{
    constexpr lumivex::Matrix identity { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };

    lumivex::Scene scene;
    std::vector<verdell::view::RoomFileImageSource> images;
    for (int i = 0; i < textureCount; ++i)
    {
        verdell::view::RoomFileImageSource image;
        image.kind = 0;
        image.width = textureSize;
        image.height = textureSize;
        image.number = static_cast<std::uint32_t> (i);
        images.push_back (image);

        Bytes webp;
        if (! texture (i, webp))
            return false;
        char name[32];
        std::snprintf (name, sizeof name, "room/tex_%03d.webp", i);
        files.push_back ({ name, std::move (webp) });
    }

    lumivex::Scene::Material material;
    material.name = "placeholder";
    material.family = "placeholder";
    material.baseColor = { 0.8f, 0.8f, 0.8f, 1.0f };
    material.roughness = 0.6f;
    material.baseTexture.image = 0;
    scene.materials.push_back (material);

    // The tank's footprint (0.66 m × 0.2 m, 8 cm high) with the tank frame's front, −y,
    // towards the world's +z.
    scene.primitives.push_back (box ({ -0.33f, 0.0f, -0.1f }, { 0.33f, 0.08f, 0.1f }));
    scene.meshes.push_back ({ 0 });

    lumivex::Scene::Draw draw;
    draw.mesh = 0;
    draw.matrix = identity;
    draw.name = "tank_body";
    draw.path = "tank_root/";
    scene.draws.push_back (draw);

    scene.cameras = {
        camera ("cam_mk1_a", { 0.0f, 0.35f, 0.95f }),
        camera ("cam_mk1_b", { -0.6f, 0.45f, 0.75f }),
        camera ("cam_mk1_c", { 0.6f, 0.25f, 0.65f }),
        camera ("cam_mk2_a", { 0.0f, 0.4f, 1.0f }),
        camera ("cam_mk2_b", { -0.55f, 0.5f, 0.8f }),
        camera ("cam_mk2_c", { 0.55f, 0.3f, 0.7f }),
    };

    scene.sun.kind = 3;
    scene.sun.name = "sun";
    scene.sun.direction = { -0.3f, -0.9f, -0.3f };
    scene.sun.power = 3.0f;
    scene.suns.push_back (scene.sun);
    scene.sunOn = true;

    scene.nodes["tank_root"] = identity;
    scene.boundsMin = { -1.0f, -0.05f, -1.0f };
    scene.boundsMax = { 1.0f, 1.0f, 1.0f };

    Bytes file;
    std::string error;
    if (! verdell::view::writeRoomFile (scene, images, file, error))
        return fail ("the room writer refused the stub room: " + error);
    files.insert (files.begin(), { "room/verdell_room.bin", std::move (file) });
    return true;
}

// Delete a group here once a real generator makes its files in every configuration. The
// room group stays: the room generator (tools/room) makes the room in the normal builds,
// and the sanitizer builds embed this placeholder room instead.
const std::array<std::pair<const char*, std::function<bool (Files&)>>, 1> groups { {
    { "room", room },
} };

bool readFile (const fs::path& path, Bytes& out)
{
    std::ifstream in (path, std::ios::binary);
    if (! in)
        return false;
    out.assign (std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>());
    return ! in.bad();
}
} // namespace

int main (int argc, char** argv)
{
    const bool check = argc == 3 && std::string (argv[1]) == "--check";
    if (argc != 2 && ! check)
    {
        std::fprintf (stderr, "usage: PlaceholderResources [--check] <resources folder>\n");
        return 2;
    }
    const fs::path folder = argv[check ? 2 : 1];

    Files files;
    for (const auto& [name, make] : groups)
        if (! make (files))
        {
            fail (std::string ("the group \"") + name + "\" failed");
            return 1;
        }

    int differing = 0;
    for (const auto& file : files)
    {
        const auto path = folder / file.path;
        if (check)
        {
            Bytes old;
            const bool read = readFile (path, old);
            if (file.text)
                std::erase (old, std::uint8_t ('\r'));
            if (! read || old != file.bytes)
            {
                std::fprintf (stderr, "PlaceholderResources: %s differs from what this tool makes\n", path.string().c_str());
                ++differing;
            }
            continue;
        }
        std::error_code ec;
        fs::create_directories (path.parent_path(), ec);
        std::ofstream out (path, std::ios::binary | std::ios::trunc);
        out.write (reinterpret_cast<const char*> (file.bytes.data()), static_cast<std::streamsize> (file.bytes.size()));
        if (! out)
        {
            fail ("cannot write " + path.string());
            return 1;
        }
    }
    if (check)
        std::printf ("%zu placeholder files checked, %d differ\n", files.size(), differing);
    return differing == 0 ? 0 : 1;
}
