// The parser: every error kind at its exact place, the precedence of encoding errors, the
// values it builds, and each limit at its edge.

#include "tests/toml/DocumentBuilder.h"
#include "toml/Parser.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace
{
using namespace verdell::test::toml_build;
using toml::Limits;
using toml::ParseErrorKind;
using toml::Position;
using Kind = ParseErrorKind;

// Returns an empty string for zero times. Reserving first avoids repeated growth, as some cases
// ask for 65537 pieces.
std::string repeat (std::string_view piece, std::size_t times)
{
    std::string text;
    text.reserve (piece.size() * times);
    for (std::size_t n = 0; n < times; ++n)
        text += piece;
    return text;
}

/** A dotted key of `parts` parts, each "a". */
std::string dotted (std::size_t parts)
{
    // The first part has no dot, so the loop starts at 1. Part n begins at column 2n - 1, which
    // puts the 17th at column 33, the place the depth cases expect.
    std::string key = "a";
    for (std::size_t n = 1; n < parts; ++n)
        key += ".a";
    return key;
}

/** "a = {a = {a = ... 1}}" with `levels` nested inline tables. */
std::string nestedInline (std::size_t levels)
{
    // Two levels give "a = {a = {a = 1}}". The outer key counts too, so n levels make a key path
    // of n + 1 parts: 15 levels reach the limit of 16 and 16 levels exceed it.
    return "a = " + repeat ("{a = ", levels) + "1" + repeat ("}", levels);
}

std::string manyKeys (std::size_t count)
{
    std::string text;
    for (std::size_t n = 0; n < count; ++n)
        text += "k" + std::to_string (n) + " = 0\n";
    return text;
}

// One text that must be refused. Line and column count from one, and columns count code points,
// not bytes.
struct Refusal
{
    const char* what;
    std::string text;
    Kind kind;
    std::uint32_t line, column;
    // Stands last with a default so that most cases can leave it out. The first number limits the
    // bytes of the document and of its canonical text, the second the bytes of one string.
    Limits limits = {};
};

// The place depends on the kind. A malformed or out-of-range number is reported at its first
// character, but a fraction that is too long at its tenth digit. Limits on strings, keys and
// documents point at the first byte that no longer fits. Duplicate and conflicting names point at
// the name that clashes, so in "[a]" that is column 2, after the bracket. Missing pieces are
// reported where they were expected, which may be the end of the text.
TEST (TomlParser, RefusesWithTheKindAndPlaceOfTheFirstError)
{
    // Long columns can be worked out: "a = [" takes five columns and each "0," two, so element
    // 65537 starts at 5 + 2 * 65536 + 1 = 131078. A quoted key fails one column later than a bare
    // one because of its opening quote. Some literals are split after a hex escape because the
    // escape takes in each hex digit that follows: "\x01b" would be one character, while "\x01"
    // "b" is two.
    const Refusal cases[] = {
        { "longer than the document limit", "a = 1\n", Kind::DocumentLimit, 1, 6, { 5, 65536 } },
        { "canonical text longer than the limit", "a=1", Kind::CanonicalLimit, 1, 4, { 3, 65536 } },
        { "byte-order mark", "\xEF\xBB\xBF" "a = 1", Kind::Bom, 1, 1 },
        { "overlong UTF-8", "a = \"\xC0\xAF\"", Kind::InvalidUtf8, 1, 6 },
        { "UTF-8 surrogate", "# \xED\xA0\x80", Kind::InvalidUtf8, 1, 3 },
        { "UTF-8 above U+10FFFF", "# \xF4\x90\x80\x80", Kind::InvalidUtf8, 1, 3 },
        { "truncated UTF-8", "# \xE2\x82", Kind::InvalidUtf8, 1, 3 },
        { "control character in a string", "name = \"a\x01" "b\"", Kind::InvalidControl, 1, 10 },
        { "DEL in a comment", "# \x7f", Kind::InvalidControl, 1, 3 },
        { "form feed", "a = 1\n\x0c", Kind::InvalidControl, 2, 1 },
        { "bare carriage return", "a = 1\rb = 2", Kind::BareCarriageReturn, 1, 6 },
        { "carriage return at the end", "a = 1\r", Kind::BareCarriageReturn, 1, 6 },
        { "no key", "a = 1\n= 2", Kind::ExpectedKey, 2, 1 },
        { "single-quoted key", "'a' = 1", Kind::ExpectedKey, 1, 1 },
        { "comma before the closing brace", "a = {b = 1,}", Kind::ExpectedKey, 1, 12 },
        { "empty header", "[]", Kind::ExpectedKey, 1, 2 },
        { "bare key of 257 bytes", std::string (257, 'k') + " = 1", Kind::KeyLimit, 1, 257 },
        { "quoted key of 257 bytes", "\"" + std::string (257, 'k') + "\" = 1", Kind::KeyLimit, 1, 258 },
        { "17 key parts", dotted (17) + " = 1", Kind::DepthLimit, 1, 33 },
        { "key under a header of 16 parts", "[" + dotted (16) + "]\nb = 1", Kind::DepthLimit, 2, 1 },
        { "inline tables reaching the 17th key part", nestedInline (16), Kind::DepthLimit, 1, 81 },
        { "no equals sign", "a b = 1", Kind::ExpectedEquals, 1, 3 },
        { "key at the end", "a", Kind::ExpectedEquals, 1, 2 },
        { "no equals sign in an inline table", "a = {b 1}", Kind::ExpectedEquals, 1, 8 },
        { "value missing at the line end", "a =\n", Kind::ExpectedValue, 1, 4 },
        { "value missing at the end", "a = ", Kind::ExpectedValue, 1, 5 },
        { "value missing before a comment", "a = # c", Kind::ExpectedValue, 1, 5 },
        { "array element missing", "a = [1,,2]", Kind::ExpectedValue, 1, 8 },
        { "single-quoted string", "a = 'x'", Kind::UnsupportedValue, 1, 5 },
        { "literal string without a line break", "a = '''x'''", Kind::UnsupportedValue, 1, 5 },
        { "inf", "a = inf", Kind::UnsupportedValue, 1, 5 },
        { "leading dot", "a = .5", Kind::UnsupportedValue, 1, 5 },
        { "nested array", "a = [[1]]", Kind::UnsupportedValue, 1, 6 },
        { "string cut by a line end", "a = \"abc\nd\"", Kind::UnterminatedString, 1, 9 },
        { "string at the end", "a = \"abc", Kind::UnterminatedString, 1, 9 },
        { "backslash at the end", "a = \"\\", Kind::UnterminatedString, 1, 7 },
        { "multi-line string at the end", "a = \"\"\"\nabc\"\"", Kind::UnterminatedString, 2, 6 },
        { "literal string at the end", "a = '''\nabc", Kind::UnterminatedString, 2, 4 },
        { "string over the limit", "a = \"abcd\"", Kind::StringLimit, 1, 9, { 1048576, 3 } },
        { "unknown escape", "a = \"x\\q\"", Kind::InvalidEscape, 1, 7 },
        { "blank after a backslash, then text", "a = \"\"\"\nx\\  y\"\"\"", Kind::InvalidEscape, 2, 2 },
        { "short unicode escape", "a = \"\\u12\"", Kind::InvalidUnicodeEscape, 1, 6 },
        { "surrogate escape", "a = \"\\uD800\"", Kind::InvalidUnicodeEscape, 1, 6 },
        { "escape above U+10FFFF", "a = \"\\U00110000\"", Kind::InvalidUnicodeEscape, 1, 6 },
        { "exponent", "a = 1e3", Kind::InvalidNumber, 1, 5 },
        { "hexadecimal", "a = 0x10", Kind::InvalidNumber, 1, 5 },
        { "leading zero", "a = 01", Kind::InvalidNumber, 1, 5 },
        { "double underscore", "a = 1__0", Kind::InvalidNumber, 1, 5 },
        { "trailing underscore", "a = 1_", Kind::InvalidNumber, 1, 5 },
        { "dot without digits", "a = 1.", Kind::InvalidNumber, 1, 5 },
        { "date", "a = 1979-05-27", Kind::InvalidNumber, 1, 5 },
        { "sign alone", "a = -", Kind::InvalidNumber, 1, 5 },
        { "word", "a = tru", Kind::InvalidNumber, 1, 5 },
        { "integer above int64", "a = 9223372036854775808", Kind::IntegerRange, 1, 5 },
        { "integer below int64", "a = -9223372036854775809", Kind::IntegerRange, 1, 5 },
        { "tenth fraction digit", "a = 0.1234567891", Kind::DecimalScale, 1, 16 },
        { "mantissa above 2^53", "a = 9007199254740.993", Kind::DecimalRange, 1, 5 },
        { "no separator in an array", "a = [1 2]", Kind::ExpectedArraySeparator, 1, 8 },
        { "array at the end", "a = [1,", Kind::UnterminatedArray, 1, 8 },
        { "array open at the end", "a = [\n# c\n", Kind::UnterminatedArray, 3, 1 },
        { "integer and decimal", "a = [1, 2.0]", Kind::MixedArray, 1, 9 },
        { "scalar and inline table", "a = [1, {b = 1}]", Kind::MixedArray, 1, 9 },
        { "inline table and scalar", "a = [{b = 1}, 2]", Kind::MixedArray, 1, 15 },
        { "array element 65537", "a = [" + repeat ("0,", 65537) + "]", Kind::ArrayLimit, 1, 131078 },
        { "table array element 65537", repeat ("[[a]]\n", 65537), Kind::ArrayLimit, 65537, 3 },
        { "header not closed", "[a\n", Kind::ExpectedHeaderEnd, 1, 3 },
        { "table array header half closed", "[[a]\n", Kind::ExpectedHeaderEnd, 1, 5 },
        { "text after a value", "a = 1 x", Kind::TrailingCharacters, 1, 7 },
        { "text after a header", "[a] x", Kind::TrailingCharacters, 1, 5 },
        { "same key twice", "a = 1\na = 2", Kind::DuplicateKey, 2, 1 },
        { "key of an inline table twice", "x = {y = 1}\nx = 2", Kind::DuplicateKey, 2, 1 },
        { "key twice in an inline table", "x = {y = 1, y = 2}", Kind::DuplicateKey, 1, 13 },
        { "header after dotted keys", "a.b = 1\n[a]", Kind::RedefinedTable, 2, 2 },
        { "header twice", "[a]\n[a.b]\n[a]", Kind::RedefinedTable, 3, 2 },
        { "dotted keys into a header table", "[a.b]\nc = 1\n[a]\nb.d = 1", Kind::RedefinedTable, 4, 1 },
        { "dotted keys into an inline table", "x = {y = 1}\nx.z = 2", Kind::TableValueConflict, 2, 1 },
        { "value over a table", "a.b = 1\na = 2", Kind::TableValueConflict, 2, 1 },
        { "dotted keys through a value", "a = 1\na.b = 2", Kind::TableValueConflict, 2, 1 },
        { "header over a value", "[a]\nb = 1\n[a.b]", Kind::TableValueConflict, 3, 4 },
        { "table array over a table", "[a]\n[[a]]", Kind::TableValueConflict, 2, 3 },
        { "table over a table array", "[[a]]\n[a]", Kind::TableValueConflict, 2, 2 },
        { "table array over inline tables", "a = [{b = 1}]\n[[a]]", Kind::TableValueConflict, 2, 3 },
        { "header through inline tables", "a = [{b = 1}]\n[a.c]", Kind::TableValueConflict, 2, 2 },
        { "entry 65537", manyKeys (65537), Kind::EntryLimit, 65537, 1 },
        { "inline table cut by a line end", "a = {b = 1\n}", Kind::UnterminatedInlineTable, 1, 11 },
        { "inline table cut by a comment", "a = {b = 1 # c", Kind::UnterminatedInlineTable, 1, 12 },
        { "inline table at the end", "a = {b = 1,", Kind::UnterminatedInlineTable, 1, 12 },
        { "inline key cut by a line end", "a = {b\n", Kind::UnterminatedInlineTable, 1, 7 },
        { "inline value cut by a line end", "a = {b =\n", Kind::UnterminatedInlineTable, 1, 9 },
        { "no separator in an inline table", "a = {b = 1 c = 2}", Kind::ExpectedInlineTableSeparator, 1, 12 },
    };
    for (const auto& c : cases)
    {
        const auto result = toml::parse (c.text, c.limits);
        // This has to be fatal, since the next checks read the error of a result that must have
        // failed.
        ASSERT_FALSE (result.ok()) << c.what;
        // The names are compared in place of the enum values, so a failure prints words and not
        // numbers.
        EXPECT_EQ (toml::errorKindName (result.error().kind), toml::errorKindName (c.kind)) << c.what;
        EXPECT_EQ (result.error().position, (Position { c.line, c.column })) << c.what;
    }
}

// An encoding error does not win simply by being present: a parse error that is settled before the
// bad byte is reached stays. What counts is how far the parser had to read, not the place it would
// report.
TEST (TomlParser, EncodingErrorsWinOverParseErrorsAtOrAfterThem)
{
    // Two pairs show the rule. "a = 1e3" alone is an invalid number at column 5, but with a
    // control byte right behind it the number runs into that byte, and the error becomes the byte
    // at column 8. A second "a = 2" followed by a blank ends its value before the byte, so the
    // duplicate key is reported. Without the blank the value touches the byte, and the byte wins
    // although the duplicate key stands earlier. The byte-order mark is refused before anything
    // behind it is looked at.
    const Refusal cases[] = {
        { "lone CR on line 3, syntax error on line 5", "a = 1\nb = 2\nc = 3\r \nd = 4\ne = = 5\n", Kind::BareCarriageReturn, 3, 6 },
        { "syntax error on line 2, lone CR on line 3", "a = 1\nb = = 2\nc = 3\r", Kind::UnsupportedValue, 2, 5 },
        { "clean text before the cut", "a = 1\n\x01", Kind::InvalidControl, 2, 1 },
        { "string cut by a control character", "name = \"a\x01" "b\"", Kind::InvalidControl, 1, 10 },
        { "multi-line string cut", "a = \"\"\"\nx\x02y\"\"\"", Kind::InvalidControl, 2, 2 },
        { "literal string cut by bad UTF-8", "a = '''\nx\xFFy'''", Kind::InvalidUtf8, 2, 2 },
        { "escape cut", "a = \"\\u00\x01\"", Kind::InvalidControl, 1, 10 },
        { "number cut", "a = 12\x01", Kind::InvalidControl, 1, 7 },
        { "malformed number cut", "a = 1e3\x01", Kind::InvalidControl, 1, 8 },
        { "bare key cut", "ab\x01 = 1", Kind::InvalidControl, 1, 3 },
        { "header cut", "[a\x01]", Kind::InvalidControl, 1, 3 },
        { "array cut", "a = [1, \x01]", Kind::InvalidControl, 1, 9 },
        { "inline table cut", "a = {b = 1\x01}", Kind::InvalidControl, 1, 11 },
        { "value cut", "a = \x01", Kind::InvalidControl, 1, 5 },
        { "parse error before the cut wins", "a = 1 x \x01", Kind::TrailingCharacters, 1, 7 },
        { "duplicate before the cut wins", "a = 1\na = 2 \x01", Kind::DuplicateKey, 2, 1 },
        { "number cut after a duplicate key", "a = 1\na = 2\x01", Kind::InvalidControl, 2, 6 },
        { "mark wins over everything", "\xEF\xBB\xBF\x01", Kind::Bom, 1, 1 },
    };
    for (const auto& c : cases)
    {
        const auto result = toml::parse (c.text, c.limits);
        // As above, a text that is accepted ends the test here, before its error is read.
        ASSERT_FALSE (result.ok()) << c.what;
        EXPECT_EQ (toml::errorKindName (result.error().kind), toml::errorKindName (c.kind)) << c.what;
        EXPECT_EQ (result.error().position, (Position { c.line, c.column })) << c.what;
    }
}

// A text that must parse, with the document expected from it. The comparison ignores positions,
// entry order, string style and whether a table is inline, so those need checks of their own.
struct Accepted
{
    const char* what;
    std::string text;
    Table document;
};

// Texts are parsed with the default limits. Several cases pin down normalisation: CRLF inside a
// multi-line string becomes a plain line feed, a line break right after the opening quotes is
// dropped, and a backslash at a line end swallows the blanks and breaks up to the next text.
TEST (TomlParser, BuildsTheDocumentItReads)
{
    // A multi-line string may end in up to two quotes of its own: in a run of five, two are
    // content and three close it. The escape case gives its length, 14, because it ends in a NUL
    // byte at which a plain C string would stop. A header such as "[f.k]" goes into the latest
    // element of the table array "f". Negative zero survives for decimals, while the integer -0 is
    // plain 0. In the last case, 15 wrappings plus the outer table make 16 key parts.
    const Accepted cases[] = {
        { "empty text", "", Table() },
        { "only comments and blank lines", "# a\n\n   \t# b\r\n\n", Table() },
        { "scale kept", "a = 1.0\nb = 1.00", table ({ { "a", d (10, 1) }, { "b", d (100, 2) } }) },
        { "negative zero", "a = -0.0\nb = +0.0\nc = -0", table ({ { "a", d (0, 1, true) }, { "b", d (0, 1) }, { "c", i (0) } }) },
        { "largest mantissa", "a = 9007199254740.992\nb = -0.000000001", table ({ { "a", d (Decimal::maxMantissa, 3) }, { "b", d (-1, 9) } }) },
        { "integer range", "a = 9223372036854775807\nb = -9223372036854775808\nc = +1_000",
          table ({ { "a", i (std::numeric_limits<std::int64_t>::max()) }, { "b", i (std::numeric_limits<std::int64_t>::min()) }, { "c", i (1000) } }) },
        { "booleans", "a = true\nb = false", table ({ { "a", b (true) }, { "b", b (false) } }) },
        { "escapes", R"(a = "\"\\\b\f\n\r\t\u00e9\U0001F3B8\u0000")",
          table ({ { "a", s (std::string ("\"\\\b\f\n\r\t\xC3\xA9\xF0\x9F\x8E\xB8\0", 14)) } }) },
        { "raw UTF-8 and tab", "a = \"\xE2\x82\xAC\tx\"", table ({ { "a", s ("\xE2\x82\xAC\tx") } }) },
        { "multi-line basic", "a = \"\"\"\nline\r\nnext \\\n   \n  joined\"\"\"", table ({ { "a", s ("line\nnext joined") } }) },
        { "multi-line quote runs", "a = \"\"\"\"a\"\"b\"\"\"\"\"", table ({ { "a", s ("\"a\"\"b\"\"") } }) },
        { "multi-line literal", "a = '''\r\nC:\\x\n''y'''''", table ({ { "a", s ("C:\\x\n''y''", true) } }) },
        { "arrays", "a = [ 1, 2, ]\nb = [\n  \"x\", # c\n  \"y\"\n]\nc = []",
          table ({ { "a", a ({ i (1), i (2) }) }, { "b", a ({ s ("x"), s ("y") }) }, { "c", a ({}) } }) },
        { "array of inline tables", "a = [{x = 1}, {}]", table ({ { "a", at ({ table ({ { "x", i (1) } }, true), table ({}, true) }) } }) },
        { "inline tables", "p = { x = 1, y.z = \"q\", e = {} }", table ({ { "p", it ({ { "x", i (1) }, { "y", t ({ { "z", s ("q") } }) }, { "e", it ({}) } }) } }) },
        { "dotted and quoted keys", "a.b = 1\n\"a\".c = 2\n\"x.y\" = 3\n\"\" = 4\n a . d = 5",
          table ({ { "a", t ({ { "b", i (1) }, { "c", i (2) }, { "d", i (5) } }) }, { "x.y", i (3) }, { "", i (4) } }) },
        { "headers", "top = 1\n[a.b]\nx = 1\n[a]\ny = 2\n[ c . \"d\" ] # c\n",
          table ({ { "top", i (1) }, { "a", t ({ { "b", t ({ { "x", i (1) } }) }, { "y", i (2) } }) }, { "c", t ({ { "d", t ({}) } }) } }) },
        { "table arrays", "[[f]]\nn = 1\n[f.k]\nx = 1\n[[f]]\n[[f.r]]\n",
          table ({ { "f", at ({ table ({ { "n", i (1) }, { "k", t ({ { "x", i (1) } }) } }), table ({ { "r", at ({ table ({}) }) } }) }) } }) },
        { "16 key parts", dotted (16) + " = 1", [] { Value v = i (1); for (int n = 0; n < 15; ++n) v = t ({ { "a", v } }); return table ({ { "a", v } }); }() },
    };
    for (const auto& c : cases)
    {
        const auto result = toml::parse (c.text);
        // The streamed text is evaluated just on failure, so the error is not read from a
        // successful result.
        ASSERT_TRUE (result.ok()) << c.what << ": " << toml::errorKindName (result.error().kind) << " at "
                                  << result.error().position.line << ":" << result.error().position.column;
        // The document is reached through a pointer, which is why the check above must be fatal.
        EXPECT_EQ (*result.document(), c.document) << c.what;
    }
}

