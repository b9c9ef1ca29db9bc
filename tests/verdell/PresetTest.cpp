// Preset files: reading with its issue texts, strict against lenient reading, writing with
// the schema's rounding, round trips and the modified comparison.

#include "verdell/Preset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

namespace
{
using verdell::PresetValues;

// Indexes into presetSchema and into the values array of a preset, which share one order: decay,
// tone, tension, dwell, predelay, lowcut, mix, springs. Reordering the schema means changing these
// numbers.
constexpr std::size_t decayRow = 0, toneRow = 1, dwellRow = 3, mixRow = 6, springsRow = 7;

// Lenient by default: keys may then be missing and the name may be empty. The strict form demands
// a complete file.
verdell::PresetReading parse (const std::string& text, bool lenient = true)
{
    return verdell::parsePreset (text.data(), text.size(), lenient);
}

std::string textOf (const verdell::PresetReading& r)
{
    return verdell::issuesText (r.issues());
}

/** A complete preset file as the program writes it, for the strict cases. */
const std::string complete = "name = \"Amp Spring\"\ndecay_s = 1.800\ntone_hz = 4500.0\ntension_pct = 50.0\n"
                             "dwell_pct = 20.0\npredelay_ms = 0.0\nlowcut_hz = 250.0\nmix_pct = 22.0\nsprings = 3\n";

// Shows how the program would write one value, by writing a table with the single key "k" and
// cutting off "k = " and the newline. For "k = 4567.9\n", 11 characters long, that leaves the 6
// characters from position 4. A value that can't be written gives "none", and a failure of the
// writer gives "?".
std::string written (std::size_t row, double x)
{
    const auto v = verdell::presetValue (verdell::presetSchema[row], x);
    if (! v.has_value())
        return "none";
    toml::Table t;
    t.insert ("k", *v, {});
    const auto text = toml::write (t).value_or ("k = ?\n");
    return text.substr (4, text.size() - 5);
}
} // namespace

TEST (PresetRead, IssueTextsNameTheFirstProblemAndItsPosition)
{
    struct Case
    {
        const char* what;
        std::string text;
        bool lenient;
        const char* expected;
    };
    // Positions are line and column, both from 1: "mix_pct = " is ten characters long, so its
    // value stands at 1:11. Problems of the file as a whole, such as a missing key, are reported
    // at 1:1. The complete file has nine lines, which puts an added key at 10:1. The binary case
    // passes its length of 14, because a plain literal would end at the zero byte.
    const Case cases[] = {
        { "out of range", "mix_pct = 100.05\n", true, "OutOfRange mix_pct at 1:11" },
        { "a decimal count", "springs = 3.0\n", true, "WrongType springs at 1:11" },
        { "too many springs", "springs = 5\n", true, "OutOfRange springs at 1:11" },
        { "a string for a number", "tone_hz = \"bright\"\n", true, "WrongType tone_hz at 1:11" },
        { "a number for the name", "name = 3\nmix_pct = 40\n", true, "WrongType name at 1:8" },
        { "only a name", "name = \"Lead\"\n", true, "Refused at 1:1" },
        { "empty file", "", true, "Refused at 1:1" },
        { "only comments", "# nothing here\n\n", true, "Refused at 1:1" },
        { "an extra key with all eight valid", complete + "room = 1\n", true, "UnknownKey room at 10:1" },
        { "a quoted unknown key", "\"my key\" = 1\nmix_pct = 40\n", true, "UnknownKey \"my key\" at 1:1" },
        { "an empty unknown key", "\"\" = 1\nmix_pct = 40\n", true, "UnknownKey \"\" at 1:1" },
        { "a table", "mix_pct = 40\n[room]\nsize = 1\n", true, "UnknownKey room at 2:2" },
        { "a table under a schema key", "[tone_hz]\n", true, "WrongType tone_hz at 1:1" },
        { "a duplicate key", "mix_pct = 40\nmix_pct = 41\n", true, "DuplicateKey at 2:1" },
        { "an exponent", "decay_s = 1e3\n", true, "InvalidNumber at 1:11" },
        { "an integer too large to scale", "decay_s = 900719925474100\n", true, "OutOfRange decay_s at 1:11" },
        { "below the range", "decay_s = 0.299\n", true, "OutOfRange decay_s at 1:11" },
        { "negative zero below a positive minimum", "decay_s = -0.0\n", true, "OutOfRange decay_s at 1:11" },
        { "binary bytes", std::string ("mix_pct = 4\0\x01\xff", 14), true, "InvalidControl at 1:12" },
        { "invalid UTF-8", "name = \"\xc3\x28\"\nmix_pct = 40\n", true, "InvalidUtf8 at 1:9" },
        { "strict: a key missing", "mix_pct = 40\n", false, "Missing name at 1:1" },
        { "strict: an empty name", "name = \"\"" + complete.substr (complete.find ('\n')), false, "Refused name at 1:8" },
        { "strict: a value missing", complete.substr (0, complete.rfind ("springs")), false, "Missing springs at 1:1" },
    };
    for (const auto& c : cases)
    {
        const auto r = parse (c.text, c.lenient);
        EXPECT_FALSE (r.ok()) << c.what;
        EXPECT_EQ (textOf (r), c.expected) << c.what;
    }
}

