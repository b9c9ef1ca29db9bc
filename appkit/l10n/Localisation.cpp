/*
 * Chooses one of the table's languages from the platform's display language and turns English
 * texts into that language. The choice runs from the platform's name for the language, through
 * trimming and a table search, to a code kept for the rest of the process. `translate` feeds that
 * code to `translateTo`, and `fillPlaceholders` is a separate step for afterwards, since a text
 * with its values already filled in would no longer equal its key.
 */
#include "appkit/l10n/Localisation.h"

#include "appkit/l10n/LanguageTable.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace brisquel::appkit::l10n
{
namespace
{
// The length passed on is in bytes, not characters: "Schließen" has 9 characters but 10 bytes in
// UTF-8.
juce::String fromUtf8 (std::string_view text)
{
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

const Language* findLanguage (std::string_view code)
{
    for (const auto& language : languages())
        if (language.code == code) // length first, then bytes
            return &language;
    return nullptr;
}

juce::String platformDisplayLanguage()
{
#if JUCE_LINUX || JUCE_BSD
    // The framework reports glibc's locale names here, or nothing, so read the variables
    // gettext reads, in its order.
    return displayLanguageFromEnvironment ([] (const char* name) { return std::getenv (name); });
#else
    return juce::SystemStats::getDisplayLanguage();
#endif
}
} // namespace

juce::String languageForDisplayLanguage (const juce::String& displayLanguage)
{
    const auto code = displayLanguage.trim()
                          .upToFirstOccurrenceOf ("-", false, false)
                          .upToFirstOccurrenceOf ("_", false, false)
                          .toLowerCase();
    const std::string bytes = code.toStdString();
    return findLanguage (bytes) != nullptr ? code : juce::String ("en");
}

juce::String displayLanguageFromEnvironment (const EnvironmentReader& variable)
{
    // An empty `std::function` would throw when called, so it is tested first and reads as an
    // unset variable.
    const auto read = [&variable] (const char* name) {
        const char* value = variable ? variable (name) : nullptr;
        return value != nullptr ? juce::String::fromUTF8 (value) : juce::String();
    };

    juce::String chosen;
    juce::StringArray entries;
    entries.addTokens (read ("LANGUAGE"), ":", {});
    for (const auto& entry : entries)
    {
        // An empty entry is skipped, not taken as the end: ":de" gives "de".
        if (entry.isNotEmpty())
        {
            chosen = entry;
            break;
        }
    }
    for (const char* name : { "LC_ALL", "LC_MESSAGES", "LANG" })
    {
        if (chosen.isNotEmpty())
            break;
        chosen = read (name);
    }

    // "de_DE.UTF-8@euro" → "de_DE"
    return chosen.upToFirstOccurrenceOf (".", false, false).upToFirstOccurrenceOf ("@", false, false);
}

juce::String currentLanguage()
{
    // Initialised on the first call only; a display language changed later has no effect until the
    // process restarts.
    static const juce::String language = languageForDisplayLanguage (platformDisplayLanguage());
    return language;
}

juce::String translateTo (std::string_view language, const char* english)
{
    if (english == nullptr)
        return {};
    const std::string_view key { english };
    if (const auto* entry = findLanguage (language))
        for (const auto& pair : entry->pairs)
            if (pair.english == key)
                return fromUtf8 (pair.translated);
    return fromUtf8 (key);
}

juce::String translate (const char* english)
{
    // The string must be a named local, because `translateTo` receives only a view of its bytes.
    const auto language = currentLanguage().toStdString();
    return translateTo (language, english);
}

juce::String fillPlaceholders (const juce::String& text, const std::vector<Placeholder>& pairs)
{
    const std::string in = text.toStdString();
    std::string out;
    out.reserve (in.size());

    std::vector<std::string> names;
    names.reserve (pairs.size());
    for (const auto& pair : pairs)
        names.push_back (pair.name.toStdString());

    std::size_t i = 0;
    while (i < in.size())
    {
        if (in[i] != '{')
        {
            out += in[i++];
            continue;
        }
        const auto close = in.find ('}', i + 1);
        if (close == std::string::npos)
        {
            out += in[i++];
            continue;
        }
        const std::string_view name (in.data() + i + 1, close - i - 1);
        const Placeholder* match = nullptr;
        for (std::size_t p = 0; p < pairs.size(); ++p)
            if (names[p] == name)
                match = &pairs[p]; // the last pair of a name counts
        if (match == nullptr)
        {
            // Copies just the brace and goes on after it, so a placeholder further in is still
            // found: "{a{version}" gives "{a" followed by the value.
            out += in[i++];
            continue;
        }
        // The value goes straight to the output and is not scanned again, so braces in it can't
        // start another replacement.
        out += match->value.toStdString();
        i = close + 1;
    }
    return juce::String::fromUTF8 (out.data(), (int) out.size());
}
} // namespace brisquel::appkit::l10n
