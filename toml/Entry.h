#pragma once

#include "toml/Value.h"

#include <string>

namespace toml
{
/** One key of a table with its value. */
struct Entry
{
    /** The key, UTF-8; may be empty. */
    std::string key;
    /** The value. */
    Value value;
    /** Where the key (its last part, for a dotted key) was written. */
    Position keyPosition;
};
} // namespace toml
