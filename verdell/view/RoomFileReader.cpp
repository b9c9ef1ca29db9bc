#include "verdell/view/RoomFileReader.h"

#include <bit>
#include <cstring>
#include <utility>

namespace verdell::view
{
namespace
{
using lumivex::Scene;

/** One forward cursor over the file with a sticky "cut" flag. A read that does not fit
    in what remains, or any read once the flag is set, sets the flag, consumes nothing
    and yields zero or empty; so a short file reads to the end as empty tables and is
    reported once, at the end. Positions and lengths are 64-bit, whatever the counts. */
class Cursor
{
public:
    Cursor (const std::uint8_t* bytes, std::uint64_t byteCount) noexcept
        : data (bytes), size (byteCount)
    {
    }

    /** True once any read did not fit. */
    [[nodiscard]] bool isCut() const noexcept { return cut; }

    /** Bytes consumed from the start of the file. */
    [[nodiscard]] std::uint64_t position() const noexcept { return pos; }

    /** Bytes not yet consumed. */
    [[nodiscard]] std::uint64_t remaining() const noexcept { return size - pos; }

    /** Sets the cut flag without reading. */
    void markCut() noexcept { cut = true; }

    /** The next n bytes, consumed; nullptr (and the flag set) when they do not fit. */
    const std::uint8_t* take (std::uint64_t n) noexcept
    {
        if (cut || n > remaining())
        {
            cut = true;
            return nullptr;
        }
        const auto* p = data + pos;
        pos += n;
        return p;
    }

    /** True when the unread bytes are exactly `bytes`. */
    [[nodiscard]] bool restIs (std::string_view bytes) const noexcept
    {
        return remaining() == bytes.size() && std::memcmp (data + pos, bytes.data(), bytes.size()) == 0;
    }

    std::uint8_t u8() noexcept
    {
        const auto* p = take (1);
        return p != nullptr ? p[0] : std::uint8_t { 0 };
    }

    std::uint32_t u32() noexcept
    {
        const auto* p = take (4);
        return p != nullptr ? load32 (p) : 0u;
    }

    std::int32_t i32() noexcept { return static_cast<std::int32_t> (u32()); }

    std::uint64_t u64() noexcept
    {
        const auto* p = take (8);
        return p != nullptr ? (std::uint64_t { load32 (p + 4) } << 32) | load32 (p) : 0u;
    }

    float f32() noexcept { return std::bit_cast<float> (u32()); }

    bool flag() noexcept { return u8() != 0; }

    lumivex::Vec3 vec3() noexcept
    {
        lumivex::Vec3 v;
        v.x = f32();
        v.y = f32();
        v.z = f32();
        return v;
    }

    lumivex::Matrix matrix() noexcept
    {
        lumivex::Matrix m {};
        for (auto& element : m)
            element = f32();
        return m;
    }

    /** A uint32 byte count and that many bytes. */
    std::string text()
    {
        const auto length = u32();
        const auto* p = take (length);
        return p != nullptr ? std::string (reinterpret_cast<const char*> (p), length) : std::string {};
    }

    /** A uint32 element count and that many 4-byte elements; a count the remaining bytes
        cannot hold is refused before anything is allocated. */
    template <typename Element>
    std::vector<Element> array()
    {
        static_assert (sizeof (Element) == 4);
        const std::uint64_t elements = u32();
        const auto* p = take (elements * sizeof (Element)); // 64-bit: cannot wrap
        if (p == nullptr || elements == 0)
            return {};

        std::vector<Element> out (static_cast<std::size_t> (elements));
        if constexpr (std::endian::native == std::endian::little)
        {
            std::memcpy (out.data(), p, out.size() * sizeof (Element));
        }
        else
        {
            for (auto& element : out)
            {
                element = std::bit_cast<Element> (load32 (p));
                p += sizeof (Element);
            }
        }
        return out;
    }

    /** A section's record count, refused (read as 0, flag set) when more than the
        remaining bytes divided by `bound`. */
    std::size_t count (std::uint64_t bound) noexcept
    {
        const std::uint64_t records = u32();
        if (records > remaining() / bound)
        {
            cut = true;
            return 0;
        }
        return static_cast<std::size_t> (records);
    }

private:
    static std::uint32_t load32 (const std::uint8_t* p) noexcept
    {
        return std::uint32_t { p[0] } | (std::uint32_t { p[1] } << 8) | (std::uint32_t { p[2] } << 16)
             | (std::uint32_t { p[3] } << 24);
    }

