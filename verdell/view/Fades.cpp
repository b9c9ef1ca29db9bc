/*
 * Eases a fade with a clamped cubic and inverts that cubic in closed form through the sine's
 * triple-angle identity, without iterating.
 */
#include "verdell/view/Fades.h"

#include <algorithm>
#include <cmath>

namespace verdell::view
{
double smoothstep (double x) noexcept
{
    const double t = std::clamp (x, 0.0, 1.0);
    return (3.0 - 2.0 * t) * t * t;
}

double inverseSmoothstep (double y) noexcept
{
    const double s = std::clamp (1.0 - 2.0 * y, -1.0, 1.0);
    return 0.5 - std::sin (std::asin (s) / 3.0);
}
} // namespace verdell::view
