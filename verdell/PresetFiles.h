#pragma once

// The user's preset files: where they live, how a typed name becomes a file, listing,
// reading, replacing a file without ever leaving a cut one, and moving one to the trash.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>
#include <string>

namespace verdell::presetfiles
{
/** The extension of a user preset file. */
inline constexpr const char* extension = ".verdell";

/** The longest preset name, in UTF-8 bytes, whose file name (with the extension) still fits
    the 255 bytes a file name may take. */
inline constexpr int maxNameBytes = 255 - 8;

/** "VERDELL_PRESETS_DIR" when it holds an absolute path, else the user's application data
    folder / "Quorvane" / "Verdell" / "Presets". Read on every call. */
[[nodiscard]] juce::File presetsFolder();

/** Whether a name is one a Windows file system keeps for a device: its part before the first
    "." (trailing blanks removed, upper-cased) is CON, PRN, AUX or NUL, or COM or LPT with
    one digit 1 to 9 or a superscript 1, 2 or 3. */
[[nodiscard]] bool isDeviceName (const juce::String& name);

/** The file name a typed name is saved under, without the extension: trimmed, made legal,
    and cut on a character boundary to at most `maxNameBytes` bytes. Empty when nothing is left. */
[[nodiscard]] juce::String legalName (const juce::String& typed);

/** The file of a stored preset name, directly in the presets folder; an empty File for an
    empty name, a name holding '/', '\' or ':', a device name, or one too long for a file. */
[[nodiscard]] juce::File presetFile (const juce::String& name);

/** The names of the preset files directly in the presets folder, in natural order. */
[[nodiscard]] juce::StringArray userPresetNames();

/** The stored name a typed name would save over: exactly equal to its legal name, else equal
    ignoring case; empty when there is none. */
[[nodiscard]] juce::String existingPresetName (const juce::String& typed);

/** Up to `maxBytes` bytes of a regular file; nothing when it cannot be opened or read, or is
    not a regular file (a pipe or a device is never waited on). */
[[nodiscard]] std::optional<std::string> readFile (const juce::File& file, std::size_t maxBytes);

/** Replaces `target` with `text`: writes a temporary file beside it, makes sure every byte
    reached the disk, and only then renames it over the target. On any failure the target is
    left as it was and false is returned. */
[[nodiscard]] bool replaceFile (const juce::File& target, const std::string& text);

/** The freedesktop trash of this user: "$XDG_DATA_HOME/Trash" when that is absolute, else
    "~/.local/share/Trash". */
[[nodiscard]] juce::File trashFolder();

/** Moves a file to the freedesktop trash with its ".trashinfo" record; false, with the file
    left where it is, when that cannot be done (a file on another file system included). */
[[nodiscard]] bool moveToTrash (const juce::File& file);
} // namespace verdell::presetfiles
