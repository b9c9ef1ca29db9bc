/*
 * Formats printf-style messages into a fixed stack buffer and hands each to the caller's log
 * function; the variadic form only gathers arguments for the list form.
 */
#include "lumivex/Log.h"

#include <array>
#include <cstdarg>
#include <cstdio>

namespace lumivex
{
void logToStandardError (const std::string& line)
{
    std::fputs (line.c_str(), stderr);
}

void logFormatted (const LogFunction& log, const char* format, ...)
{
    if (! log)
        return;

    va_list arguments;
    va_start (arguments, format);
    logFormattedList (log, format, arguments);
    va_end (arguments);
}

void logFormattedList (const LogFunction& log, const char* format, va_list arguments)
{
    if (! log)
        return;

    std::array<char, 512> text {};
    // Negative means a formatting error; overlong text is cut, losing its line feed.
    if (std::vsnprintf (text.data(), text.size(), format, arguments) < 0)
        return;
    log (std::string (text.data()));
}
} // namespace lumivex
