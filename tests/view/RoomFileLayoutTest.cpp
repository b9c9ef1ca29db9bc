// The room file's layout, byte by byte as the format lays it down, without the project's
// writer: a field-order mistake that the writer and the reader share would pass their
// round trip, but not this file.

#include "verdell/view/RoomFileReader.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using lumivex::Scene;

/** Appends the format's fields in little-endian order, every number a value of its own, and
    returns what it wrote so that the test knows what the reader must find. */
class Layout
{
public:
    // Open to the test, which takes image offsets from its size while writing and hands it to the
    // reader at the end.
    std::vector<std::uint8_t> bytes;

    // Writes the characters alone, with no length before and no zero after; `text` puts the length
    // in front.
    void raw (const std::string& s) { bytes.insert (bytes.end(), s.begin(), s.end()); }
    std::uint8_t u8 (std::uint8_t v)
    {
        bytes.push_back (v);
        return v;
    }
    std::uint32_t u32 (std::uint32_t v)
    {
        // Low byte first whatever the machine's own order: 2 becomes 02 00 00 00.
        for (int i = 0; i < 4; ++i)
            bytes.push_back (static_cast<std::uint8_t> (v >> (8 * i)));
        return v;
    }
    std::int32_t i32 (std::int32_t v)
    {
        // The cast keeps the bit pattern, so −1, the "no image" index, becomes four bytes of FF.
        u32 (static_cast<std::uint32_t> (v));
        return v;
    }
    void u64 (std::uint64_t v)
    {
        // The low half goes first, which makes all eight bytes little-endian.
        u32 (static_cast<std::uint32_t> (v));
        u32 (static_cast<std::uint32_t> (v >> 32));
    }
    bool flag (bool v) { return u8 (v ? 1 : 0) != 0; }
    /** The next of a run of distinct floats. */
    float f32()
    {
        // Quarters are exact in binary, so the test can compare floats for equality. The first
        // value is 0.25, the next 0.5, and so on through the file.
        next += 0.25f;
        u32 (std::bit_cast<std::uint32_t> (next));
        return next;
    }
    lumivex::Vec3 vec3()
    {
        lumivex::Vec3 v;
        v.x = f32();
        v.y = f32();
        v.z = f32();
        return v;
    }
    lumivex::Matrix matrix()
    {
        lumivex::Matrix m {};
        for (auto& e : m)
            e = f32();
        return m;
    }
    // The length counts bytes, and no terminator follows: "tank" takes eight bytes.
    std::string text (const std::string& s)
    {
        u32 (static_cast<std::uint32_t> (s.size()));
        raw (s);
        return s;
    }
    // The count is of floats, not bytes or vertices: nine floats take 4 + 36 bytes.
    std::vector<float> floats (std::size_t n)
    {
        u32 (static_cast<std::uint32_t> (n));
        std::vector<float> v (n);
        for (auto& e : v)
            e = f32();
        return v;
    }
    // A slot without a texture has the same 20 bytes as any other; only its index is −1.
    Scene::TextureSlot slot (std::int32_t image)
    {
        Scene::TextureSlot s;
        s.image = i32 (image);
        s.offset[0] = f32();
        s.offset[1] = f32();
        s.scale[0] = f32();
        s.scale[1] = f32();
        return s;
    }
    // The order of these lines is the order in the file. The same layout serves the lamps, the sun
    // and the list of suns.
    Scene::Lamp lamp (std::uint8_t kind, const std::string& name)
    {
        Scene::Lamp l;
        l.kind = u8 (kind);
        l.name = text (name);
        l.lampSwitch = text (name + " switch");
        l.position = vec3();
        l.direction = vec3();
        l.right = vec3();
        l.up = vec3();
        l.color = vec3();
        l.power = f32();
        l.spotAngle = f32();
        l.spotBlend = f32();
        l.sizeX = f32();
        l.sizeY = f32();
        l.radius = f32();
        l.glossy = flag (false);
        return l;
    }

private:
    // Runs on across calls and is never reset, so two float fields read in the wrong order can't
    // match by chance.
    float next = 0.0f;
};
} // namespace

