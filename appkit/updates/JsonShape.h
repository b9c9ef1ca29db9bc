#pragma once

#include <cstddef>
#include <string_view>

namespace brisquel::appkit
{
/** The deepest nesting of arrays and objects a release answer may have before it is handed
    to the framework's JSON parser. GitHub's release JSON nests five deep. */
inline constexpr int maxReleaseJsonDepth = 32;

/** Whether a text is exactly one strict JSON value (RFC 8259, optional white space around
    it) whose arrays and objects nest at most `maxDepth` deep, whose integer parts have at
    most 18 digits and whose exponents at most 6, and whose keys are not empty.

    The framework's parser descends once per level, reads integer digits into a signed
    64-bit value without a bound, and reads past the end of some cut texts (a lone "-"), so
    answers from the network are checked here first, flat and without recursion. */
[[nodiscard]] bool isShallowJson (std::string_view text, int maxDepth);
} // namespace brisquel::appkit
