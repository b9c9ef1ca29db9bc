/*
 * Walks a saved offset and its position forward byte by byte; the two change together, so a later
 * call counts only the bytes in between.
 */
#include "toml/PositionCounter.h"

namespace toml
{
PositionCounter::PositionCounter (std::string_view t) noexcept : text (t) {}

Position PositionCounter::at (std::size_t target) noexcept
{
    if (target > text.size())
        target = text.size();

    if (target < offset)
    {
        offset = 0;
        position = {};
    }

    for (; offset < target; ++offset)
    {
        const auto byte = static_cast<unsigned char> (text[offset]);
        if (byte == '\n')
        {
            ++position.line;
            position.column = 1;
        }
        else if ((byte & 0xc0u) != 0x80u) // continuation bytes belong to the code point before
        {
            ++position.column;
        }
    }
    return position;
}
} // namespace toml
