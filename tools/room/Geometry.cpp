/*
 * Builds triangle meshes from simple shapes, with the matrix maths to place them. A Part gathers
 * flat arrays of positions, normals and texture coordinates, plus indices that refer to its
 * vertices in the order they were added. Cylinders and spheres are lathe profiles, a rod is a
 * cylinder appended through a matrix, a box is a rounded box of radius 0, and extrude closes its
 * ends with triangulate. Matrices are column-major and act on column vectors, so in a product the
 * right-hand one applies first.
 */
#include "tools/room/Geometry.h"

#include <algorithm>

namespace roomgen
{
// ---- M4 ----

M4 M4::translate (V3 t)
{
    M4 r;
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    return r;
}

M4 M4::scale (V3 s)
{
    M4 r;
    r.m[0] = s.x;
    r.m[5] = s.y;
    r.m[10] = s.z;
    return r;
}

// The angle is in radians and turns counter-clockwise when the axis points at the viewer: a
// quarter turn about z takes x to y. The axis may have any length but zero.
M4 M4::rotate (V3 axis, float angle)
{
    const V3 a = normalize (axis);
    const float c = std::cos (angle), s = std::sin (angle), t = 1.0f - c;
    M4 r;
    r.m[0] = c + a.x * a.x * t;
    r.m[1] = a.y * a.x * t + a.z * s;
    r.m[2] = a.z * a.x * t - a.y * s;
    r.m[4] = a.x * a.y * t - a.z * s;
    r.m[5] = c + a.y * a.y * t;
    r.m[6] = a.z * a.y * t + a.x * s;
    r.m[8] = a.x * a.z * t + a.y * s;
    r.m[9] = a.y * a.z * t - a.x * s;
    r.m[10] = c + a.z * a.z * t;
    return r;
}

M4 M4::basis (V3 x, V3 y, V3 z, V3 origin)
{
    M4 r;
    r.m = { x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, origin.x, origin.y, origin.z, 1 };
    return r;
}

M4 M4::alongZ (V3 origin, V3 zAxis, V3 xHint)
{
    const V3 z = normalize (zAxis);
    V3 x = xHint - z * dot (xHint, z);
    // A hint parallel to z leaves nothing to normalise, so a world axis stands in: x, or y when z
    // lies within about 26 degrees of the x line.
    if (length (x) < 1e-6f)
        x = std::abs (z.x) < 0.9f ? V3 { 1, 0, 0 } - z * z.x : V3 { 0, 1, 0 } - z * z.y;
    x = normalize (x);
    // Taking y as z × x keeps the frame right-handed, so append does not treat it as a mirror.
    return basis (x, cross (z, x), z, origin);
}

// Read from the right: the pivot moves to the origin, the turn happens there, and the pivot moves
// back.
M4 M4::rotateAbout (V3 pivot, V3 axis, float angle)
{
    return translate (pivot) * rotate (axis, angle) * translate (-pivot);
}

V3 M4::point (V3 p) const
{
    return { m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
             m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14] };
}

// Leaves out the translation but keeps the scale, so a unit vector may come back with another
// length.
V3 M4::direction (V3 d) const
{
    return { m[0] * d.x + m[4] * d.y + m[8] * d.z, m[1] * d.x + m[5] * d.y + m[9] * d.z, m[2] * d.x + m[6] * d.y + m[10] * d.z };
}

V3 M4::normal (V3 n) const
{
    const V3 c0 { m[0], m[1], m[2] }, c1 { m[4], m[5], m[6] }, c2 { m[8], m[9], m[10] };
    // The columns of the cofactor matrix are the inverse transpose times the determinant.
    const V3 r = cross (c1, c2) * n.x + cross (c2, c0) * n.y + cross (c0, c1) * n.z;
    // Normalising removes the size of the determinant but not its sign, so a mirroring matrix
    // needs the negation.
    return normalize (mirrors() ? -r : r);
}

// The sign of the determinant tells whether handedness reverses: a scale of (-1, 1, 1) gives -1.
bool M4::mirrors() const
{
    const V3 c0 { m[0], m[1], m[2] }, c1 { m[4], m[5], m[6] }, c2 { m[8], m[9], m[10] };
    return dot (c0, cross (c1, c2)) < 0.0f;
}

