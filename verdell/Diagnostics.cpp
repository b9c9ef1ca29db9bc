/*
 * Reads the diagnostic switches from the environment, names the log and view settings files, and
 * writes the log. diagLog checks the switch, takes a process-wide lock, formats the line and
 * appends it, opening and closing the file on every call. The diag functions take their input as
 * arguments, so they work without the environment or the cached values.
 */
#include "verdell/Diagnostics.h"

#include "appkit/support/Numbers.h"
#include "appkit/support/SettingsFolder.h"

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace verdell
{
namespace diag
{
    bool switchOn (const char* text) noexcept
    {
        return text != nullptr && std::strcmp (text, "1") == 0;
    }

    int firstFrameCheckFrom (const char* text) noexcept
    {
        constexpr long long longestHoldMs = 2000;
        // Unset counts as 0. The parse saturates, so an oversized number still lands on the limit:
        // "5000" gives 2000 and "-5" gives 0.
        return (int) juce::jlimit (0LL, longestHoldMs, brisquel::appkit::support::parseIntegerSaturating (text != nullptr ? text : "0"));
    }

    juce::String formatLines (double seconds, const char* threadTag, const juce::String& text)
    {
        constexpr int decimals = 3;
        const auto line = juce::String (seconds, decimals) + " " + threadTag + " " + text + "\n";
        // Runs after the closing line feed is added, so inner and final ones are converted alike:
        // "a\nb" ends as "a\r\nb\r\n".
        return line.replace ("\n", "\r\n");
    }

    bool appendToLog (const juce::File& file, const juce::String& lines)
    {
        const char* bytes = lines.toRawUTF8();
        auto remaining = std::strlen (bytes);

       #if JUCE_WINDOWS
        juce::FileOutputStream out (file);
        return out.openedOk() && out.write (bytes, remaining);
       #else
        // The temporary folder is shared: refuse a link, a device or someone else's file
        // planted under our name, so a line never lands anywhere but in our own log.
        constexpr mode_t ownerOnly = 0600;
        // O_APPEND puts each write at the current end, even when another process logs too.
        // O_NONBLOCK keeps the open from hanging on a pipe that has no reader.
        const int fd = ::open (file.getFullPathName().toRawUTF8(),
                               O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY,
                               ownerOnly);
        if (fd < 0)
            return false;

        struct stat info {};
        // Checks the open descriptor rather than the path, so the file examined is the one
        // written. The link count refuses a hard link, which O_NOFOLLOW does not catch.
        bool ok = ::fstat (fd, &info) == 0 && S_ISREG (info.st_mode) && info.st_uid == ::geteuid()
               && info.st_nlink == 1;

        while (ok && remaining > 0)
        {
            // A write may take only part of the bytes, so the loop advances and goes on; an
            // interrupted call is retried, and any other failure ends it.
            const auto written = ::write (fd, bytes, remaining);
            if (written < 0 && errno == EINTR)
                continue;
            ok = written > 0;
            if (ok)
            {
                bytes += written;
                remaining -= (size_t) written;
            }
        }
        ::close (fd);
        return ok;
       #endif
    }
} // namespace diag

bool diagEnabled()
{
    static const bool enabled = diag::switchOn (std::getenv ("VERDELL_DIAG"));
    return enabled;
}

juce::File diagLogFile()
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("VerdellDiag.log");
}

void diagLog (const juce::String& text)
{
    if (! diagEnabled())
        return;

    // Set on the first call with diagnostics on, so log times count from there and not from
    // process start.
    static const double startMs = juce::Time::getMillisecondCounterHiRes();
    static std::mutex logLock;

    const std::lock_guard<std::mutex> guard (logLock);
    const char* tag = juce::MessageManager::existsAndIsCurrentThread() ? "msg" : "gl ";
    // Taken under the lock, so times follow the order of the lines this process writes.
    const double seconds = (juce::Time::getMillisecondCounterHiRes() - startMs) / 1000.0;
    diag::appendToLog (diagLogFile(), diag::formatLines (seconds, tag, text));
}

juce::File viewSettingsFile()
{
    return brisquel::appkit::support::settingsFolder ("Quorvane", "Verdell").getChildFile ("View.settings");
}

int firstFrameCheckMs()
{
    static const int holdMs = diag::firstFrameCheckFrom (std::getenv ("VERDELL_FIRST_FRAME_CHECK"));
    return holdMs;
}
} // namespace verdell