TEST (PresetRead, ValuesArePlainParameterValues)
{
    struct Case
    {
        std::string text;
        std::size_t row;
        double expected;
    };
    // Springs is the one row whose stored value differs from the file: it is an index that starts
    // at two springs, so 2 is stored as 0 and 4 as 2.
    const Case cases[] = {
        { "mix_pct = 40\n", mixRow, 40.0 },
        { "mix_pct = 40.0\n", mixRow, 40.0 },
        { "mix_pct = 100.0\n", mixRow, 100.0 },
        { "springs = 2\n", springsRow, 0.0 },
        { "springs = 4\n", springsRow, 2.0 },
        { "decay_s = 10\n", decayRow, 10.0 },
        { "tone_hz = 4567.891\n", toneRow, 4567.891 },
    };
    for (const auto& c : cases)
    {
        const auto r = parse (c.text);
        ASSERT_TRUE (r.ok()) << c.text << textOf (r);
        // The other seven rows must stay without a value, so a caller can tell a key that is
        // missing from one that is set to a default.
        for (std::size_t i = 0; i < verdell::presetRowCount; ++i)
        {
            if (i == c.row)
                EXPECT_EQ (r.values()->values[i], c.expected) << c.text;
            else
                EXPECT_FALSE (r.values()->values[i].has_value()) << c.text << " row " << i;
        }
    }

    // Zero is the lowest dwell, so negative zero is in range here, whereas decay refuses it.
    // Reading keeps the sign and writing removes it. The sign needs signbit, because -0.0 == 0.0
    // is true.
    const auto negativeZero = parse ("dwell_pct = -0.0\n");
    ASSERT_TRUE (negativeZero.ok());
    EXPECT_TRUE (std::signbit (*negativeZero.values()->values[dwellRow]));
    EXPECT_EQ (written (dwellRow, *negativeZero.values()->values[dwellRow]), "0.0");
}

