// Draws the product icon: a 1024-pixel square PNG whose artwork (a rounded tile with a
// ring, a coiled spring across it and a warm centre) spans the middle 824 pixels, the rest
// transparent. Every shape is a signed distance evaluated per pixel, so the same build
// always writes the same bytes.
//
//     verdell_product_icon OUTPUT.png

#include "tools/png/PngWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
constexpr int size = 1024;
// Leaves (1024 - 824) / 2 = 100 pixels of margin on each side.
constexpr double artwork = 824.0;
constexpr double centre = size / 2.0;
constexpr double pi = 3.14159265358979323846;

struct Colour
{
    double r, g, b, a;
};

// Alpha is the top byte: 0x40ffffff gives white with alpha 64 / 255, about 0.25.
Colour hex (unsigned argb)
{
    return { ((argb >> 16) & 0xff) / 255.0, ((argb >> 8) & 0xff) / 255.0, (argb & 0xff) / 255.0,
             ((argb >> 24) & 0xff) / 255.0 };
}

// Straight-alpha "over".
Colour over (const Colour& top, double coverage, const Colour& under)
{
    const double a = top.a * std::clamp (coverage, 0.0, 1.0);
    // Coverage scales the top alpha only. An opaque colour at coverage 0.5 over nothing gives
    // alpha 0.5 with its red, green and blue unchanged, since the mix divides by the resulting
    // alpha; that is why zero is handled first.
    const double outA = a + under.a * (1.0 - a);
    if (outA <= 0.0)
        return { 0, 0, 0, 0 };
    const auto mix = [&] (double t, double u) { return (t * a + u * under.a * (1.0 - a)) / outA; };
    return { mix (top.r, under.r), mix (top.g, under.g), mix (top.b, under.b), outA };
}

// Turns a signed distance in pixels, negative inside, into a one-pixel soft edge: -0.5 gives 1, 0
// gives 0.5 and 0.5 gives 0.
double coverageOf (double distance)
{
    return std::clamp (0.5 - distance, 0.0, 1.0);
}

double roundedSquare (double x, double y, double half, double radius)
{
    // Measures from the centre of the corner arc. With half 412 and radius 186, the point (412, 0)
    // gives qx = 186 and qy = -226, so the result is 186 + 0 - 186 = 0, right on the edge; the
    // tile's centre gives -412.
    const double qx = std::abs (x) - half + radius, qy = std::abs (y) - half + radius;
    const double outside = std::hypot (std::max (qx, 0.0), std::max (qy, 0.0));
    return outside + std::min (std::max (qx, qy), 0.0) - radius;
}

double segmentDistance (double px, double py, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax, dy = by - ay;
    // Clamping keeps the nearest point between the two ends, which also rounds the ends of a
    // stroke. The ends must differ, or this divides by zero.
    const double t = std::clamp (((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot (px - ax - t * dx, py - ay - t * dy);
}

struct Point
{
    double x, y;
};

// A spring seen from the side: a helix flattened into a tilted coil, front and back halves.
std::vector<Point> coil (bool front)
{
    std::vector<Point> points;
    const double left = -300.0, right = 300.0, turns = 7.0, radius = 92.0, lean = 26.0;
    // Seven turns over 1400 steps make 200 steps a turn, short enough for straight segments to
    // pass as a curve.
    for (int i = 0; i <= 1400; ++i)
    {
        const double t = i / 1400.0;
        const double angle = t * turns * 2.0 * pi;
        const bool isFront = std::cos (angle) < 0.0;
        if (isFront != front)
        {
            // A NAN point marks the other half's stretch, so that separate arcs are not joined by
            // a straight line across the gap.
            points.push_back ({ NAN, NAN });
            continue;
        }
        points.push_back ({ left + (right - left) * t + lean * std::cos (angle), radius * std::sin (angle) });
    }
    return points;
}

double polylineDistance (const std::vector<Point>& points, double x, double y)
{
    double best = 1e9;
    for (size_t i = 1; i < points.size(); ++i)
    {
        const auto& a = points[i - 1];
        const auto& b = points[i];
        // Both coordinates are set to NAN together, so testing x is enough. Without a usable
        // segment the result stays 1e9, which gives no coverage.
        if (std::isnan (a.x) || std::isnan (b.x))
            continue;
        best = std::min (best, segmentDistance (x, y, a.x, a.y, b.x, b.y));
    }
    return best;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }

    const Colour tileTop = hex (0xff241a44), tileBottom = hex (0xff0b0b11);
    const Colour ring = hex (0xff9778ff), springFront = hex (0xffdedde8), springBack = hex (0xff6f5ab8);
    const Colour warm = hex (0xffff8a3d), rim = hex (0x40ffffff);
    const auto front = coil (true), back = coil (false);

    verdell::tools::PngImage image;
    image.width = image.height = size;
    image.channels = 4;
    image.pixels8.resize ((size_t) size * size * 4);

    const double half = artwork / 2.0;
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px)
        {
            // Samples at pixel centres, so the range is symmetric: -511.5 to 511.5. y grows
            // downwards, as the image rows do.
            const double x = px + 0.5 - centre, y = py + 0.5 - centre;
            Colour c { 0, 0, 0, 0 };

            const double tile = roundedSquare (x, y, half, 186.0);
            // From a distance of 0.5 outwards the tile has no coverage, so pixels further out stay
            // transparent and skip the drawing.
            if (tile < 1.0)
            {
                const double t = std::clamp ((y + half) / artwork, 0.0, 1.0);
                const Colour fill { tileTop.r + (tileBottom.r - tileTop.r) * t, tileTop.g + (tileBottom.g - tileTop.g) * t,
                                    tileTop.b + (tileBottom.b - tileTop.b) * t, 1.0 };
                c = over (fill, coverageOf (tile), c);
                c = over (rim, coverageOf (std::abs (tile + 6.0) - 2.0), c);

                const double r = std::hypot (x, y);
                c = over (ring, coverageOf (std::abs (r - 300.0) - 9.0), c);
                // Skips the costly walk over the segments where the spring cannot reach: with
                // stroke widths it extends at most 92 + 13 = 105 vertically and 300 + 26 + 9 = 335
                // sideways.
                if (std::abs (y) < 130.0 && std::abs (x) < 340.0)
                {
                    // Order decides what hides what: the back half covers the ring, the front half
                    // covers the back, and the centre disc drawn afterwards covers both.
                    c = over (springBack, coverageOf (polylineDistance (back, x, y) - 9.0), c);
                    c = over (springFront, coverageOf (polylineDistance (front, x, y) - 13.0), c);
                }
                c = over (warm, coverageOf (r - 44.0), c);
            }

            auto* out = &image.pixels8[((size_t) py * size + (size_t) px) * 4];
            out[0] = (std::uint8_t) std::lround (c.r * 255.0);
            out[1] = (std::uint8_t) std::lround (c.g * 255.0);
            out[2] = (std::uint8_t) std::lround (c.b * 255.0);
            out[3] = (std::uint8_t) std::lround (c.a * 255.0);
        }

    std::string error;
    if (! verdell::tools::writePng (image, argv[1], error))
    {
        std::fprintf (stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}