M4 operator* (const M4& a, const M4& b)
{
    M4 r;
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row)
        {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k)
                s += a.m[static_cast<std::size_t> (k * 4 + row)] * b.m[static_cast<std::size_t> (col * 4 + k)];
            r.m[static_cast<std::size_t> (col * 4 + row)] = s;
        }
    return r;
}

// ---- Part ----

std::uint32_t Part::vertex (V3 p, V3 n, V2 uv)
{
    positions.insert (positions.end(), { p.x, p.y, p.z });
    normals.insert (normals.end(), { n.x, n.y, n.z });
    uvs.insert (uvs.end(), { uv.x, uv.y });
    return vertexCount() - 1;
}

void Part::triangle (std::uint32_t a, std::uint32_t b, std::uint32_t c) { indices.insert (indices.end(), { a, b, c }); }

// The split runs from a to c, so the corners must be given in order round the edge.
void Part::quad (std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d)
{
    triangle (a, b, c);
    triangle (a, c, d);
}

void Part::append (const Part& other, const M4& transform)
{
    // Taken before any vertex is added, so the other part's indices can be shifted past those
    // already here: with 24 vertices present, its index 5 becomes 29.
    const std::uint32_t base = vertexCount();
    for (std::size_t i = 0; i + 2 < other.positions.size(); i += 3)
    {
        const V3 p = transform.point ({ other.positions[i], other.positions[i + 1], other.positions[i + 2] });
        const V3 n = transform.normal ({ other.normals[i], other.normals[i + 1], other.normals[i + 2] });
        positions.insert (positions.end(), { p.x, p.y, p.z });
        normals.insert (normals.end(), { n.x, n.y, n.z });
    }
    uvs.insert (uvs.end(), other.uvs.begin(), other.uvs.end());
    // A mirror reverses the order in which a triangle's corners are seen; swapping two of them
    // keeps the winding in step with the transformed normals.
    const bool flipWinding = transform.mirrors();
    for (std::size_t i = 0; i + 2 < other.indices.size(); i += 3)
    {
        const auto a = other.indices[i] + base, b = other.indices[i + 1] + base, c = other.indices[i + 2] + base;
        if (flipWinding)
            triangle (a, c, b);
        else
            triangle (a, b, c);
    }
}

// Turns the surface inside out. Winding and normals change together, so whatever agreement they
// had is kept.
void Part::flip()
{
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3)
        std::swap (indices[i + 1], indices[i + 2]);
    for (auto& n : normals)
        n = -n;
}

// ---- shapes ----

namespace
{
float component (V3 v, int axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }

V3 unit (int axis, float s = 1.0f)
{
    V3 v;
    (axis == 0 ? v.x : (axis == 1 ? v.y : v.z)) = s;
    return v;
}

/** The in-plane axes of a box face with normal `sign` × axis `n`: a × b = normal. */
void faceAxes (int n, float sign, int& a, int& b)
{
    // The cyclic order gives y × z = x, z × x = y and x × y = z; swapping the two negates the
    // product for the negative side.
    a = (n + 1) % 3;
    b = (n + 2) % 3;
    if (sign < 0.0f)
        std::swap (a, b);
}

/** Texture coordinates of a point on a face: vertical faces keep "up" (y) up the image. */
V2 faceUv (V3 p, int normalAxis, float uvScale)
{
    // Coordinates come from the position, not from the face's corners, so a texture keeps its
    // scale on faces of unequal size.
    if (normalAxis == 0)
        return { p.z * uvScale, -p.y * uvScale };
    if (normalAxis == 2)
        return { p.x * uvScale, -p.y * uvScale };
    return { p.x * uvScale, p.z * uvScale };
}
} // namespace

Part box (V3 lo, V3 hi, float uvScale) { return roundedBox (lo, hi, 0.0f, 0, uvScale); }

