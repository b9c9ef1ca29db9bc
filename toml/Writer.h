#pragma once

#include "toml/Limits.h"
#include "toml/Value.h"

#include <cstdint>
#include <optional>
#include <string>

namespace toml
{
/**
    The canonical text of a document: entries in insertion order, one fixed spacing, fixed
    quoting, decimals with exactly their scale. Nothing when the document cannot be written
    within the limits or holds what the parser could not read back; never a partial text.
*/
[[nodiscard]] std::optional<std::string> write (const Table& root, const Limits& limits = {});

/** The exact length `write` would produce, or nothing where `write` gives nothing. */
[[nodiscard]] std::optional<std::uint64_t> measure (const Table& root, const Limits& limits = {});
} // namespace toml
