#pragma once

#include "toml/Position.h"

#include <cstddef>
#include <string_view>

namespace toml
{
/**
    Turns byte offsets of one text into positions. It walks on from the last offset asked
    for, so asking in rising order costs one pass over the text; an earlier offset
    restarts the walk from the beginning.
*/
class PositionCounter
{
public:
    /** Counts over `text`, which must outlive the counter. */
    explicit PositionCounter (std::string_view text) noexcept;

    /** The position of the byte at `offset`; an offset past the end is taken as the end. */
    [[nodiscard]] Position at (std::size_t offset) noexcept;

private:
    std::string_view text;
    std::size_t offset = 0;
    Position position;
};
} // namespace toml
