#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace brisquel::appkit::utf8
{
/** Decodes one code point at `pos` under RFC 3629: lead bytes C2-F4, the narrowed second
    bytes after E0, ED, F0 and F4, complete sequences. On success stores the code point,
    moves `pos` past it and returns true; otherwise leaves both unchanged. */
[[nodiscard]] bool decode (std::string_view text, std::size_t& pos, char32_t& codePoint) noexcept;

/** Whether the whole text is well-formed UTF-8 (no overlong forms, no surrogates, nothing
    above U+10FFFF, no stray continuation bytes). */
[[nodiscard]] bool isWellFormed (std::string_view text) noexcept;

/** Appends a code point (at most U+10FFFF, not a surrogate) as 1 to 4 bytes. */
void append (std::string& out, char32_t codePoint);
} // namespace brisquel::appkit::utf8
