#include "tools/tonemap/ToneMapCurve.h"

#include <algorithm>
#include <cmath>

namespace verdell::tools::tonemap
{
namespace
{
using Matrix = std::array<double, 9>; // row-major 3 × 3

constexpr double pi = 3.14159265358979323846;

Rgb multiply (const Matrix& m, const Rgb& v)
{
    return { m[0] * v[0] + m[1] * v[1] + m[2] * v[2],
             m[3] * v[0] + m[4] * v[1] + m[5] * v[2],
             m[6] * v[0] + m[7] * v[1] + m[8] * v[2] };
}

Matrix inverse (const Matrix& m)
{
    const double c00 = m[4] * m[8] - m[5] * m[7];
    const double c01 = m[5] * m[6] - m[3] * m[8];
    const double c02 = m[3] * m[7] - m[4] * m[6];
    const double determinant = m[0] * c00 + m[1] * c01 + m[2] * c02;
    const double k = 1.0 / determinant;
    return { c00 * k, (m[2] * m[7] - m[1] * m[8]) * k, (m[1] * m[5] - m[2] * m[4]) * k,
             c01 * k, (m[0] * m[8] - m[2] * m[6]) * k, (m[2] * m[3] - m[0] * m[5]) * k,
             c02 * k, (m[1] * m[6] - m[0] * m[7]) * k, (m[0] * m[4] - m[1] * m[3]) * k };
}

Matrix fromColumns (const Rgb& a, const Rgb& b, const Rgb& c)
{
    return { a[0], b[0], c[0], a[1], b[1], c[1], a[2], b[2], c[2] };
}

// CIE XYZ (Y = 1) of a chromaticity.
Rgb xyzOf (double x, double y)
{
    return { x / y, 1.0, (1.0 - x - y) / y };
}

struct Chromaticity
{
    double x = 0.0;
    double y = 0.0;
};

// Rec.709 primaries and D65 white.
constexpr Chromaticity primaries[3] { { 0.64, 0.33 }, { 0.30, 0.60 }, { 0.15, 0.06 } };
constexpr Chromaticity white { 0.3127, 0.3290 };

// Rec.709 linear RGB to XYZ, built from the primaries so that RGB white is D65.
Matrix rec709ToXyz()
{
    const Matrix unscaled = fromColumns (xyzOf (primaries[0].x, primaries[0].y),
                                         xyzOf (primaries[1].x, primaries[1].y),
                                         xyzOf (primaries[2].x, primaries[2].y));
    const Rgb scale = multiply (inverse (unscaled), xyzOf (white.x, white.y));
    Matrix m = unscaled;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[static_cast<std::size_t> (r * 3 + c)] *= scale[static_cast<std::size_t> (c)];
    return m;
}

/* A matrix whose columns are the Rec.709 primaries moved toward white by `inset` (a
   fraction of their distance) and turned about white by `turnDegrees`, expressed in
   Rec.709 and scaled so that white stays white. Applied to a colour it desaturates it
   toward the inset primaries, so that very bright saturated light runs toward white
   instead of clipping in one channel. Its rows sum to 1, and so do its inverse's. */
Matrix insetMatrix (const Rgb& inset, const Rgb& turnDegrees)
{
    const Matrix fromXyz = inverse (rec709ToXyz());
    Rgb columns[3];
    for (std::size_t i = 0; i < 3; ++i)
    {
        const double angle = turnDegrees[i] * pi / 180.0;
        const double dx = primaries[i].x - white.x;
        const double dy = primaries[i].y - white.y;
        const double keep = 1.0 - inset[i];
        const double x = white.x + keep * (dx * std::cos (angle) - dy * std::sin (angle));
        const double y = white.y + keep * (dx * std::sin (angle) + dy * std::cos (angle));
        columns[i] = multiply (fromXyz, xyzOf (x, y));
    }
    const Matrix unscaled = fromColumns (columns[0], columns[1], columns[2]);
    const Rgb weights = multiply (inverse (unscaled), Rgb { 1.0, 1.0, 1.0 });
    Matrix m = unscaled;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[static_cast<std::size_t> (r * 3 + c)] *= weights[static_cast<std::size_t> (c)];
    return m;
}

struct Transform
{
    Matrix inset = insetMatrix ({ 0.18, 0.12, 0.14 }, { 2.0, -1.5, -1.0 });
    Matrix outset = inverse (insetMatrix ({ 0.10, 0.08, 0.10 }, { 0.0, 0.0, 0.0 }));
};

const Transform& transform()
{
    static const Transform shared;
    return shared;
}

// The S-curve works on a log2 window of the light, in stops around middle grey.
constexpr double curveLowStops = -10.0;
constexpr double curveHighStops = 6.5;
constexpr double curvePivot = -curveLowStops / (curveHighStops - curveLowStops); // where grey sits
constexpr double curvePivotValue = 0.42; // the display value grey aims at, before the look
constexpr double curveSlope = 2.3;       // contrast at grey
constexpr double curveToe = 2.0;         // higher: a harder toe
constexpr double curveShoulder = 1.6;    // higher: a harder shoulder

// An algebraic sigmoid: slope 1 at 0, approaching 1 for large u.
double approach (double u, double hardness)
{
    return u / std::pow (1.0 + std::pow (u, hardness), 1.0 / hardness);
}

double unnormalisedCurve (double x)
{
    const double t = x - curvePivot;
    if (t >= 0.0)
        return curvePivotValue + (1.0 - curvePivotValue) * approach (curveSlope * t / (1.0 - curvePivotValue), curveShoulder);
    return curvePivotValue - curvePivotValue * approach (curveSlope * -t / curvePivotValue, curveToe);
}

// The curve stretched so that the window's ends reach 0 and 1 exactly.
double curve (double x)
{
    static const double bottom = unnormalisedCurve (0.0);
    static const double top = unnormalisedCurve (1.0);
    return (unnormalisedCurve (x) - bottom) / (top - bottom);
}

// The medium-high-contrast look: a little more contrast about a display pivot, and a
// little more saturation.
constexpr double lookPivot = 0.46;
constexpr double lookContrast = 1.12;
constexpr double lookSaturation = 1.15;

double lookContrastOf (double y)
{
    if (y < lookPivot)
        return lookPivot * std::pow (y / lookPivot, lookContrast);
    return 1.0 - (1.0 - lookPivot) * std::pow ((1.0 - y) / (1.0 - lookPivot), lookContrast);
}

// The curve's output counts as a display value of this power.
constexpr double displayPower = 2.2;

double srgbEncode (double v)
{
    return v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow (v, 1.0 / 2.4) - 0.055;
}
} // namespace

Rgb linearFromEncoded (const Rgb& encoded)
{
    Rgb linear {};
    for (std::size_t i = 0; i < 3; ++i)
        linear[i] = 0.18 * std::exp2 (encodingLow + encoded[i] * (encodingHigh - encodingLow));
    return linear;
}

Rgb displayFromLinear (const Rgb& linear)
{
    const Transform& t = transform();
    Rgb v = multiply (t.inset, linear);

    for (double& c : v)
    {
        const double stops = std::log2 (std::max (c, 1e-10) / 0.18);
        const double x = std::clamp ((stops - curveLowStops) / (curveHighStops - curveLowStops), 0.0, 1.0);
        c = lookContrastOf (curve (x));
    }

    const double luma = 0.2126 * v[0] + 0.7152 * v[1] + 0.0722 * v[2];
    for (double& c : v)
        c = std::clamp (luma + lookSaturation * (c - luma), 0.0, 1.0);

    for (double& c : v)
        c = std::pow (c, displayPower);
    v = multiply (t.outset, v);
    for (double& c : v)
        c = srgbEncode (std::clamp (c, 0.0, 1.0));
    return v;
}

std::array<std::uint16_t, 3> tableEntry (int r, int g, int b)
{
    const Rgb encoded { r / 63.0, g / 63.0, b / 63.0 };
    const Rgb display = displayFromLinear (linearFromEncoded (encoded));
    std::array<std::uint16_t, 3> entry {};
    for (std::size_t i = 0; i < 3; ++i)
        entry[i] = static_cast<std::uint16_t> (std::lround (std::clamp (display[i], 0.0, 1.0) * 65535.0));
    return entry;
}

ImagePlace imagePlace (int r, int g, int b)
{
    constexpr int tilesPerRow = imageSide / tableSide;
    return { tableSide * (b % tilesPerRow) + r, imageSide - 1 - tableSide * (b / tilesPerRow) - g };
}

PngImage bakeTable()
{
    PngImage image;
    image.width = imageSide;
    image.height = imageSide;
    image.channels = 3;
    image.pixels16.assign (static_cast<std::size_t> (imageSide) * imageSide * 3, 0);
    for (int b = 0; b < tableSide; ++b)
        for (int g = 0; g < tableSide; ++g)
            for (int r = 0; r < tableSide; ++r)
            {
                const ImagePlace place = imagePlace (r, g, b);
                const auto entry = tableEntry (r, g, b);
                const std::size_t at = (static_cast<std::size_t> (place.rowFromTop) * imageSide + static_cast<std::size_t> (place.column)) * 3;
                std::copy (entry.begin(), entry.end(), image.pixels16.begin() + static_cast<std::ptrdiff_t> (at));
            }
    return image;
}
} // namespace verdell::tools::tonemap
