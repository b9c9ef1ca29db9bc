#pragma once

#include "lumivex/View.h"

#include <cstdint>

namespace lumivex
{
/** A pixel rectangle of a target, origin at the bottom left. */
struct PixelRect
{
    std::int32_t x = 0;      ///< left edge
    std::int32_t y = 0;      ///< bottom edge
    std::int32_t width = 0;  ///< 0 when empty
    std::int32_t height = 0; ///< 0 when empty

    /** True when the rectangle covers at least one pixel. */
    [[nodiscard]] bool hasArea() const noexcept { return width > 0 && height > 0; }

    /** Exact equality. */
    friend bool operator== (const PixelRect&, const PixelRect&) = default;
};

/** The pixels of a `width` × `height` target of `view` that a sphere may cover, widened by
    `margin` pixels: the whole target when the eye is in the sphere or its silhouette cone
    crosses the eye's plane, empty when it lies behind the eye. In double precision. */
[[nodiscard]] PixelRect sphereRect (const View& view, std::int32_t width, std::int32_t height, Vec3 centre, float radius,
                                    std::int32_t margin) noexcept;

/** The smallest rectangle covering both; an empty one takes the other. */
[[nodiscard]] PixelRect unite (const PixelRect& a, const PixelRect& b) noexcept;
} // namespace lumivex
