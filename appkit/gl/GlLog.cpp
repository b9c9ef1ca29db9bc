/*
 * Builds the lines of the GL log and appends them to a file. `formatLine` flattens the renderer
 * and the reason so that an event takes one line, and `appendLine` hands the finished bytes to the
 * system. Times are worked out from milliseconds and an explicit UTC offset, so `isoTime` depends
 * on its arguments alone.
 */
#include "appkit/gl/GlLog.h"

#include <chrono>
#include <cstdlib>
#include <cstring>

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <fcntl.h>
 #include <unistd.h>
#endif

namespace brisquel::appkit::gllog
{
juce::String isoTime (juce::int64 millisSinceEpoch, int utcOffsetSeconds)
{
    using namespace std::chrono;
    constexpr juce::int64 msPerDay = 86'400'000;

    // Shifting by the offset first lets the rest split the value as if it were UTC.
    const juce::int64 local = millisSinceEpoch + (juce::int64) utcOffsetSeconds * 1000;
    // Floor division, so that times before 1970 fall on the right day.
    const juce::int64 dayCount = local >= 0 ? local / msPerDay : -((-local + msPerDay - 1) / msPerDay);
    const juce::int64 msOfDay = local - dayCount * msPerDay;
    const year_month_day date { sys_days { days { dayCount } } };

    const auto field = [] (juce::int64 value, int width) { return juce::String (value).paddedLeft ('0', width); };
    auto text = field ((int) date.year(), 4) + "-" + field ((unsigned) date.month(), 2) + "-"
              + field ((unsigned) date.day(), 2) + "T" + field (msOfDay / 3'600'000, 2) + ":"
              + field (msOfDay / 60'000 % 60, 2) + ":" + field (msOfDay / 1000 % 60, 2) + "."
              + field (msOfDay % 1000, 3);

    const int offsetMinutes = utcOffsetSeconds / 60;
    if (offsetMinutes == 0)
        return text + "Z";

    const int magnitude = std::abs (offsetMinutes);
    // The sign comes from the whole offset, because the hours alone can be 0: -1800 s is -30
    // minutes and gives "-00:30".
    return text + (offsetMinutes < 0 ? "-" : "+") + field (magnitude / 60, 2) + ":" + field (magnitude % 60, 2);
}

juce::String isoTimeNow()
{
    const auto now = juce::Time::getCurrentTime();
    return isoTime (now.toMilliseconds(), now.getUTCOffsetSeconds());
}

juce::String joinedLines (const juce::String& text)
{
    auto lines = juce::StringArray::fromLines (text.trim());
    // Runs backwards so that a removal does not shift the lines still to be checked.
    for (int i = lines.size(); --i >= 0;)
        if (lines[i].trim().isEmpty())
            lines.remove (i);
    return lines.joinIntoString (" / ");
}

juce::String formatLine (const juce::String& time, const juce::String& product, const juce::String& version,
                         const juce::String& renderer, const juce::String& reason)
{
    const auto rendererText = joinedLines (renderer);
    return time + "  " + product + " " + version + "  "
         + (rendererText.isEmpty() ? juce::String ("(renderer unknown)") : rendererText) + "  "
         + joinedLines (reason) + "\r\n";
}

bool appendLine (const juce::File& file, const juce::String& line)
{
    const char* bytes = line.toRawUTF8();
    // Counts bytes, not characters, as both ways of writing need.
    const auto size = std::strlen (bytes);

   #if JUCE_WINDOWS
    // The stream opens an existing file positioned at its end, so this appends.
    juce::FileOutputStream out (file);
    return out.openedOk() && out.write (bytes, size);
   #else
    constexpr mode_t readableByAll = 0644;
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, readableByAll);
    if (fd < 0)
        return false;

    // One write of the whole line: with O_APPEND the kernel places it at the end in one
    // piece, so lines of several processes never interleave.
    ssize_t written = -1;
    // Retries only when a signal interrupted the call before any byte was written. A short write
    // ends the loop and returns false, as writing the rest separately could let another process's
    // line in between.
    do
        written = ::write (fd, bytes, size);
    while (written < 0 && errno == EINTR);

    ::close (fd);
    return written == (ssize_t) size;
   #endif
}
} // namespace brisquel::appkit::gllog
