/*
 * Turns a scene's draws into world-space vertex and index arrays grouped by material. buildBatches
 * asks classify for each draw's class: still draws merge into the shared opaque or glass batches,
 * while a moving or kept-apart draw gets a record with batches of its own. A primitive must pass
 * isWellFormed before append copies it, since append checks nothing itself. Groups are maps keyed
 * by material index while they grow and become vectors at the end. boundMaterials works on that
 * finished result.
 */
#include "lumivex/SceneBatches.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace lumivex
{
namespace
{
/** The inverse transpose of a draw matrix's upper 3×3, up to a positive factor: the
    cofactor matrix, its sign flipped when the determinant is negative. The factor does not
    matter since the normal is normalised afterwards, and a singular matrix still gives the
    best direction there is. Row-major. */
struct NormalMatrix
{
    double m[3][3] {};

    explicit NormalMatrix (const Matrix& draw)
    {
        double a[3][3];
        // The matrix is stored by columns, so element (r, c) is at c * 4 + r; the translation in
        // elements 12 to 14 is not read.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                a[r][c] = draw[static_cast<std::size_t> (c * 4 + r)];

        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
            {
                // Taking the next two rows and columns cyclically builds the cofactor's sign into
                // the order of the products. Scaling x by 2 gives the diagonal 1, 2, 2, so the
                // normal (1, 1, 0) becomes (1, 2, 0), still at right angles to the stretched
                // surface.
                const int r1 = (r + 1) % 3;
                const int r2 = (r + 2) % 3;
                const int c1 = (c + 1) % 3;
                const int c2 = (c + 2) % 3;
                m[r][c] = a[r1][c1] * a[r2][c2] - a[r1][c2] * a[r2][c1];
            }
        // A mirror in x has the cofactor diagonal 1, -1, -1 and determinant -1; the flip makes it
        // -1, 1, 1, as the inverse transpose would be.
        const double determinant = a[0][0] * m[0][0] + a[0][1] * m[0][1] + a[0][2] * m[0][2];
        if (determinant < 0.0)
            for (auto& row : m)
                for (double& value : row)
                    value = -value;
    }
};

// A primitive of 4 vertices needs 12 position floats, 12 normal floats, 8 uv floats and indices
// below 4. One whose arrays are all empty also passes.
bool isWellFormed (const Scene::Primitive& p) noexcept
{
    const std::size_t positions = p.positions.size();
    if (positions % 3 != 0 || p.normals.size() != positions || p.uvs.size() != positions / 3 * 2 || p.indices.size() % 3 != 0)
        return false;
    const std::size_t vertices = positions / 3;
    return std::all_of (p.indices.begin(), p.indices.end(), [vertices] (std::uint32_t i) { return i < vertices; });
}

void append (BatchGeometry& batch, const Scene::Primitive& p, const Matrix& draw, const NormalMatrix& normals)
{
    // Taken before the new vertices go in, to shift the primitive's own indices past those already
    // there: with 4 vertices in the batch, index 2 becomes 6.
    const auto base = static_cast<std::uint32_t> (batch.vertexCount());
    const std::size_t count = p.positions.size() / 3;
    for (std::size_t v = 0; v < count; ++v)
    {
        const double px = p.positions[v * 3];
        const double py = p.positions[v * 3 + 1];
        const double pz = p.positions[v * 3 + 2];
        for (int r = 0; r < 3; ++r)
            batch.vertices.push_back (static_cast<float> (draw[static_cast<std::size_t> (r)] * px + draw[static_cast<std::size_t> (4 + r)] * py
                                                          + draw[static_cast<std::size_t> (8 + r)] * pz + draw[static_cast<std::size_t> (12 + r)]));

        const double nx = p.normals[v * 3];
        const double ny = p.normals[v * 3 + 1];
        const double nz = p.normals[v * 3 + 2];
        double n[3];
        for (int r = 0; r < 3; ++r)
            n[r] = normals.m[r][0] * nx + normals.m[r][1] * ny + normals.m[r][2] * nz;
        const double length = std::sqrt (n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (double component : n)
            batch.vertices.push_back (static_cast<float> (length > 0.0 ? component / length : component));

        batch.vertices.push_back (p.uvs[v * 2]);
        batch.vertices.push_back (p.uvs[v * 2 + 1]);
    }
    for (const std::uint32_t index : p.indices)
        batch.indices.push_back (index + base);
}

/** Batches by material, ordered by material index. */
using BatchMap = std::map<std::int32_t, BatchGeometry>;

BatchGeometry& batchOf (BatchMap& batches, std::int32_t material)
{
    // The first use of a material creates its batch. The key is stored in the batch too, since
    // inOrder drops the map's keys.
    auto& batch = batches[material];
    batch.material = material;
    return batch;
}

std::vector<BatchGeometry> inOrder (BatchMap& batches)
{
    std::vector<BatchGeometry> out;
    out.reserve (batches.size());
    // Keys come in ascending order, so -1 is first. The arrays are moved out, so the map's
    // geometry must not be used afterwards.
    for (auto& entry : batches)
        out.push_back (std::move (entry.second));
    return out;
}
} // namespace

bool isGlass (const Scene::Material& material) noexcept
{
    return material.transmission > 0.01f || material.alphaMode == 2;
}

DrawClass classify (const Scene& scene, std::span<const std::uint8_t> drawClasses, std::size_t index) noexcept
{
    auto drawClass = DrawClass::still;
    // The range test precedes the cast, so a byte such as 7 leaves the draw still.
    if (index < drawClasses.size() && drawClasses[index] <= static_cast<std::uint8_t> (DrawClass::keptApart))
        drawClass = static_cast<DrawClass> (drawClasses[index]);
    // Runs after the list is read, so it also catches draws that are still by default; a moving or
    // left-out draw keeps its class whatever its device.
    if (drawClass == DrawClass::still && index < scene.draws.size() && scene.draws[index].device != 0)
        drawClass = DrawClass::keptApart;
    return drawClass;
}

SceneBatches buildBatches (const Scene& scene, std::span<const std::uint8_t> drawClasses)
{
    SceneBatches out;
    BatchMap opaque;
    BatchMap glass;

    const auto materialOf = [&] (const Scene::Primitive& p) -> const Scene::Material* {
        if (p.material < 0 || static_cast<std::size_t> (p.material) >= scene.materials.size())
            return nullptr;
        return &scene.materials[static_cast<std::size_t> (p.material)];
    };

    for (std::size_t d = 0; d < scene.draws.size(); ++d)
    {
        const Scene::Draw& draw = scene.draws[d];
        const DrawClass drawClass = classify (scene, drawClasses, d);
        if (drawClass == DrawClass::leftOut)
        {
            ++out.leftOutDraws;
            continue;
        }

        const bool ownRecord = drawClass != DrawClass::still;
        BatchMap recordBatches;
        if (draw.mesh >= 0 && static_cast<std::size_t> (draw.mesh) < scene.meshes.size())
        {
            const NormalMatrix normals (draw.matrix);
            for (const std::int32_t index : scene.meshes[static_cast<std::size_t> (draw.mesh)])
            {
                if (index < 0 || static_cast<std::size_t> (index) >= scene.primitives.size())
                    continue;
                const Scene::Primitive& p = scene.primitives[static_cast<std::size_t> (index)];
                if (! isWellFormed (p))
                    continue;
                const Scene::Material* material = materialOf (p);
                // Every index outside the material list becomes -1, so such primitives share one
                // batch and count as not glass.
                const std::int32_t materialIndex = material != nullptr ? p.material : -1;
                // Only still draws have glass split off; a record keeps glass and other materials
                // in one list.
                BatchMap& target = ownRecord ? recordBatches : (material != nullptr && isGlass (*material) ? glass : opaque);
                append (batchOf (target, materialIndex), p, draw.matrix, normals);
            }
        }

        // The record is added even when the mesh gave no geometry, so its batches may be empty,
        // and movingDraws plus keptApartDraws equals the number of records.
        if (ownRecord)
        {
            DrawRecordGeometry record;
            record.draw = static_cast<std::int32_t> (d);
            record.keptApart = drawClass == DrawClass::keptApart;
            record.batches = inOrder (recordBatches);
            ++(record.keptApart ? out.keptApartDraws : out.movingDraws);
            out.records.push_back (std::move (record));
        }
    }

    out.opaque = inOrder (opaque);
    out.glass = inOrder (glass);
    return out;
}

// The still draws' glass batches are not read, but a glass material used by a record is included.
std::vector<std::int32_t> boundMaterials (const SceneBatches& batches)
{
    std::vector<std::int32_t> materials;
    for (const auto& batch : batches.opaque)
        materials.push_back (batch.material);
    for (const auto& record : batches.records)
        for (const auto& batch : record.batches)
            materials.push_back (batch.material);
    // unique drops only neighbouring repeats, so the sort must come first: 2, -1, 5, 2 becomes -1,
    // 2, 2, 5, then -1, 2, 5 and finally 2, 5.
    std::sort (materials.begin(), materials.end());
    materials.erase (std::unique (materials.begin(), materials.end()), materials.end());
    materials.erase (std::remove (materials.begin(), materials.end(), -1), materials.end());
    return materials;
}
} // namespace lumivex
