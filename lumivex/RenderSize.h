#pragma once

#include <cstdint>

namespace lumivex
{
/** The size of a frame's render targets, in pixels. */
struct RenderSize
{
    std::int32_t width = 0;  ///< render width
    std::int32_t height = 0; ///< render height

    /** Exact equality. */
    friend bool operator== (const RenderSize&, const RenderSize&) = default;
};

/** Targets are never smaller than this on either axis. */
inline constexpr std::int32_t minimumRenderSide = 16;

/** The render scale as the frame uses it: a value that is not finite counts as 1. */
[[nodiscard]] float usableScale (float scale) noexcept;

/** The render size of a `width` × `height` frame at `scale`: round(side × scale) on each
    axis, at least 16. A scale that is not finite counts as 1; 0 or a negative scale gives
    the 16-pixel minimum. The frame and the partial-frame check both use this. */
[[nodiscard]] RenderSize renderSize (std::int32_t width, std::int32_t height, float scale) noexcept;
} // namespace lumivex
