/*
 * Splits build stamp texts into their parts, cuts version texts down to a release tag and shows
 * numeric build times in local time. A build time is split into fields, checked, turned into
 * seconds since 1970, shifted by the zone offset and turned back into a date, so the shift may
 * cross midnight, a month or a year. The offset comes in as a function, which lets a caller
 * replace the system's zone. The functions keep no state between calls.
 */
#include "appkit/updates/BuildStamp.h"

#include "appkit/updates/VersionStamp.h"
#include "appkit/updates/Versions.h"

#include <ctime>

namespace brisquel::appkit
{
namespace
{
constexpr juce::int64 smallestStamp = 10000000000000LL;
constexpr juce::int64 largestStamp = 99999999999999LL;

bool isLeapYear (int year) noexcept
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must be 1 to 12, as it indexes the table; formatBuildTime tests it before calling
// here.
int daysInMonth (int year, int month) noexcept
{
    static constexpr int lengths[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    return month == 2 && isLeapYear (year) ? 29 : lengths[month - 1];
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
juce::int64 daysFromCivil (juce::int64 year, int month, int day) noexcept
{
    // Years are counted from March, which puts the leap day at the very end; January and February
    // therefore belong to the year before.
    year -= month <= 2 ? 1 : 0;
    const juce::int64 era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = year - era * 400;
    const auto dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const auto dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // A 400-year era has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01. For
    // 1970-01-01 the era is 4 and the day of era 135080, so 584388 + 135080 - 719468 gives 0.
    return era * 146097 + dayOfEra - 719468;
}

struct CivilTime
{
    juce::int64 year;
    int month, day, hour, minute;
};

CivilTime civilFromSeconds (juce::int64 seconds) noexcept
{
    auto days = seconds / 86400;
    auto rest = seconds % 86400;
    // Division truncates towards zero, so times before 1970 need a step down: -60 seconds becomes
    // day -1 with 86340 seconds left, which is 23:59.
    if (rest < 0)
    {
        rest += 86400;
        --days;
    }
    days += 719468;
    const juce::int64 era = (days >= 0 ? days : days - 146096) / 146097;
    const auto dayOfEra = days - era * 146097;
    // Taking the leap days out first makes the division by 365 land on the right year. The era's
    // last day, 146096, becomes 145999 and gives year 399 rather than 400.
    const auto yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const auto dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Counts months from March as 0, so 10 and 11 are January and February of the next calendar
    // year.
    const auto mp = (5 * dayOfYear + 2) / 153;
    const int day = (int) (dayOfYear - (153 * mp + 2) / 5 + 1);
    const int month = (int) (mp < 10 ? mp + 3 : mp - 9);
    const auto year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    return { year, month, day, (int) (rest / 3600), (int) (rest % 3600 / 60) };
}

juce::String twoDigits (int value)
{
    return juce::String (value).paddedLeft ('0', 2);
}
} // namespace

ParsedBuildStamp parseBuildStamp (const juce::String& text)
{
    const auto trimmed = text.trim();
    const auto firstWord = trimmed.upToFirstOccurrenceOf (" ", false, false);

    ParsedBuildStamp parsed;
    parsed.tag = firstWord.upToFirstOccurrenceOf ("-", false, false);
    if (trimmed.contains ("(local)"))
        parsed.state = "local";
    // Runs after the test for "(local)", since it combines with the state found there.
    if (firstWord.endsWith ("-dirty"))
        parsed.state = parsed.state.isNotEmpty() ? "local+dirty" : "dirty";
    // The test is needed because fromLastOccurrenceOf returns the whole text when nothing matches:
    // 'v1.0.0' would yield 'gv1.0.0'. The search drops the "g", and the empty replacement at 0
    // puts it back.
    if (firstWord.contains ("-g"))
        parsed.commit = firstWord.fromLastOccurrenceOf ("-g", false, false)
                            .upToFirstOccurrenceOf ("-", false, false)
                            .replaceSection (0, 0, "g");
    return parsed;
}

juce::String releaseTag (const juce::String& version)
{
    const auto shown = displayVersion (version);
    const auto cut = shown.upToFirstOccurrenceOf ("-", false, false).upToFirstOccurrenceOf ("+", false, false);
    return isPlainVersion (cut) ? cut : shown;
}

// Asks for the offset at the given moment, so daylight saving follows the build date and not
// today. A failed conversion counts as UTC.
int systemUtcOffsetMinutes (juce::int64 utcSeconds)
{
    const auto moment = (std::time_t) utcSeconds;
    std::tm local {};
    if (localtime_r (&moment, &local) == nullptr)
        return 0;
    return (int) (local.tm_gmtoff / 60);
}

juce::String zoneText (int offsetMinutes)
{
    if (offsetMinutes == 0)
        return "UTC";
    // The sign is written separately, so hours and minutes are split from the size: -210 gives
    // "UTC-3:30".
    const int size = std::abs (offsetMinutes);
    juce::String zone ("UTC");
    zone << (offsetMinutes > 0 ? "+" : "-") << juce::String (size / 60);
    if (size % 60 != 0)
        zone << ":" << twoDigits (size % 60);
    return zone;
}

juce::String formatBuildTime (juce::int64 stamp)
{
    return formatBuildTime (stamp, systemUtcOffsetMinutes);
}

juce::String formatBuildTime (juce::int64 stamp, const UtcOffsetMinutes& offset)
{
    const juce::String raw (stamp);
    if (stamp < smallestStamp || stamp > largestStamp)
        return raw;

    const int second = (int) (stamp % 100);
    const int minute = (int) (stamp / 100 % 100);
    const int hour = (int) (stamp / 10000 % 100);
    const int day = (int) (stamp / 1000000 % 100);
    const int month = (int) (stamp / 100000000 % 100);
    const int year = (int) (stamp / 10000000000LL);
    // The order matters: the month is tested before daysInMonth uses it.
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth (year, month) || hour > 23 || minute > 59 || second > 59)
        return raw;

    // With an offset of 60, 20231231233000 is shown as '2024-01-01 00:30 (UTC+1)'; the seconds are
    // dropped.
    const auto utcSeconds = daysFromCivil (year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
    const int offsetMinutes = offset ? offset (utcSeconds) : 0;
    const auto local = civilFromSeconds (utcSeconds + (juce::int64) offsetMinutes * 60);

    juce::String text;
    text << juce::String (local.year) << "-" << twoDigits (local.month) << "-" << twoDigits (local.day) << " "
         << twoDigits (local.hour) << ":" << twoDigits (local.minute) << " (" << zoneText (offsetMinutes) << ")";
    return text;
}
} // namespace brisquel::appkit
