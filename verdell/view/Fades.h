#pragma once

namespace verdell::view
{
/** The eased curve of every splash fade: (3 − 2x)·x² of x clamped to 0..1. */
[[nodiscard]] double smoothstep (double x) noexcept;

/** The x in 0..1 whose smoothstep is y (y clamped to 0..1); a fade that turns round
    re-bases its start with it, so its alpha carries on from where it was. */
[[nodiscard]] double inverseSmoothstep (double y) noexcept;

/** How long the splash takes to rise over the view, seconds. */
inline constexpr double riseSeconds = 0.5;
/** The longest a rise waits for its opaque splash to be painted, seconds. */
inline constexpr double riseLimitSeconds = 0.7;
/** How long the splash fades out into the picture, seconds. */
inline constexpr double fadeSeconds = 0.8;
/** The fade out from a kept frame, which already shows the picture, seconds. */
inline constexpr double keptFadeSeconds = 0.2;
/** How long a cover waits for live frames before the still takes their place, seconds. */
inline constexpr double noFrameSeconds = 3.0;
} // namespace verdell::view
