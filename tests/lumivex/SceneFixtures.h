#pragma once

// Small scenes built in the tests: quads and boxes with materials and draws of their own.

#include "lumivex/MatrixMath.h"
#include "lumivex/Scene.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace verdell::test
{
using lumivex::Matrix;
using lumivex::Scene;
using lumivex::Vec3;

/** A square in the z = 0 plane from (-half, -half) to (half, half), facing +z, with texture
    coordinates from (0, 0) at its lower left to (1, 1) at its upper right. */
inline Scene::Primitive quad (std::int32_t material, float half = 1.0f)
{
    Scene::Primitive p;
    p.positions = { -half, -half, 0.0f, half, -half, 0.0f, half, half, 0.0f, -half, half, 0.0f };
    p.normals = { 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1 };
    p.uvs = { 0, 0, 1, 0, 1, 1, 0, 1 };
    p.indices = { 0, 1, 2, 0, 2, 3 };
    p.material = material;
    p.min = { -half, -half, 0.0f };
    p.max = { half, half, 0.0f };
    return p;
}

/** The six faces of the cube from (-half, -half, -half) to (half, half, half), each a quad
    facing outward with texture coordinates over the whole face. */
inline Scene::Primitive box (std::int32_t material, float half = 0.5f)
{
    Scene::Primitive p;
    p.material = material;
    // Per face: the outward axis, and two axes along the face whose cross product is it.
    const std::array<std::array<Vec3, 3>, 6> faces { {
        { { { 1, 0, 0 }, { 0, 0, -1 }, { 0, 1, 0 } } },
        { { { -1, 0, 0 }, { 0, 0, 1 }, { 0, 1, 0 } } },
        { { { 0, 1, 0 }, { 1, 0, 0 }, { 0, 0, -1 } } },
        { { { 0, -1, 0 }, { 1, 0, 0 }, { 0, 0, 1 } } },
        { { { 0, 0, 1 }, { 1, 0, 0 }, { 0, 1, 0 } } },
        { { { 0, 0, -1 }, { -1, 0, 0 }, { 0, 1, 0 } } },
    } };
    for (const auto& face : faces)
    {
        const Vec3 n = face[0];
        const Vec3 u = face[1];
        const Vec3 v = face[2];
        const auto first = static_cast<std::uint32_t> (p.positions.size() / 3);
        const float corners[4][2] { { -1, -1 }, { 1, -1 }, { 1, 1 }, { -1, 1 } };
        for (const auto& c : corners)
        {
            p.positions.insert (p.positions.end(), { half * (n.x + c[0] * u.x + c[1] * v.x), half * (n.y + c[0] * u.y + c[1] * v.y),
                                                     half * (n.z + c[0] * u.z + c[1] * v.z) });
            p.normals.insert (p.normals.end(), { n.x, n.y, n.z });
            p.uvs.insert (p.uvs.end(), { (c[0] + 1) * 0.5f, (c[1] + 1) * 0.5f });
        }
        p.indices.insert (p.indices.end(), { first, first + 1, first + 2, first, first + 2, first + 3 });
    }
    p.min = { -half, -half, -half };
    p.max = { half, half, half };
    return p;
}

/** Adds `primitives` as one mesh and returns its index. */
inline std::int32_t addMesh (Scene& scene, std::vector<Scene::Primitive> primitives)
{
    std::vector<std::int32_t> mesh;
    for (auto& p : primitives)
    {
        mesh.push_back (static_cast<std::int32_t> (scene.primitives.size()));
        scene.primitives.push_back (std::move (p));
    }
    scene.meshes.push_back (std::move (mesh));
    return static_cast<std::int32_t> (scene.meshes.size() - 1);
}

/** Adds a draw of `mesh` placed by `matrix`, for `device` (0 both tank models). */
inline void addDraw (Scene& scene, std::int32_t mesh, const Matrix& matrix = lumivex::identityMatrix(), std::int32_t device = 0)
{
    Scene::Draw draw;
    draw.mesh = mesh;
    draw.matrix = matrix;
    draw.name = "draw_" + std::to_string (scene.draws.size());
    draw.device = device;
    scene.draws.push_back (std::move (draw));
}

/** A plain opaque material of base colour `rgba`. */
inline Scene::Material material (std::array<float, 4> rgba = { 1, 1, 1, 1 })
{
    Scene::Material m;
    m.baseColor = rgba;
    m.roughness = 0.5f;
    return m;
}

/** The rotation by `radians` about the y axis. */
inline Matrix rotationY (float radians)
{
    Matrix m = lumivex::identityMatrix();
    m[0] = std::cos (radians);
    m[2] = -std::sin (radians);
    m[8] = std::sin (radians);
    m[10] = std::cos (radians);
    return m;
}

/** An RGBA8 texture of `width` × `height` whose pixels `colourAt` (x, y) gives, y counted
    in stored rows. */
template <typename ColourAt>
Scene::Texture texture8 (int width, int height, ColourAt colourAt)
{
    Scene::Texture t;
    t.width = width;
    t.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const std::array<std::uint8_t, 4> c = colourAt (x, y);
            t.pixels.insert (t.pixels.end(), c.begin(), c.end());
        }
    return t;
}
} // namespace verdell::test
