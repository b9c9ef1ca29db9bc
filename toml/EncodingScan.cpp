/*
 * Steps through a text one character at a time and stops at the first byte that breaks the
 * encoding rules.
 */
#include "toml/EncodingScan.h"

#include "toml/Utf8.h"

namespace toml
{
EncodingProblem scanEncoding (std::string_view text) noexcept
{
    if (text.substr (0, 3) == "\xEF\xBB\xBF")
        return { true, ParseErrorKind::Bom, 0 };

    for (std::size_t at = 0; at < text.size();)
    {
        const auto byte = static_cast<unsigned char> (text[at]);
        if ((byte >= 0x20u && byte < 0x7fu) || byte == '\t' || byte == '\n')
        {
            ++at;
            continue;
        }
        if (byte == '\r')
        {
            if (at + 1 < text.size() && text[at + 1] == '\n')
            {
                at += 2;
                continue;
            }
            return { true, ParseErrorKind::BareCarriageReturn, at };
        }
        // What is left below 0x80 is a control byte, NUL and 0x7F included.
        if (byte < 0x80u)
            return { true, ParseErrorKind::InvalidControl, at };

        // A length of 0 means a malformed sequence; otherwise the step lands on the next
        // character's first byte.
        const auto length = utf8::sequenceLength (text, at);
        if (length == 0)
            return { true, ParseErrorKind::InvalidUtf8, at };
        at += length;
    }
    return {};
}
} // namespace toml
