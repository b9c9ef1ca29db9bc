/*
 * Finds which pixels a sphere can cover, so that work can be confined to that rectangle.
 * sphereRect turns the direction to the sphere into view space, finds the extremes of its
 * silhouette on the plane z = -1, and maps them through the projection to pixels. Cases with no
 * closed silhouette return the whole target or nothing before that. unite merges such rectangles.
 */
#include "lumivex/PlanetRect.h"

#include "lumivex/ViewSetup.h"

#include <algorithm>
#include <cmath>

namespace lumivex
{
PixelRect sphereRect (const View& view, std::int32_t w, std::int32_t h, Vec3 centre, float radius, std::int32_t margin) noexcept
{
    const PixelRect whole { 0, 0, w, h };
    const double dx = static_cast<double> (centre.x) - static_cast<double> (view.eye.x);
    const double dy = static_cast<double> (centre.y) - static_cast<double> (view.eye.y);
    const double dz = static_cast<double> (centre.z) - static_cast<double> (view.eye.z);
    const double d = std::sqrt (dx * dx + dy * dy + dz * dz);
    const double r = static_cast<double> (radius);
    // The negated form also sends a NaN distance to the whole target. Past this line r/d is below
    // 1/1.001, which keeps e below positive.
    if (! (d > r * 1.001))
        return whole;

    const ViewSetup setup = makeViewSetup (view, w, h);
    const auto m = [&] (int row, int column) { return static_cast<double> (setup.viewMatrix[static_cast<std::size_t> (column * 4 + row)]); };
    const auto p = [&] (int row, int column) { return static_cast<double> (setup.projection[static_cast<std::size_t> (column * 4 + row)]); };
    double ux = m (0, 0) * dx + m (0, 1) * dy + m (0, 2) * dz;
    double uy = m (1, 0) * dx + m (1, 1) * dy + m (1, 2) * dz;
    double uz = m (2, 0) * dx + m (2, 1) * dy + m (2, 2) * dz;
    const double length = std::sqrt (ux * ux + uy * uy + uz * uz);
    if (! (length > 0.0))
        return whole;
    ux /= length;
    uy /= length;
    uz /= length;
    // The sine of the cone's half angle, r/d, widened very slightly.
    const double s = std::sqrt (r * r / (d * d) + 1e-6);
    // The view looks along -z, so uz ≥ s puts the whole sphere behind the eye's plane.
    if (uz >= s)
        return {};
    if (uz >= -(s + 1e-6))
        return whole;

    // The silhouette cone cut by the plane z = -1 is a conic; its extremes bound the sphere.
    const double e = 1.0 - s * s;
    // Coefficients of the conic hh·x² + 2c·xy + k·y² + 2dd·x + 2b·y + g = 0. Straight ahead with r
    // = 3 and d = 5, s is about 0.6, hh = k = -0.64 and g = 0.36, so xa and xb come out as ±0.75,
    // the tangent of the half angle.
    const double hh = ux * ux - e, k = uy * uy - e, g = uz * uz - e;
    const double c = ux * uy, dd = -ux * uz, b = -uy * uz;
    // Equal to e·(uz² - s²), which is positive because uz is below -s here; the divisions below
    // rely on it.
    const double i = k * hh - c * c;
    const double f = b * c - dd * k;
    const double j = dd * c - b * hh;
    const double rootX = std::sqrt (std::max (0.0, f * f - (g * k - b * b) * i));
    const double rootY = std::sqrt (std::max (0.0, j * j - (g * hh - dd * dd) * i));
    const double xa = (f - rootX) / i, xb = (f + rootX) / i;
    const double ya = (j - rootY) / i, yb = (j + rootY) / i;
    if (! std::isfinite (xa + xb + ya + yb))
        return {};

    const double limit = 4.0 * (static_cast<double> (w) + static_cast<double> (h));
    const auto pixelX = [&] (double x) { return std::clamp (((x * p (0, 0) - p (0, 2)) * 0.5 + 0.5) * w, -limit, limit); };
    const auto pixelY = [&] (double y) { return std::clamp (((y * p (1, 1) - p (1, 2)) * 0.5 + 0.5) * h, -limit, limit); };
    // Rounds outward, then adds the margin: ends at 10.4 and 20.2 with margin 2 give 8 and 23. A
    // span wholly off the target collapses onto one edge and ends up empty.
    const auto span = [&] (double a, double z, double pixels, auto&& toPixel, std::int32_t& lo, std::int32_t& hi) {
        const double pa = toPixel (a), pz = toPixel (z);
        lo = static_cast<std::int32_t> (std::clamp (std::floor (std::min (pa, pz)) - margin, 0.0, pixels));
        hi = static_cast<std::int32_t> (std::clamp (std::ceil (std::max (pa, pz)) + margin, 0.0, pixels));
    };
    std::int32_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    span (xa, xb, static_cast<double> (w), pixelX, x0, x1);
    span (ya, yb, static_cast<double> (h), pixelY, y0, y1);
    if (x1 <= x0 || y1 <= y0)
        return {};
    return { x0, y0, x1 - x0, y1 - y0 };
}

PixelRect unite (const PixelRect& a, const PixelRect& b) noexcept
{
    // An empty rectangle sits at 0, 0 by default and would otherwise stretch the union to that
    // corner.
    if (! a.hasArea())
        return b;
    if (! b.hasArea())
        return a;
    const std::int32_t x0 = std::min (a.x, b.x), y0 = std::min (a.y, b.y);
    const std::int32_t x1 = std::max (a.x + a.width, b.x + b.width), y1 = std::max (a.y + a.height, b.y + b.height);
    return { x0, y0, x1 - x0, y1 - y0 };
}
} // namespace lumivex