// The statements follow the file's order, and the expected objects are filled with the values as
// they are written. Moving a line changes the layout under test, not just the code.
TEST (RoomFileLayout, AFileLaidDownByTheFormatReadsFieldForField)
{
    Layout file;
    file.raw ("VRDROOM1");
    file.u32 (2);

    // Images: a texture beside the file, then the sky's PNG inside it.
    file.u32 (2);
    verdell::view::RoomFileImage texture, sky;
    texture.kind = file.u8 (0);
    texture.width = file.u32 (64);
    texture.height = file.u32 (32);
    texture.number = file.u32 (7);
    // This number isn't kept in the expected image, so its value goes unchecked. Its width still
    // matters: a reader that took other than eight bytes here would get the length and what
    // follows wrong.
    file.u64 (0x0102030405060708ull);
    texture.length = file.u32 (0);
    // Data starts right behind the length field. The offset is set even for this image, which has
    // no bytes in the file.
    texture.offset = file.bytes.size();
    sky.kind = file.u8 (1);
    sky.width = file.u32 (8);
    sky.height = file.u32 (4);
    sky.number = file.u32 (0);
    file.u64 (99);
    // Must equal the number of bytes written by `raw` below, as the next section starts straight
    // after them.
    sky.length = file.u32 (5);
    sky.offset = file.bytes.size();
    file.raw ("\x89PNG!");

    file.u32 (1);
    Scene::Material material;
    material.name = file.text ("brass");
    material.family = file.text ("metal");
    material.lampSwitch = file.text ("bench lamp");
    for (auto& c : material.baseColor)
        c = file.f32();
    material.metallic = file.f32();
    material.roughness = file.f32();
    material.normalScale = file.f32();
    material.emissive = file.vec3();
    material.emissiveStrength = file.f32();
    material.switchStrength = file.f32();
    material.coat = file.f32();
    material.coatRoughness = file.f32();
    material.transmission = file.f32();
    material.alphaCutoff = file.f32();
    material.alphaMode = file.u8 (2);
    material.doubleSided = file.flag (true);
    // Slots with and without an image alternate, so a mix-up of neighbouring slots shows.
    material.baseTexture = file.slot (0);
    material.metalRoughTexture = file.slot (-1);
    material.normalTexture = file.slot (0);
    material.emissiveTexture = file.slot (-1);

    file.u32 (1);
    Scene::Primitive primitive;
    // Nine floats make three vertices, matched by nine for the normals and six for the UVs.
    primitive.positions = file.floats (9);
    primitive.normals = file.floats (9);
    primitive.uvs = file.floats (6);
    file.u32 (3);
    // Out of order on purpose of the check: a reader that sorted or renumbered the indices would
    // fail.
    for (const std::uint32_t index : { 2u, 0u, 1u })
        primitive.indices.push_back (file.u32 (index));
    primitive.material = file.i32 (0);
    primitive.min = file.vec3();
    primitive.max = file.vec3();

    // The first count is of meshes, the second of the primitives in this mesh.
    file.u32 (1);
    file.u32 (1);
    const std::vector<std::int32_t> mesh { file.i32 (0) };

    file.u32 (1);
    Scene::Draw draw;
    draw.mesh = file.i32 (0);
    draw.matrix = file.matrix();
    draw.name = file.text ("tank");
    draw.path = file.text ("room/bench/");
    // Written unsigned but held signed in the scene, hence the cast.
    draw.device = static_cast<std::int32_t> (file.u32 (2));

    file.u32 (1);
    const auto spot = file.lamp (1, "spot");

    file.u32 (1);
    Scene::Camera camera;
    camera.name = file.text ("front");
    camera.position = file.vec3();
    camera.direction = file.vec3();
    camera.up = file.vec3();
    camera.focalLength = file.f32();
    camera.sensor = file.f32();

    file.u32 (1);
    Scene::Planet planet;
    planet.name = file.text ("moon");
    planet.source = file.text ("moon.png");
    planet.centre = file.vec3();
    planet.radius = file.f32();
    planet.albedo = file.f32();
    planet.spin = file.f32();
    planet.tiltX = file.f32();
    planet.tiltY = file.f32();
    planet.image = file.i32 (0);

    file.u32 (1);
    Scene::Volume volume;
    volume.name = file.text ("haze");
    volume.lo = file.vec3();
    volume.hi = file.vec3();
    volume.density = file.f32();

    // The sun stands alone with no count before it. A counted list of suns follows, then the flag
    // that tells whether the sun is on.
    const auto sun = file.lamp (3, "sun");
    file.u32 (1);
    const auto otherSun = file.lamp (3, "low sun");
    const bool sunOn = file.flag (true);

    file.u32 (1);
    const auto nodeName = file.text ("plunger");
    const auto nodeMatrix = file.matrix();

    // Points at the second image, the PNG stored inside the file.
    const auto skyImage = file.i32 (1);
    const auto boundsMin = file.vec3();
    const auto boundsMax = file.vec3();
    // The file closes with the same eight characters that open it.
    file.raw ("VRDROOM1");

    Scene scene;
    std::vector<verdell::view::RoomFileImage> images;
    std::string error;
    ASSERT_TRUE (verdell::view::readRoomFile (file.bytes.data(), file.bytes.size(), scene, images, error)) << error;

    ASSERT_EQ (images.size(), 2u);
    // Compares the offsets as well, so the reader must have stepped over the stored image bytes
    // correctly.
    EXPECT_EQ (images[0], texture);
    EXPECT_EQ (images[1], sky);
    ASSERT_EQ (scene.textures.size(), 2u);
    EXPECT_EQ (scene.textures[0].width, 64);
    EXPECT_EQ (scene.textures[0].height, 32);
    EXPECT_FALSE (scene.textures[0].isFloat);
    // The image of kind 1, used as the sky, is marked as float; the one of kind 0 is not.
    EXPECT_TRUE (scene.textures[1].isFloat);
    EXPECT_EQ (std::memcmp (file.bytes.data() + sky.offset, "\x89PNG!", 5), 0);

    EXPECT_EQ (scene.materials, std::vector<Scene::Material> { material });
    EXPECT_EQ (scene.primitives, std::vector<Scene::Primitive> { primitive });
    EXPECT_EQ (scene.meshes, std::vector<std::vector<std::int32_t>> { mesh });
    EXPECT_EQ (scene.draws, std::vector<Scene::Draw> { draw });
    EXPECT_EQ (scene.lamps, std::vector<Scene::Lamp> { spot });
    EXPECT_EQ (scene.cameras, std::vector<Scene::Camera> { camera });
    EXPECT_EQ (scene.planets, std::vector<Scene::Planet> { planet });
    EXPECT_EQ (scene.volumes, std::vector<Scene::Volume> { volume });
    EXPECT_EQ (scene.sun, sun);
    EXPECT_EQ (scene.suns, std::vector<Scene::Lamp> { otherSun });
    EXPECT_EQ (scene.sunOn, sunOn);
    // Checks the count first, since `at` throws if the name is missing.
    ASSERT_EQ (scene.nodes.size(), 1u);
    EXPECT_EQ (scene.nodes.at (nodeName), nodeMatrix);
    EXPECT_EQ (scene.skyImage, skyImage);
    EXPECT_EQ (scene.boundsMin, boundsMin);
    EXPECT_EQ (scene.boundsMax, boundsMax);
}
