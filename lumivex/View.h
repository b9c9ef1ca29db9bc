#pragma once

#include "lumivex/Scene.h"

namespace lumivex
{
/** A camera: where it stands, where it looks, and its perspective. `fov` spans the width of
    the frame: the projection's x scale is 1 / tan(fov / 2) and its y scale
    (width / height) / tan(fov / 2). */
struct View
{
    Vec3 eye { 0.0f, 1.7f, 0.0f }; ///< the eye, world metres
    Vec3 dir { 0.0f, 0.0f, -1.0f }; ///< viewing direction, normalised by its users
    Vec3 up { 0.0f, 1.0f, 0.0f };   ///< up vector
    float fov = 1.2f;               ///< horizontal field of view, radians
    float near = 0.05f;             ///< near plane, m
    float far = 400.0f;             ///< far plane, m

    /** Exact equality of all 12 floats; a value that is not a number never equals. */
    friend bool operator== (const View&, const View&) = default;
};
} // namespace lumivex
