#pragma once

// Path rules the framework of this version leaves to the caller.

#include <juce_core/juce_core.h>

namespace brisquel::appkit::support
{
/** Whether a path text is absolute on this platform: on POSIX a leading "/" and nothing
    else (the framework would also take "~" and resolve relative text against the working
    folder, which a setting from outside must not reach). */
[[nodiscard]] bool isAbsolutePath (const juce::String& path) noexcept;
} // namespace brisquel::appkit::support
