#pragma once

#include <cstdint>

namespace toml
{
/** A place in a text: line and column, both counted from 1; columns count code points. */
struct Position
{
    /** 1 + the number of line feeds before the place. */
    std::uint32_t line = 1;
    /** 1 + the number of code points since the last line feed. */
    std::uint32_t column = 1;

    /** Both line and column equal. */
    bool operator== (const Position&) const = default;
};
} // namespace toml
