/*
 * Turns a scene and its image list into the byte stream that `readRoomFile` parses.
 * `writeRoomFile` sends everything through one `Sink`, and each small write function lays out one
 * record. The format has no field tags or padding, so the order of the calls is the format: each
 * function has to mirror its `read...` counterpart field for field, and a change on one side needs
 * the same change on the other. A count that does not fit is only remembered on the way and
 * becomes a failure at the end.
 */
#include "verdell/view/RoomFileWriter.h"

#include "verdell/view/RoomFileReader.h"

#include <bit>
#include <limits>
#include <string_view>

namespace verdell::view
{
namespace
{
using lumivex::Scene;

/** Appends little-endian fields; remembers whether any count overflowed 32 bits. */
class Sink
{
public:
    explicit Sink (std::vector<std::uint8_t>& target) : out (target) {}

    /** True once a count or length did not fit its 32-bit field. */
    [[nodiscard]] bool overflowed() const noexcept { return tooLong; }

    void u8 (std::uint8_t v) { out.push_back (v); }

    void u32 (std::uint32_t v)
    {
        // Lowest byte first by shifting, so the result does not depend on the host: 0x01020304
        // goes out as 04 03 02 01.
        for (int shift = 0; shift < 32; shift += 8)
            out.push_back (static_cast<std::uint8_t> (v >> shift));
    }

    void i32 (std::int32_t v) { u32 (static_cast<std::uint32_t> (v)); }

    void u64 (std::uint64_t v)
    {
        // Low half first; `Cursor::u64` takes the high half from the fifth byte on.
        u32 (static_cast<std::uint32_t> (v));
        u32 (static_cast<std::uint32_t> (v >> 32));
    }

    // The bit pattern is stored, not a rounded text, so a value reads back exactly, negative zero
    // included.
    void f32 (float v) { u32 (std::bit_cast<std::uint32_t> (v)); }

    void flag (bool v) { u8 (v ? 1 : 0); }

    void vec3 (const lumivex::Vec3& v)
    {
        f32 (v.x);
        f32 (v.y);
        f32 (v.z);
    }

    void matrix (const lumivex::Matrix& m)
    {
        for (const auto element : m)
            f32 (element);
    }

    void count (std::size_t n)
    {
        // Sets the flag and still writes the low 32 bits, so callers need no error path: 2^32 + 5
        // would go out as 5, and `writeRoomFile` then discards the whole output.
        if (n > std::numeric_limits<std::uint32_t>::max())
            tooLong = true;
        u32 (static_cast<std::uint32_t> (n));
    }

    void bytes (const void* data, std::size_t n)
    {
        // An empty vector or view may hand over a null pointer.
        if (n == 0)
            return;
        const auto* p = static_cast<const std::uint8_t*> (data);
        out.insert (out.end(), p, p + n);
    }

    void text (std::string_view s)
    {
        // Length in bytes, without a terminator, so text with embedded zeros survives.
        count (s.size());
        bytes (s.data(), s.size());
    }