    const std::uint8_t* data;
    std::uint64_t size;
    std::uint64_t pos = 0;
    bool cut = false;
};

/** Fills one texture and its image entry; false for an image kind out of range. */
bool readImage (Cursor& in, Scene::Texture& texture, RoomFileImage& image)
{
    constexpr std::uint8_t lastImageKind = 1;

    image.kind = in.u8();
    if (image.kind > lastImageKind)
        return false;
    image.width = in.u32();
    image.height = in.u32();
    image.number = in.u32();
    (void) in.u64(); // the stamp: the tool's own, not interpreted here

    const auto length = in.u32();
    const auto offset = in.position();
    if (in.take (length) != nullptr)
    {
        image.offset = offset;
        image.length = length;
    }

    texture.width = static_cast<std::int32_t> (image.width);
    texture.height = static_cast<std::int32_t> (image.height);
    texture.isFloat = image.kind == 1;
    return true;
}

void readSlot (Cursor& in, Scene::TextureSlot& slot)
{
    slot.image = in.i32();
    slot.offset[0] = in.f32();
    slot.offset[1] = in.f32();
    slot.scale[0] = in.f32();
    slot.scale[1] = in.f32();
}

/** Fills one material; false for an alpha mode out of range. */
bool readMaterial (Cursor& in, Scene::Material& m)
{
    constexpr std::uint8_t lastAlphaMode = 2;

    m.name = in.text();
    m.family = in.text();
    m.lampSwitch = in.text();
    for (auto& channel : m.baseColor)
        channel = in.f32();
    m.metallic = in.f32();
    m.roughness = in.f32();
    m.normalScale = in.f32();
    m.emissive = in.vec3();
    m.emissiveStrength = in.f32();
    m.switchStrength = in.f32();
    m.coat = in.f32();
    m.coatRoughness = in.f32();
    m.transmission = in.f32();
    m.alphaCutoff = in.f32();

    const auto alphaMode = in.u8();
    if (alphaMode > lastAlphaMode)
        return false;
    m.alphaMode = alphaMode;
    m.doubleSided = in.flag();

    readSlot (in, m.baseTexture);
    readSlot (in, m.metalRoughTexture);
    readSlot (in, m.normalTexture);
    readSlot (in, m.emissiveTexture);
    return true;
}

void readPrimitive (Cursor& in, Scene::Primitive& p)
{
    p.positions = in.array<float>();
    p.normals = in.array<float>();
    p.uvs = in.array<float>();
    p.indices = in.array<std::uint32_t>();
    p.material = in.i32();
    p.min = in.vec3();
    p.max = in.vec3();
}

void readMesh (Cursor& in, std::vector<std::int32_t>& mesh) { mesh = in.array<std::int32_t>(); }

void readDraw (Cursor& in, Scene::Draw& d)
{
    d.mesh = in.i32();
    d.matrix = in.matrix();
    d.name = in.text();
    d.path = in.text();
    d.device = static_cast<std::int32_t> (in.u32()); // checked as unsigned after reading
}

void readLamp (Cursor& in, Scene::Lamp& lamp)
{
    constexpr std::uint8_t lastLampKind = 3;

    const auto kind = in.u8();
    if (kind > lastLampKind)
        in.markCut(); // an unknown kind fails the whole file; the record itself reads on as a sun
    lamp.kind = kind > lastLampKind ? lastLampKind : kind;
    lamp.name = in.text();
    lamp.lampSwitch = in.text();
    lamp.position = in.vec3();
    lamp.direction = in.vec3();
    lamp.right = in.vec3();
    lamp.up = in.vec3();
    lamp.color = in.vec3();
    lamp.power = in.f32();
    lamp.spotAngle = in.f32();
    lamp.spotBlend = in.f32();
    lamp.sizeX = in.f32();
    lamp.sizeY = in.f32();
    lamp.radius = in.f32();
    lamp.glossy = in.flag();
}

void readCamera (Cursor& in, Scene::Camera& c)
{
    c.name = in.text();
    c.position = in.vec3();
    c.direction = in.vec3();
    c.up = in.vec3();
    c.focalLength = in.f32();
    c.sensor = in.f32();
}

void readPlanet (Cursor& in, Scene::Planet& p)
{
    p.name = in.text();
    p.source = in.text();
    p.centre = in.vec3();
    p.radius = in.f32();
    p.albedo = in.f32();
    p.spin = in.f32();
    p.tiltX = in.f32();
    p.tiltY = in.f32();
    p.image = in.i32();
}

void readVolume (Cursor& in, Scene::Volume& v)
{
    v.name = in.text();
    v.lo = in.vec3();
    v.hi = in.vec3();
    v.density = in.f32();
}

/** Sizes `table` once from a bounded count, then reads each record with `readRecord`. */
template <typename Record, typename ReadRecord>
void readSection (Cursor& in, std::uint64_t bound, std::vector<Record>& table, ReadRecord readRecord)
{
    table.resize (in.count (bound));
    for (auto& record : table)
        readRecord (in, record);
}

/** -1, or an index into a table of `count` entries. Compared in 64 bits so that no
    table size is ever narrowed. */
bool isNoneOrIndex (std::int32_t index, std::size_t count) noexcept
{
    return index == -1 || (index >= 0 && static_cast<std::uint64_t> (index) < count);
}

bool isIndex (std::int32_t index, std::size_t count) noexcept
{
    return index >= 0 && static_cast<std::uint64_t> (index) < count;
}

/** The first broken reference between tables, or nullptr when every one holds. */
const char* checkReferences (const Scene& scene) noexcept
{
    for (const auto& mesh : scene.meshes)
        for (const auto primitive : mesh)
            if (! isIndex (primitive, scene.primitives.size()))
                return "a mesh's primitive out of range";

    for (const auto& draw : scene.draws)
        if (! isIndex (draw.mesh, scene.meshes.size()))
            return "a draw's mesh out of range";

    constexpr std::uint32_t lastDevice = 2;
    for (const auto& draw : scene.draws)
        if (static_cast<std::uint32_t> (draw.device) > lastDevice)
            return "a draw's device out of range";

    const auto imageCount = scene.textures.size();
    for (const auto& m : scene.materials)
        for (const auto* slot : { &m.baseTexture, &m.metalRoughTexture, &m.normalTexture, &m.emissiveTexture })
            if (! isNoneOrIndex (slot->image, imageCount))
                return "a material's texture out of range";

    for (const auto& p : scene.primitives)
    {
        if (! isNoneOrIndex (p.material, scene.materials.size()))
            return "a primitive's material out of range";

        const std::uint64_t positions = p.positions.size();
        if (positions % 3 != 0 || p.normals.size() != positions
            || std::uint64_t { p.uvs.size() } * 3 != positions * 2 || p.indices.size() % 3 != 0)
            return "a primitive's normals, UVs or indices do not match its positions";

        const auto vertices = positions / 3;
        for (const auto index : p.indices)
            if (index >= vertices)
                return "an index past its primitive's vertices";
    }

    if (! isNoneOrIndex (scene.skyImage, imageCount))
        return "the sky's image out of range";

    for (const auto& planet : scene.planets)
        if (! isNoneOrIndex (planet.image, imageCount))
            return "a planet's image out of range";

    return nullptr;
}
} // namespace

bool readRoomFile (const void* data,
                   std::size_t size,
                   lumivex::Scene& scene,
                   std::vector<RoomFileImage>& images,
                   std::string& error)
{
    // Sanity limits on each section's record count: count ≤ remaining bytes / bound.
    // They bound what a count can make the reader allocate; they are not record sizes.
    constexpr std::uint64_t imageBound = 25;
    constexpr std::uint64_t materialBound = 60;
    constexpr std::uint64_t primitiveBound = 16;
    constexpr std::uint64_t meshBound = 4;
    constexpr std::uint64_t drawBound = 76;
    constexpr std::uint64_t lampBound = 40;
    constexpr std::uint64_t cameraBound = 44;
    constexpr std::uint64_t planetBound = 40;
    constexpr std::uint64_t volumeBound = 32;
    constexpr std::uint64_t nodeBound = 68;

    const auto* bytes = static_cast<const std::uint8_t*> (data);
    if (bytes == nullptr || size < roomFileMagic.size()
        || std::memcmp (bytes, roomFileMagic.data(), roomFileMagic.size()) != 0)
    {
        error = "not a verdell room file";
        return false;
    }

    Cursor in (bytes, size);
    (void) in.take (roomFileMagic.size());

    const auto version = in.u32();
    if (version != roomFileVersion)
    {
        error = "room file version " + std::to_string (version) + ", this build reads "
              + std::to_string (roomFileVersion);
        return false;
    }

    scene = lumivex::Scene {};
    images.clear();

    {
        const auto imageCount = in.count (imageBound);
        scene.textures.resize (imageCount);
        images.resize (imageCount);
        for (std::size_t i = 0; i < imageCount; ++i)
        {
            if (! readImage (in, scene.textures[i], images[i]))
            {
                error = "an image kind out of range";
                return false;
            }
        }
    }

    scene.materials.resize (in.count (materialBound));
    for (auto& material : scene.materials)
    {
        if (! readMaterial (in, material))
        {
            error = "a material's alpha mode out of range";
            return false;
        }
    }

    readSection (in, primitiveBound, scene.primitives, readPrimitive);
    readSection (in, meshBound, scene.meshes, readMesh);
    readSection (in, drawBound, scene.draws, readDraw);
    readSection (in, lampBound, scene.lamps, readLamp);
    readSection (in, cameraBound, scene.cameras, readCamera);
    readSection (in, planetBound, scene.planets, readPlanet);
    readSection (in, volumeBound, scene.volumes, readVolume);
    readLamp (in, scene.sun);
    readSection (in, lampBound, scene.suns, readLamp);
    scene.sunOn = in.flag();

    // A repeated node name keeps its later matrix. Names written in order (as the writer
    // does) insert at the end in constant time; any other order still lands right.
    const auto nodeCount = in.count (nodeBound);
    for (std::size_t i = 0; i < nodeCount; ++i)
    {
        auto name = in.text();
        const auto matrix = in.matrix();
        scene.nodes.insert_or_assign (scene.nodes.end(), std::move (name), matrix);
    }

    scene.skyImage = in.i32();
    scene.boundsMin = in.vec3();
    scene.boundsMax = in.vec3();

    if (in.isCut() || ! in.restIs (roomFileMagic))
    {
        error = "the room file is cut or corrupt";
        return false;
    }

    if (const auto* problem = checkReferences (scene))
    {
        error = problem;
        return false;
    }
    return true;
}
} // namespace verdell::view
