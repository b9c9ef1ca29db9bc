#pragma once

#include <span>
#include <string_view>

namespace brisquel::appkit::l10n
{
/** The host of the public code-hosting service whose release list the update check reads;
    it stands in key 4 of every language. */
inline constexpr std::string_view releaseListHost = "github.com";

/** One English text and its translation, both UTF-8. */
struct TranslationPair
{
    std::string_view english;
    std::string_view translated;
};

/** One language of the table: its two-letter code and one pair per key, in key order
    ("en" has none). */
struct Language
{
    std::string_view code;
    std::span<const TranslationPair> pairs;
};

/** The English texts that are looked up, in key order. */
[[nodiscard]] std::span<const std::string_view> translationKeys();

/** The twelve languages: en, de, uk, ru, cs, es, fr, it, pl, pt, ro, tr. */
[[nodiscard]] std::span<const Language> languages();
} // namespace brisquel::appkit::l10n
