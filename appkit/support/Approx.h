#pragma once

// Approximate equality with a tolerance, which the framework of this version lacks.

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

namespace brisquel::appkit::support
{
/** Whether `a` and `b` differ by at most `tolerance` relative to the larger magnitude, or by
    no more than the smallest normal value of their type (so that values around zero compare
    equal). The difference is taken in the operands' own type: two floats compare exactly as
    float arithmetic would. Meant for finite values. */
template <typename Real>
[[nodiscard]] bool approximatelyEqual (Real a, Real b, Real tolerance) noexcept
{
    static_assert (std::is_floating_point_v<Real>);
    const Real difference = std::abs (a - b);
    return difference <= std::numeric_limits<Real>::min()
        || difference <= tolerance * std::max (std::abs (a), std::abs (b));
}
} // namespace brisquel::appkit::support
