/*
 * Builds the matrices that shadow maps and captures are drawn with, and picks the lamps that get a
 * map. The functions keep no state, so results depend on the arguments alone. A sun's view goes
 * through sunView, which normalises the direction, chooses an up vector and pairs a look-at with
 * an orthographic box. Lamps are ranked by shadowedLamps, and lampUsesCube tells which need six
 * faces instead of one.
 */
#include "lumivex/LightViews.h"

#include "lumivex/MatrixMath.h"
#include "lumivex/Palette.h"
#include "lumivex/ViewSetup.h"

#include <algorithm>
#include <cmath>

namespace lumivex
{
namespace
{
constexpr float lampMapPower = 150.0f; // weaker lamps cast no shadow
constexpr std::size_t mostLampMaps = 48;
constexpr float sunReach = 60.0f;
} // namespace

Matrix orthographic (float half, float near, float far) noexcept
{
    Matrix m {};
    m[0] = 1.0f / half;
    m[5] = 1.0f / half;
    // With near 0.1 and far 4 these two terms are about -0.513 and -1.051, so z = -0.1 lands on -1
    // and z = -4 on 1.
    m[10] = -2.0f / (far - near);
    m[14] = -(far + near) / (far - near);
    m[15] = 1.0f;
    return m;
}

Matrix squarePerspective (float fov, float near, float far) noexcept
{
    const float f = 1.0f / std::tan (fov * 0.5f);
    Matrix m {};
    m[0] = f;
    m[5] = f;
    m[10] = (far + near) / (near - far);
    // Makes w the distance in front of the eye; m[15] must stay 0 for that.
    m[11] = -1.0f;
    m[14] = 2.0f * far * near / (near - far);
    return m;
}

Matrix shadowBias() noexcept
{
    Matrix m = scaling ({ 0.5f, 0.5f, 0.5f });
    m[12] = m[13] = m[14] = 0.5f;
    return m;
}

Vec3 lightUp (Vec3 d) noexcept
{
    // Expects a unit vector. Within about 18° of vertical, y would be nearly parallel to the view
    // and the look-at basis would collapse.
    return std::abs (d.y) > 0.95f ? Vec3 { 1.0f, 0.0f, 0.0f } : Vec3 { 0.0f, 1.0f, 0.0f };
}

Vec3 unitOr (Vec3 v, Vec3 fallback) noexcept
{
    const float length = std::sqrt (v.x * v.x + v.y * v.y + v.z * v.z);
    // The negated test also catches NaN; isfinite catches squares that overflowed.
    if (! (length > 0.0f) || ! std::isfinite (length))
        return fallback;
    return { v.x / length, v.y / length, v.z / length };
}

Matrix cubeFaceView (Vec3 eye, std::int32_t face) noexcept
{
    static constexpr std::array<std::array<Vec3, 2>, 6> faces { {
        { { { 1, 0, 0 }, { 0, -1, 0 } } },
        { { { -1, 0, 0 }, { 0, -1, 0 } } },
        { { { 0, 1, 0 }, { 0, 0, 1 } } },
        { { { 0, -1, 0 }, { 0, 0, -1 } } },
        { { { 0, 0, 1 }, { 0, -1, 0 } } },
        { { { 0, 0, -1 }, { 0, -1, 0 } } },
    } };
    const auto& f = faces[static_cast<std::size_t> (std::clamp (face, 0, 5))];
    return lookAt (eye, f[0], f[1]);
}

SunView sunView (Vec3 lo, Vec3 hi, Vec3 direction) noexcept
{
    Vec3 c { 0.5f * (lo.x + hi.x), 0.5f * (lo.y + hi.y), 0.5f * (lo.z + hi.z) };
    // Half the box's diagonal, so the view covers the box from any sun direction: a 6 × 4 × 12 m
    // box gives 7, an eye 14 m back and contents 7 to 21 m away.
    float v = std::sqrt ((hi.x - c.x) * (hi.x - c.x) + (hi.y - c.y) * (hi.y - c.y) + (hi.z - c.z) * (hi.z - c.z));
    // The empty scene's box (lo above hi) is a billion metres across: its reach is held
    // at 60 m like any other, around the origin when the centre is not finite.
    if (! std::isfinite (c.x) || ! std::isfinite (c.y) || ! std::isfinite (c.z) || hi.x < lo.x)
        c = {};
    // Clamp would let NaN through, hence the finite test first.
    v = std::isfinite (v) ? std::clamp (v, 0.01f, sunReach) : sunReach;
    const Vec3 d = unitOr (direction);
    SunView out;
    out.half = v;
    out.view = lookAt ({ c.x - 2 * v * d.x, c.y - 2 * v * d.y, c.z - 2 * v * d.z }, d, lightUp (d));
    out.projection = orthographic (v, 0.1f, 4 * v);
    return out;
}

bool lampUsesCube (const Scene::Lamp& lamp) noexcept
{
    return lamp.kind == 0 || (lamp.kind == 1 && lamp.spotAngle > 150.0f);
}

std::vector<std::int32_t> shadowedLamps (const Scene& scene, std::int32_t palette)
{
    struct Candidate
    {
        float strength;
        std::int32_t index;
    };
    std::vector<Candidate> candidates;
    for (std::size_t i = 0; i < scene.lamps.size(); ++i)
    {
        const Scene::Lamp& lamp = scene.lamps[i];
        // Only point lamps and spots have maps; a sun in the lamp list has no pass.
        if (lamp.kind != 0 && lamp.kind != 1)
            continue;
        // Power after the palette's tint decides, so the list can change with the palette.
        const float strength = tintLamp (palette, lamp.lampSwitch, lamp.color, lamp.power).power;
        if (strength >= lampMapPower)
            candidates.push_back ({ strength, static_cast<std::int32_t> (i) });
    }
    // Equal lamps keep scene order, so the cut at 48 is repeatable.
    std::stable_sort (candidates.begin(), candidates.end(), [] (const Candidate& a, const Candidate& b) { return a.strength > b.strength; });
    std::vector<std::int32_t> out;
    for (std::size_t i = 0; i < std::min (candidates.size(), mostLampMaps); ++i)
        out.push_back (candidates[i].index);
    return out;
}
} // namespace lumivex
