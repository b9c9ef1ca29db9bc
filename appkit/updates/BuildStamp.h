#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace brisquel::appkit
{
/** The parts of a build stamp text such as 'v1.0.0-0-gabc1234-dirty (local)'. */
struct ParsedBuildStamp
{
    juce::String tag;    ///< the first word up to its first "-": 'v1.0.0'
    juce::String state;  ///< "local", "dirty", "local+dirty" or empty
    juce::String commit; ///< after the first word's last "-g", keeping the "g": 'gabc1234'
};

/** Splits a build stamp text: tag, state and commit. */
[[nodiscard]] ParsedBuildStamp parseBuildStamp (const juce::String& text);

/** The release tag of a version text: its display form cut at the first "-" and "+" when
    what remains is plain, else the display form itself. */
[[nodiscard]] juce::String releaseTag (const juce::String& version);

/** The local time zone's offset from UTC, in minutes, at a moment given in seconds since 1970 UTC. */
using UtcOffsetMinutes = std::function<int (juce::int64 utcSeconds)>;

/** The system's offset at that moment. */
[[nodiscard]] int systemUtcOffsetMinutes (juce::int64 utcSeconds);

/** A zone as shown after a build time: "UTC", "UTC+1", "UTC-5", "UTC+5:30". */
[[nodiscard]] juce::String zoneText (int offsetMinutes);

/** A build time whose 14 digits read YYYYMMDDhhmmss in UTC, shown in local time as
    'YYYY-MM-DD hh:mm (zone)'; a value that is not such a time is shown as its digits. */
[[nodiscard]] juce::String formatBuildTime (juce::int64 stamp);

/** `formatBuildTime` with the local offset taken from `offset`. */
[[nodiscard]] juce::String formatBuildTime (juce::int64 stamp, const UtcOffsetMinutes& offset);
} // namespace brisquel::appkit
