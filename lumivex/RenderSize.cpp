/*
 * Derives the pixel sizes of the render targets and of the bloom chain from the frame's size and
 * scale.
 */
#include "lumivex/RenderSize.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lumivex
{
namespace
{
// A side of 1080 at scale 0.5 gives 540; 1920 at 0.001 rounds to 2 and is raised to 16.
std::int32_t scaledSide (std::int32_t side, float scale) noexcept
{
    // In double, and capped before the conversion: a huge finite scale must not overflow.
    const double scaled = std::round (static_cast<double> (side) * static_cast<double> (scale));
    const double capped = std::clamp (scaled, 0.0, static_cast<double> (std::numeric_limits<std::int32_t>::max()));
    return std::max (minimumRenderSide, static_cast<std::int32_t> (capped));
}
} // namespace

float usableScale (float scale) noexcept
{
    return std::isfinite (scale) ? scale : 1.0f;
}

RenderSize renderSize (std::int32_t width, std::int32_t height, float scale) noexcept
{
    const float used = usableScale (scale);
    return { scaledSide (width, used), scaledSide (height, used) };
}

std::vector<RenderSize> bloomLevelSizes (std::int32_t width, std::int32_t height)
{
    std::vector<RenderSize> levels;
    // 1920 × 1080 gives 960 × 540 down to 30 × 16, six levels. The smallest render, 16 × 16, gives
    // the single level 8 × 8.
    while (levels.size() < bloomLevelLimit && width > 8 && height > 8)
    {
        width = std::max (1, width / 2);
        height = std::max (1, height / 2);
        levels.push_back ({ width, height });
    }
    return levels;
}
} // namespace lumivex
