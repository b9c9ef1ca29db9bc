// Approximate equality: relative to the larger magnitude, with the type's smallest normal
// value as a floor around zero.

#include "appkit/support/Approx.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using brisquel::appkit::support::approximatelyEqual;

TEST (Approx, ToleranceIsRelativeToTheLargerMagnitude)
{
    constexpr float eps = std::numeric_limits<float>::epsilon();
    struct Row { float a, b; bool equal; };
    // For 1 and 1 + 2 eps the difference is 2 eps, but the tolerance allows about 1 eps, so they
    // differ.
    const Row rows[] = { { 1.0f, 1.0f, true }, { 1.0f, 1.0f + eps, true }, { 1.0f, 1.0f + 2 * eps, false },
                         { 1024.0f, 1024.0f + 1024.0f * eps, true }, { -3.0f, 3.0f, false },
                         { 0.0f, std::numeric_limits<float>::min(), true },
                         { 0.0f, 2 * std::numeric_limits<float>::min(), false },
                         { 0.0f, std::numeric_limits<float>::denorm_min(), true } };
    for (const auto& row : rows)
    {
        EXPECT_EQ (approximatelyEqual (row.a, row.b, eps), row.equal) << row.a << " " << row.b;
        // Swapping the arguments shows that the scale comes from the larger value and not from the
        // first.
        EXPECT_EQ (approximatelyEqual (row.b, row.a, eps), row.equal) << "symmetric";
    }

    EXPECT_TRUE (approximatelyEqual (100.0, 100.5, 0.01));
    EXPECT_FALSE (approximatelyEqual (100.0, 102.0, 0.01));
    // A tolerance of 0 leaves just the floor, about 2.2e-308.
    EXPECT_TRUE (approximatelyEqual (0.0, 1e-310, 0.0)) << "below double's smallest normal value";
}
} // namespace
