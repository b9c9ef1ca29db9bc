#pragma once


#include <juce_core/juce_core.h>

namespace verdell
{
/** True when "VERDELL_DIAG" is exactly "1"; read once per process. */
[[nodiscard]] bool diagEnabled();

/** Appends one line (or several, for inner line feeds) to the diagnostics log when it is
    on; a line that cannot be written is lost silently. Any thread may call it. */
void diagLog (const juce::String& text);

/** The diagnostics log file: "VerdellDiag.log" in the temporary folder. */
[[nodiscard]] juce::File diagLogFile();

/** "View.settings" in the kit's settings folder for Quorvane/Verdell (the folder
    "BRISQUEL_GL_DIR" names when it is an absolute path, else the user's application data
    under Quorvane/Verdell). It may not exist. */
[[nodiscard]] juce::File viewSettingsFile();

/** The first-frame hold in milliseconds, 0..2000, from "VERDELL_FIRST_FRAME_CHECK"; read once. */
[[nodiscard]] int firstFrameCheckMs();

namespace diag
{
    /** Whether a switch text turns diagnostics on: only "1" does. */
    [[nodiscard]] bool switchOn (const char* text) noexcept;

    /** The first-frame hold for a variable's text (null when unset): clamped to 0..2000. */
    [[nodiscard]] int firstFrameCheckFrom (const char* text) noexcept;

    /** The log text of one call: the time with three decimals, the thread tag and the text,
        every line feed written as CR LF, ending with one. */
    [[nodiscard]] juce::String formatLines (double seconds, const char* threadTag, const juce::String& text);

    /** Appends bytes to the log file, refusing a file that is a link, not a regular file, or
        not owned by this user. Returns false when nothing was written. */
    bool appendToLog (const juce::File& file, const juce::String& lines);
} // namespace diag
} // namespace verdell