TEST (PresetRead, StrictReadingRefusesWhatLenientReadingAccepts)
{
    // Has the two faults that lenient reading lets pass: an empty name and seven missing keys. Mix
    // is present, so it must not turn up in the strict list.
    const std::string partial = "name = \"\"\nmix_pct = 40\n";
    const auto lenient = parse (partial, true);
    ASSERT_TRUE (lenient.ok()) << textOf (lenient);
    EXPECT_EQ (lenient.values()->name, "");

    const auto strict = parse (partial, false);
    ASSERT_FALSE (strict.ok());
    // Every problem is listed, name first, then the rows in schema order.
    std::vector<std::string> seen;
    for (const auto& i : strict.issues())
        seen.push_back (i.kindName + " " + i.key);
    const std::vector<std::string> expected { "Refused name", "Missing decay_s", "Missing tone_hz", "Missing tension_pct",
                                              "Missing dwell_pct", "Missing predelay_ms", "Missing lowcut_hz", "Missing springs" };
    EXPECT_EQ (seen, expected);
    EXPECT_EQ (strict.issues().front().code, 1);

    const auto full = parse (complete, false);
    ASSERT_TRUE (full.ok()) << textOf (full);
    EXPECT_EQ (full.values()->name, "Amp Spring");
}

TEST (PresetRead, IssuesComeNameFirstThenRowsThenUnknownKeys)
{
    // The keys stand in nearly the reverse of the expected order, so issues sorted by their place
    // in the file would fail. The positions still point at the original lines.
    const auto r = parse ("zzz = 1\nmix_pct = 200\nname = 1\ndecay_s = \"x\"\n");
    ASSERT_EQ (r.issues().size(), 4u);
    const std::vector<verdell::PresetIssue> expected {
        { "WrongType", "name", { 3, 8 }, 0 },
        { "WrongType", "decay_s", { 4, 11 }, 0 },
        { "OutOfRange", "mix_pct", { 2, 11 }, 0 },
        { "UnknownKey", "zzz", { 1, 1 }, 0 },
    };
    EXPECT_EQ (r.issues(), expected);
    EXPECT_EQ (verdell::issuesText ({}), "");
}

TEST (PresetRead, OneByteOrderMarkIsSkippedAndASecondIsAnError)
{
    const auto one = parse ("\xef\xbb\xbfmix_pct = 40\n");
    ASSERT_TRUE (one.ok()) << textOf (one);
    EXPECT_EQ (one.values()->values[mixRow], 40.0);

    // Columns are counted after the mark that was skipped, so the second mark is reported at 1:1.
    // A mark with nothing behind it is treated like an empty file.
    EXPECT_EQ (textOf (parse ("\xef\xbb\xbf\xef\xbb\xbfmix_pct = 40\n")), "Bom at 1:1");
    EXPECT_EQ (textOf (parse ("\xef\xbb\xbf")), "Refused at 1:1");
}

TEST (PresetRead, OversizedFilesAreRefusedByTheParser)
{
    // One byte over the document limit: the parser names the place of the first byte beyond.
    const std::string huge = "#" + std::string (1048576, 'x');
    EXPECT_EQ (textOf (parse (huge)), "DocumentLimit at 1:1048577");

    const std::string longName = "name = \"" + std::string (65537, 'n') + "\"\nmix_pct = 1\n";
    // Checks just the beginning of the text by searching at position 0, which leaves the column of
    // the limit open.
    EXPECT_EQ (textOf (parse (longName)).rfind ("StringLimit at 1:", 0), 0u);

    // A null pointer is handled like an empty file even when the length given with it is not zero.
    EXPECT_EQ (textOf (verdell::parsePreset (nullptr, 5, true)), "Refused at 1:1");
}

