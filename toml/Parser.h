#pragma once

#include "toml/Limits.h"
#include "toml/ParseResult.h"

#include <string_view>

namespace toml
{
/**
    Reads a document from UTF-8 text, unchanged (a byte-order mark is an error), or refuses
    it with exactly one error: the first one met, except that an encoding error wins over
    parse errors at or after its place. A document whose canonical text would not fit the
    limits is refused too. Never reads past the text, never throws for bad input.
*/
[[nodiscard]] ParseResult parse (std::string_view text, const Limits& limits = {});
} // namespace toml
