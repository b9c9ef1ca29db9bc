/*
 * Builds one fixed, valid room in memory, turns rooms into file bytes through the real writer, and
 * copies bytes into blocks of exact size for the reader. A single float counter is passed by
 * reference through all the record builders, so the order of their calls decides which value each
 * field gets. The counter starts anew in each makeRoomFixture call, so two fixtures are equal and
 * a test can change one without touching another. Adding a field in the middle shifts the later
 * values, which does no harm as long as tests compare against the fixture rather than against
 * literal numbers.
 */
#include "tests/view/RoomFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace verdell::test
{
namespace
{
using lumivex::Scene;
using lumivex::Vec3;

/** Hands out a new float on every call, so no two fields of the fixture share a value. */
class Values
{
public:
    // Adds before it returns, so the first value is 0.25 and zero is not handed out. Quarters are
    // exact in binary, so the sums do not round and neighbouring values stay distinct.
    float next() noexcept { return value += 0.25f; }
    // Braces evaluate their elements from left to right, so x, y and z get rising values: 0.25,
    // 0.5 and 0.75 from a new counter.
    Vec3 vec3() noexcept { return { next(), next(), next() }; }
    lumivex::Matrix matrix() noexcept
    {
        lumivex::Matrix m {};
        for (auto& element : m)
            element = next();
        return m;
    }

private:
    float value = 0.0f;
};

Scene::TextureSlot slot (Values& v, std::int32_t image)
{
    Scene::TextureSlot s;
    s.image = image;
    s.offset = { v.next(), v.next() };
    s.scale = { v.next(), v.next() };
    return s;
}

Scene::Material material (Values& v, const char* name, const char* family, const char* lampSwitch,
                          std::int32_t alphaMode, std::int32_t baseImage, std::int32_t normalImage)
{
    Scene::Material m;
    m.name = name;
    m.family = family;
    m.lampSwitch = lampSwitch;
    m.baseColor = { v.next(), v.next(), v.next(), v.next() };
    m.metallic = v.next();
    m.roughness = v.next();
    m.normalScale = v.next();
    m.emissive = v.vec3();
    m.emissiveStrength = v.next();
    m.switchStrength = v.next();
    m.coat = v.next();
    m.coatRoughness = v.next();
    m.transmission = v.next();
    m.alphaCutoff = v.next();
    m.alphaMode = alphaMode;
    m.doubleSided = alphaMode != 0;
    m.baseTexture = slot (v, baseImage);
    m.metalRoughTexture = slot (v, -1);
    m.normalTexture = slot (v, normalImage);
    m.emissiveTexture = slot (v, -1);
    return m;
}

// Three vertices give 9 position floats, 9 normal floats and 6 UV floats, the proportions the
// reader checks. Each index must be below the vertex count; the caller sees to that, as nothing is
// checked here.
Scene::Primitive primitive (Values& v, std::size_t vertices, std::vector<std::uint32_t> indices, std::int32_t materialIndex)
{
    Scene::Primitive p;
    for (std::size_t i = 0; i < vertices; ++i)
    {
        for (int k = 0; k < 3; ++k)
            p.positions.push_back (v.next());
        for (int k = 0; k < 3; ++k)
            p.normals.push_back (v.next());
        for (int k = 0; k < 2; ++k)
            p.uvs.push_back (v.next());
    }
    p.indices = std::move (indices);
    p.material = materialIndex;
    // The box is not computed from the positions: min and max are simply the next counter values,
    // so do not rely on it enclosing the vertices.
    p.min = v.vec3();
    p.max = v.vec3();
    return p;
}

Scene::Draw draw (Values& v, std::int32_t mesh, const char* name, const char* path, std::int32_t device)
{
    Scene::Draw d;
    d.mesh = mesh;
    d.matrix = v.matrix();
    d.name = name;
    d.path = path;
    d.device = device;
    return d;
}

Scene::Lamp lamp (Values& v, std::int32_t kind, const char* name, const char* lampSwitch, bool glossy)
{
    Scene::Lamp l;
    l.kind = kind;
    l.name = name;
    l.lampSwitch = lampSwitch;
    l.position = v.vec3();
    l.direction = v.vec3();
    l.right = v.vec3();
    l.up = v.vec3();
    l.color = v.vec3();
    l.power = v.next();
    l.spotAngle = v.next();
    l.spotBlend = v.next();
    l.sizeX = v.next();
    l.sizeY = v.next();
    l.radius = v.next();
    l.glossy = glossy;
    return l;
}

Scene::Camera camera (Values& v, const char* name)
{
    Scene::Camera c;
    c.name = name;
    c.position = v.vec3();
    c.direction = v.vec3();
    c.up = v.vec3();
    c.focalLength = v.next();
    c.sensor = v.next();
    return c;
}

Scene::Planet planet (Values& v, const char* name, const char* source, std::int32_t image)
{
    Scene::Planet p;
    p.name = name;
    p.source = source;
    p.centre = v.vec3();
    p.radius = v.next();
    p.albedo = v.next();
    p.spin = v.next();
    p.tiltX = v.next();
    p.tiltY = v.next();
    p.image = image;
    return p;
}

Scene::Volume volume (Values& v, const char* name)
{
    Scene::Volume vol;
    vol.name = name;
    vol.lo = v.vec3();
    vol.hi = v.vec3();
    vol.density = v.next();
    return vol;
}
} // namespace

RoomFixture makeRoomFixture()
{
    RoomFixture room;
    Values v;

    room.images.push_back ({ .kind = 0, .width = 64, .height = 32, .number = 7, .stamp = 0x1122334455667788u, .data = {} });
    room.images.push_back ({ .kind = 1, .width = 16, .height = 8, .number = 0, .stamp = 9u,
                             .data = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a, 0x42 } });

    auto& s = room.scene;
    s.materials.push_back (material (v, "brass", "metal", "", 1, 0, 0));
    s.materials.push_back (material (v, "pilot_glass", "glass", "sw_pilot", 2, -1, -1));

    // A triangle, a quad without material, and an empty list.
    s.primitives.push_back (primitive (v, 3, { 0, 1, 2 }, 0));
    s.primitives.push_back (primitive (v, 4, { 0, 1, 2, 2, 3, 0 }, -1));
    s.primitives.push_back (primitive (v, 0, {}, 1));

    // Together the meshes name each of the three primitives once, and the last one shows that a
    // mesh without primitives is valid.
    s.meshes = { { 0, 1 }, { 2 }, {} };

    s.draws.push_back (draw (v, 0, "bench", "", 0));
    s.draws.push_back (draw (v, 1, "ctl_mix_knob", "room/tank_root/", 2));

    s.lamps.push_back (lamp (v, 0, "bulb", "sw_room", true));
    s.lamps.push_back (lamp (v, 1, "spot", "", false));
    s.lamps.push_back (lamp (v, 2, "panel", "sw_panel", true));

    s.cameras.push_back (camera (v, "cam_mk1_a"));
    s.cameras.push_back (camera (v, "cam_mk2_a"));

    s.planets.push_back (planet (v, "moon", "moon.png", 0));
    s.planets.push_back (planet (v, "ring", "", -1));

    s.volumes.push_back (volume (v, "haze"));
    s.volumes.push_back (volume (v, "atmo_field"));

    s.sun = lamp (v, 3, "sun_main", "", true);
    // A copy of the sun, so these two records do share their values; the second entry differs.
    s.suns.push_back (s.sun);
    s.suns.push_back (lamp (v, 3, "sun_fill", "", false));
    s.sunOn = true;

    s.nodes["room"] = v.matrix();
    s.nodes["tank_root"] = v.matrix();
    s.nodes["bench"] = v.matrix();

    // The last valid index with two images, and the image whose bytes lie in the file.
    s.skyImage = 1;
    s.boundsMin = v.vec3();
    s.boundsMax = v.vec3();
    return room;
}

std::vector<std::uint8_t> writeRoom (const RoomFixture& room)
{
    std::vector<std::uint8_t> bytes;
    std::string error;
    // An EXPECT, because gtest's ASSERT macros return without a value and cannot be used in a
    // function that returns one. After a refusal the caller still gets whatever bytes the writer
    // left.
    EXPECT_TRUE (view::writeRoomFile (room.scene, room.images, bytes, error)) << error;
    return bytes;
}

ExactBuffer::ExactBuffer (const std::uint8_t* bytes, std::size_t count)
    : block (count > 0 ? std::make_unique<std::uint8_t[]> (count) : nullptr), length (count)
{
    // With no bytes, block is null and the source may be null too, as for an empty vector; memcpy
    // must not be given null pointers even for zero bytes.
    if (count > 0)
        std::memcpy (block.get(), bytes, count);
}

ExactBuffer::ExactBuffer (const std::vector<std::uint8_t>& bytes) : ExactBuffer (bytes.data(), bytes.size())
{
}
} // namespace verdell::test
