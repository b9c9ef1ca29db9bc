// The language table, the choice of the interface language, lookups and placeholders,
// and that the text face can draw every translation.

#include "appkit/chrome/Fonts.h"
#include "appkit/l10n/LanguageTable.h"
#include "appkit/l10n/Localisation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>

namespace l10n = brisquel::appkit::l10n;

namespace
{
// The length is passed on explicitly because a string_view need not end in a null byte.
juce::String utf8 (std::string_view text)
{
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

/** The names of the "{name}" placeholders in a text, with repeats. */
std::multiset<juce::String> placeholdersOf (const juce::String& text)
{
    // A multiset keeps repeats but not positions, so a translation may reorder its placeholders,
    // yet dropping one of two equal ones makes the sets differ.
    std::multiset<juce::String> names;
    // The search resumes one character after the opening brace, not after the closing one, so
    // nested braces are seen as well: "{{version}}" yields "{version" and then "version". An
    // opening brace with no closing one after it adds nothing.
    for (int open = text.indexOfChar ('{'); open >= 0; open = text.indexOfChar (open + 1, '{'))
        if (const auto close = text.indexOfChar (open + 1, '}'); close > open)
            names.insert (text.substring (open + 1, close));
    return names;
}

// This is compared with the table index by index, so both the order and the number of entries
// matter: the table test reads one entry here for each language.
const char* const expectedOrder[] = { "en", "de", "uk", "ru", "cs", "es", "fr", "it", "pl", "pt", "ro", "tr" };
} // namespace

// The cases fix the matching rules: surrounding whitespace and letter case don't count, and the
// text before the first '-' or '_' must be a whole table code. " DE_de " thus comes down to "de",
// while "ptBR" has no separator and matches nothing. Whatever matches nothing ends as "en", the
// empty text included.
TEST (Localisation, DisplayLanguageSelectsATableLanguage)
{
    struct Case
    {
        const char* display;
        const char* code;
    };
    const Case cases[] = {
        { "pt-BR", "pt" }, { "zh-Hans", "en" }, { " DE_de ", "de" }, { "de-DE", "de" }, { "de_DE", "de" },
        { "uk", "uk" },    { "RU-ru", "ru" },   { "tr_TR", "tr" },   { "\tfr\n", "fr" }, { "en-GB", "en" },
        { "C", "en" },     { "POSIX", "en" },   { "", "en" },        { "xx", "en" },     { "ptBR", "en" },
        { "-de", "en" },   { "d e", "en" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (l10n::languageForDisplayLanguage (c.display), c.code) << '"' << c.display << '"';
}

// Lookup happens in two steps, checked one after the other: the environment gives a display
// language that still carries its region, and languageForDisplayLanguage then reduces that to a
// table code. LANGUAGE goes before the locale variables, and both LC_ALL and LC_MESSAGES go before
// LANG.
TEST (Localisation, EnvironmentGivesTheDisplayLanguage)
{
    using Env = std::map<std::string, std::string>;
    struct Case
    {
        Env env;
        const char* display;
        const char* code;
    };
    // A variable that is set but empty counts as unset, and so does a LANGUAGE made of colons
    // alone. Empty list entries are skipped, so ":de:fr" gives "de". Encoding and modifier are cut
    // off: "pl_PL.UTF-8@euro" becomes "pl_PL", then "pl".
    const Case cases[] = {
        { { { "LANGUAGE", "uk:ru" }, { "LANG", "de_DE.UTF-8" } }, "uk", "uk" },
        { { { "LANGUAGE", ":de:fr" } }, "de", "de" },
        { { { "LANGUAGE", "sr@latin:de" } }, "sr", "en" }, // only the first entry counts
        { { { "LANGUAGE", "" }, { "LC_ALL", "de_DE.UTF-8" }, { "LANG", "fr_FR" } }, "de_DE", "de" },
        { { { "LANGUAGE", "::" }, { "LC_MESSAGES", "pl_PL.UTF-8@euro" }, { "LANG", "fr_FR" } }, "pl_PL", "pl" },
        { { { "LC_ALL", "" }, { "LC_MESSAGES", "" }, { "LANG", "fr_FR@euro" } }, "fr_FR", "fr" },
        { { { "LC_ALL", "es_ES" }, { "LANG", "de_DE" } }, "es_ES", "es" },
        { { { "LANG", "C.UTF-8" } }, "C", "en" },
        { { { "LANG", "POSIX" } }, "POSIX", "en" },
        { { { "LANG", "pt_BR.ISO-8859-1" } }, "pt_BR", "pt" },
        { {}, "", "en" },
    };
    for (const auto& c : cases)
    {
        // Like getenv, the reader answers null for a name that isn't set, which keeps unset apart
        // from empty. The pointer it returns belongs to the map in the case, which outlives the
        // call.
        const auto reader = [&c] (const char* name) -> const char* {
            const auto it = c.env.find (name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        };
        const auto display = l10n::displayLanguageFromEnvironment (reader);
        EXPECT_EQ (display, c.display);
        EXPECT_EQ (l10n::languageForDisplayLanguage (display), c.code) << c.display;
    }
    // A null reader is accepted and acts like an environment with nothing set.
    EXPECT_EQ (l10n::displayLanguageFromEnvironment (nullptr), "");

    // The process's own language comes from its own environment, once.
    const auto own = l10n::languageForDisplayLanguage (
        l10n::displayLanguageFromEnvironment ([] (const char* name) { return std::getenv (name); }));
    // The expected value is computed here rather than written out, so the test passes whatever
    // locale the machine runs in.
    EXPECT_EQ (l10n::currentLanguage(), own);
    EXPECT_EQ (l10n::currentLanguage(), l10n::currentLanguage());
}

TEST (Localisation, TableHoldsTwelveLanguagesWithEveryKeyAndItsPlaceholders)
{
    const auto keys = l10n::translationKeys();
    // This and the language count are assertions because later lines index by position: keys[4]
    // and expectedOrder[i] would otherwise be read past their ends. A new text or language has to
    // raise these numbers.
    ASSERT_EQ (keys.size(), 17u);
    const auto languages = l10n::languages();
    ASSERT_EQ (languages.size(), 12u);

    for (std::size_t i = 0; i < languages.size(); ++i)
    {
        const auto& language = languages[i];
        SCOPED_TRACE (std::string (language.code));
        EXPECT_EQ (language.code, expectedOrder[i]);
        // English carries no pairs because the keys are themselves the English texts. The checks
        // below index into the pairs, so the loop has to move on here.
        if (language.code == "en")
        {
            EXPECT_TRUE (language.pairs.empty());
            continue;
        }
        // A failure here ends the whole test, not just this language, since the loop below reads
        // pairs[k] for each key.
        ASSERT_EQ (language.pairs.size(), keys.size());
        for (std::size_t k = 0; k < keys.size(); ++k)
        {
            const auto& pair = language.pairs[k];
            // Pairs stand in the same order as the keys. The lookup test relies on this when it
            // takes pairs[k] as the translation of keys[k].
            EXPECT_EQ (pair.english, keys[k]) << k;
            EXPECT_FALSE (pair.translated.empty()) << k;
            EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (pair.translated.data(), (int) pair.translated.size())) << k;
            // A placeholder name that was translated or mistyped would never be filled in, so the
            // names must equal those of the key. Their order is free, as languages differ in word
            // order.
            EXPECT_EQ (placeholdersOf (utf8 (pair.translated)), placeholdersOf (utf8 (keys[k]))) << k;
        }
        // Key 4 names the release list's host in every language.
        EXPECT_NE (utf8 (language.pairs[4].translated).indexOf (utf8 (l10n::releaseListHost)), -1);
    }
    // English left the loop before the host check, so its text is checked here through the key
    // itself.
    EXPECT_NE (utf8 (keys[4]).indexOf (utf8 (l10n::releaseListHost)), -1);
}

// A lookup that finds nothing hands back the text it was given, so an unknown key or language
// shows English instead of a blank. Null and the empty text both give an empty string.
TEST (Localisation, TranslateFindsExactKeysOnly)
{
    const auto keys = l10n::translationKeys();
    for (const auto& language : l10n::languages())
    {
        SCOPED_TRACE (std::string (language.code));
        for (std::size_t k = 0; k < keys.size(); ++k)
        {
            const std::string key (keys[k]);
            // With no pairs, as for English, the key is its own translation.
            const auto expected = language.pairs.empty() ? utf8 (keys[k]) : utf8 (language.pairs[k].translated);
            EXPECT_EQ (l10n::translateTo (language.code, key.c_str()), expected);
        }
        EXPECT_EQ (l10n::translateTo (language.code, "Not a key"), "Not a key");
        EXPECT_EQ (l10n::translateTo (language.code, "Close "), "Close "); // a trailing space is another text
        EXPECT_EQ (l10n::translateTo (language.code, "close"), "close");
        EXPECT_EQ (l10n::translateTo (language.code, nullptr), "");
        EXPECT_EQ (l10n::translateTo (language.code, ""), "");
    }
    // The literal is split because a hex escape takes in as many hex digits as follow it: unsplit,
    // the 'e' of "en" would become part of \x9f.
    EXPECT_EQ (l10n::translateTo ("de", "Close"), juce::String::fromUTF8 ("Schlie\xc3\x9f" "en"));
    EXPECT_EQ (l10n::translateTo ("xx", "Close"), "Close"); // a code the table lacks
    // A mere prefix of a code, "d" for "de", doesn't select that language.
    EXPECT_EQ (l10n::translateTo ("d", "Close"), "Close");

    // translate is compared with translateTo for the current language, so the result doesn't
    // depend on the machine's locale.
    const auto current = l10n::currentLanguage().toStdString();
    EXPECT_EQ (l10n::translate ("Download"), l10n::translateTo (current, "Download"));
    EXPECT_EQ (l10n::translate (nullptr), "");
}

TEST (Localisation, FillPlaceholders)
{
    using Pairs = std::vector<l10n::Placeholder>;
    struct Case
    {
        const char* text;
        Pairs pairs;
        const char* expected;
    };
    // Braces that don't form a known placeholder stay in the text as they are. In "{{version}}"
    // the outer pair is kept and only the inner one is replaced, giving "{7}". In "{a}{b}" the
    // value "{b}" goes to the output and isn't scanned again, while the original "{b}" still
    // becomes "x".
    const Case cases[] = {
        { "Update available: v{version}, download", { { "version", "1.2.3" } }, "Update available: v1.2.3, download" },
        { "{product} {version} ({format}). Click for updates", { { "format", "VST3" }, { "product", "Verdell" }, { "version", "1.0.0" } },
          "Verdell 1.0.0 (VST3). Click for updates" },
        { "v{version}", {}, "v{version}" },                                   // no pair of that name
        { "v{version}", { { "site", "x" } }, "v{version}" },
        { "v{version, download", { { "version", "2" } }, "v{version, download" }, // no closing brace
        { "v{version", { { "version", "2" } }, "v{version" },
        { "{a}{b}", { { "a", "{b}" }, { "b", "x" } }, "{b}x" },               // values are not expanded again
        { "{version}", { { "version", "1" }, { "version", "2" } }, "2" },     // the later pair counts
        { "{{version}}", { { "version", "7" } }, "{7}" },
        { "{}", {}, "{}" },
        { "}{version}{", { { "version", "3" } }, "}3{" },
        { "{version}{version}", { { "version", "4" } }, "44" },
        { "", { { "version", "1" } }, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (l10n::fillPlaceholders (c.text, c.pairs), c.expected) << c.text;

    // Texts and values in other scripts go through byte for byte.
    const auto uk = l10n::translateTo ("uk", "Update available: v{version}, download");
    const auto filled = l10n::fillPlaceholders (uk, { { "version", juce::String::fromUTF8 ("2.0 \xe2\x80\x94 \xd0\xbd\xd0\xbe\xd0\xb2\xd0\xb0") } });
    // A plain replace of the one placeholder serves as an independent way to the same result.
    EXPECT_EQ (filled, uk.replace ("{version}", juce::String::fromUTF8 ("2.0 \xe2\x80\x94 \xd0\xbd\xd0\xbe\xd0\xb2\xd0\xb0")));
}

TEST (Localisation, TheTextFaceHasAGlyphForEveryCharacterOfEveryTranslation)
{
    const auto typeface = brisquel::appkit::chrome::uiTypeface();
    // This must stop the test, as the pointer is dereferenced below.
    ASSERT_NE (typeface, nullptr);
    const auto font = brisquel::appkit::chrome::uiFont (13.0f);

    // A character the face lacks is drawn with its missing-glyph box.
    juce::Path missing;
    // U+E000 lies in Unicode's private use area, which has no standard characters, so its outline
    // is taken as the missing-glyph box.
    ASSERT_TRUE (typeface->getOutlineForGlyph (0xe000, missing));
    // Outlines are compared in their text form, where equal shapes give equal strings.
    const auto missingShape = missing.toString();

    // The comparison tells a missing glyph: the display face has no Cyrillic, and its Ж is
    // its missing-glyph box.
    const auto brand = brisquel::appkit::chrome::brandTypeface();
    juce::Path brandMissing, brandZhe;
    ASSERT_TRUE (brand->getOutlineForGlyph (0xe000, brandMissing));
    ASSERT_TRUE (brand->getOutlineForGlyph (0x0416, brandZhe));
    // Without this control, the inequality checked below for each character could hold even if
    // missing glyphs were never recognised.
    EXPECT_EQ (brandZhe.toString(), brandMissing.toString());

    // English has no pairs, so the inner loop doesn't run for it.
    for (const auto& language : l10n::languages())
    {
        SCOPED_TRACE (std::string (language.code));
        for (const auto& pair : language.pairs)
        {
            const auto text = utf8 (pair.translated);
            // This asks about the text as a whole; the loop after it names the character that
            // fails.
            EXPECT_TRUE (brisquel::appkit::chrome::embeddedFaceCanDraw (font, text)) << text;
            // The pointer steps by whole characters, not bytes, so a Cyrillic letter of two UTF-8
            // bytes is looked up once.
            for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
            {
                const auto c = *p;
                // A space has nothing to draw and would fail the check for an empty outline.
                if (juce::CharacterFunctions::isWhitespace (c))
                    continue;
                juce::Path glyph;
                ASSERT_TRUE (typeface->getOutlineForGlyph ((int) c, glyph)) << (int) c;
                EXPECT_FALSE (glyph.isEmpty()) << "U+" << juce::String::toHexString ((int) c) << " in " << text;
                EXPECT_NE (glyph.toString(), missingShape) << "U+" << juce::String::toHexString ((int) c) << " in " << text;
            }
        }
    }
}
