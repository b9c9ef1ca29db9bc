#pragma once

#include "toml/Position.h"

#include <cstdint>
#include <string_view>

namespace toml
{
/** Why a text was refused. The values are stable: callers show and store the names. */
enum class ParseErrorKind : std::uint32_t
{
    DocumentLimit = 0,
    CanonicalLimit = 1,
    Bom = 2,
    InvalidUtf8 = 3,
    InvalidControl = 4,
    BareCarriageReturn = 5,
    ExpectedKey = 6,
    KeyLimit = 7,
    DepthLimit = 8,
    ExpectedEquals = 9,
    ExpectedValue = 10,
    UnsupportedValue = 11,
    UnterminatedString = 12,
    StringLimit = 13,
    InvalidEscape = 14,
    InvalidUnicodeEscape = 15,
    InvalidNumber = 16,
    IntegerRange = 17,
    DecimalScale = 18,
    DecimalRange = 19,
    ExpectedArraySeparator = 20,
    UnterminatedArray = 21,
    MixedArray = 22,
    ArrayLimit = 23,
    ExpectedHeaderEnd = 24,
    TrailingCharacters = 25,
    DuplicateKey = 26,
    RedefinedTable = 27,
    TableValueConflict = 28,
    EntryLimit = 29,
    UnterminatedInlineTable = 30,
    ExpectedInlineTableSeparator = 31,
};

/** The one error of a refused text, and where it is. */
struct ParseError
{
    /** What went wrong. */
    ParseErrorKind kind = ParseErrorKind::DocumentLimit;
    /** Where it went wrong. */
    Position position;

    /** Same kind at the same place. */
    bool operator== (const ParseError&) const = default;
};

/** The kind's name, such as "InvalidNumber"; "Unknown" for a value outside the enum. */
[[nodiscard]] std::string_view errorKindName (ParseErrorKind kind) noexcept;
} // namespace toml