    template <typename Element>
    void array (const std::vector<Element>& elements)
    {
        static_assert (sizeof (Element) == 4);
        // Counts elements, not bytes: the positions of two vertices are the count 6 followed by 24
        // bytes.
        count (elements.size());
        // On a little-endian host the memory already has the file's byte order, so one block copy
        // gives the same bytes as the loop below.
        if constexpr (std::endian::native == std::endian::little)
        {
            bytes (elements.data(), elements.size() * sizeof (Element));
        }
        else
        {
            for (const auto element : elements)
                u32 (std::bit_cast<std::uint32_t> (element));
        }
    }

private:
    // The caller's buffer, not owned; it has to outlive the sink.
    std::vector<std::uint8_t>& out;
    bool tooLong = false;
};

void writeSlot (Sink& s, const Scene::TextureSlot& slot)
{
    s.i32 (slot.image);
    s.f32 (slot.offset[0]);
    s.f32 (slot.offset[1]);
    s.f32 (slot.scale[0]);
    s.f32 (slot.scale[1]);
}

void writeMaterial (Sink& s, const Scene::Material& m)
{
    s.text (m.name);
    s.text (m.family);
    s.text (m.lampSwitch);
    for (const auto channel : m.baseColor)
        s.f32 (channel);
    s.f32 (m.metallic);
    s.f32 (m.roughness);
    s.f32 (m.normalScale);
    s.vec3 (m.emissive);
    s.f32 (m.emissiveStrength);
    s.f32 (m.switchStrength);
    s.f32 (m.coat);
    s.f32 (m.coatRoughness);
    s.f32 (m.transmission);
    s.f32 (m.alphaCutoff);
    // One byte in the file; the reader refuses a value above 2.
    s.u8 (static_cast<std::uint8_t> (m.alphaMode));
    s.flag (m.doubleSided);
    writeSlot (s, m.baseTexture);
    writeSlot (s, m.metalRoughTexture);
    writeSlot (s, m.normalTexture);
    writeSlot (s, m.emissiveTexture);
}

void writePrimitive (Sink& s, const Scene::Primitive& p)
{
    // The reader demands three position, three normal and two UV floats per vertex: four vertices
    // make 12, 12 and 8.
    s.array (p.positions);
    s.array (p.normals);
    s.array (p.uvs);
    s.array (p.indices);
    s.i32 (p.material);
    s.vec3 (p.min);
    s.vec3 (p.max);
}

void writeMesh (Sink& s, const std::vector<std::int32_t>& mesh) { s.array (mesh); }

void writeDraw (Sink& s, const Scene::Draw& d)
{
    s.i32 (d.mesh);
    s.matrix (d.matrix);
    s.text (d.name);
    s.text (d.path);
    // A negative device keeps its bits: -1 is read back and compared as 4294967295, which fails
    // the reader's range check.
    s.u32 (static_cast<std::uint32_t> (d.device));
}

void writeLamp (Sink& s, const Scene::Lamp& lamp)
{
    s.u8 (static_cast<std::uint8_t> (lamp.kind));
    s.text (lamp.name);
    s.text (lamp.lampSwitch);
    s.vec3 (lamp.position);
    s.vec3 (lamp.direction);
    s.vec3 (lamp.right);
    s.vec3 (lamp.up);
    s.vec3 (lamp.color);
    s.f32 (lamp.power);
    s.f32 (lamp.spotAngle);
    s.f32 (lamp.spotBlend);
    s.f32 (lamp.sizeX);
    s.f32 (lamp.sizeY);
    s.f32 (lamp.radius);
    s.flag (lamp.glossy);
}

void writeCamera (Sink& s, const Scene::Camera& c)
{
    s.text (c.name);
    s.vec3 (c.position);
    s.vec3 (c.direction);
    s.vec3 (c.up);
    s.f32 (c.focalLength);
    s.f32 (c.sensor);
}

void writePlanet (Sink& s, const Scene::Planet& p)
{
    s.text (p.name);
    s.text (p.source);
    s.vec3 (p.centre);
    s.f32 (p.radius);
    s.f32 (p.albedo);
    s.f32 (p.spin);
    s.f32 (p.tiltX);
    s.f32 (p.tiltY);
    s.i32 (p.image);
}

void writeVolume (Sink& s, const Scene::Volume& v)
{
    s.text (v.name);
    s.vec3 (v.lo);
    s.vec3 (v.hi);
    s.f32 (v.density);
}

void writeImage (Sink& s, const RoomFileImageSource& image)
{
    s.u8 (image.kind);
    s.u32 (image.width);
    s.u32 (image.height);
    s.u32 (image.number);
    s.u64 (image.stamp);
    // Written for both kinds, as 0 when there is no data; the reader's `offset` is the position
    // just after this count.
    s.count (image.data.size());
    s.bytes (image.data.data(), image.data.size());
}

template <typename Table, typename WriteRecord>
void writeSection (Sink& s, const Table& table, WriteRecord writeRecord)
{
    s.count (table.size());
    for (const auto& record : table)
        writeRecord (s, record);
}
} // namespace

bool writeRoomFile (const lumivex::Scene& scene,
                    const std::vector<RoomFileImageSource>& images,
                    std::vector<std::uint8_t>& out,
                    std::string& error)
{
    // The magic has to be the first bytes, and the reader's image offsets count from there.
    out.clear();
    Sink s (out);
    s.bytes (roomFileMagic.data(), roomFileMagic.size());
    s.u32 (roomFileVersion);

    // The position in `images` is the index that material slots, planets and the sky refer to, so
    // reordering the list would retarget them.
    writeSection (s, images, writeImage);
    writeSection (s, scene.materials, writeMaterial);
    writeSection (s, scene.primitives, writePrimitive);
    writeSection (s, scene.meshes, writeMesh);
    writeSection (s, scene.draws, writeDraw);
    writeSection (s, scene.lamps, writeLamp);
    writeSection (s, scene.cameras, writeCamera);
    writeSection (s, scene.planets, writePlanet);
    writeSection (s, scene.volumes, writeVolume);
    // The sun is one bare record without a count, unlike the `suns` section after it.
    writeLamp (s, scene.sun);
    writeSection (s, scene.suns, writeLamp);
    s.flag (scene.sunOn);

    s.count (scene.nodes.size());
    for (const auto& [name, matrix] : scene.nodes)
    {
        s.text (name);
        s.matrix (matrix);
    }

    s.i32 (scene.skyImage);
    s.vec3 (scene.boundsMin);
    s.vec3 (scene.boundsMax);
    // The reader accepts the file only if exactly these bytes remain after the bounds, which
    // exposes a cut file or a layout that has drifted.
    s.bytes (roomFileMagic.data(), roomFileMagic.size());

    if (s.overflowed())
    {
        out.clear();
        error = "a table or text too long for the room file";
        return false;
    }
    return true;
}
} // namespace verdell::view
