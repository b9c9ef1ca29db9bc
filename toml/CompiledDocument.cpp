/*
 * Turns a flat array of nodes back into nested TOML tables. Children are given as a range of node
 * indexes and text as an offset into a character pool, so each range is checked before it is read.
 * The walk starts at node 0 and recurses between fillTable and build, while a shared list of
 * claimed nodes keeps any node from being read twice. Malformed parts are left out or come back
 * empty instead of raising an error.
 */
#include "toml/CompiledDocument.h"

#include "toml/Limits.h"

#include <string>
#include <vector>

namespace toml
{
namespace
{
/** Depth below which the walk reads no children. */
constexpr int maxWalkDepth = static_cast<int> (fixedLimits::depth);

// Must match the number of cases in build: a kind at or above it is dropped before the cast to
// ValueKind.
constexpr std::uint8_t kindCount = 7;

// Good for one walk only, since claims are not reset. It keeps a reference, so the document must
// outlive it.
class CompiledReader
{
public:
    explicit CompiledReader (const CompiledDocument& d) : document (d), claimed (d.count, false) {}

    Table root()
    {
        Table table;
        // A document without nodes, or whose first node is not a table, gives an empty table.
        if (document.nodes == nullptr || document.count == 0 || document.nodes[0].kind != static_cast<std::uint8_t> (ValueKind::Table))
            return table;
        claimed[0] = true;
        fillTable (table, 0, 0);
        // fillTable has just set the position from the node; the root goes back to the default
        // one.
        table.position = {};
        return table;
    }

private:
    const CompiledNode& node (std::uint64_t n) const noexcept { return document.nodes[n]; }

    std::string text (CompiledReference ref, std::uint32_t length) const
    {
        if (length == 0 || ref.pool >= document.poolCount || document.pools == nullptr || document.poolLengths == nullptr)
            return {};
        const auto* pool = document.pools[ref.pool];
        const auto poolLength = document.poolLengths[ref.pool];
        // The offset is checked first, so the subtraction cannot wrap, and no sum is formed that
        // could overflow. In a pool of 10, offset 8 allows length 2, while length 3 gives an empty
        // string.
        if (pool == nullptr || ref.offset > poolLength || length > poolLength - ref.offset)
            return {};
        return std::string (pool + ref.offset, length);
    }

    /**
        Whether node `parent` may read its children: they must lie after it, inside the
        document, and be read by no other node, so that every node is built at most once.
    */
    bool claimChildren (std::uint64_t parent)
    {
        const auto& n = node (parent);
        const std::uint64_t first = n.firstChild, count = n.childCount;
        // Children must come after their parent, which rules out cycles. With 10 nodes and first
        // child 8, at most 2 children fit.
        if (count == 0 || first <= parent || first > document.count || count > document.count - first)
            return false;
        // The whole range is checked before any of it is marked, so a refused parent leaves the
        // nodes free for another.
        for (auto i = first; i < first + count; ++i)
            if (claimed[i])
                return false;
        for (auto i = first; i < first + count; ++i)
            claimed[i] = true;
        return true;
    }

    static Position valuePosition (const CompiledNode& n) noexcept { return { n.valueLine, n.valueColumn }; }

    void fillTable (Table& table, std::uint64_t index, int depth)
    {
        const auto& n = node (index);
        table.isInline = n.isInline != 0;
        table.origin = table.isInline ? TableOrigin::Inline : TableOrigin::Header;
        table.position = valuePosition (n);
        // The flags and position are already set, so a table at the depth limit or with a refused
        // range keeps them and merely has no entries.
        if (depth >= maxWalkDepth || ! claimChildren (index))
            return;
        // The sum is taken in 64 bits, so the end of the range does not wrap in a narrower type.
        for (std::uint64_t child = n.firstChild; child < std::uint64_t { n.firstChild } + n.childCount; ++child)
        {
            Value v;
            // Only the child of unknown kind is skipped; its siblings are still added.
            if (! build (child, depth + 1, v))
                continue;
            const auto& c = node (child);
            table.insert (text (c.key, c.keyLength), std::move (v), { c.keyLine, c.keyColumn });
        }
    }

    // False means an unknown kind and nothing else. A container whose children cannot be read
    // still succeeds, empty.
    bool build (std::uint64_t index, int depth, Value& v)
    {
        const auto& n = node (index);
        if (n.kind >= kindCount)
            return false;

        const auto at = valuePosition (n);
        switch (static_cast<ValueKind> (n.kind))
        {
            case ValueKind::String: v = Value::ofString (text (n.string, n.stringLength), at, n.literalStyle != 0); break;
            case ValueKind::Integer: v = Value::ofInteger (n.value, at); break;
            // An integer cannot hold minus zero, so that sign travels in its own flag.
            case ValueKind::Decimal: v = Value::ofDecimal ({ n.value, n.scale, n.negativeZero != 0 }, at); break;
            case ValueKind::Boolean: v = Value::ofBoolean (n.value != 0, at); break;
            case ValueKind::Table:
            {
                Table table;
                // The depth is passed on unchanged because it is already this table's own;
                // fillTable adds one for the children.
                fillTable (table, index, depth);
                v = Value::ofTable (std::move (table), at);
                break;
            }
            case ValueKind::Array:
            {
                Value::Array elements;
                if (depth < maxWalkDepth && claimChildren (index))
                {
                    for (std::uint64_t child = n.firstChild; child < std::uint64_t { n.firstChild } + n.childCount; ++child)
                    {
                        Value element;
                        if (build (child, depth + 1, element))
                            elements.push_back (std::move (element));
                    }
                }
                v = Value::ofArray (std::move (elements), at);
                break;
            }
            case ValueKind::TableArray:
            {
                Value::TableArray tables;
                if (depth < maxWalkDepth && claimChildren (index))
                {
                    for (std::uint64_t child = n.firstChild; child < std::uint64_t { n.firstChild } + n.childCount; ++child)
                    {
                        // An element that is not a table is passed over, though it stays claimed
                        // with the rest of the range.
                        if (node (child).kind != static_cast<std::uint8_t> (ValueKind::Table))
                            continue;
                        tables.emplace_back();
                        // The table is filled in place. The recursion does not touch `tables`, so
                        // the reference stays valid throughout.
                        fillTable (tables.back(), child, depth + 1);
                    }
                }
                v = Value::ofTableArray (std::move (tables), at);
                break;
            }
        }
        return true;
    }

    const CompiledDocument& document;
    std::vector<bool> claimed;
};
} // namespace

Table toTable (const CompiledDocument& document)
{
    // Each call makes a new reader, so the claims start out clear and the same document can be
    // converted again.
    return CompiledReader (document).root();
}
} // namespace toml
