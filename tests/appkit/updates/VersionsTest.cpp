// Version texts, release tags and release notes, as tables.

#include "appkit/updates/Versions.h"

#include <gtest/gtest.h>

#include <string>

using namespace brisquel::appkit;

namespace
{
// Pins down the rules for version texts, release tags and release notes as rows of input and
// expected output, with no state shared between tests. triple() writes a parsed version as
// "major.minor.patch", so that one expected text can check both parseVersion() and
// normaliseVersion(). Reading is lenient and takes what numbers it finds, while the plain check is
// strict. The comparison rows need both: the current version may be anything, but a candidate that
// is not plain is never newer.
std::string triple (const VersionTriple& v)
{
    return std::to_string (v.major) + "." + std::to_string (v.minor) + "." + std::to_string (v.patch);
}
} // namespace

TEST (Versions, ParseReadsTheLeadingNumbers)
{
    // Each number may have up to six digits, and missing ones count as 0. Reading stops at the
    // first character that fits neither a number nor a dot, so "7-rc1" is 7.0.0 and a leading
    // space gives 0.0.0. An empty middle part reads as 0 and reading goes on: "1..2" is 1.0.2. A
    // number that is too long resets the whole triple, so "1.2.3456789" is 0.0.0 and not 1.2.0.
    const struct { const char* text; const char* expected; } cases[] = {
        { "1.2.3", "1.2.3" },
        { "v1.0.0-0-g1a2b3c4", "1.0.0" },
        { "V10.0.0", "10.0.0" },
        { "2.5", "2.5.0" },
        { "1.2.3.4", "1.2.3" },
        { "", "0.0.0" },
        { "beta", "0.0.0" },
        { "vv1.2.3", "0.0.0" },          // one "v" only
        { "1234567.0.0", "0.0.0" },      // a seventh digit spoils everything
        { "1.2.3456789", "0.0.0" },
        { "999999.999999.999999", "999999.999999.999999" },
        { "1..2", "1.0.2" },
        { " 1.2.3", "0.0.0" },
        { "7-rc1", "7.0.0" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (triple (parseVersion (c.text)), c.expected) << c.text;
        EXPECT_EQ (normaliseVersion (c.text).toStdString(), c.expected) << c.text;
    }
}

TEST (Versions, PlainTexts)
{
    // Plain means an optional v or V and then exactly three numbers of one to six digits, with
    // nothing before or after. Spaces are not trimmed here, unlike in tagVersionText().
    const struct { const char* text; bool plain; } cases[] = {
        { "v1.2.3", true }, { "V10.0.0", true }, { "1.2.3", true }, { "0.0.0", true },
        { "123456.1.1", true }, { "v1.2", false }, { "1.2.3.4", false }, { "1.2.3-beta", false },
        { "1.2.3456789", false }, { " 1.2.3", false }, { "1.2.3 ", false }, { "", false },
        { "v", false }, { "1..3", false }, { "x1.2.3", false }, { "v1.2.3-0-gabc", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (isPlainVersion (c.text), c.plain) << c.text;
}

TEST (Versions, NewerComparesPlainTriples)
{
    // The parts are compared as numbers: as text "1.10.0" would sort before "1.9.9". An empty
    // current version counts as 0.0.0, so the candidate 0.0.0 is not newer than it but 1.0.0 is.
    // "1.2.4-beta" and " 1.2.4" have the higher numbers and still lose, because they are not
    // plain.
    const struct { const char* current; const char* candidate; bool newer; } cases[] = {
        { "1.2.3", "v1.2.4", true },
        { "v1.2.3", "1.2.3", false },
        { "1.10.0", "1.9.9", false },
        { "1.9.9", "1.10.0", true },
        { "1.2.3", "2.0.0", true },
        { "2.0.0", "1.99.99", false },
        { "v1.0.0-0-g1a2b3c4", "1.0.0", true },  // a build with a commit suffix is older than any release
        { "v1.0.0-0-g1a2b3c4", "0.0.1", true },
        { "", "0.0.0", false },
        { "", "1.0.0", true },
        { "1.2.3", "1.2", false },
        { "1.2.3", "", false },
        { "1.2.3", "1.2.4-beta", false },
        { "1.2.3", " 1.2.4", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (isNewer (c.current, c.candidate), c.newer) << c.current << " vs " << c.candidate;
}

TEST (Versions, TagVersionText)
{
    // Surrounding white space goes first; the v is then dropped only if a plain version follows
    // it. "v1.4" has two numbers and therefore keeps its v.
    const struct { const char* tag; const char* expected; } cases[] = {
        { "v1.4.0", "1.4.0" }, { "V1.4.0", "1.4.0" }, { "1.4.0", "1.4.0" }, { "  v1.4.0\n", "1.4.0" },
        { "release-1.4", "release-1.4" }, { "v1.4", "v1.4" }, { "vv1.4.0", "vv1.4.0" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (tagVersionText (c.tag).toStdString(), c.expected) << c.tag;
}

TEST (Versions, BestTagPicksTheNewestEligibleReleaseOfThePrefix)
{
    // Each entry is a tag and whether it is eligible. Index 1 has the highest "app-" version but
    // is not eligible, and index 3 has another prefix; that leaves 1.2.5 at indexes 2 and 4, where
    // the earlier one wins.
    const std::vector<TagCandidate> releases {
        { "app-v1.2.0", true },
        { "app-1.3.0", false }, // a prerelease
        { "app-v1.2.5", true },
        { "other-v9.0.0", true },
        { "app-v1.2.5", true },
    };
    EXPECT_EQ (bestTag (releases, "app-"), 2); // the first of the equal newest

    // The result is an index into the list, or -1 when no entry qualifies. The prefix is matched
    // with its case, so "App-" does not count, and 0.0.0 is refused though it is plain. In the
    // last row 10.0.0 beats 2.0.0, again by number.
    const struct { std::vector<TagCandidate> list; int expected; } cases[] = {
        { {}, -1 },
        { { { "app-", true }, { "app-v", true }, { "app-v0.0.0", true }, { "App-v1.0.0", true } }, -1 },
        { { { "app-1.2.3-rc", true }, { "app-v1.2", true }, { "app-1.2.3", false } }, -1 },
        { { { "app-0.0.1", true }, { "app-V0.1.0", true }, { "app-0.0.9", true } }, 1 },
        { { { "app-2.0.0", true }, { "app-10.0.0", true } }, 1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (bestTag (c.list, "app-"), c.expected);
}

TEST (Versions, CleanNotes)
{
    // Both ends are trimmed, a carriage return inside the text becomes a space, and the newline
    // stays. Several literals are split, as in "\x01" "b", because a hex escape takes in as many
    // hex digits as follow it. The bytes C0 AF in the last row are an overlong encoding, which is
    // malformed UTF-8 too, so the text ends before them.
    const struct { std::string notes; std::string expected; } cases[] = {
        { " \tHello\r\nworld \n", "Hello \nworld" },
        { "", "" },
        { " \n \n", "" },
        { "a\x01" "b\x7f" "c", "abc" },
        { "a\xc2\x85" "b", "ab" },                                 // U+0085, a C1 control
        { "x\xe2\x80\x8b" "y\xe2\x80\xae" "z\xe2\x81\xa6" "w", "xyzw" },  // zero width space, RLO, LRI
        { "\xef\xbb\xbfstart", "start" },                          // byte-order mark
        { "a\xd8\x9c" "b", "ab" },                                 // Arabic letter mark
        { "tag\xf3\xa0\x80\x81" "s", "tags" },                     // U+E0001, a tag character
        { "zw\xe2\x80\x8c" "nj\xe2\x80\x8d", "zw\xe2\x80\x8c" "nj\xe2\x80\x8d" }, // ZWNJ and ZWJ stay
        { "caf\xc3\xa9 \xf0\x9f\x8e\xb8", "caf\xc3\xa9 \xf0\x9f\x8e\xb8" },
        { "good\xc3" "bad", "good" },                              // stops at the first malformed byte
        { "ok\xed\xa0\x80" "more", "ok" },                         // an encoded surrogate
        { "over\xc0\xaflong", "over" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (cleanNotes (c.notes).toStdString(), c.expected) << c.notes;
}

TEST (Versions, CleanNotesKeepsAThousandCodePoints)
{
    EXPECT_EQ (cleanNotes (std::string (5000, 'a')).length(), 1000);

    // Dropped code points do not count; two-byte letters count once each.
    std::string mixed;
    // Each round adds three bytes but one code point that counts, since the control character is
    // dropped. The result is 600 accented letters and then 400 of the 600 b's. If dropped
    // characters counted, the limit would be reached after 500 rounds and the last character would
    // not be a b.
    for (int i = 0; i < 600; ++i)
        mixed += "\x01\xc3\xa9";
    for (int i = 0; i < 600; ++i)
        mixed += "b";
    const auto cleaned = cleanNotes (mixed);
    EXPECT_EQ (cleaned.length(), 1000);
    EXPECT_EQ (cleaned.getLastCharacter(), 'b');
    // substring() counts characters, not bytes, so 600 covers exactly the two-byte letters.
    EXPECT_EQ (cleaned.substring (0, 600), juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 600));
}
