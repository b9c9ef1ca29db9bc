// Camera frames, camera blends and picking for the tank view. Plain vector arithmetic on
// the scene's own records, so it is tested against crafted scenes without a view.

#include "verdell/view/TankCamera.h"

#include "verdell/view/Fades.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace verdell::view
{
using lumivex::Vec3;

namespace
{
Vec3 operator+ (Vec3 a, Vec3 b) noexcept { return { a.x + b.x, a.y + b.y, a.z + b.z }; }
Vec3 operator- (Vec3 a, Vec3 b) noexcept { return { a.x - b.x, a.y - b.y, a.z - b.z }; }
Vec3 operator* (Vec3 a, float s) noexcept { return { a.x * s, a.y * s, a.z * s }; }
float dot (Vec3 a, Vec3 b) noexcept { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 cross (Vec3 a, Vec3 b) noexcept { return { a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x }; }
Vec3 normalise (Vec3 a) noexcept
{
    // A zero vector, or one with a NaN in it, comes back as zero instead of being divided by its
    // length.
    const float length = std::sqrt (dot (a, a));
    return length > 0.0f ? a * (1.0f / length) : Vec3 {};
}
float lerp (float a, float b, float w) noexcept { return a + (b - a) * w; }

struct Quaternion
{
    float w = 1.0f, x = 0.0f, y = 0.0f, z = 0.0f;
};

// The rotation whose columns are right, up and the backward direction of a view.
Quaternion lookRotation (Vec3 dir, Vec3 up) noexcept
{
    // up need not be perpendicular to dir: r is taken from both, and u is rebuilt from r and f. A
    // dir of (0, 0, −1) with up (0, 1, 0) gives the identity.
    const Vec3 f = normalise (dir);
    const Vec3 r = normalise (cross (f, up));
    const Vec3 u = cross (r, f);
    const Vec3 b = f * -1.0f;
    const float m00 = r.x, m10 = r.y, m20 = r.z, m01 = u.x, m11 = u.y, m21 = u.z, m02 = b.x, m12 = b.y, m22 = b.z;
    Quaternion q;
    // Each branch divides by s, four times the component it solves directly, and the tests pick a
    // component well away from zero. Using the trace branch throughout would divide by nearly 0
    // for half turns, where w is 0.
    if (const float trace = m00 + m11 + m22; trace > 0.0f)
    {
        const float s = std::sqrt (trace + 1.0f) * 2.0f;
        q = { s * 0.25f, (m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s };
    }
    else if (m00 > m11 && m00 > m22)
    {
        const float s = std::sqrt (1.0f + m00 - m11 - m22) * 2.0f;
        q = { (m21 - m12) / s, s * 0.25f, (m01 + m10) / s, (m02 + m20) / s };
    }
    else if (m11 > m22)
    {
        const float s = std::sqrt (1.0f + m11 - m00 - m22) * 2.0f;
        q = { (m02 - m20) / s, (m01 + m10) / s, s * 0.25f, (m12 + m21) / s };
    }
    else
    {
        const float s = std::sqrt (1.0f + m22 - m00 - m11) * 2.0f;
        q = { (m10 - m01) / s, (m02 + m20) / s, (m12 + m21) / s, s * 0.25f };
    }
    return q;
}

Vec3 rotate (const Quaternion& q, Vec3 v) noexcept
{
    const Vec3 axis { q.x, q.y, q.z };
    // This short form of the quaternion product holds for unit quaternions only; blendPose
    // normalises before it calls.
    const Vec3 t = cross (axis, v) * 2.0f;
    return v + t * q.w + cross (axis, t);
}

// The slab test of a ray against an axis-aligned box.
bool rayHitsBox (const Ray& ray, Vec3 lo, Vec3 hi) noexcept
{
    // near starts at 0, so a box behind the origin misses and an origin inside the box hits.
    float near = 0.0f, far = std::numeric_limits<float>::max();
    const float o[3] { ray.origin.x, ray.origin.y, ray.origin.z };
    const float d[3] { ray.dir.x, ray.dir.y, ray.dir.z };
    const float l[3] { lo.x, lo.y, lo.z };
    const float h[3] { hi.x, hi.y, hi.z };
    for (int i = 0; i < 3; ++i)
    {
        // A ray parallel to this pair of faces would divide by 0, and give NaN with its origin on
        // a face, so its position decides instead.
        if (d[i] == 0.0f)
        {
            if (o[i] < l[i] || o[i] > h[i])
                return false;
            continue;
        }
        float t0 = (l[i] - o[i]) / d[i], t1 = (h[i] - o[i]) / d[i];
        if (t0 > t1)
            std::swap (t0, t1);
        near = std::max (near, t0);
        far = std::min (far, t1);
        if (near > far)
            return false;
    }
    return true;
}

Vec3 vertex (const lumivex::Scene::Primitive& p, std::uint32_t i) noexcept
{
    // No range check here: pickDraw compares i with the vertex count first.
    return { p.positions[3 * i], p.positions[3 * i + 1], p.positions[3 * i + 2] };
}
} // namespace

CameraFrame CameraFrame::of (const lumivex::View& view, float width, float height) noexcept
{
    const float aspect = height < 1.0f ? 2.0f : width / height;
    CameraFrame f;
    f.position = view.eye;
    f.forward = normalise (view.dir);
    f.right = normalise (cross (f.forward, view.up));
    f.up = cross (f.right, f.forward);
    // fov is the horizontal angle, and the vertical one follows from the aspect: 90 degrees at
    // 1600 × 800 gives tanX = 1 and tanY = 0.5.
    f.tanX = std::tan (view.fov * 0.5f);
    f.tanY = f.tanX / std::max (aspect, 0.001f);
    return f;
}

Ray pickRay (const CameraFrame& f, float x, float y, float width, float height) noexcept
{
    // Maps the view to −1..1 on both axes, with y turned to point up, so the centre gives (0, 0)
    // and a ray straight ahead. width and height must not be 0.
    const float sx = (x / width) * 2.0f - 1.0f, sy = 1.0f - (y / height) * 2.0f;
    return { f.position, normalise (f.forward + f.right * (sx * f.tanX) + f.up * (sy * f.tanY)) };
}

bool projectPoint (const CameraFrame& f, Vec3 point, float width, float height, float& x, float& y) noexcept
{
    const Vec3 d = point - f.position;
    const float depth = dot (d, f.forward);
    // Points behind the camera or almost level with it are refused, leaving x and y as they were.
    // Points outside the view still project, to coordinates beyond its edges.
    if (! (depth > 1.0e-5f))
        return false;
    // The reverse of pickRay: with tanX = 1 and width 1600, a point 2 ahead and 1 to the right
    // lands at (0.25 + 0.5) · 1600 = 1200.
    x = (dot (d, f.right) * 0.5f / (f.tanX * depth) + 0.5f) * width;
    y = (0.5f - dot (d, f.up) * 0.5f / (f.tanY * depth)) * height;
    return true;
}

lumivex::View blendPose (const lumivex::View& a, const lumivex::View& b, double x) noexcept
{
    if (! (x > 0.0))
        return a;
    if (x >= 1.0)
        return b;
    const float w = (float) smoothstep (x);
    const Quaternion qa = lookRotation (a.dir, a.up);
    Quaternion qb = lookRotation (b.dir, b.up);
    float cosine = qa.w * qb.w + qa.x * qb.x + qa.y * qb.y + qa.z * qb.z;
    if (cosine < 0.0f)
    {
        // The same rotation the short way round.
        qb = { -qb.w, -qb.x, -qb.y, -qb.z };
        cosine = -cosine;
    }
    float ka = 1.0f - w, kb = w;
    // Quaternions measure half the turn: for orientations 90 degrees apart the angle is 45, and
    // halfway both weights are sin 22.5° / sin 45° ≈ 0.541. Nearly equal orientations have a sine
    // close to 0, so they keep the linear weights and rely on the normalising below.
    if (cosine < 0.9995f)
    {
        const float angle = std::acos (cosine), sine = std::sin (angle);
        ka = std::sin ((1.0f - w) * angle) / sine;
        kb = std::sin (w * angle) / sine;
    }
    Quaternion q { ka * qa.w + kb * qb.w, ka * qa.x + kb * qb.x, ka * qa.y + kb * qb.y, ka * qa.z + kb * qb.z };
    const float length = std::sqrt (q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
    if (length > 0.0f)
        q = { q.w / length, q.x / length, q.y / length, q.z / length };

    lumivex::View v;
    v.eye = { lerp (a.eye.x, b.eye.x, w), lerp (a.eye.y, b.eye.y, w), lerp (a.eye.z, b.eye.z, w) };
    v.dir = rotate (q, { 0.0f, 0.0f, -1.0f });
    v.up = rotate (q, { 0.0f, 1.0f, 0.0f });
    v.fov = lerp (a.fov, b.fov, w);
    // The near and far distances are not blended: they are b's as soon as x passes 0.
    v.near = b.near;
    v.far = b.far;
    return v;
}

// Returns the distance in units of ray.dir's length, or −1 for a miss. u and v are the hit's
// weights on b and c, and a triangle can be hit from either side. From (0.25, 0.25, 2) along (0,
// 0, −1), the triangle (0, 0, 0), (1, 0, 0), (0, 1, 0) gives u = v = 0.25 and t = 2.
float rayHitsTriangle (const Ray& ray, Vec3 a, Vec3 b, Vec3 c) noexcept
{
    const Vec3 e1 = b - a, e2 = c - a;
    const Vec3 p = cross (ray.dir, e2);
    const float det = dot (e1, p);
    if (std::abs (det) < 1.0e-14f)
        return -1.0f;
    const float inv = 1.0f / det;
    const Vec3 s = ray.origin - a;
    const float u = dot (s, p) * inv;
    if (! (u >= 0.0f && u <= 1.0f))
        return -1.0f;
    const Vec3 q = cross (s, e1);
    const float v = dot (ray.dir, q) * inv;
    if (! (v >= 0.0f) || u + v > 1.0f)
        return -1.0f;
    const float t = dot (e2, q) * inv;
    return t > 0.0f ? t : -1.0f;
}

// Returns the index of the draw with the nearest triangle hit, or −1 when nothing is hit. An empty
// use admits every draw, and an empty matrixOf falls back to the draw's own matrix. On an exact
// tie the earlier draw wins.
int pickDraw (const lumivex::Scene& scene, const Ray& ray, const std::function<bool (int)>& use,
              const std::function<lumivex::Matrix (int)>& matrixOf)
{
    int nearest = -1;
    float best = std::numeric_limits<float>::max();
    for (int d = 0; d < (int) scene.draws.size(); ++d)
    {
        if (use && ! use (d))
            continue;
        const auto& draw = scene.draws[(size_t) d];
        lumivex::Matrix inverse {};
        if (! invert (matrixOf ? matrixOf (d) : draw.matrix, inverse))
            continue;
        // The direction is not normalised in the draw's space, so that distances along the
        // ray stay world distances and compare across draws.
        const Ray local { transformPoint (inverse, ray.origin), transformVector (inverse, ray.dir) };
        if (draw.mesh < 0 || draw.mesh >= (int) scene.meshes.size())
            continue;
        for (const auto index : scene.meshes[(size_t) draw.mesh])
        {
            if (index < 0 || index >= (int) scene.primitives.size())
                continue;
            const auto& primitive = scene.primitives[(size_t) index];
            // The box test spares the triangle loop; min and max must enclose the primitive's
            // positions, or hits are lost.
            if (! rayHitsBox (local, primitive.min, primitive.max))
                continue;
            const auto vertices = (std::uint32_t) (primitive.positions.size() / 3);
            for (size_t i = 0; i + 2 < primitive.indices.size(); i += 3)
            {
                const auto i0 = primitive.indices[i], i1 = primitive.indices[i + 1], i2 = primitive.indices[i + 2];
                if (i0 >= vertices || i1 >= vertices || i2 >= vertices)
                    continue;
                const float t = rayHitsTriangle (local, vertex (primitive, i0), vertex (primitive, i1), vertex (primitive, i2));
                if (t > 0.0f && t < best)
                {
                    best = t;
                    nearest = d;
                }
            }
        }
    }
    return nearest;
}

float knobSign (Vec3 eye, Vec3 pivot, Vec3 axis) noexcept
{
    // −1 when the eye is on the side the axis points to, 1 on the other side and in the pivot's
    // plane.
    return dot (eye - pivot, axis) > 0.0f ? -1.0f : 1.0f;
}

std::vector<Vec3> outlineCircle (Vec3 centre, Vec3 axisIn, float radius)
{
    const Vec3 axis = normalise (axisIn);
    const Vec3 p = std::abs (axis.y) >= 0.9f ? cross (axis, { 1.0f, 0.0f, 0.0f }) : normalise (cross (axis, { 0.0f, 1.0f, 0.0f }));
    const Vec3 q = cross (axis, p);
    std::vector<Vec3> points;
    points.reserve (48);
    for (int i = 0; i < 48; ++i)
    {
        // Steps of 7.5 degrees; the first point is not repeated at the end.
        const float theta = (float) i * 2.0f * 3.14159265358979f / 48.0f;
        points.push_back (centre + (p * std::cos (theta) + q * std::sin (theta)) * radius);
    }
    return points;
}

Vec3 transformVector (const lumivex::Matrix& m, Vec3 v) noexcept
{
    // The matrix is stored column by column. Its translation in m[12] to m[14] is left out because
    // a direction has no position, and the length is not normalised, which pickDraw relies on.
    return { m[0] * v.x + m[4] * v.y + m[8] * v.z,
             m[1] * v.x + m[5] * v.y + m[9] * v.z,
             m[2] * v.x + m[6] * v.y + m[10] * v.z };
}

bool invert (const lumivex::Matrix& m, lumivex::Matrix& out) noexcept
{
    // Laplace expansion by the 2 × 2 minors of the first two and the last two columns.
    const auto a = [&m] (int row, int col) { return (double) m[(size_t) (col * 4 + row)]; };
    // s0 to s5 are minors of rows 0 and 1, c0 to c5 of rows 2 and 3; each product in det pairs two
    // that together cover all four columns.
    const double s0 = a (0, 0) * a (1, 1) - a (1, 0) * a (0, 1);
    const double s1 = a (0, 0) * a (1, 2) - a (1, 0) * a (0, 2);
    const double s2 = a (0, 0) * a (1, 3) - a (1, 0) * a (0, 3);
    const double s3 = a (0, 1) * a (1, 2) - a (1, 1) * a (0, 2);
    const double s4 = a (0, 1) * a (1, 3) - a (1, 1) * a (0, 3);
    const double s5 = a (0, 2) * a (1, 3) - a (1, 2) * a (0, 3);
    const double c5 = a (2, 2) * a (3, 3) - a (3, 2) * a (2, 3);
    const double c4 = a (2, 1) * a (3, 3) - a (3, 1) * a (2, 3);
    const double c3 = a (2, 1) * a (3, 2) - a (3, 1) * a (2, 2);
    const double c2 = a (2, 0) * a (3, 3) - a (3, 0) * a (2, 3);
    const double c1 = a (2, 0) * a (3, 2) - a (3, 0) * a (2, 2);
    const double c0 = a (2, 0) * a (3, 1) - a (3, 0) * a (2, 1);
    const double det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    // NaN is refused too, and out stays untouched. An even scale of 1e-6 in an affine matrix gives
    // a det of 1e-18 and passes; 1e-7 gives 1e-21 and fails.
    if (! (std::abs (det) >= 1.0e-20))
        return false;
    const double k = 1.0 / det;
    const double r[4][4] = {
        { a (1, 1) * c5 - a (1, 2) * c4 + a (1, 3) * c3, -a (0, 1) * c5 + a (0, 2) * c4 - a (0, 3) * c3,
          a (3, 1) * s5 - a (3, 2) * s4 + a (3, 3) * s3, -a (2, 1) * s5 + a (2, 2) * s4 - a (2, 3) * s3 },
        { -a (1, 0) * c5 + a (1, 2) * c2 - a (1, 3) * c1, a (0, 0) * c5 - a (0, 2) * c2 + a (0, 3) * c1,
          -a (3, 0) * s5 + a (3, 2) * s2 - a (3, 3) * s1, a (2, 0) * s5 - a (2, 2) * s2 + a (2, 3) * s1 },
        { a (1, 0) * c4 - a (1, 1) * c2 + a (1, 3) * c0, -a (0, 0) * c4 + a (0, 1) * c2 - a (0, 3) * c0,
          a (3, 0) * s4 - a (3, 1) * s2 + a (3, 3) * s0, -a (2, 0) * s4 + a (2, 1) * s2 - a (2, 3) * s0 },
        { -a (1, 0) * c3 + a (1, 1) * c1 - a (1, 2) * c0, a (0, 0) * c3 - a (0, 1) * c1 + a (0, 2) * c0,
          -a (3, 0) * s3 + a (3, 1) * s1 - a (3, 2) * s0, a (2, 0) * s3 - a (2, 1) * s1 + a (2, 2) * s0 },
    };
    // r is complete before out is written, so out may be the same matrix as m.
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            out[(size_t) (col * 4 + row)] = (float) (r[row][col] * k);
    return true;
}
} // namespace verdell::view
