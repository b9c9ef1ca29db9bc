/*
 * Computes three fixed meshes from formulas: two plain triangle lists, for the sphere and the
 * cone, and one indexed mesh, the puck. The sphere and cone work in doubles on whole triangles,
 * let facingOut settle the winding, and narrow to floats only in push. The puck instead writes its
 * vertices directly and gets its winding from the order of its indices. No state is kept between
 * calls, so each call builds its mesh anew.
 */
#include "lumivex/Shapes.h"

#include <array>
#include <cmath>
#include <numbers>

namespace lumivex
{
namespace
{
using Point = std::array<double, 3>;

// The point must not be the origin, as the length is not checked. The corners and edge midpoints
// passed in here lie well away from it.
Point unit (Point p)
{
    const double length = std::sqrt (p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    return { p[0] / length, p[1] / length, p[2] / length };
}

// The sum does not depend on the order of a and b, so two triangles sharing an edge get exactly
// the same new point and no crack opens between them.
Point midpoint (const Point& a, const Point& b)
{
    return unit ({ (a[0] + b[0]) * 0.5, (a[1] + b[1]) * 0.5, (a[2] + b[2]) * 0.5 });
}

double distanceSquared (const Point& a, const Point& b)
{
    const double x = a[0] - b[0];
    const double y = a[1] - b[1];
    const double z = a[2] - b[2];
    return x * x + y * y + z * z;
}

using Triangle = std::array<Point, 3>;

// Turns a triangle of a shape round its centre `inside` so that it faces outward.
Triangle facingOut (Triangle t, const Point& inside)
{
    const Point e1 { t[1][0] - t[0][0], t[1][1] - t[0][1], t[1][2] - t[0][2] };
    const Point e2 { t[2][0] - t[0][0], t[2][1] - t[0][1], t[2][2] - t[0][2] };
    // The cross product points to the side from which the triangle looks counter-clockwise. If it
    // points towards `inside`, swapping two corners reverses it. This needs a convex shape with
    // `inside` off the triangle's plane.
    const Point n { e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0] };
    const Point out { t[0][0] - inside[0], t[0][1] - inside[1], t[0][2] - inside[2] };
    if (n[0] * out[0] + n[1] * out[1] + n[2] * out[2] < 0.0)
        std::swap (t[1], t[2]);
    return t;
}

void push (std::vector<float>& out, const Triangle& t)
{
    for (const Point& p : t)
        for (const double c : p)
            out.push_back (static_cast<float> (c));
}
} // namespace

std::vector<float> lampSphere()
{
    // The 12 points (±1, ±φ, 0) and their cyclic permutations; the 20 faces are the
    // triples whose points lie an edge (length 2) apart from each other.
    const double phi = (1.0 + std::sqrt (5.0)) * 0.5;
    std::vector<Point> corners;
    for (const double a : { -1.0, 1.0 })
        for (const double b : { -phi, phi })
        {
            corners.push_back ({ a, b, 0.0 });
            corners.push_back ({ 0.0, a, b });
            corners.push_back ({ b, 0.0, a });
        }

    std::vector<Triangle> triangles;
    // Compares squared lengths, hence 4 for an edge of 2: (1, φ, 0) and (-1, φ, 0) differ by 2 in
    // x alone. It must see the raw corners, because unit shortens the edges. The tolerance absorbs
    // rounding; the next larger squared distance is about 10.5.
    const auto isEdge = [] (const Point& p, const Point& q) { return std::abs (distanceSquared (p, q) - 4.0) < 1e-9; };
    // With i < j < k each triple is tried once, so no face appears twice.
    for (std::size_t i = 0; i < corners.size(); ++i)
        for (std::size_t j = i + 1; j < corners.size(); ++j)
            for (std::size_t k = j + 1; k < corners.size(); ++k)
                if (isEdge (corners[i], corners[j]) && isEdge (corners[j], corners[k]) && isEdge (corners[i], corners[k]))
                    triangles.push_back (facingOut ({ unit (corners[i]), unit (corners[j]), unit (corners[k]) }, { 0.0, 0.0, 0.0 }));

    // The count goes from 20 to 80 to 320.
    for (int split = 0; split < 2; ++split)
    {
        std::vector<Triangle> finer;
        finer.reserve (triangles.size() * 4);
        for (const Triangle& t : triangles)
        {
            const Point ab = midpoint (t[0], t[1]);
            const Point bc = midpoint (t[1], t[2]);
            const Point ca = midpoint (t[2], t[0]);
            // All four children list their corners in the parent's direction, so the outward
            // winding carries over without another facingOut.
            finer.push_back ({ t[0], ab, ca });
            finer.push_back ({ ab, t[1], bc });
            finer.push_back ({ ca, bc, t[2] });
            finer.push_back ({ ab, bc, ca });
        }
        triangles = std::move (finer);
    }

    std::vector<float> out;
    out.reserve (triangles.size() * 9);
    for (const Triangle& t : triangles)
        push (out, t);
    return out;
}

std::vector<float> lampCone()
{
    constexpr int segments = 24;
    const Point apex { 0.0, 0.0, 0.0 };
    const Point baseCentre { 0.0, 0.0, -1.0 };
    // Halfway down the axis, off every face. The apex would not do: it is the first corner of each
    // side triangle, so the outward vector would be zero and the test could never swap.
    const Point inside { 0.0, 0.0, -0.5 };
    std::vector<float> out;
    out.reserve (segments * 2 * 9);
    for (int i = 0; i < segments; ++i)
    {
        const double a0 = 2.0 * std::numbers::pi * i / segments;
        // The same formula as the next segment's a0, so neighbouring segments meet in identical
        // points.
        const double a1 = 2.0 * std::numbers::pi * (i + 1) / segments;
        const Point p0 { std::cos (a0), std::sin (a0), -1.0 };
        const Point p1 { std::cos (a1), std::sin (a1), -1.0 };
        push (out, facingOut ({ apex, p0, p1 }, inside));
        push (out, facingOut ({ baseCentre, p1, p0 }, inside));
    }
    return out;
}

IndexedShape markerPuck()
{
    constexpr int segments = 24;
    IndexedShape puck;
    const auto vertex = [&] (double x, double y, double z, double nx, double ny, double nz) {
        for (const double v : { x, y, z, nx, ny, nz, 0.0, 0.0 })
            puck.vertices.push_back (static_cast<float> (v));
    };

    // Side: bottom and top vertex at each angle; vertex 2i at y = 0, 2i + 1 at y = 1.
    for (int i = 0; i <= segments; ++i)
    {
        const double a = 2.0 * std::numbers::pi * i / segments;
        const double c = std::cos (a);
        const double s = std::sin (a);
        vertex (c, 0.0, s, c, 0.0, s);
        vertex (c, 1.0, s, c, 0.0, s);
    }
    for (std::uint32_t i = 0; i < segments; ++i)
    {
        const std::uint32_t b0 = 2 * i;
        const std::uint32_t t0 = b0 + 1;
        const std::uint32_t b1 = b0 + 2;
        const std::uint32_t t1 = b0 + 3;
        // Two triangles per segment, for i = 0 these are 0, 1, 2 and 2, 1, 3, both
        // counter-clockwise seen from outside.
        puck.indices.insert (puck.indices.end(), { b0, t0, b1, b1, t0, t1 });
    }

    // Top: the centre, then the rim.
    const auto centre = static_cast<std::uint32_t> (puck.vertices.size() / 8);
    vertex (0.0, 1.0, 0.0, 0.0, 1.0, 0.0);
    for (int i = 0; i <= segments; ++i)
    {
        const double a = 2.0 * std::numbers::pi * i / segments;
        vertex (std::cos (a), 1.0, std::sin (a), 0.0, 1.0, 0.0);
    }
    for (std::uint32_t i = 0; i < segments; ++i)
        puck.indices.insert (puck.indices.end(), { centre, centre + 2 + i, centre + 1 + i });
    return puck;
}
} // namespace lumivex
