/*
 * Turns text into numbers without allocating or throwing. Both integer readers skip blanks, settle
 * the sign themselves and hand the position of the first digit to one shared accumulator, so they
 * saturate alike and differ only in what they accept before it. The real reader leaves the digits
 * to std::from_chars and maps its error codes to plain values.
 */
#include "appkit/support/Numbers.h"

#include <charconv>
#include <limits>
#include <system_error>

namespace brisquel::appkit::support
{
namespace
{
    constexpr bool isAsciiBlank (char c) noexcept { return c == ' ' || (c >= '\t' && c <= '\r'); }
    constexpr bool isXmlBlank (char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
    constexpr bool isDigit (char c) noexcept { return c >= '0' && c <= '9'; }

    // Digits from `pos` on, accumulated towards the sign so that the lowest value is
    // reachable, stopping at the limit instead of overflowing.
    long long accumulate (std::string_view text, std::size_t pos, bool negative) noexcept
    {
        constexpr auto lowest = std::numeric_limits<long long>::min();
        constexpr auto highest = std::numeric_limits<long long>::max();
        long long value = 0;
        for (; pos < text.size() && isDigit (text[pos]); ++pos)
        {
            const int digit = text[pos] - '0';
            // The limit is tested before multiplying, since signed overflow is undefined. For
            // digit 8 the negative bound is -922337203685477580, which still passes and gives
            // exactly the lowest value; digit 9 moves the bound to -922337203685477579, so the
            // same value saturates. Once at a limit, further digits leave it there.
            if (negative)
                value = value < (lowest + digit) / 10 ? lowest : value * 10 - digit;
            else
                value = value > (highest - digit) / 10 ? highest : value * 10 + digit;
        }
        return value;
    }
} // namespace

long long parseIntegerSaturating (std::string_view text) noexcept
{
    std::size_t pos = 0;
    while (pos < text.size() && isAsciiBlank (text[pos]))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        negative = text[pos++] == '-';
    return accumulate (text, pos, negative);
}

std::optional<long long> parseIntegerStrict (std::string_view text) noexcept
{
    std::size_t pos = 0;
    while (pos < text.size() && isAsciiBlank (text[pos]))
        ++pos;
    const bool negative = pos < text.size() && text[pos] == '-';
    if (negative)
        ++pos;
    // A '+' was not skipped, so "+5" ends here, as do "-" and empty text.
    if (pos >= text.size() || ! isDigit (text[pos]))
        return std::nullopt;
    return accumulate (text, pos, negative);
}

double parseRealLenient (std::string_view text) noexcept
{
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end && isXmlBlank (*p))
        ++p;
    // std::from_chars refuses a leading '+', so it is stepped over first.
    if (p < end && *p == '+')
        ++p;
    double number = 0.0;
    const auto result = std::from_chars (p, end, number);
    if (result.ec == std::errc::result_out_of_range)
        return std::numeric_limits<double>::infinity();
    return result.ec == std::errc() ? number : 0.0;
}
} // namespace brisquel::appkit::support