Part roundedBox (V3 lo, V3 hi, float radius, int arcSegments, float uvScale)
{
    Part part;
    const V3 centre = (lo + hi) * 0.5f, half = (hi - lo) * 0.5f;
    // A radius above the smallest half size would make the flat middle negative. `lo` must not
    // exceed `hi` on any axis, as clamp needs its upper bound to be at least 0.
    const float r = std::clamp (radius, 0.0f, std::min ({ half.x, half.y, half.z }));
    const int arcs = r > 0.0f ? std::max (1, arcSegments) : 0;

    // Grid coordinates along one axis: the flat middle, then the bend in equal angles.
    const auto coordinates = [&] (float h)
    {
        std::vector<float> c;
        // The tangents space the grid lines at equal angles seen from the bend's centre: with two
        // arcs the offsets are 0.414 r (22.5 degrees) and r (45 degrees), where the neighbouring
        // face takes over.
        const float inner = h - r;
        for (int k = arcs; k >= 1; --k)
            c.push_back (-inner - r * std::tan (static_cast<float> (k) / static_cast<float> (arcs) * pi * 0.25f));
        c.push_back (-inner);
        // When the two bends meet, both inner lines coincide, and keeping one avoids a strip of
        // zero width.
        if (inner > 1e-7f)
            c.push_back (inner);
        for (int k = 1; k <= arcs; ++k)
            c.push_back (inner + r * std::tan (static_cast<float> (k) / static_cast<float> (arcs) * pi * 0.25f));
        return c;
    };

    for (int n = 0; n < 3; ++n)
        for (const float sign : { 1.0f, -1.0f })
        {
            int a = 0, b = 0;
            faceAxes (n, sign, a, b);
            const auto ca = coordinates (component (half, a)), cb = coordinates (component (half, b));
            // Each face gets its own vertices, since those on a shared edge can need different
            // texture coordinates and, without rounding, different normals.
            const std::uint32_t base = part.vertexCount();
            for (const float v : cb)
                for (const float u : ca)
                {
                    const V3 x = unit (a, u) + unit (b, v) + unit (n, sign * component (half, n));
                    const V3 inner = half - V3 { r, r, r };
                    // q is the nearest point of the box shrunk by r. Going r from it towards the
                    // grid point yields flat faces, round edges and ball corners by one rule.
                    const V3 q { std::clamp (x.x, -inner.x, inner.x), std::clamp (x.y, -inner.y, inner.y),
                                 std::clamp (x.z, -inner.z, inner.z) };
                    // At radius 0 the grid point and q coincide and have no direction between
                    // them, so the face supplies it.
                    const V3 normal = r > 0.0f ? normalize (x - q) : unit (n, sign);
                    const V3 p = centre + q + normal * r;
                    part.vertex (p, normal, faceUv (p, n, uvScale));
                }
            const auto w = static_cast<std::uint32_t> (ca.size());
            for (std::uint32_t j = 0; j + 1 < cb.size(); ++j)
                for (std::uint32_t i = 0; i + 1 < w; ++i)
                {
                    const std::uint32_t v00 = base + j * w + i;
                    // u follows axis a and v axis b, and a × b is the normal, so this order is
                    // counter-clockwise from outside.
                    part.quad (v00, v00 + 1, v00 + 1 + w, v00 + w);
                }
        }
    return part;
}

Part lathe (const std::vector<ProfilePoint>& profile, int segments, float uvScale, float startAngle, float sweep)
{
    Part part;
    const std::size_t count = profile.size();
    if (count < 2 || segments < 1)
        return part;

    // Outward normal of each profile segment (in the r, z plane).
    std::vector<V2> segmentNormal (count - 1);
    for (std::size_t k = 0; k + 1 < count; ++k)
    {
        const float dr = profile[k + 1].r - profile[k].r, dz = profile[k + 1].z - profile[k].z;
        const float l = std::max (std::sqrt (dr * dr + dz * dz), 1e-12f);
        // The step turned a quarter clockwise in (r, z). A profile must therefore run from bottom
        // to top round the outside: up a wall, (0, 1) gives (1, 0), and out along a base, (1, 0)
        // gives (0, -1).
        segmentNormal[k] = { dz / l, -dr / l };
    }

    // Distance along the profile, so v keeps an even scale on slopes. u is not scaled: it runs
    // from 0 to 1 over the sweep.
    std::vector<float> along (count, 0.0f);
    for (std::size_t k = 1; k < count; ++k)
        along[k] = along[k - 1] + std::hypot (profile[k].r - profile[k - 1].r, profile[k].z - profile[k - 1].z);

    const auto ring = [&] (std::size_t i, V2 n)
    {
        const std::uint32_t first = part.vertexCount();
        // One vertex more than there are segments: after a full turn the last lies on the first
        // but has u = 1, so the texture does not run backwards across the seam.
        for (int j = 0; j <= segments; ++j)
        {
            const float t = static_cast<float> (j) / static_cast<float> (segments);
            const float phi = startAngle + sweep * t;
            const float c = std::cos (phi), s = std::sin (phi);
            part.vertex ({ profile[i].r * c, profile[i].r * s, profile[i].z }, normalize (V3 { n.x * c, n.x * s, n.y }),
                         { t, along[i] * uvScale });
        }
        return first;
    };

    // Each profile point gets one ring of vertices, or two at a crease and at the ends
    // (one closing the segment before, one opening the segment after).
    std::uint32_t opening = 0;
    for (std::size_t i = 0; i < count; ++i)
    {
        const V2 before = i > 0 ? segmentNormal[i - 1] : segmentNormal[0];
        const V2 after = i + 1 < count ? segmentNormal[i] : segmentNormal[count - 2];
        std::uint32_t closing = 0, next = 0;
        if (profile[i].crease || i == 0 || i + 1 == count)
        {
            if (i > 0)
                closing = ring (i, before);
            if (i + 1 < count)
                next = ring (i, after);
        }
        else
        {
            // One ring carries the sum of both normals, which ring() normalises, so the joint is
            // shaded as smooth.
            closing = ring (i, { before.x + after.x, before.y + after.y });
            next = closing;
        }
        if (i > 0)
            for (std::uint32_t j = 0; j < static_cast<std::uint32_t> (segments); ++j)
                part.quad (opening + j, opening + j + 1, closing + j + 1, closing + j);
        // Must follow the quads, which join the ring opened at the previous point to the one that
        // closes here.
        opening = next;
    }
    return part;
}

