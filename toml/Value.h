#pragma once

#include "toml/Decimal.h"
#include "toml/Position.h"
#include "toml/Table.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace toml
{
/** The kinds of value; the numbers are the kind indices that compiled documents store. */
enum class ValueKind : std::uint8_t
{
    String = 0,
    Integer = 1,
    Decimal = 2,
    Boolean = 3,
    Array = 4,
    Table = 5,
    TableArray = 6,
};

/** One value of a document, with where it began and, for a string, how it was written. */
class Value
{
public:
    /** An array: every element of the same kind. */
    using Array = std::vector<Value>;
    /** An array of tables. */
    using TableArray = std::vector<Table>;

    /** The empty string. */
    Value() = default;

    /** A string value (UTF-8); `literal` asks the writer for the ''' form. */
    [[nodiscard]] static Value ofString (std::string text, Position at = {}, bool literal = false);
    /** An integer value. */
    [[nodiscard]] static Value ofInteger (std::int64_t number, Position at = {});
    /** A decimal value. */
    [[nodiscard]] static Value ofDecimal (Decimal number, Position at = {});
    /** A boolean value. */
    [[nodiscard]] static Value ofBoolean (bool flag, Position at = {});
    /** An array value. */
    [[nodiscard]] static Value ofArray (Array elements, Position at = {});
    /** A table value. */
    [[nodiscard]] static Value ofTable (Table table, Position at = {});
    /** An array-of-tables value. */
    [[nodiscard]] static Value ofTableArray (TableArray tables, Position at = {});

    /** Which alternative the value holds. */
    [[nodiscard]] ValueKind kind() const noexcept { return static_cast<ValueKind> (content.index()); }

    /** The string, or null for another kind. */
    [[nodiscard]] const std::string* asString() const noexcept { return std::get_if<std::string> (&content); }
    /** The integer, or null for another kind. */
    [[nodiscard]] const std::int64_t* asInteger() const noexcept { return std::get_if<std::int64_t> (&content); }
    /** The decimal, or null for another kind. */
    [[nodiscard]] const Decimal* asDecimal() const noexcept { return std::get_if<Decimal> (&content); }
    /** The boolean, or null for another kind. */
    [[nodiscard]] const bool* asBoolean() const noexcept { return std::get_if<bool> (&content); }
    /** The array, or null for another kind. */
    [[nodiscard]] const Array* asArray() const noexcept { return std::get_if<Array> (&content); }
    /** The array, or null for another kind. */
    [[nodiscard]] Array* asArray() noexcept { return std::get_if<Array> (&content); }
    /** The table, or null for another kind. */
    [[nodiscard]] const Table* asTable() const noexcept { return std::get_if<Table> (&content); }
    /** The table, or null for another kind. */
    [[nodiscard]] Table* asTable() noexcept { return std::get_if<Table> (&content); }
    /** The array of tables, or null for another kind. */
    [[nodiscard]] const TableArray* asTableArray() const noexcept { return std::get_if<TableArray> (&content); }
    /** The array of tables, or null for another kind. */
    [[nodiscard]] TableArray* asTableArray() noexcept { return std::get_if<TableArray> (&content); }

    /** Same kind and equal content; positions and the string style do not count. */
    bool operator== (const Value& other) const { return content == other.content; }

    /** Where the value began. */
    Position position;
    /** True when a string was read from, and is to be written as, a multi-line literal string. */
    bool literalStyle = false;

private:
    std::variant<std::string, std::int64_t, Decimal, bool, Array, Table, TableArray> content;
};
} // namespace toml

#include "toml/Entry.h"
