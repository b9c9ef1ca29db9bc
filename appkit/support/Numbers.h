#pragma once

// Text-to-number readers for text that comes from outside (environment variables, saved
// states, settings files). The framework's own readers wrap around on long digit runs and
// overflow an int on long exponents; these never overflow and never throw.

#include <optional>
#include <string_view>

namespace brisquel::appkit::support
{
/** A decimal integer read like `atol`: ASCII blanks (space, \t \n \v \f \r), an optional
    '+' or '-', then digits; the first other character ends the number, and text without
    digits reads as 0. A value beyond the limits of long long saturates at the limit. */
[[nodiscard]] long long parseIntegerSaturating (std::string_view text) noexcept;

/** A decimal integer read with the framework's syntax: ASCII blanks, an optional '-' (no
    '+'), then at least one digit; the first non-digit ends the number, as in the framework.
    Nothing when no digit follows the sign, so a missing number is told apart from 0. A value
    beyond the limits of long long saturates at the limit instead of wrapping around. */
[[nodiscard]] std::optional<long long> parseIntegerStrict (std::string_view text) noexcept;

/** A real number read as the framework reads one from a state's text: XML blanks (space,
    \t \r \n), an optional '+', then what `std::from_chars` accepts in general format (a
    '-', digits, a fraction, an exponent, "inf", "nan"); what follows is ignored. Text that
    holds no number reads as 0; a number outside double's range reads as +infinity. */
[[nodiscard]] double parseRealLenient (std::string_view text) noexcept;
} // namespace brisquel::appkit::support