Part cylinder (float radius, float z0, float z1, int segments, bool caps, float uvScale)
{
    if (! caps)
        return lathe ({ { radius, z0 }, { radius, z1 } }, segments, uvScale);
    // The creases keep wall and caps from sharing normals at the rims. z0 must lie below z1, or
    // the normals point inwards.
    return lathe ({ { 0.0f, z0 }, { radius, z0, true }, { radius, z1, true }, { 0.0f, z1 } }, segments, uvScale);
}

Part rod (V3 a, V3 b, float radius, int segments, bool caps, float uvScale)
{
    Part part;
    const V3 d = b - a;
    // The cylinder stands on the origin, as long as d; the matrix then moves its base to a and
    // points its z at b.
    part.append (cylinder (radius, 0.0f, length (d), segments, caps, uvScale), M4::alongZ (a, d, { 1, 0, 0 }));
    return part;
}

Part extrude (const std::vector<V2>& outline, float z0, float z1, bool caps, bool smooth, float uvScale)
{
    Part part;
    const std::size_t n = outline.size();
    if (n < 3)
        return part;

    std::vector<V3> edgeNormal (n);
    for (std::size_t i = 0; i < n; ++i)
    {
        const V2 a = outline[i], b = outline[(i + 1) % n];
        // The edge turned a quarter clockwise, so the outline must run counter-clockwise for the
        // walls to face outwards.
        edgeNormal[i] = normalize (V3 { b.y - a.y, a.x - b.x, 0.0f });
    }
    float u = 0.0f;
    for (std::size_t i = 0; i < n; ++i)
    {
        const V2 a = outline[i], b = outline[(i + 1) % n];
        const float edge = std::hypot (b.x - a.x, b.y - a.y);
        V3 na = edgeNormal[i], nb = edgeNormal[i];
        // Each corner takes the average of its two edges' normals. The vertices stay separate, so
        // the last edge can end at the full perimeter while the first starts at u = 0.
        if (smooth)
        {
            na = normalize (edgeNormal[(i + n - 1) % n] + edgeNormal[i]);
            nb = normalize (edgeNormal[i] + edgeNormal[(i + 1) % n]);
        }
        // u carries on round the outline: a square of side 2 at uvScale 0.5 has edges starting at
        // 0, 1, 2 and 3.
        const float u1 = u + edge * uvScale;
        const auto v0 = part.vertex ({ a.x, a.y, z0 }, na, { u, -z0 * uvScale });
        const auto v1 = part.vertex ({ b.x, b.y, z0 }, nb, { u1, -z0 * uvScale });
        const auto v2 = part.vertex ({ b.x, b.y, z1 }, nb, { u1, -z1 * uvScale });
        const auto v3 = part.vertex ({ a.x, a.y, z1 }, na, { u, -z1 * uvScale });
        part.quad (v0, v1, v2, v3);
        u = u1;
    }
    if (caps)
    {
        const auto triangles = triangulate (outline);
        for (const float z : { z1, z0 })
        {
            const std::uint32_t base = part.vertexCount();
            // triangulate winds its triangles counter-clockwise seen from +z, so the z0 cap swaps
            // two corners to face down.
            const V3 normal { 0.0f, 0.0f, z == z1 ? 1.0f : -1.0f };
            for (const V2 p : outline)
                part.vertex ({ p.x, p.y, z }, normal, { p.x * uvScale, -p.y * uvScale });
            for (const auto& t : triangles)
                if (z == z1)
                    part.triangle (base + t[0], base + t[1], base + t[2]);
                else
                    part.triangle (base + t[0], base + t[2], base + t[1]);
        }
    }
    return part;
}

