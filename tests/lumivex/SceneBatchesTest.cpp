// The GL-free half of the upload: how a scene's draws are batched and carried into world
// space, the texture-size guard, the fixed meshes and the view matrices.

#include "lumivex/MatrixMath.h"
#include "lumivex/SceneBatches.h"
#include "lumivex/Shapes.h"
#include "lumivex/ViewSetup.h"
#include "lumivex/gl/TextureCache.h"
#include "tests/lumivex/SceneFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using lumivex::BatchGeometry;
using lumivex::DrawClass;
using lumivex::Scene;
using lumivex::Vec3;
using namespace verdell::test;

namespace
{
// A vertex is eight consecutive floats: position at 0, normal at 3, texture coordinates at 6.
// Vertex 4 therefore starts at float 32. The index is not checked, so callers assert the vertex or
// batch count first where it could be wrong.
Vec3 vertexPosition (const BatchGeometry& b, std::size_t v)
{
    return { b.vertices[v * 8], b.vertices[v * 8 + 1], b.vertices[v * 8 + 2] };
}

Vec3 vertexNormal (const BatchGeometry& b, std::size_t v)
{
    return { b.vertices[v * 8 + 3], b.vertices[v * 8 + 4], b.vertices[v * 8 + 5] };
}

// The tolerance is absolute and per component, which suits the small coordinates used here. A
// failure is reported at these lines rather than at the caller's, so `what` has to tell the calls
// apart.
void expectNear (Vec3 got, Vec3 expected, const char* what)
{
    EXPECT_NEAR (got.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR (got.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR (got.z, expected.z, 1e-5f) << what;
}

// Three materials: 0 opaque, 1 glass by its alpha mode alone, 2 glass by transmission.
Scene threeMaterials()
{
    Scene scene;
    scene.materials = { material(), material(), material() };
    // Only one property is changed on each glass material, so each of the two routes to glass is
    // exercised alone.
    scene.materials[1].alphaMode = 2;
    scene.materials[2].transmission = 0.5f;
    return scene;
}
} // namespace

TEST (SceneBatches, DrawsAreClassifiedAndCounted)
{
    // Each row: the draws' classes and devices, then the counts the upload reports.
    struct Row
    {
        const char* name;
        // One class per draw: 0 still, 1 moving, 2 left out, 3 kept apart. An empty list makes
        // every draw still.
        std::vector<std::uint8_t> classes;
        // A device other than 0 turns a still draw into a kept-apart one, but does not override
        // class 1 or class 2.
        std::vector<std::int32_t> devices;
        // `opaque` and `glass` count merged batches, not draws: two still quads of material 0 give
        // one opaque batch. The other three count draws.
        std::size_t opaque, glass, moving, leftOut, keptApart;
    };
    // In the third row draw 1 leaves the shared batch because of its device, yet draw 0 still
    // fills it, so `opaque` stays 1. In the fifth row both opaque draws are kept apart and
    // `opaque` falls to 0.
    const Row rows[] = {
        { "every draw left out", { 2, 2, 2 }, { 0, 0, 1 }, 0, 0, 0, 3, 0 },
        { "all still, no classes given", {}, { 0, 0, 0 }, 1, 1, 0, 0, 0 },
        { "a still draw of device 1 is kept apart", {}, { 0, 1, 0 }, 1, 1, 0, 0, 1 },
        { "a moving draw of device 2 stays moving", { 0, 1, 0 }, { 0, 2, 0 }, 1, 1, 1, 0, 0 },
        { "class 3 is kept apart on any device", { 3, 3, 0 }, { 0, 2, 0 }, 0, 1, 0, 0, 2 },
        { "an unknown class counts as still", { 9, 0, 0 }, { 0, 0, 0 }, 1, 1, 0, 0, 0 },
    };

    for (const Row& row : rows)
    {
        // Draw 0 and 1 are quads of the opaque material 0, draw 2 a quad of glass material 1.
        Scene scene = threeMaterials();
        const auto opaqueMesh = addMesh (scene, { quad (0) });
        const auto glassMesh = addMesh (scene, { quad (1) });
        addDraw (scene, opaqueMesh, lumivex::identityMatrix(), row.devices[0]);
        addDraw (scene, opaqueMesh, lumivex::identityMatrix(), row.devices[1]);
        addDraw (scene, glassMesh, lumivex::identityMatrix(), row.devices[2]);

        const auto batches = lumivex::buildBatches (scene, row.classes);
        EXPECT_EQ (batches.opaque.size(), row.opaque) << row.name;
        EXPECT_EQ (batches.glass.size(), row.glass) << row.name;
        EXPECT_EQ (batches.movingDraws, row.moving) << row.name;
        EXPECT_EQ (batches.leftOutDraws, row.leftOut) << row.name;
        EXPECT_EQ (batches.keptApartDraws, row.keptApart) << row.name;
        // Each moving or kept-apart draw gets a record of its own, while still draws go into the
        // shared batches and left-out draws leave nothing behind.
        EXPECT_EQ (batches.records.size(), row.moving + row.keptApart) << row.name;
    }
}

TEST (SceneBatches, GlassIsTransmissionAboveOnePercentOrBlending)
{
    Scene::Material m = material();
    EXPECT_FALSE (lumivex::isGlass (m));
    // The limit itself is not glass: the comparison is strict, so 0.01 stays opaque and 0.0101
    // passes.
    m.transmission = 0.01f;
    EXPECT_FALSE (lumivex::isGlass (m));
    m.transmission = 0.0101f;
    EXPECT_TRUE (lumivex::isGlass (m));
    // Transmission goes back to zero so that the alpha mode alone decides the last two checks.
    m.transmission = 0.0f;
    m.alphaMode = 2;
    EXPECT_TRUE (lumivex::isGlass (m));
    m.alphaMode = 1;
    EXPECT_FALSE (lumivex::isGlass (m));
}

// Batches come out in ascending material number, whatever order the meshes name them in, with -1
// for "no material" sorted first.
TEST (SceneBatches, StillGeometryMergesPerMaterialInMaterialOrder)
{
    Scene scene = threeMaterials();
    scene.materials.push_back (material());
    // Meshes name materials 3, then none, then 0; a second draw of material 3 merges in.
    const auto mesh = addMesh (scene, { quad (3), quad (-1), quad (0) });
    addDraw (scene, mesh);
    addDraw (scene, addMesh (scene, { quad (3, 2.0f) }), lumivex::translation ({ 0, 0, 5 }));

    const auto batches = lumivex::buildBatches (scene, {});
    ASSERT_EQ (batches.opaque.size(), 3u);
    EXPECT_EQ (batches.opaque[0].material, -1);
    EXPECT_EQ (batches.opaque[1].material, 0);
    EXPECT_EQ (batches.opaque[2].material, 3);

    // The second quad's indices follow the first's four vertices.
    const BatchGeometry& merged = batches.opaque[2];
    ASSERT_EQ (merged.vertexCount(), 8u);
    // Each primitive's indices are raised by the vertices already in the batch: the second quad's
    // 0, 1, 2, 0, 2, 3 become 4, 5, 6, 4, 6, 7.
    EXPECT_EQ (merged.indices, (std::vector<std::uint32_t> { 0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7 }));
    expectNear (vertexPosition (merged, 4), { -2, -2, 5 }, "second quad, first corner");
    // The batch without a material has nothing to bind, so -1 is dropped from the list.
    EXPECT_EQ (lumivex::boundMaterials (batches), (std::vector<std::int32_t> { 0, 3 }));
}

TEST (SceneBatches, VerticesAndNormalsGoIntoWorldSpace)
{
    Scene scene;
    scene.materials = { material() };
    Scene::Primitive p;
    p.positions = { 1, 2, 3, 1, 0, 0, 0, 1, 0 };
    const float r = 1.0f / std::sqrt (2.0f);
    p.normals = { r, r, 0, 0, 0, 0, 0, 0, 1 }; // the second normal is degenerate
    p.uvs = { 0.25f, 0.75f, 1, 0, 0, 1 };
    p.indices = { 0, 1, 2 };
    p.material = 0;
    const auto mesh = addMesh (scene, { p });

    // Scale (2, 1, 0.5), then move by (10, 20, 30); a moving draw keeps its own record.
    const auto placed = lumivex::multiply (lumivex::translation ({ 10, 20, 30 }), lumivex::scaling ({ 2, 1, 0.5f }));
    addDraw (scene, mesh, placed);
    // The same under a mirror (x negated): normals must still point out of the surface.
    addDraw (scene, mesh, lumivex::scaling ({ -1, 1, 1 }));

    // Classes 1 and 3 give each draw its own record. As still draws the two would merge into one
    // batch of material 0.
    const auto batches = lumivex::buildBatches (scene, std::vector<std::uint8_t> { 1, 3 });
    ASSERT_EQ (batches.records.size(), 2u);
    ASSERT_EQ (batches.records[0].batches.size(), 1u);
    const BatchGeometry& b = batches.records[0].batches[0];
    EXPECT_EQ (batches.records[0].draw, 0);
    EXPECT_FALSE (batches.records[0].keptApart);
    EXPECT_TRUE (batches.records[1].keptApart);

    expectNear (vertexPosition (b, 0), { 12, 22, 31.5f }, "position");
    // The inverse transpose scales by (1/2, 1, 2): (r, r, 0) turns to (0.5, 1, 0) / |…|.
    const float k = 1.0f / std::sqrt (1.25f);
    expectNear (vertexNormal (b, 0), { 0.5f * k, k, 0 }, "scaled normal, normalised");
    // Dividing a zero normal by its length would give NaN, which fails any nearness check, so the
    // length has to be tested before the division.
    expectNear (vertexNormal (b, 1), { 0, 0, 0 }, "a zero normal stays zero");
    expectNear (vertexNormal (b, 2), { 0, 0, 1 }, "unit normal along the squashed axis");
    // Texture coordinates are copied without arithmetic, so exact comparison is right here.
    EXPECT_EQ (b.vertices[6], 0.25f);
    EXPECT_EQ (b.vertices[7], 0.75f);

    const BatchGeometry& mirrored = batches.records[1].batches[0];
    // The determinant's sign matters: a cofactor matrix used without it would give (r, -r, 0),
    // pointing into the surface.
    expectNear (vertexNormal (mirrored, 0), { -r, r, 0 }, "mirrored normal");
}

TEST (SceneBatches, OutOfRangeIndicesAndMismatchedArraysAddNothing)
{
    Scene scene;
    scene.materials = { material() };
    Scene::Primitive shortNormals = quad (0);
    shortNormals.normals.pop_back();
    Scene::Primitive badIndex = quad (0);
    // A quad has vertices 0 to 3, so 4 is the smallest index out of range and catches an
    // off-by-one check.
    badIndex.indices[2] = 4;
    Scene::Primitive unknownMaterial = quad (7);
    const auto mesh = addMesh (scene, { shortNormals, badIndex, unknownMaterial });
    // A mesh is a list of primitive numbers, so a number past the end must be skipped without
    // losing the mesh's other primitives.
    scene.meshes[static_cast<std::size_t> (mesh)].push_back (99); // no such primitive
    addDraw (scene, mesh);
    addDraw (scene, 5); // no such mesh

    const auto batches = lumivex::buildBatches (scene, {});
    ASSERT_EQ (batches.opaque.size(), 1u) << "only the primitive of an unknown material, as material -1";
    EXPECT_EQ (batches.opaque[0].material, -1);
    EXPECT_EQ (batches.opaque[0].vertexCount(), 4u);
}

TEST (TexturePixels, ATextureIsReadOnlyWhenItsBufferHoldsEveryTexel)
{
    struct Row
    {
        const char* name;
        std::int32_t width, height;
        bool isFloat;
        // Sizes of the two pixel buffers. Only the one chosen by `isFloat` counts: 4 × 2 × 4 gives
        // 32 bytes, or 32 floats for a sky.
        std::size_t bytes, floats;
        bool readable;
    };
    // Width × height × 4 with this value wraps to 4 in 32 bits, so the 64 bytes in the last row
    // would look sufficient unless the product is computed wider.
    const std::int32_t huge = std::numeric_limits<std::int32_t>::max();
    const Row rows[] = {
        { "exactly width × height × 4 bytes", 4, 2, false, 32, 0, true },
        { "one byte short", 4, 2, false, 31, 0, false },
        { "more than enough", 4, 2, false, 40, 0, true },
        { "not decoded yet", 4, 2, false, 0, 0, false },
        { "width 0", 0, 2, false, 32, 0, false },
        { "negative height", 4, -2, false, 32, 0, false },
        { "sky with its floats", 4, 2, true, 0, 32, true },
        { "sky one float short", 4, 2, true, 0, 31, false },
        { "sky with bytes but no floats", 4, 2, true, 32, 0, false },
        { "a stated size whose product passes 32 bits", huge, huge, false, 64, 0, false },
    };
    for (const Row& row : rows)
    {
        Scene::Texture t;
        t.width = row.width;
        t.height = row.height;
        t.isFloat = row.isFloat;
        t.pixels.resize (row.bytes);
        t.floatPixels.resize (row.floats);
        EXPECT_EQ (lumivex::gl::hasPixels (t), row.readable) << row.name;
    }
}

TEST (Shapes, LampVolumesAndPuckHaveTheirCountsAndFaceOutward)
{
    // Each triangle's normal points away from `inside`.
    const auto facesOut = [] (const std::vector<float>& p, std::size_t stride, const std::vector<std::uint32_t>& triangles, Vec3 inside) {
        for (std::size_t t = 0; t < triangles.size(); t += 3)
        {
            const auto at = [&] (std::size_t k) {
                const std::size_t v = triangles[t + k] * stride;
                return Vec3 { p[v], p[v + 1], p[v + 2] };
            };
            const Vec3 a = at (0), b = at (1), c = at (2);
            const Vec3 e1 { b.x - a.x, b.y - a.y, b.z - a.z }, e2 { c.x - a.x, c.y - a.y, c.z - a.z };
            const Vec3 n { e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x };
            const Vec3 centre { (a.x + b.x + c.x) / 3 - inside.x, (a.y + b.y + c.y) / 3 - inside.y, (a.z + b.z + c.z) / 3 - inside.z };
            if (n.x * centre.x + n.y * centre.y + n.z * centre.z <= 0)
                return false;
        }
        return true;
    };
    // The sphere and cone are plain triangle lists without indices, so this supplies 0, 1, 2 and
    // so on for `facesOut`.
    const auto plainList = [] (std::size_t vertices) {
        std::vector<std::uint32_t> list (vertices);
        for (std::size_t i = 0; i < vertices; ++i)
            list[i] = static_cast<std::uint32_t> (i);
        return list;
    };

    const auto sphere = lumivex::lampSphere();
    ASSERT_EQ (sphere.size(), 960u * 3);
    for (std::size_t v = 0; v < 960; ++v)
        EXPECT_NEAR (std::hypot (sphere[v * 3], sphere[v * 3 + 1], sphere[v * 3 + 2]), 1.0, 1e-6) << v;
    EXPECT_TRUE (facesOut (sphere, 3, plainList (960), { 0, 0, 0 }));

    const auto cone = lumivex::lampCone();
    ASSERT_EQ (cone.size(), 144u * 3);
    // The cone runs from z = 0 to z = -1, so the reference point sits halfway along its axis.
    EXPECT_TRUE (facesOut (cone, 3, plainList (144), { 0, 0, -0.5f }));
    for (std::size_t v = 0; v < 144; ++v)
        EXPECT_TRUE (cone[v * 3 + 2] == 0.0f || cone[v * 3 + 2] == -1.0f) << v;

    const auto puck = lumivex::markerPuck();
    // That is 76 vertices of eight floats, in the same stride as the batches, and below it 72
    // triangles.
    EXPECT_EQ (puck.vertices.size(), (50u + 26u) * 8);
    EXPECT_EQ (puck.indices.size(), (24u * 2 + 24u) * 3);
    EXPECT_TRUE (facesOut (puck.vertices, 8, puck.indices, { 0, 0.5f, 0 }));
}

TEST (ViewSetup, TheFieldOfViewSpansTheWidthAndTheInverseUndoesIt)
{
    lumivex::View view;
    view.eye = { 1, 2, 3 };
    view.dir = { 0, 0, -2 }; // not normalised: its users normalise it
    view.fov = 1.2f;
    const auto setup = lumivex::makeViewSetup (view, 200, 100);

    // The field of view is horizontal, so x is scaled by 1 / tan (fov / 2) and y by that times the
    // aspect ratio, 200 / 100 = 2.
    EXPECT_NEAR (lumivex::element (setup.projection, 0, 0), 1 / std::tan (0.6), 1e-6);
    EXPECT_NEAR (lumivex::element (setup.projection, 1, 1), 2 / std::tan (0.6), 1e-6);
    // This row makes clip w the distance in front of the eye, which is what the perspective
    // division needs.
    EXPECT_EQ (lumivex::element (setup.projection, 3, 2), -1.0f);
    EXPECT_EQ (lumivex::element (setup.projection, 3, 3), 0.0f);

    // A point fov / 2 to the right of the view's axis lands on the frame's right edge.
    const auto clip = [&] (Vec3 p, int row) {
        double sum = lumivex::element (setup.viewProj, row, 3);
        sum += lumivex::element (setup.viewProj, row, 0) * p.x + lumivex::element (setup.viewProj, row, 1) * p.y
               + lumivex::element (setup.viewProj, row, 2) * p.z;
        return sum;
    };
    // Ten units ahead of the eye along -z and 10 × tan (0.6) to the right, at eye height, so x
    // should land on 1 and y on 0.
    const Vec3 edge { 1 + 10 * std::tan (0.6f), 2, 3 - 10 };
    EXPECT_NEAR (clip (edge, 0) / clip (edge, 3), 1.0, 1e-5);
    EXPECT_NEAR (clip (edge, 1) / clip (edge, 3), 0.0, 1e-5);
    EXPECT_EQ (setup.eye, view.eye);

    const auto product = lumivex::multiply (setup.invViewProj, setup.viewProj);
    const auto identity = lumivex::identityMatrix();
    for (std::size_t i = 0; i < 16; ++i)
        EXPECT_NEAR (product[i], identity[i], 1e-4) << i;
    // A zero scale on y makes the determinant 0, and callers get an all-zero matrix instead of
    // infinities or NaN.
    EXPECT_EQ (lumivex::inverse (lumivex::scaling ({ 1, 0, 1 })), lumivex::Matrix {}) << "a singular matrix gives zeros";
}
