/*
 * Builds the camera matrices for one view and target size. lookAt and perspective each make one
 * matrix, and makeViewSetup multiplies them and inverts the product. The vector work runs in
 * doubles, and setElement narrows each result to float as it stores it by columns.
 */
#include "lumivex/ViewSetup.h"

#include "lumivex/MatrixMath.h"

#include <cmath>

namespace lumivex
{
namespace
{
struct Vec3d
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

Vec3d widen (Vec3 v) { return { v.x, v.y, v.z }; }
Vec3d cross (Vec3d a, Vec3d b) { return { a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x }; }
double dot (Vec3d a, Vec3d b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vec3d normalised (Vec3d v)
{
    const double length = std::sqrt (dot (v, v));
    // A zero vector comes back unchanged instead of becoming not-a-number.
    if (length == 0.0)
        return v;
    return { v.x / length, v.y / length, v.z / length };
}

void setElement (Matrix& m, int row, int column, double value)
{
    m[static_cast<std::size_t> (column * 4 + row)] = static_cast<float> (value);
}
} // namespace

Matrix lookAt (Vec3 eye, Vec3 dir, Vec3 up) noexcept
{
    const Vec3d e = widen (eye);
    const Vec3d f = normalised (widen (dir));
    // `up` need not be unit length or at right angles to `dir`, but must not be parallel to it, or
    // s and u become zero. As s and f are perpendicular unit vectors, u needs no normalising.
    const Vec3d s = normalised (cross (f, widen (up)));
    const Vec3d u = cross (s, f);

    Matrix m {};
    const Vec3d rows[3] { s, u, { -f.x, -f.y, -f.z } };
    for (int r = 0; r < 3; ++r)
    {
        setElement (m, r, 0, rows[r].x);
        setElement (m, r, 1, rows[r].y);
        setElement (m, r, 2, rows[r].z);
        // Moves the eye to the origin: with the eye at (0, 1.7, 0) looking along -z, the second
        // row ends in -1.7.
        setElement (m, r, 3, -dot (rows[r], e));
    }
    setElement (m, 3, 3, 1.0);
    return m;
}

// Needs a height above 0 and near different from far. With fov 1.2 on 1920 × 1080, t is about
// 0.684, the x scale 1.46 and the y scale 2.60.
Matrix perspective (const View& view, std::int32_t width, std::int32_t height) noexcept
{
    const double t = std::tan (static_cast<double> (view.fov) * 0.5);
    const double aspect = static_cast<double> (width) / static_cast<double> (height);
    const double n = view.near;
    const double f = view.far;

    Matrix m {};
    setElement (m, 0, 0, 1.0 / t);
    setElement (m, 1, 1, aspect / t);
    // With the -1 below, w is the distance ahead of the eye, and after dividing by it depth runs
    // from -1 at the near plane to 1 at the far plane.
    setElement (m, 2, 2, (f + n) / (n - f));
    setElement (m, 2, 3, 2.0 * f * n / (n - f));
    setElement (m, 3, 2, -1.0);
    return m;
}

ViewSetup makeViewSetup (const View& view, std::int32_t width, std::int32_t height) noexcept
{
    ViewSetup setup;
    setup.viewMatrix = lookAt (view.eye, view.dir, view.up);
    setup.projection = perspective (view, width, height);
    // The projection stands on the left because points meet the view matrix first.
    setup.viewProj = multiply (setup.projection, setup.viewMatrix);
    setup.invViewProj = inverse (setup.viewProj);
    setup.eye = view.eye;
    return setup;
}
} // namespace lumivex