TEST (PresetRead, MutatedFilesGiveIssuesOrValuesAndNeverCrash)
{
    const std::string_view syntax = "=\".[]{}#\n\\0123456789-_e";
    // The fixed seed gives the same files on each run, so a failure can be repeated. The draws are
    // reduced with % because the standard defines the generator's sequence but not that of the
    // distributions.
    std::mt19937 random (20260101u);
    int accepted = 0;
    for (int round = 0; round < 4000; ++round)
    {
        std::string text = complete;
        const int edits = 1 + (int) (random() % 6);
        // Stops once the text is empty, because the position below is taken modulo its size.
        for (int e = 0; e < edits && ! text.empty(); ++e)
        {
            const auto at = random() % text.size();
            switch (random() % 4)
            {
                // The four edits put in any byte, erase up to eight, insert a character that means
                // something in the syntax, or cut the file short. Erasing past the end is
                // harmless, as the string limits the count itself.
                case 0: text[at] = (char) (random() % 256); break;
                case 1: text.erase (at, 1 + random() % 8); break;
                case 2: text.insert (at, 1, syntax[random() % syntax.size()]); break;
                default: text.resize (at); break;
            }
        }
        for (const bool lenient : { true, false })
        {
            const auto r = parse (text, lenient);
            if (r.ok())
            {
                ++accepted;
                for (std::size_t i = 0; i < verdell::presetRowCount; ++i)
                {
                    const auto& row = verdell::presetSchema[i];
                    // Springs is held as an index from 0 to 2, so it can't be checked against the
                    // schema's limits, which apply to the count in the file. Not-a-number would
                    // fail the comparison too.
                    const bool isCount = row.kind == verdell::PresetKeyKind::Integer;
                    if (const auto& v = r.values()->values[i])
                    {
                        EXPECT_TRUE (*v >= (isCount ? 0.0 : row.min) && *v <= (isCount ? 2.0 : row.max)) << text;
                    }
                }
            }
            else
            {
                EXPECT_FALSE (textOf (r).empty()) << text;
            }
        }
    }
    // Without one accepted file the range checks above would have tested nothing.
    EXPECT_GT (accepted, 0);
}

