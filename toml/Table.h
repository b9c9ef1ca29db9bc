#pragma once

#include "toml/Position.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace toml
{
struct Entry;
class Value;

/** How a table came to exist; decides what may still be added to it. */
enum class TableOrigin : std::uint8_t
{
    Implicit = 0, ///< created as a parent of a [header] path, not yet defined itself
    Dotted = 1,   ///< created by a dotted key
    Header = 2,   ///< defined by a [header], or an element of an array of tables
    Inline = 3,   ///< an inline table; sealed
};

/**
    A table: its entries in insertion order, which the writer keeps, and a balanced search
    tree over the keys for lookup. Keys order bytewise, a shorter key before a longer one
    that it begins.

    Include "toml/Document.h" (or "toml/Value.h") to use it: its entries hold values.
*/
class Table
{
public:
    /** One node of the key index; node numbers count from 1, 0 is none. */
    struct IndexNode
    {
        /** The node with the smaller keys. */
        std::uint64_t left = 0;
        /** The node with the greater keys. */
        std::uint64_t right = 0;
        /** The height of the subtree rooted here; a leaf has height 1. */
        std::int32_t height = 1;
    };

    /** Adds `key` = `value` at the end; false, and nothing added, when the key exists. */
    bool insert (std::string key, Value value, Position keyPosition);

    /** The value under `key`, or null. */
    [[nodiscard]] const Value* find (std::string_view key) const noexcept;
    /** The value under `key`, or null; the value may be changed, the key may not. */
    [[nodiscard]] Value* find (std::string_view key) noexcept;

    /** The number of entries. */
    [[nodiscard]] std::size_t size() const noexcept { return nodes.size(); }
    /** True without entries. */
    [[nodiscard]] bool empty() const noexcept { return nodes.empty(); }

    /** The entries in insertion order. */
    [[nodiscard]] const std::vector<Entry>& entries() const noexcept { return items; }
    /** The first entry, in insertion order. */
    [[nodiscard]] std::vector<Entry>::const_iterator begin() const noexcept;
    /** Past the last entry. */
    [[nodiscard]] std::vector<Entry>::const_iterator end() const noexcept;

    /** The index nodes, node number n at n − 1, one per entry in insertion order. */
    [[nodiscard]] const std::vector<IndexNode>& indexNodes() const noexcept { return nodes; }
    /** The index root's node number, 0 when empty. */
    [[nodiscard]] std::uint64_t indexRoot() const noexcept { return root; }

    /** Same number of entries, and every entry has an equal value under the same key in the other. */
    bool operator== (const Table& other) const;

    /** True for tables written as { ... }, and for the elements of an array written with them. */
    bool isInline = false;
    /** Where the table was defined. */
    Position position;
    /** How the table came to exist. */
    TableOrigin origin = TableOrigin::Header;

private:
    [[nodiscard]] std::int32_t heightOf (std::uint64_t n) const noexcept;
    void updateHeight (std::uint64_t n) noexcept;
    [[nodiscard]] std::uint64_t rotateLeft (std::uint64_t n) noexcept;
    [[nodiscard]] std::uint64_t rotateRight (std::uint64_t n) noexcept;
    [[nodiscard]] std::uint64_t rebalance (std::uint64_t n) noexcept;
    [[nodiscard]] std::uint64_t findNode (std::string_view key) const noexcept;
    [[nodiscard]] IndexNode& node (std::uint64_t n) noexcept { return nodes[n - 1]; }

    std::vector<Entry> items;
    std::vector<IndexNode> nodes;
    std::uint64_t root = 0;
};
} // namespace toml