// Covers what equality leaves out: where keys, values and tables were written and by which syntax
// a table came into being.
TEST (TomlParser, RecordsPositionsAndOrigins)
{
    // The text has five lines, with two-byte characters in the first and an indent in the third,
    // so counting bytes or skipping the indent would give wrong columns.
    const auto result = toml::parse ("\"\xC3\xA9\" = \"\xC3\xBC\"\n[t]\n  x.y = [1]\n[[r]]\nz = {}\n");
    ASSERT_TRUE (result.ok());
    const auto& root = *result.document();
    EXPECT_EQ (root.position, (Position { 1, 1 }));
    // Fatal, because the entries are indexed right after it.
    ASSERT_EQ (root.size(), 3u);
    EXPECT_EQ (root.entries()[0].keyPosition, (Position { 1, 1 }));
    EXPECT_EQ (root.entries()[0].value.position, (Position { 1, 7 })); // "é" is one column

    const auto& sub = *root.find ("t")->asTable();
    EXPECT_EQ (sub.origin, toml::TableOrigin::Header);
    // A header table is placed at its opening bracket, column 1, whereas a refused header is
    // reported at the name inside.
    EXPECT_EQ (sub.position, (Position { 2, 1 }));
    // The dotted key "x.y" creates the table "x" on the way to "y", so its origin is Dotted
    // although it sits under a header.
    const auto& x = *sub.find ("x")->asTable();
    EXPECT_EQ (x.origin, toml::TableOrigin::Dotted);
    EXPECT_EQ (sub.entries()[0].keyPosition, (Position { 3, 3 }));
    // Each part of a dotted key has its own position: "x" at column 3 and "y" at column 5, with
    // the value following at column 9.
    EXPECT_EQ (x.entries()[0].keyPosition, (Position { 3, 5 }));
    EXPECT_EQ (x.find ("y")->position, (Position { 3, 9 }));

    const auto& rows = *root.find ("r")->asTableArray();
    ASSERT_EQ (rows.size(), 1u);
    // An element of a table array takes the position of the "[[" that opened it.
    EXPECT_EQ (rows[0].position, (Position { 4, 1 }));
    // Keys after "[[r]]" belong to the newest element, so "z" is looked up in the row and not in
    // the root.
    const auto& z = *rows[0].find ("z")->asTable();
    // The inline flag is read directly because a table compares equal with or without it.
    EXPECT_TRUE (z.isInline);
    EXPECT_EQ (z.origin, toml::TableOrigin::Inline);
    EXPECT_EQ (z.position, (Position { 5, 5 }));
}

