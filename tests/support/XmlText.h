#pragma once

#include <string>
#include <string_view>

namespace verdell::test
{
/** `open` `depth` times, then `close` `depth` times: a text nested `depth` levels deep. */
inline std::string nestedText (int depth, std::string_view open, std::string_view close)
{
    std::string text;
    text.reserve ((open.size() + close.size()) * (std::size_t) (depth > 0 ? depth : 0));
    for (int i = 0; i < depth; ++i)
        text += open;
    for (int i = 0; i < depth; ++i)
        text += close;
    return text;
}
} // namespace verdell::test
