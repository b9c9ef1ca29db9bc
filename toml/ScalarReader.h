#pragma once

#include "toml/Limits.h"
#include "toml/ParseCursor.h"
#include "toml/Value.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace toml
{
/** Reads the scalars of a document at the cursor: strings, numbers and booleans. */
class ScalarReader : protected ParseCursor
{
public:
    /** Reads `visibleText` under `limits`; see ParseCursor. */
    ScalarReader (std::string_view visibleText, bool textIsCut, std::string_view wholeText, const Limits& l) noexcept
        : ParseCursor (visibleText, textIsCut, wholeText), limits (l)
    {
    }

    using ParseCursor::failed;
    using ParseCursor::positionOf;

protected:
    /** A string (any form), number or boolean starting at the cursor. */
    bool scalar (Value& v);

    /** A single-line basic string, the cursor on its opening quote; over `limit` bytes gives `limitKind`. */
    bool basicString (std::string& out, std::uint64_t limit, Kind limitKind);

    const Limits& limits;

private:
    static std::size_t digitRun (std::string_view token, std::size_t& i) noexcept;
    bool number (Value& v, std::string_view token, std::size_t start, Position position);
    bool appendChecked (std::string& out, std::string_view bytes, std::uint64_t limit, Kind limitKind, std::size_t offset);
    bool copyCodePoint (std::string& out, std::uint64_t limit, Kind limitKind);
    bool escape (std::string& out, std::uint64_t limit, Kind limitKind);
    bool unicodeEscape (std::string& out, std::size_t start, int digits, std::uint64_t limit, Kind limitKind);
    bool quoteRun (std::string& out, char quote, bool& closed);
    bool lineEndingBackslash();
    bool multiLineString (std::string& out, char quote);
};
} // namespace toml