TEST (TomlParser, LimitsHoldAtTheirEdges)
{
    constexpr std::uint64_t documentBytes = 4096;
    // A small document limit keeps the texts short, and the string limit of 8 leaves room for the
    // eight-byte string used below.
    const Limits small { documentBytes, 8 };

    // A text of exactly the document limit whose canonical form (empty) fits; one byte more is refused.
    const auto comment = "#" + std::string (documentBytes - 1, 'x');
    EXPECT_TRUE (toml::parse (comment, small).ok());
    const auto over = toml::parse (comment + "x", small);
    // The whole error is compared. The text has a single line of one-byte characters, so the first
    // byte over the limit, number 4097, is also column 4097.
    EXPECT_EQ (over.error(), (toml::ParseError { Kind::DocumentLimit, { 1, std::uint32_t (documentBytes + 1) } }));

    // A canonical text of exactly the limit fits, one byte more does not.
    const std::string exact = "a = \"" + std::string (8, 'v') + "\"\n";
    // The text is already in canonical form and 15 bytes long, so one limit of 15 is met exactly
    // by the source and by its canonical text.
    EXPECT_TRUE (toml::parse (exact, { exact.size(), 8 }).ok());
    // The source is exactly five bytes and passes the document limit. The canonical form adds
    // blanks around the equals sign and a line end, and so goes over it.
    EXPECT_EQ (toml::parse ("a=\"x\"", { 5, 8 }).error().kind, Kind::CanonicalLimit);

    // A pair of texts just within and just beyond one limit, with the kind the second must raise.
    struct Edge { const char* what; std::string inside, outside; Kind kind; };
    const Edge edges[] = {
        { "string bytes", "a = \"12345678\"", "a = \"123456789\"", Kind::StringLimit },
        { "string bytes after unescaping", "a = \"\\u00e9\\u00e9\\u00e9\\u00e9\"", "a = \"\\u00e9\\u00e9\\u00e9\\u00e9x\"", Kind::StringLimit },
        { "multi-line string bytes", "a = \"\"\"\n1234567\n\"\"\"", "a = \"\"\"\n12345678\n\"\"\"", Kind::StringLimit },
        { "literal string bytes", "a = '''\n12345678'''", "a = '''\n12345678''''", Kind::StringLimit },
        { "bare key bytes", std::string (256, 'k') + " = 1", std::string (257, 'k') + " = 1", Kind::KeyLimit },
        { "quoted key bytes", "\"" + std::string (255, 'k') + "\\u0041\" = 1", "\"" + std::string (256, 'k') + "\\u0041\" = 1", Kind::KeyLimit },
        { "key parts", dotted (16) + " = 1", dotted (17) + " = 1", Kind::DepthLimit },
        { "header parts", "[" + dotted (16) + "]", "[" + dotted (17) + "]", Kind::DepthLimit },
        { "inline nesting", nestedInline (15), nestedInline (16), Kind::DepthLimit },
        { "array elements", "a = [" + repeat ("0,", 65536) + "]", "a = [" + repeat ("0,", 65537) + "]", Kind::ArrayLimit },
        { "document entries", manyKeys (65536), manyKeys (65537), Kind::EntryLimit },
        { "decimal mantissa", "a = 9007199254740.992", "a = 9007199254740.993", Kind::DecimalRange },
        { "decimal scale", "a = 0.123456789", "a = 0.1234567891", Kind::DecimalScale },
        { "integer", "a = -9223372036854775808", "a = -9223372036854775809", Kind::IntegerRange },
    };
    for (const auto& e : edges)
    {
        // The strings stay limited to 8 bytes, while the document limit is wide enough not to
        // interfere: the longest source, 65537 keys, has about 710,000 bytes.
        const Limits limits { 1048576, 8 };
        const auto in = toml::parse (e.inside, limits);
        EXPECT_TRUE (in.ok()) << e.what << ": " << toml::errorKindName (in.error().kind);
        // Just the kind is checked here, as the exact places are covered by the refusal cases
        // above.
        EXPECT_EQ (toml::errorKindName (toml::parse (e.outside, limits).error().kind), toml::errorKindName (e.kind)) << e.what;
    }
}
} // namespace
