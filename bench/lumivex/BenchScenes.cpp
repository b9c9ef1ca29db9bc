/*
 * Derives a box's vertex data from two corners, and separately gathers shader texts and table
 * bytes by name for `Renderer::upload`; the two functions share no state.
 */
#include "bench/lumivex/BenchScenes.h"

#include "resources/ResourceSets.h"

#include <string>
#include <string_view>

namespace verdell::bench
{
// `lo` must not exceed `hi` on any axis: swapping one axis mirrors the box, so its winding
// contradicts its normals.
lumivex::Scene::Primitive cuboid (std::int32_t material, lumivex::Vec3 lo, lumivex::Vec3 hi)
{
    lumivex::Scene::Primitive p;
    p.material = material;
    // A corner's 0 or 1 picks the low or high bound per axis: { 1, 0, 1 } gives (hi.x, lo.y,
    // hi.z).
    const float xs[2] { lo.x, hi.x }, ys[2] { lo.y, hi.y }, zs[2] { lo.z, hi.z };
    // Six faces, each as four corners wound counter-clockwise from outside.
    const int faces[6][4][3] { { { 1, 0, 0 }, { 1, 1, 0 }, { 1, 1, 1 }, { 1, 0, 1 } }, { { 0, 0, 0 }, { 0, 0, 1 }, { 0, 1, 1 }, { 0, 1, 0 } },
                               { { 0, 1, 0 }, { 0, 1, 1 }, { 1, 1, 1 }, { 1, 1, 0 } }, { { 0, 0, 0 }, { 1, 0, 0 }, { 1, 0, 1 }, { 0, 0, 1 } },
                               { { 0, 0, 1 }, { 1, 0, 1 }, { 1, 1, 1 }, { 0, 1, 1 } }, { { 0, 0, 0 }, { 0, 1, 0 }, { 1, 1, 0 }, { 1, 0, 0 } } };
    // Rows follow the order of `faces`, since one index reads both.
    const float normals[6][3] { { 1, 0, 0 }, { -1, 0, 0 }, { 0, 1, 0 }, { 0, -1, 0 }, { 0, 0, 1 }, { 0, 0, -1 } };
    for (int f = 0; f < 6; ++f)
    {
        // Taken before the face's corners are appended; corners are repeated per face because
        // normals differ, giving 24 vertices.
        const auto first = static_cast<std::uint32_t> (p.positions.size() / 3);
        for (const auto& c : faces[f])
        {
            p.positions.insert (p.positions.end(), { xs[c[0]], ys[c[1]], zs[c[2]] });
            p.normals.insert (p.normals.end(), { normals[f][0], normals[f][1], normals[f][2] });
            p.uvs.insert (p.uvs.end(), { 0.0f, 0.0f });
        }
        // Both triangles share the diagonal and keep the winding: the second face gives 4, 5, 6
        // and 4, 6, 7.
        p.indices.insert (p.indices.end(), { first, first + 1, first + 2, first, first + 2, first + 3 });
    }
    p.min = lo;
    p.max = hi;
    return p;
}


lumivex::Renderer::Sources viewSources()
{
    lumivex::Renderer::Sources sources;
    for (const std::string_view name : lumivex::Renderer::shaderFiles())
        sources.shaderSources.emplace (std::string (name), verdell::resources::viewResourceText (name));
    const auto table = verdell::resources::viewResource ("agx_lut.png");
    // Without table data, `toneMapTable` stays as default-constructed.
    if (table.data != nullptr)
        sources.toneMapTable.assign (table.data, table.data + table.size);
    sources.source = "the view set";
    return sources;
}

} // namespace verdell::bench
