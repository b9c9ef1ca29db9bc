#pragma once

#include <cstdint>

namespace toml
{
/** A fixed-point number held exactly: mantissa / 10^scale, with the sign of a negative zero. */
struct Decimal
{
    /** The largest magnitude a mantissa may have: 2^53, so every decimal converts to a double exactly. */
    static constexpr std::int64_t maxMantissa = std::int64_t { 1 } << 53;
    /** The fewest fraction digits a decimal has. */
    static constexpr std::uint8_t minScale = 1;
    /** The most fraction digits a decimal has. */
    static constexpr std::uint8_t maxScale = 9;

    /** All digits as one integer, with the sign. */
    std::int64_t mantissa = 0;
    /** The number of fraction digits. */
    std::uint8_t scale = minScale;
    /** Set for a negative zero such as -0.0, only when the mantissa is 0. */
    bool negativeZero = false;

    /** Scale 1 to 9, |mantissa| at most 2^53, and a negative zero only with mantissa 0. */
    [[nodiscard]] constexpr bool isValid() const noexcept
    {
        return scale >= minScale && scale <= maxScale
            && mantissa >= -maxMantissa && mantissa <= maxMantissa
            && (! negativeZero || mantissa == 0);
    }

    /** Equal mantissa, scale and sign of zero: 1.0 and 1.00 are different values. */
    bool operator== (const Decimal&) const = default;
};
} // namespace toml
