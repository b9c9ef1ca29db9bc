#pragma once

#include "lumivex/Scene.h"

namespace lumivex
{
// 4×4 matrices in column-major order: element (row r, column c) is at index c·4 + r.

/** The identity matrix. */
[[nodiscard]] Matrix identityMatrix() noexcept;

/** a × b: b is applied first. */
[[nodiscard]] Matrix multiply (const Matrix& a, const Matrix& b) noexcept;

/** The general inverse, computed in double precision; the zero matrix when `m` is singular. */
[[nodiscard]] Matrix inverse (const Matrix& m) noexcept;

/** Element (row, column). */
[[nodiscard]] inline float element (const Matrix& m, int row, int column) noexcept
{
    return m[static_cast<std::size_t> (column * 4 + row)];
}

/** The point `p` under the affine part of `m` (rows 0 to 2). */
[[nodiscard]] Vec3 transformPoint (const Matrix& m, Vec3 p) noexcept;

/** The translation by `t`. */
[[nodiscard]] Matrix translation (Vec3 t) noexcept;

/** The scaling by `s` along the axes. */
[[nodiscard]] Matrix scaling (Vec3 s) noexcept;
} // namespace lumivex
