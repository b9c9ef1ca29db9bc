#pragma once

#include <cstddef>
#include <cstdint>

namespace toml
{
/**
    Where a text sits in a compiled document's string pools. As one little-endian 64-bit
    word, the pool number is the low half and the byte offset the high half.
*/
struct CompiledReference
{
    /** Which pool. */
    std::uint32_t pool = 0;
    /** The byte offset in that pool. */
    std::uint32_t offset = 0;
};

/**
    One value of a compiled document: 64 bytes of constant data. A table's or array's
    children are the consecutive nodes from `firstChild`; node 0 is the root table.
*/
struct CompiledNode
{
    /** The value kind index (`ValueKind`). */
    std::uint8_t kind = 0;
    /** For a table: whether it is inline. */
    std::uint8_t isInline = 0;
    /** For a string: whether it is written as a multi-line literal string. */
    std::uint8_t literalStyle = 0;
    /** For a decimal: the scale. */
    std::uint8_t scale = 0;
    /** For a decimal: whether it is a negative zero. */
    std::uint8_t negativeZero = 0;
    /** Zero. */
    std::uint8_t reserved[3] = {};
    /** The integer, the decimal mantissa, or the boolean (0 or 1). */
    std::int64_t value = 0;
    /** The key text. */
    CompiledReference key {};
    /** The key length in bytes. */
    std::uint32_t keyLength = 0;
    /** For a string: its text. */
    CompiledReference string {};
    /** For a string: its length in bytes. */
    std::uint32_t stringLength = 0;
    /** For a table or an array: the node number of its first child. */
    std::uint32_t firstChild = 0;
    /** For a table or an array: how many children it has. */
    std::uint32_t childCount = 0;
    /** The line of the value. */
    std::uint32_t valueLine = 0;
    /** The column of the value. */
    std::uint32_t valueColumn = 0;
    /** The line of the key. */
    std::uint32_t keyLine = 0;
    /** The column of the key. */
    std::uint32_t keyColumn = 0;
};

static_assert (sizeof (CompiledNode) == 64);
static_assert (offsetof (CompiledNode, value) == 8 && offsetof (CompiledNode, key) == 16
               && offsetof (CompiledNode, keyLength) == 24 && offsetof (CompiledNode, string) == 28
               && offsetof (CompiledNode, stringLength) == 36 && offsetof (CompiledNode, firstChild) == 40
               && offsetof (CompiledNode, valueLine) == 48 && offsetof (CompiledNode, keyColumn) == 60);
} // namespace toml
