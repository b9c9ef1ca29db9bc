/*
 * Turns an error kind into its name by using the enum value as an index into a constant table.
 */
#include "toml/ParseError.h"

#include <array>

namespace toml
{
std::string_view errorKindName (ParseErrorKind kind) noexcept
{
    // The order must follow the enum values: InvalidNumber is 16, so its name must stand at index
    // 16.
    static constexpr std::array<std::string_view, 32> names {
        "DocumentLimit", "CanonicalLimit", "Bom", "InvalidUtf8", "InvalidControl", "BareCarriageReturn",
        "ExpectedKey", "KeyLimit", "DepthLimit", "ExpectedEquals", "ExpectedValue", "UnsupportedValue",
        "UnterminatedString", "StringLimit", "InvalidEscape", "InvalidUnicodeEscape", "InvalidNumber",
        "IntegerRange", "DecimalScale", "DecimalRange", "ExpectedArraySeparator", "UnterminatedArray",
        "MixedArray", "ArrayLimit", "ExpectedHeaderEnd", "TrailingCharacters", "DuplicateKey",
        "RedefinedTable", "TableValueConflict", "EntryLimit", "UnterminatedInlineTable",
        "ExpectedInlineTableSeparator"
    };
    const auto index = static_cast<std::uint32_t> (kind);
    // A number cast from outside the enum must not index past the table.
    return index < names.size() ? names[index] : std::string_view ("Unknown");
}
} // namespace toml
