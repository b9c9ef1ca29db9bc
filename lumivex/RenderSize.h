#pragma once

#include <cstdint>
#include <vector>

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

/** Most levels of the bloom chain. */
inline constexpr std::size_t bloomLevelLimit = 6;

/** The sizes of the bloom chain's levels for a `width` × `height` render: each level half
    the one before (integer halves, at least 1), starting from half the render, made while
    the side being halved is above 8 on both axes, at most six. */
[[nodiscard]] std::vector<RenderSize> bloomLevelSizes (std::int32_t width, std::int32_t height);
} // namespace lumivex
