#pragma once

#include "toml/ParseError.h"
#include "toml/PositionCounter.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace toml
{
/** The first error a parse meets: its kind and the byte offset it is placed at. */
struct ParseFailure
{
    /** What went wrong. */
    ParseErrorKind kind = ParseErrorKind::ExpectedKey;
    /** Where, as a byte offset into the text. */
    std::size_t offset = 0;
};

/**
    The read position of a parse over the text before any encoding problem, and the one
    failure the parse records. Every reading function built on it returns false once it has
    recorded the failure, and its caller then stops. An error that comes from running out
    of text is placed at the end of the visible text, so that an encoding problem cut there
    wins over it.
*/
class ParseCursor
{
public:
    /** Reads `visibleText`, the start of `wholeText`; `textIsCut` when an encoding problem follows it. */
    ParseCursor (std::string_view visibleText, bool textIsCut, std::string_view wholeText) noexcept
        : text (visibleText), isCut (textIsCut), positions (wholeText)
    {
    }

    /** The failure recorded, once a reading function returned false. */
    [[nodiscard]] const ParseFailure& failed() const noexcept { return failure; }

    /** The position of a byte offset of the whole text. */
    [[nodiscard]] Position positionOf (std::size_t offset) noexcept { return positions.at (offset); }

protected:
    using Kind = ParseErrorKind;

    static bool isDigit (char c) noexcept { return c >= '0' && c <= '9'; }

    static bool isBlank (char c) noexcept { return c == ' ' || c == '\t'; }

    [[nodiscard]] bool atEnd() const noexcept { return at >= text.size(); }

    /** The byte at the cursor; NUL at the end (the encoding scan cuts before any real NUL). */
    [[nodiscard]] char current() const noexcept { return at < text.size() ? text[at] : '\0'; }

    [[nodiscard]] char ahead (std::size_t n) const noexcept { return at + n < text.size() ? text[at + n] : '\0'; }

    [[nodiscard]] bool atLineBreak() const noexcept { return current() == '\n' || (current() == '\r' && ahead (1) == '\n'); }

    /** The end of a line inside an inline table, where it may not end. */
    [[nodiscard]] bool atInlineStop() const noexcept
    {
        return atEnd() || current() == '\n' || current() == '\r' || current() == '#';
    }

    void skipBlanks() noexcept
    {
        while (isBlank (current()))
            ++at;
    }

    void skipComment() noexcept
    {
        if (current() != '#')
            return;
        while (! atEnd() && current() != '\n' && current() != '\r')
            ++at;
    }

    void skipLineBreak() noexcept
    {
        if (current() == '\n')
            ++at;
        else if (current() == '\r' && ahead (1) == '\n')
            at += 2;
    }

    /** Blanks, comments and line breaks. */
    void skipBlankLines() noexcept
    {
        for (;;)
        {
            skipBlanks();
            skipComment();
            if (! atLineBreak())
                return;
            skipLineBreak();
        }
    }

    bool fail (Kind kind, std::size_t offset) noexcept
    {
        failure = { kind, std::min (offset, text.size()) };
        return false;
    }

    bool failHere (Kind kind) noexcept { return fail (kind, at); }

    std::string_view text;
    bool isCut;
    PositionCounter positions;
    std::size_t at = 0;

private:
    ParseFailure failure;
};
} // namespace toml
