/*
 * Judges a path by its opening characters alone, without asking the file system; empty text is not
 * absolute.
 */
#include "appkit/support/Paths.h"

namespace brisquel::appkit::support
{
bool isAbsolutePath (const juce::String& path) noexcept
{
   #if JUCE_WINDOWS
    return path.startsWithChar ('\\') || path.startsWithChar ('/') || path.substring (1, 2) == ":";
   #else
    return path.startsWithChar ('/');
   #endif
}
} // namespace brisquel::appkit::support
