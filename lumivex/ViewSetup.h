#pragma once

#include "lumivex/Scene.h"
#include "lumivex/View.h"

#include <cstdint>

namespace lumivex
{
/** The matrices of one view at one target size. */
struct ViewSetup
{
    Matrix viewMatrix {};  ///< look-at from the eye along its direction (the camera looks along its -z)
    Matrix projection {};  ///< OpenGL perspective; `fov` spans the target's width
    Matrix viewProj {};    ///< projection × view
    Matrix invViewProj {}; ///< the inverse of `viewProj`
    Vec3 eye;              ///< the view's eye
};

/** The right-handed look-at matrix from `eye` along `dir` with `up`. */
[[nodiscard]] Matrix lookAt (Vec3 eye, Vec3 dir, Vec3 up) noexcept;

/** The OpenGL perspective of a view on a `width` × `height` target: x scale
    1 / tan(fov / 2), y scale (width / height) / tan(fov / 2). */
[[nodiscard]] Matrix perspective (const View& view, std::int32_t width, std::int32_t height) noexcept;

/** The matrices of `view` on a `width` × `height` target. */
[[nodiscard]] ViewSetup makeViewSetup (const View& view, std::int32_t width, std::int32_t height) noexcept;
} // namespace lumivex
