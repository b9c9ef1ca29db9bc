#pragma once

#include <algorithm>
#include <cmath>

// The small numbers and curves every stage of the engine shares, so that each is written once.

namespace brisquel::space::engines
{
/** Signals and filter states below this in magnitude are stored as 0, long before they
    could turn denormal. */
inline constexpr float flushFloor = 1e-15f;

/** The same floor for the states kept in double (exactly 1e-15, not the float's nearest). */
inline constexpr double flushFloorDouble = 1e-15;

/** Added to every new recursive state and taken away again: a value that would turn
    denormal collapses to 0 instead, while larger ones pass unchanged. */
inline constexpr float stateBias = 1e-18f;

/** x, or 0 when it is below the flush floor in magnitude. */
[[nodiscard]] inline float flush (float x) noexcept { return std::abs (x) < flushFloor ? 0.0f : x; }

/** x, or 0 when it is below the double flush floor in magnitude. */
[[nodiscard]] inline double flush (double x) noexcept { return std::abs (x) < flushFloorDouble ? 0.0 : x; }

/** A new recursive state passed through the state bias. */
[[nodiscard]] inline float biased (float x) noexcept { return (x + stateBias) - stateBias; }

/** The fades' curve (3 - 2p) p^2 on a position 0..1: flat at both ends, exactly 0 and 1 there. */
[[nodiscard]] inline float smoothstep (float p) noexcept { return (3.0f - 2.0f * p) * p * p; }

/** A fade's position 0..1 moved one step toward its target, 0 or 1; the clamp lands on the
    target exactly. */
[[nodiscard]] inline float fadeToward (float position, float target, float step) noexcept
{
    return std::clamp (position < target ? position + step : position - step, 0.0f, 1.0f);
}
} // namespace brisquel::space::engines
