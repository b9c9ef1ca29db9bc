#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <string_view>
#include <vector>

// User texts of the about and update features in the user's interface language. A text is
// looked up by its exact English form, which is also what comes back when there is no
// translation. Placeholders in braces ("{version}") are filled after translating.
namespace brisquel::appkit::l10n
{
/** One placeholder's value: `name` is written without braces. */
struct Placeholder
{
    juce::String name;  ///< the placeholder's name, without braces
    juce::String value; ///< what replaces "{name}"
};

/** The interface language's code, always one of the twelve the table holds; worked out
    once per process from the platform's display language. */
[[nodiscard]] juce::String currentLanguage();

/** `english` (UTF-8) in the current language, or `english` itself when the table has no
    translation; a null text gives the empty text. */
[[nodiscard]] juce::String translate (const char* english);

/** `english` (UTF-8) in `language`, or `english` itself; for callers that choose the
    language themselves. */
[[nodiscard]] juce::String translateTo (std::string_view language, const char* english);

/** `text` with every "{name}" replaced by the value of the last pair of that name; names
    without a pair, braces without a closing brace and braces inside values stay as they are. */
[[nodiscard]] juce::String fillPlaceholders (const juce::String& text, const std::vector<Placeholder>& pairs);

/** The table's code for a display language such as "de-DE", "pt_BR" or " DE_de ": trimmed,
    cut at the first "-" and then the first "_", lower-cased; "en" unless the table has it. */
[[nodiscard]] juce::String languageForDisplayLanguage (const juce::String& displayLanguage);

/** Looks up one environment variable; null when it is not set. */
using EnvironmentReader = std::function<const char* (const char* name)>;

/** The display language as POSIX systems give it: the first non-empty entry of the colon
    list LANGUAGE, else the first non-empty of LC_ALL, LC_MESSAGES and LANG, without its
    ".codeset" and "@modifier"; empty when none is set. Reads only the environment (the
    process-wide locale is never touched). */
[[nodiscard]] juce::String displayLanguageFromEnvironment (const EnvironmentReader& variable);
} // namespace brisquel::appkit::l10n