Part tube (const std::vector<V3>& path, float radius, int segments, float uvScale)
{
    Part part;
    if (path.size() < 2)
        return part;

    // Parallel transport: each ring's frame is the last one turned onto the new tangent.
    V3 tangent = normalize (path[1] - path[0]);
    // A tangent close to y would make its cross product with y nearly vanish, so x is used there.
    V3 side = std::abs (tangent.y) < 0.9f ? normalize (cross (tangent, { 0, 1, 0 })) : normalize (cross (tangent, { 1, 0, 0 }));
    float along = 0.0f;
    std::vector<std::uint32_t> rings;
    for (std::size_t i = 0; i < path.size(); ++i)
    {
        // An inner ring is square to the line between its neighbours, so it leans into a bend. A
        // sharp turn at one point narrows the tube; several points along the bend keep its width.
        const V3 t = i == 0 ? tangent
                            : (i + 1 == path.size() ? normalize (path[i] - path[i - 1]) : normalize (path[i + 1] - path[i - 1]));
        // Removing what lies along the new tangent carries the last side over without added twist;
        // a fresh choice for each ring could spin the surface.
        side = normalize (side - t * dot (side, t));
        const V3 up = cross (t, side);
        if (i > 0)
            along += length (path[i] - path[i - 1]);
        rings.push_back (part.vertexCount());
        for (int j = 0; j <= segments; ++j)
        {
            const float phi = 2.0f * pi * static_cast<float> (j) / static_cast<float> (segments);
            const V3 n = side * std::cos (phi) + up * std::sin (phi);
            part.vertex (path[i] + n * radius, n, { static_cast<float> (j) / static_cast<float> (segments), along * uvScale });
        }
    }
    for (std::size_t i = 0; i + 1 < rings.size(); ++i)
        for (std::uint32_t j = 0; j < static_cast<std::uint32_t> (segments); ++j)
            part.quad (rings[i] + j, rings[i + 1] + j, rings[i + 1] + j + 1, rings[i] + j + 1);

    // The caps repeat the end rings with one flat normal, so the rims stay sharp. All their
    // vertices share one texture coordinate, which gives a cap a single point of the image.
    for (const bool end : { false, true })
    {
        const std::size_t i = end ? path.size() - 1 : 0;
        const V3 n = end ? normalize (path[i] - path[i - 1]) : -normalize (path[1] - path[0]);
        const std::uint32_t centre = part.vertex (path[i], n, { 0.5f, 0.5f });
        const std::uint32_t ring = part.vertexCount();
        for (int j = 0; j <= segments; ++j)
        {
            const std::uint32_t source = rings[i] + static_cast<std::uint32_t> (j);
            part.vertex ({ part.positions[source * 3], part.positions[source * 3 + 1], part.positions[source * 3 + 2] }, n,
                         { 0.5f, 0.5f });
        }
        for (std::uint32_t j = 0; j < static_cast<std::uint32_t> (segments); ++j)
            if (end)
                part.triangle (centre, ring + j, ring + j + 1);
            else
                part.triangle (centre, ring + j + 1, ring + j);
    }
    return part;
}

Part sphere (float radius, int segments, int rings, float uvScale)
{
    std::vector<ProfilePoint> profile;
    for (int i = 0; i <= rings; ++i)
    {
        // Runs from the bottom pole to the top, as lathe needs for outward normals: four rings
        // give -90, -45, 0, 45 and 90 degrees. Fewer than two rings enclose nothing.
        const float theta = -pi * 0.5f + pi * static_cast<float> (i) / static_cast<float> (rings);
        profile.push_back ({ radius * std::cos (theta), radius * std::sin (theta) });
    }
    // The cosine of a rounded quarter turn is not exactly 0, so the poles are put on the axis.
    profile.front().r = 0.0f;
    profile.back().r = 0.0f;
    return lathe (profile, segments, uvScale);
}

