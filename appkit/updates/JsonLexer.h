#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace brisquel::appkit
{
/** The token readers both of the kit's JSON checks share: strict RFC 8259 strings, numbers
    and literals over a byte range, with no recursion and no allocation beyond the decoded
    string. Every reader returns false on text it refuses and then leaves the position
    somewhere inside the refused token. */
class JsonLexer
{
public:
    /** A number's shape as read; `magnitude` saturates at the 64-bit limit. */
    struct Number
    {
        bool negative = false;
        bool integer = true;             ///< no fraction and no exponent
        std::size_t integerDigits = 0;   ///< digits before any fraction
        std::size_t exponentDigits = 0;  ///< digits of the exponent, 0 without one
        std::uint64_t magnitude = 0;     ///< value of the integer digits
    };

    explicit JsonLexer (std::string_view source) noexcept : text (source) {}

    /** Whether every byte has been read. */
    [[nodiscard]] bool atEnd() const noexcept { return pos >= text.size(); }

    /** The next byte, or 0 at the end (a zero byte in the text reads the same and is
        refused by every reader). */
    [[nodiscard]] char peek() const noexcept { return atEnd() ? '\0' : text[pos]; }

    /** Skips space, tab, LF and CR. */
    void skipWhitespace() noexcept;

    /** Consumes `c` when it is next; true when it was. */
    bool take (char c) noexcept;

    /** Reads a string whose opening quote is next, appending its decoded UTF-8 bytes to
        `out` when given. Refuses raw bytes below 0x20, unknown escapes, \u0000, unpaired
        surrogates and malformed UTF-8. */
    [[nodiscard]] bool readString (std::string* out);

    /** Reads a number whose first byte is next: "-"?, "0" or 1-9 and digits, an optional
        fraction and an optional exponent. */
    [[nodiscard]] bool readNumber (Number& number) noexcept;

    /** Reads the literal `word` ("true", "false" or "null") when it is next. */
    [[nodiscard]] bool readLiteral (std::string_view word) noexcept;

private:
    [[nodiscard]] bool readHex4 (char32_t& value) noexcept;
    [[nodiscard]] bool readDigits (std::size_t& count) noexcept;

    std::string_view text;
    std::size_t pos = 0;
};
} // namespace brisquel::appkit
