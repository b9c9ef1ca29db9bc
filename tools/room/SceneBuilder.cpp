/*
 * Turns per-material triangle lists into the scene's flat tables, which refer to one another by
 * position. A Model gathers parts through its add calls; draw then makes a primitive of each
 * non-empty list, a mesh of those primitives and a draw that points at the mesh. Materials and
 * images take their index from the table's size as they are added, so a material has to exist
 * before a model can use its number.
 */
#include "tools/room/SceneBuilder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace roomgen
{
V3 srgb (int r, int g, int b)
{
    const auto linear = [] (int c)
    {
        const float s = static_cast<float> (c) / 255.0f;
        // The sRGB curve, straight near black and a power above it: byte 128 gives s = 0.502 and
        // comes out as about 0.216, byte 255 as 1.
        return s <= 0.04045f ? s / 12.92f : std::pow ((s + 0.055f) / 1.055f, 2.4f);
    };
    return { linear (r), linear (g), linear (b) };
}

void Model::add (int material, const Part& part, const M4& transform) { parts[material].append (part, transform); }

void Model::add (const Model& other, const M4& transform)
{
    for (const auto& [material, part] : other.parts)
        parts[material].append (part, transform);
}

std::size_t Model::triangleCount() const
{
    std::size_t n = 0;
    for (const auto& [material, part] : parts)
        n += part.triangleCount();
    return n;
}

bool Model::empty() const { return triangleCount() == 0; }

lumivex::Scene::TextureSlot slot (int image, V2 repeat, V2 offset)
{
    lumivex::Scene::TextureSlot s;
    s.image = image;
    s.scale = { repeat.x, repeat.y };
    s.offset = { offset.x, offset.y };
    return s;
}

lumivex::Scene::Material surface (const std::string& name, const std::string& family, V3 colour, float roughness, float metallic)
{
    lumivex::Scene::Material m;
    m.name = name;
    m.family = family;
    m.baseColor = { colour.x, colour.y, colour.z, 1.0f };
    m.roughness = roughness;
    m.metallic = metallic;
    m.normalScale = 1.0f;
    m.alphaCutoff = 0.5f;
    return m;
}

int SceneBuilder::material (const lumivex::Scene::Material& m)
{
    // A second material of the same name would take over the map entry and hide the first from
    // materialIndex, so the tool stops here.
    if (materialsByName.contains (m.name))
    {
        std::fprintf (stderr, "room generator: the material \"%s\" is made twice\n", m.name.c_str());
        std::abort();
    }
    const int index = static_cast<int> (scene.materials.size());
    scene.materials.push_back (m);
    materialsByName[m.name] = index;
    return index;
}

int SceneBuilder::materialIndex (const std::string& name) const
{
    const auto found = materialsByName.find (name);
    return found == materialsByName.end() ? -1 : found->second;
}

int SceneBuilder::draw (const Model& model, const M4& matrix, const std::string& name, const std::string& path, int device)
{
    // Tested before anything is stored, so an empty model leaves no mesh or draw behind.
    if (model.empty())
        return -1;
    std::vector<std::int32_t> mesh;
    for (const auto& [material, part] : model.parts)
    {
        if (part.empty())
            continue;
        lumivex::Scene::Primitive p;
        p.positions = part.positions;
        p.normals = part.normals;
        p.uvs = part.uvs;
        p.indices = part.indices;
        p.material = material;
        // The box starts inside out, so the first vertex sets both corners. It stays in the
        // model's own space; the matrix goes only into the draw.
        p.min = { 1e30f, 1e30f, 1e30f };
        p.max = { -1e30f, -1e30f, -1e30f };
        for (std::size_t i = 0; i + 2 < p.positions.size(); i += 3)
        {
            p.min = { std::min (p.min.x, p.positions[i]), std::min (p.min.y, p.positions[i + 1]), std::min (p.min.z, p.positions[i + 2]) };
            p.max = { std::max (p.max.x, p.positions[i]), std::max (p.max.y, p.positions[i + 1]), std::max (p.max.z, p.positions[i + 2]) };
        }
        triangles += part.triangleCount();
        vertices += part.vertexCount();
        // The number is taken before the push, while the table's size is still the index the new
        // primitive will get.
        mesh.push_back (static_cast<std::int32_t> (scene.primitives.size()));
        scene.primitives.push_back (std::move (p));
    }
    scene.meshes.push_back (std::move (mesh));

    lumivex::Scene::Draw d;
    d.mesh = static_cast<std::int32_t> (scene.meshes.size() - 1);
    d.matrix = matrix.m;
    d.name = name;
    d.path = path;
    d.device = device;
    scene.draws.push_back (std::move (d));
    return static_cast<int> (scene.draws.size() - 1);
}

void SceneBuilder::node (const std::string& name, const M4& matrix) { scene.nodes[name] = matrix.m; }

void SceneBuilder::camera (const std::string& name, V3 eye, V3 target, float focalLength, float sensor)
{
    lumivex::Scene::Camera c;
    c.name = name;
    c.position = { eye.x, eye.y, eye.z };
    const V3 d = normalize (target - eye);
    c.direction = { d.x, d.y, d.z };
    // The view must not be vertical, or its cross product with world y vanishes. Looking along −z
    // gives right = +x and up = +y.
    const V3 right = normalize (cross (d, { 0, 1, 0 }));
    const V3 up = cross (right, d);
    c.up = { up.x, up.y, up.z };
    c.focalLength = focalLength;
    c.sensor = sensor;
    scene.cameras.push_back (c);
}

int SceneBuilder::image (verdell::view::RoomFileImageSource record)
{
    // Both tables grow by one here, so one index serves the texture and its record; the size is
    // read before the record is moved away.
    lumivex::Scene::Texture t;
    t.width = static_cast<std::int32_t> (record.width);
    t.height = static_cast<std::int32_t> (record.height);
    t.isFloat = record.kind == 1;
    scene.textures.push_back (std::move (t));
    images.push_back (std::move (record));
    return static_cast<int> (images.size() - 1);
}
} // namespace roomgen
