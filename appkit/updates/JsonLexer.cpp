/*
 * Reads JSON tokens from a byte view, with every reader advancing the same position. Strings are
 * decoded to UTF-8, while numbers are only checked and measured, without computing a fraction or
 * applying an exponent. The readers do not skip whitespace or choose the token kind, so the caller
 * does both between tokens. A refusal does not rewind, so parsing cannot simply go on from there
 * with another reader.
 */
#include "appkit/updates/JsonLexer.h"

#include "appkit/updates/Utf8.h"

#include <limits>

namespace brisquel::appkit
{
namespace
{
bool isDigit (char c) noexcept
{
    return c >= '0' && c <= '9';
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

constexpr bool isHighSurrogate (char32_t c) noexcept { return c >= 0xd800 && c <= 0xdbff; }
constexpr bool isLowSurrogate (char32_t c) noexcept { return c >= 0xdc00 && c <= 0xdfff; }
} // namespace

void JsonLexer::skipWhitespace() noexcept
{
    while (! atEnd())
    {
        const char c = text[pos];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            return;
        ++pos;
    }
}

bool JsonLexer::take (char c) noexcept
{
    if (atEnd() || text[pos] != c)
        return false;
    ++pos;
    return true;
}

bool JsonLexer::readHex4 (char32_t& value) noexcept
{
    // Compares the bytes left, which relies on the position never being past the end; the unsigned
    // difference would wrap otherwise.
    if (text.size() - pos < 4)
        return false;
    value = 0;
    for (int i = 0; i < 4; ++i)
    {
        const int digit = hexValue (text[pos++]);
        if (digit < 0)
            return false;
        value = (value << 4) | static_cast<char32_t> (digit);
    }
    return true;
}

// With a null `out` the string is checked but not stored. On a refusal `out` keeps whatever was
// appended before the fault.
bool JsonLexer::readString (std::string* out)
{
    if (! take ('"'))
        return false;

    while (! atEnd())
    {
        const auto byte = static_cast<unsigned char> (text[pos]);

        if (byte == '"')
        {
            ++pos;
            return true;
        }

        if (byte < 0x20)
            return false;

        if (byte >= 0x80)
        {
            // The decoder moves the position past the whole sequence, so the original bytes are
            // copied as they stand and the decoded value is not needed.
            const std::size_t start = pos;
            char32_t ignored = 0;
            if (! utf8::decode (text, pos, ignored))
                return false;
            if (out != nullptr)
                out->append (text.substr (start, pos - start));
            continue;
        }

        ++pos;
        if (byte != '\\')
        {
            if (out != nullptr)
                out->push_back (static_cast<char> (byte));
            continue;
        }

        if (atEnd())
            return false;

        char32_t codePoint = 0;
        switch (text[pos++])
        {
            case '"':  codePoint = '"'; break;
            case '\\': codePoint = '\\'; break;
            case '/':  codePoint = '/'; break;
            case 'b':  codePoint = '\b'; break;
            case 'f':  codePoint = '\f'; break;
            case 'n':  codePoint = '\n'; break;
            case 'r':  codePoint = '\r'; break;
            case 't':  codePoint = '\t'; break;
            case 'u':
            {
                // A low surrogate is refused here because it is valid only as the second half of a
                // pair, which the branch below consumes.
                if (! readHex4 (codePoint) || codePoint == 0 || isLowSurrogate (codePoint))
                    return false;
                if (isHighSurrogate (codePoint))
                {
                    char32_t low = 0;
                    if (! take ('\\') || ! take ('u') || ! readHex4 (low) || ! isLowSurrogate (low))
                        return false;
                    codePoint = 0x10000 + ((codePoint - 0xd800) << 10) + (low - 0xdc00);
                }
                break;
            }
            default:
                return false;
        }

        if (out != nullptr)
            utf8::append (*out, codePoint);
    }

    return false; // the text ended inside the string
}

// Finding no digit is a refusal, which is what rejects "-", "1." and "1e".
bool JsonLexer::readDigits (std::size_t& count) noexcept
{
    const std::size_t start = pos;
    while (! atEnd() && isDigit (text[pos]))
        ++pos;
    count = pos - start;
    return count > 0;
}

bool JsonLexer::readNumber (Number& number) noexcept
{
    // Clears what an earlier read left in a reused Number.
    number = {};
    number.negative = take ('-');

    const std::size_t start = pos;
    if (! readDigits (number.integerDigits))
        return false;
    if (text[start] == '0' && number.integerDigits > 1)
        return false; // a leading zero

    constexpr auto most = std::numeric_limits<std::uint64_t>::max();
    for (std::size_t i = start; i < pos; ++i)
    {
        const auto digit = static_cast<std::uint64_t> (text[i] - '0');
        // Tests before multiplying, so the value cannot wrap. After 1844674407370955161 a 5 still
        // fits exactly, while a 6 saturates; once at the limit it stays there for all further
        // digits.
        number.magnitude = number.magnitude > (most - digit) / 10 ? most : number.magnitude * 10 + digit;
    }

    if (take ('.'))
    {
        std::size_t fractionDigits = 0;
        if (! readDigits (fractionDigits))
            return false;
        number.integer = false;
    }

    // The exponent is not applied: "1e5" keeps magnitude 1, with one exponent digit and `integer`
    // false.
    if (take ('e') || take ('E'))
    {
        // At most one sign is taken, and the minus is optional, so its result is ignored.
        if (! take ('+'))
            (void) take ('-');
        if (! readDigits (number.exponentDigits))
            return false;
        number.integer = false;
    }

    return true;
}

// A mismatch leaves the position unchanged. What follows the word is not examined: "trues" matches
// "true" and leaves the "s" for the caller to refuse.
bool JsonLexer::readLiteral (std::string_view word) noexcept
{
    if (text.substr (pos, word.size()) != word)
        return false;
    pos += word.size();
    return true;
}
} // namespace brisquel::appkit
