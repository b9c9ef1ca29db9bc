#pragma once

#include "lumivex/Scene.h"

#include <array>
#include <cstdint>
#include <vector>

namespace lumivex
{
// The views that the shadow maps and bounce captures are drawn from, and which lamps get
// maps: all without GL.

/** The OpenGL orthographic projection over −half..half on x and y, `near` to `far`. */
[[nodiscard]] Matrix orthographic (float half, float near, float far) noexcept;

/** The OpenGL perspective of a full field of view `fov` (radians) on a square target. */
[[nodiscard]] Matrix squarePerspective (float fov, float near, float far) noexcept;

/** The bias that maps −1..1 to 0..1 on every axis, for shadow lookups. */
[[nodiscard]] Matrix shadowBias() noexcept;

/** The up vector of a light looking along `d`: x when d is nearly vertical, else y. */
[[nodiscard]] Vec3 lightUp (Vec3 d) noexcept;

/** `v` scaled to unit length; (0, −1, 0) when it has none. */
[[nodiscard]] Vec3 unitOr (Vec3 v, Vec3 fallback = { 0.0f, -1.0f, 0.0f }) noexcept;

/** The view of cube face `face` (0..5: +x, −x, +y, −y, +z, −z) from `eye`, in OpenGL's
    face orientation. */
[[nodiscard]] Matrix cubeFaceView (Vec3 eye, std::int32_t face) noexcept;

/** The orthographic sun view over a room's box: the eye 2v behind the box's centre along
    the sun, v the centre's distance to the upper corner held at 60 m. */
struct SunView
{
    Matrix view {};        ///< look-at along the sun
    Matrix projection {};  ///< orthographic over ±v, near 0.1, far 4v
    float half = 0.0f;     ///< v, m
};

/** The sun view of a room whose box runs from `lo` to `hi`, for a sun along `direction`.
    An empty or non-finite box gives a small finite view. */
[[nodiscard]] SunView sunView (Vec3 lo, Vec3 hi, Vec3 direction) noexcept;

/** The lamps that get shadow maps, strongest first: every lamp that is not an area lamp
    nor a sun, of at least 150 W after its palette group, 48 at most. */
[[nodiscard]] std::vector<std::int32_t> shadowedLamps (const Scene& scene, std::int32_t palette);

/** A point lamp, or a spot wider than 150°: shadowed and captured through a cube. */
[[nodiscard]] bool lampUsesCube (const Scene::Lamp& lamp) noexcept;
} // namespace lumivex
