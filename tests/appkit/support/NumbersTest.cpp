// The text-to-number readers, as tables of texts from outside.

#include "appkit/support/Numbers.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>

namespace
{
using namespace brisquel::appkit::support;

TEST (Numbers, SaturatingReadingIsAtolThatStopsAtTheLimits)
{
    EXPECT_EQ (parseIntegerSaturating ("9223372036854775807"), LLONG_MAX);
    EXPECT_EQ (parseIntegerSaturating ("9223372036854775808"), LLONG_MAX);
    // The magnitude of LLONG_MIN is one above LLONG_MAX, so collecting the digits as a positive
    // value and negating at the end would overflow on this text.
    EXPECT_EQ (parseIntegerSaturating ("-9223372036854775808"), LLONG_MIN);
    EXPECT_EQ (parseIntegerSaturating ("-9223372036854775809"), LLONG_MIN);
    EXPECT_EQ (parseIntegerSaturating ("\t\n 42x7"), 42);
    EXPECT_EQ (parseIntegerSaturating ("- 4"), 0);

    // The text is a std::string so that a row can hold a zero byte: five characters, of which
    // reading takes 12 and stops. Its literal is split because \034 in one piece would be a single
    // octal escape.
    struct Row { std::string text; long long value; };
    const Row rows[] = { { "", 0 }, { "letters", 0 }, { "  +120ms", 120 }, { "\v\f\r-7", -7 }, { "+", 0 },
                         { "007", 7 }, { "99999999999999999999999999", LLONG_MAX },
                         { "-99999999999999999999999999", LLONG_MIN }, { std::string ("12\0" "34", 5), 12 } };
    for (const auto& row : rows)
        EXPECT_EQ (parseIntegerSaturating (row.text), row.value) << row.text;
}

TEST (Numbers, StrictReadingTellsNoNumberFromZeroAndTakesNoPlus)
{
    // An empty optional means no number was found, while "-0" gives a real 0. Too many digits
    // still count as a number and stop at the limit.
    struct Row { const char* text; std::optional<long long> value; };
    const Row rows[] = { { "0", 0 }, { "  42", 42 }, { "-17abc", -17 }, { "3.9", 3 }, { "", std::nullopt },
                         { "-", std::nullopt }, { "- 4", std::nullopt }, { "+5", std::nullopt }, { "x1", std::nullopt },
                         { "\t\n-0", 0 }, { "99999999999999999999", LLONG_MAX }, { "-99999999999999999999", LLONG_MIN } };
    for (const auto& row : rows)
        EXPECT_EQ (parseIntegerStrict (row.text), row.value) << row.text;
}

TEST (Numbers, RealReadingIgnoresTheTailAndNeverOverflows)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Row { const char* text; double value; };
    // Results outside double's range read as plus infinity, whatever their sign or direction:
    // -1e99999 and 1e-99999 both give inf. A leading vertical tab is not skipped here, unlike in
    // the saturating integer reader.
    const Row rows[] = { { "0.25", 0.25 }, { " \t\r\n+1.5e3", 1500.0 }, { "-2.5dB", -2.5 }, { "", 0.0 },
                         { "abc", 0.0 }, { "+ 1", 0.0 }, { "\v1", 0.0 }, { "1e99999", inf }, { "-1e99999", inf },
                         { "1e-99999", inf }, { "inf", inf }, { "-inf", -inf }, { "0x10", 0.0 } };
    for (const auto& row : rows)
        EXPECT_EQ (parseRealLenient (row.text), row.value) << row.text;
    // Stands outside the table because NaN does not equal itself.
    EXPECT_TRUE (std::isnan (parseRealLenient ("nan")));
}
} // namespace
