#pragma once

#include "lumivex/MatrixMath.h"
#include "lumivex/Scene.h"
#include "lumivex/View.h"

#include <array>
#include <functional>
#include <vector>

namespace verdell::view
{
/** A camera pose turned into the vectors projection and picking work with. */
struct CameraFrame
{
    lumivex::Vec3 position;  ///< the eye
    lumivex::Vec3 forward;   ///< the viewing direction, normalised
    lumivex::Vec3 right;     ///< normalised forward × up
    lumivex::Vec3 up;        ///< right × forward
    float tanX = 1.0f;       ///< tan of half the horizontal field of view
    float tanY = 1.0f;       ///< tanX over the aspect ratio

    /** The frame of `view` on a `width` × `height` view (aspect 2 when the height is below 1). */
    [[nodiscard]] static CameraFrame of (const lumivex::View& view, float width, float height) noexcept;
};

/** A ray from `origin` along `dir`. */
struct Ray
{
    lumivex::Vec3 origin;
    lumivex::Vec3 dir;
};

/** The ray through the point (x, y) of a `width` × `height` view seen through `frame`. */
[[nodiscard]] Ray pickRay (const CameraFrame& frame, float x, float y, float width, float height) noexcept;

/** Where `point` falls on a `width` × `height` view seen through `frame`; false when it lies
    behind the eye (depth at most 1e-5). */
[[nodiscard]] bool projectPoint (const CameraFrame& frame, lumivex::Vec3 point, float width, float height,
                                 float& x, float& y) noexcept;

/** `a` at x ≤ 0, `b` at x ≥ 1, in between eased: the eye and field of view interpolated, the
    orientation turned along the shorter arc; near and far are `b`'s. */
[[nodiscard]] lumivex::View blendPose (const lumivex::View& a, const lumivex::View& b, double x) noexcept;

/** The distance along `ray` to the triangle (a, b, c), or −1 when it misses. */
[[nodiscard]] float rayHitsTriangle (const Ray& ray, lumivex::Vec3 a, lumivex::Vec3 b, lumivex::Vec3 c) noexcept;

/** The nearest draw of `scene` that `ray` (world space) hits, or −1. Only draws `use`
    accepts are tested, each placed by `matrixOf` (its own matrix when empty); a draw whose
    matrix does not invert is skipped. */
[[nodiscard]] int pickDraw (const lumivex::Scene& scene, const Ray& ray, const std::function<bool (int draw)>& use,
                            const std::function<lumivex::Matrix (int draw)>& matrixOf = {});

/** −1 when the camera at `eye` sees the face a knob turning about `axis` at `pivot` points to,
    so that a rising value still turns clockwise on screen; else +1. */
[[nodiscard]] float knobSign (lumivex::Vec3 eye, lumivex::Vec3 pivot, lumivex::Vec3 axis) noexcept;

/** 48 points on the circle of `radius` about `centre` square to `axis`. */
[[nodiscard]] std::vector<lumivex::Vec3> outlineCircle (lumivex::Vec3 centre, lumivex::Vec3 axis, float radius);

/** `m` · (p, 1): the scene model's own. */
using lumivex::transformPoint;
/** `m` · (v, 0). */
[[nodiscard]] lumivex::Vec3 transformVector (const lumivex::Matrix& m, lumivex::Vec3 v) noexcept;
/** The inverse of `m`; false when its determinant is below 1e-20 in magnitude. */
[[nodiscard]] bool invert (const lumivex::Matrix& m, lumivex::Matrix& inverse) noexcept;
} // namespace verdell::view
