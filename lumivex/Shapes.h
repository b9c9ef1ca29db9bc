#pragma once

#include <cstdint>
#include <vector>

namespace lumivex
{
// The renderer's fixed meshes, made without GL. Every triangle winds counter-clockwise
// seen from outside.

/** The lamp-volume sphere: an icosahedron split twice (each triangle into four through its
    edges' midpoints, pushed out to the unit sphere), 320 triangles as a plain list of 960
    positions (3 floats each). */
[[nodiscard]] std::vector<float> lampSphere();

/** The lamp-volume cone: apex at the origin, a base of radius 1 at z = -1, 24 segments of
    one side and one base triangle each; 48 triangles as a plain list of 144 positions. */
[[nodiscard]] std::vector<float> lampCone();

/** An indexed mesh of 32-byte vertices (position, normal, texture coordinate). */
struct IndexedShape
{
    std::vector<float> vertices;        ///< 8 floats a vertex
    std::vector<std::uint32_t> indices; ///< triangles
};

/** The marker puck: a closed-top cylinder of radius 1 from y = 0 to y = 1. The side has two
    vertices (y = 0 and y = 1) at each of 25 angles 0, 2π/24, …, 2π with the outward normal,
    two triangles a segment; the top a centre and 25 rim vertices facing up, 24 triangles
    from the centre. Texture coordinates are 0. */
[[nodiscard]] IndexedShape markerPuck();
} // namespace lumivex