Part panel (V3 corner, V3 a, V3 b, V2 uvRepeat)
{
    Part part;
    // Seen from the front, a runs right and b up from the lower-left corner; swapping them turns
    // the panel round. v falls along b because image rows run down.
    const V3 n = normalize (cross (a, b));
    const auto v0 = part.vertex (corner, n, { 0.0f, uvRepeat.y });
    const auto v1 = part.vertex (corner + a, n, { uvRepeat.x, uvRepeat.y });
    const auto v2 = part.vertex (corner + a + b, n, { uvRepeat.x, 0.0f });
    const auto v3 = part.vertex (corner + b, n, { 0.0f, 0.0f });
    part.quad (v0, v1, v2, v3);
    return part;
}

std::vector<V2> roundedRect (float width, float height, float radius, int arcSegments)
{
    const float r = std::clamp (radius, 0.0f, std::min (width, height) * 0.5f);
    const float hx = width * 0.5f - r, hy = height * 0.5f - r;
    std::vector<V2> outline;
    const V2 centres[4] = { { hx, -hy }, { hx, hy }, { -hx, hy }, { -hx, -hy } };
    for (int corner = 0; corner < 4; ++corner)
        for (int k = 0; k <= arcSegments; ++k)
        {
            // Corner 0 sweeps from -90 to 0 degrees at the lower right and each later corner
            // starts a quarter turn on, so the outline runs counter-clockwise, as extrude needs.
            // Four arc segments give 5 points a corner, 20 in all.
            const float phi = (static_cast<float> (corner) - 1.0f + static_cast<float> (k) / static_cast<float> (std::max (1, arcSegments))) * pi * 0.5f;
            outline.push_back ({ centres[corner].x + r * std::cos (phi), centres[corner].y + r * std::sin (phi) });
            // Without a radius each angle gives the same point, and repeats would add edges of
            // zero length.
            if (r <= 0.0f)
                break;
        }
    return outline;
}

// Cuts off one corner at a time whose triangle holds no other point. The outline must run
// counter-clockwise and not cross itself; the result indexes its points, so callers add their own
// vertex base.
std::vector<std::array<std::uint32_t, 3>> triangulate (const std::vector<V2>& outline)
{
    std::vector<std::array<std::uint32_t, 3>> triangles;
    std::vector<std::uint32_t> left (outline.size());
    for (std::uint32_t i = 0; i < left.size(); ++i)
        left[i] = i;

    // Twice the signed area, positive for a left turn at b: (0,0), (1,0), (0,1) gives 1.
    const auto crossAt = [&] (V2 a, V2 b, V2 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); };
    const auto inside = [&] (V2 p, V2 a, V2 b, V2 c)
    { return crossAt (a, b, p) >= 0.0f && crossAt (b, c, p) >= 0.0f && crossAt (c, a, p) >= 0.0f; };

    std::size_t guard = 0;
    while (left.size() > 3 && guard < outline.size() * outline.size())
    {
        ++guard;
        bool clipped = false;
        for (std::size_t i = 0; i < left.size(); ++i)
        {
            const auto ia = left[(i + left.size() - 1) % left.size()], ib = left[i], ic = left[(i + 1) % left.size()];
            const V2 a = outline[ia], b = outline[ib], c = outline[ic];
            // An inward or straight corner cannot be cut off.
            if (crossAt (a, b, c) <= 1e-12f)
                continue;
            // In the L (0,0) (2,0) (2,1) (1,1) (1,2) (0,2), the corner at (0,0) fails because
            // (1,1) lies on its cut, and border points count as inside. The next corner, (2,0),
            // passes and gives triangle 0, 1, 2.
            bool ear = true;
            for (const auto other : left)
                if (other != ia && other != ib && other != ic && inside (outline[other], a, b, c))
                {
                    ear = false;
                    break;
                }
            if (! ear)
                continue;
            triangles.push_back ({ ia, ib, ic });
            left.erase (left.begin() + static_cast<std::ptrdiff_t> (i));
            clipped = true;
            // The erase shifted the later entries, so the scan starts again from the front.
            break;
        }
        if (! clipped)
        {
            // Only collinear points remain: drop the middle one.
            left.erase (left.begin() + 1);
        }
    }
    // The last three corners form the final triangle; an outline of fewer than three points yields
    // none.
    if (left.size() == 3)
        triangles.push_back ({ left[0], left[1], left[2] });
    return triangles;
}
} // namespace roomgen
