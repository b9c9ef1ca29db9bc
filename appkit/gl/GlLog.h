#pragma once

#include <juce_core/juce_core.h>

namespace brisquel::appkit::gllog
{
/** A local time in ISO 8601 with separators and milliseconds, then the offset from UTC
    ("+05:30", "-00:30", or "Z" at offset 0): "2024-03-05T07:08:09.123+01:00". */
[[nodiscard]] juce::String isoTime (juce::int64 millisSinceEpoch, int utcOffsetSeconds);

/** The current local time in the form of `isoTime`. */
[[nodiscard]] juce::String isoTimeNow();

/** A field's text trimmed and split into lines, blank lines dropped, the rest joined with " / ". */
[[nodiscard]] juce::String joinedLines (const juce::String& text);

/** One log line: time, product and version, renderer ("(renderer unknown)" when empty) and
    reason, separated by two spaces (product and version by one), ending in CR LF. */
[[nodiscard]] juce::String formatLine (const juce::String& time, const juce::String& product,
                                       const juce::String& version, const juce::String& renderer,
                                       const juce::String& reason);

/** Appends `line` to `file` (created when missing) in one write, so that lines appended by
    several processes never interleave. False when it was not written whole. */
bool appendLine (const juce::File& file, const juce::String& line);
} // namespace brisquel::appkit::gllog