TEST (PresetWrite, RoundsToTheSchemaDigits)
{
    struct Case
    {
        std::size_t row;
        double x;
        const char* expected;
    };
    // Values are clamped to the range and then rounded: decay to three decimals, tone, mix and
    // dwell to one. The float 2.6f is slightly below 2.6 as a double and still gives 2.600.
    // Springs turns its index back into a count: 0.5 rounds to 1 and is written as 3, while 7 is
    // held at 2 and written as 4. Values that are not finite can't be clamped sensibly and are not
    // written.
    const Case cases[] = {
        { toneRow, 4567.891, "4567.9" },
        { toneRow, 20000.0, "10000.0" },
        { decayRow, 0.3, "0.300" },
        { decayRow, 2.6f, "2.600" },
        { decayRow, 1.8004, "1.800" },
        { decayRow, 1.8005, "1.801" },
        { mixRow, -5.0, "0.0" },
        { dwellRow, -0.0, "0.0" },
        { springsRow, 2.0, "4" },
        { springsRow, 0.5, "3" },
        { springsRow, -3.0, "2" },
        { springsRow, 7.0, "4" },
        { toneRow, std::nan (""), "none" },
        { springsRow, INFINITY, "none" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (written (c.row, c.x), c.expected) << verdell::presetSchema[c.row].key << " " << c.x;
}

TEST (PresetWrite, WritesNameThenPresentValuesInSchemaOrder)
{
    PresetValues v;
    v.name = "Lead \"1\"";
    v.values[springsRow] = 1.0;
    v.values[toneRow] = 4567.891;
    // Not a number, so the row is left out like an absent one and the rest of the preset is still
    // written.
    v.values[decayRow] = std::nan ("");
    EXPECT_EQ (verdell::writePreset (v), "name = \"Lead \\\"1\\\"\"\ntone_hz = 4567.9\nsprings = 3\n");

    v.name.clear();
    EXPECT_EQ (verdell::writePreset (v), "tone_hz = 4567.9\nsprings = 3\n");

    // Exactly at the limit of 65536 bytes, with one more added below. When the name can't be
    // written the result is an empty text, not a preset without its name.
    v.name = std::string (65536, 'n');
    EXPECT_FALSE (verdell::writePreset (v).empty());
    v.name += "n";
    EXPECT_TRUE (verdell::writePreset (v).empty()) << "a name over the string limit";
    v.name = "bad \xff name";
    EXPECT_TRUE (verdell::writePreset (v).empty()) << "a name that is not UTF-8";
}

TEST (PresetWrite, AWrittenPresetReadsBackUnchanged)
{
    std::mt19937 random (7u);
    for (int round = 0; round < 500; ++round)
    {
        PresetValues original;
        // An accented letter, a tab and quotes, so that the name has to survive both UTF-8 and
        // escaping.
        original.name = "Preset " + std::to_string (round) + " \xc3\xa9\t\"x\"";
        for (std::size_t i = 0; i < verdell::presetRowCount; ++i)
        {
            const auto& row = verdell::presetSchema[i];
            // Leaves out about one row in five, so partial presets are covered as well.
            if (random() % 5 == 0)
                continue;
            const double unit = std::uniform_real_distribution<double> (0.0, 1.0) (random);
            // The unit is below 1, so the floor gives the index 0, 1 or 2. The other rows get
            // values with more digits than the file keeps.
            original.values[i] = row.kind == verdell::PresetKeyKind::Integer ? std::floor (unit * 3.0) : row.min + unit * (row.max - row.min);
        }
        const auto text = verdell::writePreset (original);
        const auto back = parse (text);
        // Now and then no row gets a value. A file with nothing but a name is refused on reading,
        // so there is nothing to compare.
        if (std::none_of (original.values.begin(), original.values.end(), [] (const auto& x) { return x.has_value(); }))
        {
            EXPECT_EQ (textOf (back), "Refused at 1:1");
            continue;
        }
        ASSERT_TRUE (back.ok()) << text << textOf (back);
        EXPECT_EQ (back.values()->name, original.name);
        // The original was never rounded, so plain equality would fail. presetDiffers compares the
        // values as they would be written.
        EXPECT_FALSE (verdell::presetDiffers (original, *back.values())) << text;
        // Writing a second time must not shift a digit, or presets would drift with each load and
        // save.
        EXPECT_EQ (verdell::writePreset (*back.values()), text);
    }
}

TEST (PresetCompare, ValuesThatWriteAlikeAreUnchanged)
{
    struct Case
    {
        std::size_t row;
        std::optional<double> reference, current;
        bool differs;
    };
    // Two values are alike when they round to the same text: 4567.94 and 4567.86 both give 4567.9,
    // but 4567.96 gives 4568.0. Springs at 1.4 rounds to 1 and at 1.6 to 2. The reference decides
    // what is compared: a row it lacks is ignored, whereas a row it has must be present and finite
    // in the current values.
    const Case cases[] = {
        { decayRow, 1.8, 1.8004, false },
        { decayRow, 1.8, 1.8006, true },
        { toneRow, 4567.94, 4567.86, false },
        { toneRow, 4567.94, 4567.96, true },
        { mixRow, 100.0, 140.0, false }, // both clamp to the top of the range
        { springsRow, 1.0, 1.4, false },
        { springsRow, 1.0, 1.6, true },
        { mixRow, 40.0, std::nullopt, true },
        { mixRow, std::nullopt, 10.0, false },
        { mixRow, 40.0, std::nan (""), true },
    };
    for (const auto& c : cases)
    {
        PresetValues reference, current;
        reference.values[c.row] = c.reference;
        current.values[c.row] = c.current;
        EXPECT_EQ (verdell::presetDiffers (reference, current), c.differs)
            << verdell::presetSchema[c.row].key << " " << c.reference.value_or (-1) << " / " << c.current.value_or (-1);
    }
}

TEST (PresetIssueKinds, HaveStableNames)
{
    EXPECT_EQ (verdell::presetIssueKindName (verdell::PresetIssueKind::Missing), "Missing");
    EXPECT_EQ (verdell::presetIssueKindName (verdell::PresetIssueKind::Malformed), "Malformed");
    // A number outside the named kinds still gets a usable text.
    EXPECT_EQ (verdell::presetIssueKindName (static_cast<verdell::PresetIssueKind> (6)), "Unknown");
}
