/*
 * Turns the text at the cursor into one Value, or stops at the first problem, which the callers
 * here pass up at once by returning false. scalar chooses by the first character: quotes lead to
 * the string readers, while anything else is cut into a token at the next delimiter and is then
 * true, false or work for number. The string readers share the cursor, each leaving it after what
 * it consumed, and add bytes through appendChecked, so the size limit is tested before the string
 * grows.
 */
#include "toml/ScalarReader.h"

#include "toml/Utf8.h"

#include <algorithm>
#include <utility>

namespace toml
{
namespace
{
/** The largest decimal mantissa, as the unsigned bound of the digit accumulation. */
constexpr std::uint64_t decimalBound = static_cast<std::uint64_t> (Decimal::maxMantissa);
// The smallest 64-bit integer has a magnitude one greater than the largest, so a minus sign gets
// its own bound.
constexpr std::uint64_t positiveIntegerBound = 0x7fffffffffffffffu;
constexpr std::uint64_t negativeIntegerBound = 0x8000000000000000u;

// Letters and other stray characters do not end a token, so 12abc reaches number whole and is
// refused there instead of being read as 12.
bool endsToken (char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',' || c == ']' || c == '}' || c == '#';
}

int hexValue (char c) noexcept
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

bool ScalarReader::scalar (Value& v)
{
    const auto start = at;
    const auto position = positionOf (start);
    const char c = current();

    if (c == '"')
    {
        std::string content;
        const bool multiLine = ahead (1) == '"' && ahead (2) == '"';
        if (! (multiLine ? multiLineString (content, '"') : basicString (content, limits.stringBytes, Kind::StringLimit)))
            return false;
        v = Value::ofString (std::move (content), position);
        return true;
    }
    if (c == '\'')
    {
        // Only ''' directly followed by a line break is read; 'abc' and '''abc''' are refused as
        // unsupported.
        const bool breakFollows = ahead (3) == '\n' || (ahead (3) == '\r' && ahead (4) == '\n');
        if (ahead (1) != '\'' || ahead (2) != '\'' || ! breakFollows)
            return failHere (Kind::UnsupportedValue);
        std::string content;
        if (! multiLineString (content, '\''))
            return false;
        v = Value::ofString (std::move (content), position, true);
        return true;
    }
    if (atEnd() || c == '#' || c == '\n' || c == '\r' || c == ',' || c == ']' || c == '}')
        return failHere (Kind::ExpectedValue);
    if (! isDigit (c) && c != '+' && c != '-' && c != 't' && c != 'f')
        return failHere (Kind::UnsupportedValue);

    auto end = start;
    while (end < text.size() && ! endsToken (text[end]))
        ++end;
    at = end;
    if (end == text.size() && isCut)
        return fail (Kind::ExpectedValue, end); // the token was cut: the encoding problem is the result

    const auto token = text.substr (start, end - start);
    if (token == "true" || token == "false")
    {
        v = Value::ofBoolean (token == "true", position);
        return true;
    }
    return number (v, token, start, position);
}

/** Digits with single underscores between them; returns how many digits. */
std::size_t ScalarReader::digitRun (std::string_view token, std::size_t& i) noexcept
{
    std::size_t digits = 0;
    // An underscore is passed only when a digit follows, and the character before it is then a
    // digit too. 1__2 therefore stops at the first underscore, and number refuses the leftover.
    while (i < token.size())
    {
        if (isDigit (token[i]))
        {
            ++digits;
            ++i;
        }
        else if (token[i] == '_' && digits > 0 && i + 1 < token.size() && isDigit (token[i + 1]))
            ++i;
        else
            break;
    }
    return digits;
}

// The token is not empty, since scalar only passes one that begins with a digit, a sign, t or f; a
// word such as tru ends here and fails for want of digits.
bool ScalarReader::number (Value& v, std::string_view token, std::size_t start, Position position)
{
    std::size_t i = 0;
    const bool negative = token[0] == '-';
    if (token[0] == '+' || token[0] == '-')
        ++i;

    const auto integerStart = i;
    const auto integerDigits = digitRun (token, i);
    // A leading zero must stand alone: 0 and 0.5 pass, 007 does not.
    if (integerDigits == 0 || (integerDigits > 1 && token[integerStart] == '0'))
        return fail (Kind::InvalidNumber, start);

    std::size_t scale = 0;
    const bool isDecimal = i < token.size() && token[i] == '.';
    if (isDecimal)
    {
        ++i;
        while (i < token.size())
        {
            if (isDigit (token[i]))
            {
                if (++scale > Decimal::maxScale)
                    return fail (Kind::DecimalScale, start + i);
                ++i;
            }
            else if (token[i] == '_' && scale > 0 && i + 1 < token.size() && isDigit (token[i + 1]))
                ++i;
            else
                break;
        }
        if (scale == 0)
            return fail (Kind::InvalidNumber, start);
    }
    if (i != token.size())
        return fail (Kind::InvalidNumber, start);

    const auto bound = isDecimal ? decimalBound : negative ? negativeIntegerBound : positiveIntegerBound;
    std::uint64_t magnitude = 0;
    // The syntax is settled by now, so the sign, point and underscores can be skipped: -1_2.50
    // gives the magnitude 1250 with scale 2.
    for (const char c : token)
    {
        if (! isDigit (c))
            continue;
        const auto digit = static_cast<std::uint64_t> (c - '0');
        // Tested before multiplying, so the sum cannot overflow. At 922337203685477580 a further 7
        // just fits the positive integer bound, an 8 only the negative one.
        if (magnitude > (bound - digit) / 10)
            return fail (isDecimal ? Kind::DecimalRange : Kind::IntegerRange, start);
        magnitude = magnitude * 10 + digit;
    }

    // Negating while unsigned also covers the magnitude 2^63, which has no positive signed form.
    const auto signedMagnitude = negative ? static_cast<std::int64_t> (0u - magnitude) : static_cast<std::int64_t> (magnitude);
    // The last field keeps the minus of -0.00, which a zero mantissa cannot show.
    if (isDecimal)
        v = Value::ofDecimal ({ signedMagnitude, static_cast<std::uint8_t> (scale), negative && magnitude == 0 }, position);
    else
        v = Value::ofInteger (signedMagnitude, position);
    return true;
}

bool ScalarReader::appendChecked (std::string& out, std::string_view bytes, std::uint64_t limit, Kind limitKind, std::size_t offset)
{
    // Comparing the piece with the limit first keeps the subtraction from wrapping below zero; on
    // failure out stays unchanged.
    if (bytes.size() > limit || out.size() > limit - bytes.size())
        return fail (limitKind, offset);
    out.append (bytes);
    return true;
}

/** Copies the code point at the cursor. */
bool ScalarReader::copyCodePoint (std::string& out, std::uint64_t limit, Kind limitKind)
{
    // sequenceLength gives 0 for invalid bytes; taking at least one byte keeps the cursor moving,
    // so the callers' loops end.
    const auto length = std::max<std::size_t> (1, utf8::sequenceLength (text, at));
    if (! appendChecked (out, text.substr (at, length), limit, limitKind, at))
        return false;
    at += length;
    return true;
}

/** A single-line basic string, the cursor on its opening quote. */
bool ScalarReader::basicString (std::string& out, std::uint64_t limit, Kind limitKind)
{
    ++at;
    for (;;)
    {
        if (atEnd())
            return failHere (Kind::UnterminatedString);
        const char c = current();
        if (c == '"')
        {
            ++at;
            return true;
        }
        if (c == '\n' || c == '\r')
            return failHere (Kind::UnterminatedString);
        if (! (c == '\\' ? escape (out, limit, limitKind) : copyCodePoint (out, limit, limitKind)))
            return false;
    }
}

/** An escape sequence, the cursor on its backslash. */
bool ScalarReader::escape (std::string& out, std::uint64_t limit, Kind limitKind)
{
    // Kept so that a bad escape or an exceeded limit is reported at the backslash, not at the
    // character after it.
    const auto start = at;
    ++at;
    if (atEnd())
        return failHere (Kind::UnterminatedString);

    char produced = 0;
    switch (current())
    {
        case '"': produced = '"'; break;
        case '\\': produced = '\\'; break;
        case 'b': produced = '\b'; break;
        case 'f': produced = '\f'; break;
        case 'n': produced = '\n'; break;
        case 'r': produced = '\r'; break;
        case 't': produced = '\t'; break;
        case 'u': return unicodeEscape (out, start, 4, limit, limitKind);
        case 'U': return unicodeEscape (out, start, 8, limit, limitKind);
        default: return fail (Kind::InvalidEscape, start);
    }
    ++at;
    return appendChecked (out, std::string_view (&produced, 1), limit, limitKind, start);
}

bool ScalarReader::unicodeEscape (std::string& out, std::size_t start, int digits, std::uint64_t limit, Kind limitKind)
{
    ++at;
    // Eight hex digits fill the 32 bits exactly, so codePoint cannot overflow.
    std::uint32_t codePoint = 0;
    for (int i = 0; i < digits; ++i)
    {
        if (atEnd())
            return failHere (Kind::UnterminatedString);
        const auto h = hexValue (current());
        if (h < 0)
            return fail (Kind::InvalidUnicodeEscape, start);
        codePoint = codePoint * 16 + static_cast<std::uint32_t> (h);
        ++at;
    }
    if ((codePoint >= 0xd800u && codePoint <= 0xdfffu) || codePoint > 0x10ffffu)
        return fail (Kind::InvalidUnicodeEscape, start);

    std::string encoded;
    utf8::append (encoded, codePoint);
    return appendChecked (out, encoded, limit, limitKind, start);
}

/**
    At a run of quote characters inside a multi-line string: a run of 3 to 5 closes it,
    the quotes beyond three being content; a shorter run is content.
*/
bool ScalarReader::quoteRun (std::string& out, char quote, bool& closed)
{
    std::size_t run = 0;
    while (at + run < text.size() && text[at + run] == quote)
        ++run;
    closed = run >= 3;
    // Five quotes give two of content and close the string; of six, the first five are used up the
    // same way and the sixth is left after the string. Two quotes are both content and the string
    // goes on.
    const auto content = closed ? std::min<std::size_t> (run - 3, 2) : run;
    if (! appendChecked (out, std::string (content, quote), limits.stringBytes, Kind::StringLimit, at))
        return false;
    at += closed ? 3 + content : content;
    return true;
}

/** After a backslash that ends a line: skips the blanks and line breaks that follow. */
bool ScalarReader::lineEndingBackslash()
{
    // The look ahead leaves the cursor on the backslash, so that an error for other text after the
    // blanks points there.
    auto next = at + 1;
    while (next < text.size() && isBlank (text[next]))
        ++next;
    const bool breakFollows = next < text.size() && (text[next] == '\n' || (text[next] == '\r' && next + 1 < text.size() && text[next + 1] == '\n'));
    if (! breakFollows)
    {
        if (next == text.size())
            return fail (Kind::UnterminatedString, next);
        return failHere (Kind::InvalidEscape);
    }
    // Blank lines and the next line's indentation vanish as well: a backslash, a break and three
    // spaces before a word add nothing to the string.
    at = next;
    while (isBlank (current()) || atLineBreak())
        ++at;
    return true;
}

/** A multi-line basic (") or literal (') string, the cursor on its opening quotes. */
bool ScalarReader::multiLineString (std::string& out, char quote)
{
    at += 3;
    // A line break right after the opening quotes is not content.
    skipLineBreak();
    const bool escapes = quote == '"';
    for (;;)
    {
        if (atEnd())
            return failHere (Kind::UnterminatedString);

        const char c = current();
        if (c == quote)
        {
            bool closed = false;
            if (! quoteRun (out, quote, closed))
                return false;
            if (closed)
                return true;
        }
        else if (c == '\\' && escapes)
        {
            const bool trims = isBlank (ahead (1)) || ahead (1) == '\n' || ahead (1) == '\r';
            if (! (trims ? lineEndingBackslash() : escape (out, limits.stringBytes, Kind::StringLimit)))
                return false;
        }
        else if (atLineBreak())
        {
            // A line break is stored as a single line feed, however it is written in the text.
            if (! appendChecked (out, "\n", limits.stringBytes, Kind::StringLimit, at))
                return false;
            skipLineBreak();
        }
        else if (! copyCodePoint (out, limits.stringBytes, Kind::StringLimit))
        {
            return false;
        }
    }
}
} // namespace toml
