#pragma once

#include <cstdarg>
#include <functional>
#include <string>

namespace lumivex
{
/** Receives one diagnostic line, with its own final line feed. */
using LogFunction = std::function<void (const std::string& line)>;

/** Writes a line to standard error unchanged: the renderer's log until its caller sets one. */
void logToStandardError (const std::string& line);

/** Formats a printf-style line of at most 511 characters and hands it to `log`. When `log`
    is empty nothing is formatted. */
void logFormatted (const LogFunction& log, const char* format, ...)
#if defined(__GNUC__)
    __attribute__ ((format (printf, 2, 3)))
#endif
    ;

/** The same with the arguments already gathered. */
void logFormattedList (const LogFunction& log, const char* format, va_list arguments);
} // namespace lumivex
