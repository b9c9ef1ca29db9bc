#pragma once

// A flat check of an XML text's shape before the framework's parser sees it: that parser
// descends once per nesting level, so deeply nested text from outside would run the
// caller's stack out before it failed.

#include <cstddef>

namespace brisquel::appkit::support
{
/** Whether a text (read up to `length` bytes or a zero byte) is one well-formed XML element,
    optionally after a prolog of declarations and comments, nested at most `maxDepth` deep.
    It never recurses, and refuses what the framework's parser might read differently (a
    document type, a stray "<!"), so the depth it counts is the depth that parser would
    descend. Returns false for a null text and when memory runs out. */
[[nodiscard]] bool isShallowXml (const char* text, std::size_t length, int maxDepth) noexcept;
} // namespace brisquel::appkit::support
