#pragma once

#include "toml/CompiledNode.h"
#include "toml/Value.h"

#include <cstdint>

namespace toml
{
/** A document built into the program as constant data, read without parsing. */
struct CompiledDocument
{
    /** The nodes, `count` of them; node 0 is the root table. */
    const CompiledNode* nodes = nullptr;
    /** Node numbers: the root first, then the nodes in key order. */
    const std::uint32_t* sortedIndex = nullptr;
    /** The number of nodes. */
    std::uint64_t count = 0;
    /** The string pools, `poolCount` of them: character arrays without terminators. */
    const char* const* pools = nullptr;
    /** The length in bytes of each pool, `poolCount` of them. */
    const std::uint64_t* poolLengths = nullptr;
    /** The number of pools. */
    std::uint64_t poolCount = 0;
};

/**
    The document as an ordinary table, entries in node order with their positions. It never
    reads outside the document: a reference outside its pool, or of length 0, reads as an
    empty string; a child range outside the nodes, not after its parent, or reaching nodes
    already read, reads as no children; nodes of unknown kind are left out. The walk stops
    descending at depth 16.
*/
[[nodiscard]] Table toTable (const CompiledDocument& document);
} // namespace toml
