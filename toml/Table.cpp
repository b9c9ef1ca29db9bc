/*
 * Keeps an AVL tree of node numbers beside the list of entries: node n belongs to items[n - 1],
 * and 0 means no node. insert adds to both vectors together and then rebalances on the way back to
 * the root. Rotations change only links and heights, not the order of the vectors, so insertion
 * order and node numbers stay as they are.
 */
#include "toml/Value.h"

#include <algorithm>
#include <utility>

namespace toml
{
// Adding a, b, c in that order leaves node 2 as root, with 1 and 3 below it, while the entries
// still run a, b, c. A duplicate returns before anything has changed.
bool Table::insert (std::string key, Value value, Position keyPosition)
{
    // One descent finds the place, or the key; the path back up is kept for rebalancing.
    // An AVL tree of any size that fits in memory is far less than this deep.
    constexpr std::size_t maxHeight = 128;
    std::uint64_t path[maxHeight];
    bool wentLeft[maxHeight];
    std::size_t depth = 0;
    for (auto n = root; n != 0; ++depth)
    {
        const auto order = std::string_view (key).compare (items[n - 1].key);
        if (order == 0)
            return false;
        path[depth] = n;
        wentLeft[depth] = order < 0;
        n = order < 0 ? node (n).left : node (n).right;
    }

    items.push_back ({ std::move (key), std::move (value), keyPosition });
    // The index grows before link is taken below, as growth could move the nodes it refers to.
    nodes.push_back ({});
    auto child = static_cast<std::uint64_t> (nodes.size());
    if (depth == 0)
    {
        root = child;
        return true;
    }

    while (depth-- > 0)
    {
        const auto n = path[depth];
        auto& link = wentLeft[depth] ? node (n).left : node (n).right;
        link = child;
        // Read before rebalance overwrites it: an unchanged height means that no ancestor can be
        // out of balance.
        const auto before = node (n).height;
        child = rebalance (n);
        if (child == n && node (n).height == before)
            return true; // nothing above changes
        if (child != n)
        {
            // A rotation restores the subtree's height from before the insert: attach it and stop.
            if (depth == 0)
                root = child;
            else
                (wentLeft[depth - 1] ? node (path[depth - 1]).left : node (path[depth - 1]).right) = child;
            return true;
        }
    }
    root = child;
    return true;
}

const Value* Table::find (std::string_view key) const noexcept
{
    const auto n = findNode (key);
    return n == 0 ? nullptr : &items[n - 1].value;
}

// The pointer leads into items, so a later insert can invalidate it.
Value* Table::find (std::string_view key) noexcept
{
    const auto n = findNode (key);
    return n == 0 ? nullptr : &items[n - 1].value;
}

std::vector<Entry>::const_iterator Table::begin() const noexcept { return items.begin(); }

std::vector<Entry>::const_iterator Table::end() const noexcept { return items.end(); }

bool Table::operator== (const Table& other) const
{
    // Keys are unique, so with equal sizes a search in one direction is enough; order does not
    // matter.
    if (size() != other.size())
        return false;
    return std::all_of (items.begin(), items.end(), [&] (const Entry& entry)
    {
        const auto* match = other.find (entry.key);
        return match != nullptr && *match == entry.value;
    });
}

std::uint64_t Table::findNode (std::string_view key) const noexcept
{
    auto n = root;
    while (n != 0)
    {
        const auto order = key.compare (items[n - 1].key);
        if (order == 0)
            return n;
        n = order < 0 ? nodes[n - 1].left : nodes[n - 1].right;
    }
    return 0;
}

std::int32_t Table::heightOf (std::uint64_t n) const noexcept
{
    return n == 0 ? 0 : nodes[n - 1].height;
}

void Table::updateHeight (std::uint64_t n) noexcept
{
    node (n).height = 1 + std::max (heightOf (node (n).left), heightOf (node (n).right));
}

// Needs a right child. n becomes the lower node, so its height must be set before the pivot's, and
// the caller must store the returned pivot in place of n.
std::uint64_t Table::rotateLeft (std::uint64_t n) noexcept
{
    const auto pivot = node (n).right;
    node (n).right = node (pivot).left;
    node (pivot).left = n;
    updateHeight (n);
    updateHeight (pivot);
    return pivot;
}

std::uint64_t Table::rotateRight (std::uint64_t n) noexcept
{
    const auto pivot = node (n).left;
    node (n).left = node (pivot).right;
    node (pivot).right = n;
    updateHeight (n);
    updateHeight (pivot);
    return pivot;
}

std::uint64_t Table::rebalance (std::uint64_t n) noexcept
{
    updateHeight (n);
    const auto balance = heightOf (node (n).left) - heightOf (node (n).right);
    if (balance > 1)
    {
        // With c, a, b added in that order, node 2 is first turned left so that b rises, then node
        // 1 right, which puts b on top.
        if (heightOf (node (node (n).left).left) < heightOf (node (node (n).left).right))
            node (n).left = rotateLeft (node (n).left); // left-right case: a double rotation
        return rotateRight (n);
    }
    if (balance < -1)
    {
        if (heightOf (node (node (n).right).right) < heightOf (node (node (n).right).left))
            node (n).right = rotateRight (node (n).right); // right-left case
        return rotateLeft (n);
    }
    return n;
}
} // namespace toml
