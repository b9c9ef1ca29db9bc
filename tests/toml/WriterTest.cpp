// The canonical writer: exact texts for each rule, an empty result for everything it must
// refuse, and a measure that always agrees with the text.

#include "tests/toml/DocumentBuilder.h"
#include "tests/toml/DocumentCorpus.h"
#include "toml/Writer.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace
{
using namespace verdell::test::toml_build;
using toml::Limits;

// One row of the table below: a document and the exact bytes it must become, with a label that
// failures print.
struct Written
{
    const char* what;
    Table document;
    std::string text;
};

TEST (TomlWriter, WritesCanonicalText)
{
    // Decimals are given as mantissa and scale, so d (1800, 3) is 1.800; zero cannot carry a sign
    // in its mantissa, hence the separate flag behind -0.0. In a"b""c the first quote stays bare,
    // the first of the pair is escaped because a quote follows, and the second stays bare before
    // c. "after" is inserted last but written first, since below the [sub] header it would be read
    // as a key of sub. The literal "\x01" "c" is split because c would otherwise count as a hex
    // digit.
    const Written cases[] = {
        { "preset lines", table ({ { "name", s ("Amp Spring") }, { "decay_s", d (1800, 3) }, { "springs", i (3) } }),
          "name = \"Amp Spring\"\ndecay_s = 1.800\nsprings = 3\n" },
        { "empty document", Table(), "" },
        { "decimals keep their scale", table ({ { "a", d (45000, 1) }, { "b", d (-5, 1) }, { "c", d (5, 9) }, { "d", d (0, 1, true) },
                                                 { "e", d (100, 2) }, { "f", d (-Decimal::maxMantissa, 3) } }),
          "a = 4500.0\nb = -0.5\nc = 0.000000005\nd = -0.0\ne = 1.00\nf = -9007199254740.992\n" },
        { "integers and booleans", table ({ { "a", i (-42) }, { "b", i (std::numeric_limits<std::int64_t>::min()) }, { "c", b (true) }, { "d", b (false) } }),
          "a = -42\nb = -9223372036854775808\nc = true\nd = false\n" },
        { "bare and quoted keys", table ({ { "A-z_09", i (1) }, { "a b", i (2) }, { "", i (3) }, { "x.y", i (4) }, { "\xC3\xA9", i (5) } }),
          "A-z_09 = 1\n\"a b\" = 2\n\"\" = 3\n\"x.y\" = 4\n\"\xC3\xA9\" = 5\n" },
        { "tab raw, other controls escaped", table ({ { "s", s ("a\tb\x01" "c\x7f") } }), "s = \"a\tb\\u0001c\\u007F\"\n" },
        { "short escapes", table ({ { "s", s ("\b\f\r\"\\") } }), "s = \"\\b\\f\\r\\\"\\\\\"\n" },
        { "line feed gives the multi-line form", table ({ { "s", s ("one\ntwo") } }), "s = \"\"\"\none\ntwo\"\"\"\n" },
        { "multi-line quotes escaped only before a quote and at the end", table ({ { "s", s ("a\"b\"\"c\n\"") } }),
          "s = \"\"\"\na\"b\\\"\"c\n\\\"\"\"\"\n" },
        { "multi-line escapes the rest", table ({ { "s", s ("\r\n\\\t\x02") } }), "s = \"\"\"\n\\r\n\\\\\t\\u0002\"\"\"\n" },
        { "literal style", table ({ { "s", s ("C:\\dir\nx'y''", true) } }), "s = '''\nC:\\dir\nx'y'''''\n" },
        { "literal style without a break", table ({ { "s", s ("a\\b", true) } }), "s = '''\na\\b'''\n" },
        { "literal style refused by a triple quote", table ({ { "s", s ("a'''b", true) } }), "s = \"a'''b\"\n" },
        { "literal style refused by a control character", table ({ { "s", s ("a\rb", true) } }), "s = \"a\\rb\"\n" },
        { "arrays", table ({ { "a", a ({ i (1), i (2), i (3) }) }, { "e", a ({}) }, { "s", a ({ s ("x\ny"), s ("z", true) }) } }),
          "a = [1, 2, 3]\ne = []\ns = [\"x\\ny\", \"z\"]\n" },
        { "inline tables", table ({ { "e", it ({}) }, { "p", it ({ { "x", i (1) }, { "n", it ({ { "k", s ("a\nb") } }) }, { "l", a ({ b (true) }) } }) } }),
          "e = {}\np = { x = 1, n = { k = \"a\\nb\" }, l = [true] }\n" },
        { "array of inline tables, one per line", table ({ { "r", at ({ table ({ { "a", i (1) } }, true), table ({}, true) }) } }),
          "r = [\n    { a = 1 },\n    {},\n]\n" },
        { "tables inside inline tables stay inline", table ({ { "p", it ({ { "t", t ({ { "x", i (1) } }) }, { "r", at ({ table ({ { "y", i (2) } }) }) } }) } }),
          "p = { t = { x = 1 }, r = [{ y = 2 }] }\n" },
        { "key/values first, then tables, then arrays of tables",
          table ({ { "rows", at ({ table ({ { "n", i (1) } }), table ({}) }) }, { "sub", t ({ { "x", i (1) } }) }, { "after", i (2) } }),
          "after = 2\n\n[sub]\nx = 1\n\n[[rows]]\nn = 1\n\n[[rows]]\n" },
        { "nested paths quote their parts", table ({ { "a", t ({ { "b c", t ({ { "x", i (1) } }) }, { "y", i (2) } }) } }),
          "[a]\ny = 2\n\n[a.\"b c\"]\nx = 1\n" },
        { "empty sub-table", table ({ { "t", t ({}) } }), "[t]\n" },
        { "table array with a mixed element goes under headers", table ({ { "m", at ({ table ({ { "a", i (1) } }, true), table ({}) }) } }),
          "[[m]]\na = 1\n\n[[m]]\n" },
        { "sub-tables of table array elements", table ({ { "f", at ({ table ({ { "k", t ({ { "x", i (1) } }) }, { "r", at ({ table ({}) }) } }) }) } }),
          "[[f]]\n\n[f.k]\nx = 1\n\n[[f.r]]\n" },
    };
    for (const auto& c : cases)
    {
        const auto text = toml::write (c.document);
        ASSERT_TRUE (text.has_value()) << c.what;
        EXPECT_EQ (*text, c.text) << c.what;
        // The measure is checked against the expected text rather than the written one, so the two
        // functions cannot agree on a wrong length. An empty result compares unequal to any size.
        EXPECT_EQ (toml::measure (c.document), c.text.size()) << c.what;
    }
}

/** `levels` tables nested under single keys. */
Table nestedTables (int levels, Value innermost)
{
    // Builds from the inside out: the innermost table holds "v", and each pass wraps what exists
    // so far under "t". The path to "v" therefore has exactly `levels` parts, for example t.t.v
    // for 3.
    Table inner;
    inner.insert ("v", std::move (innermost), {});
    // Starts at 1 because the table holding "v" already counts as a level; with `levels` 1 nothing
    // is wrapped.
    for (int level = 1; level < levels; ++level)
    {
        Table outer;
        outer.insert ("t", Value::ofTable (std::move (inner)), {});
        inner = std::move (outer);
    }
    return inner;
}

/** Inline tables nested `levels` deep under the root key "top". */
Table nestedInline (int levels)
{
    // The value is wrapped `levels` times under "n" and then put under "top", so the full key path
    // is one part longer than `levels`: 16 wrappers give 17 parts.
    Value v = i (1);
    for (int level = 0; level < levels; ++level)
    {
        // The second argument marks the wrapper as inline, which keeps the whole nest in one value
        // instead of spreading it over headers.
        Table wrapper = table ({}, true);
        wrapper.insert ("n", std::move (v), {});
        v = Value::ofTable (std::move (wrapper));
    }
    Table root;
    root.insert ("top", std::move (v), {});
    return root;
}

// The number in each key keeps the keys distinct, so the root really ends up with `count` entries.
Table manyEntries (std::size_t count)
{
    Table root;
    for (std::size_t n = 0; n < count; ++n)
        root.insert ("k" + std::to_string (n), i (0), {});
    return root;
}

// Each row breaks one rule, and both functions must refuse it: a measure that gave a length for an
// unwritable document would promise text that never comes.
TEST (TomlWriter, RefusesWhatCannotBeReadBack)
{
    // Limits holds the document's size in bytes first, then a string's. Rows that leave it out run
    // under the library's defaults.
    struct Refused { const char* what; Table document; Limits limits = {}; };
    // The largest mantissa is 2^53 = 9007199254740992, so one more is refused. The bytes C0 AF are
    // an overlong form of a slash, and ED A0 80 encodes the surrogate U+D800; UTF-8 forbids both.
    // The mixed array pairs an integer with 2.0, equal in kind to a reader but not in type. The
    // nested rows each reach a path of 17 parts.
    const Refused cases[] = {
        { "decimal of scale 0", table ({ { "x", d (1, 0) } }) },
        { "decimal of scale 10", table ({ { "x", d (1, 10) } }) },
        { "mantissa beyond 2^53", table ({ { "x", d (Decimal::maxMantissa + 1, 3) } }) },
        { "negative zero with a mantissa", table ({ { "x", d (5, 1, true) } }) },
        { "invalid decimal in an array", table ({ { "x", a ({ d (1, 1), d (1, 0) }) } }) },
        { "string not UTF-8", table ({ { "x", s ("a\xC0\xAF") } }) },
        { "surrogate in a string", table ({ { "x", s ("\xED\xA0\x80") } }) },
        { "string over the limit", table ({ { "x", s ("abcde") } }), { 1048576, 4 } },
        { "key of 257 bytes", table ({ { std::string (257, 'k'), i (1) } }) },
        { "key not UTF-8", table ({ { "\xFF", i (1) } }) },
        { "header key not UTF-8", table ({ { "\xFF", t ({}) } }) },
        { "mixed array", table ({ { "x", a ({ i (1), d (20, 1) }) } }) },
        { "array of arrays", table ({ { "x", a ({ a ({}) }) } }) },
        { "array holding a table", table ({ { "x", a ({ it ({}) }) } }) },
        { "empty table array", table ({ { "x", at ({}) } }) },
        { "empty table array in an inline table", table ({ { "x", it ({ { "y", at ({}) } }) } }) },
        { "header path of 17 parts", nestedTables (17, t ({})) },
        { "key/value as the 17th key part", nestedTables (17, i (1)) },
        { "inline key as the 17th key part", nestedInline (16) },
        { "entry 65537", manyEntries (65537) },
        { "output over the document limit", table ({ { "name", s ("Amp Spring") } }), { 18, 65536 } },
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE (toml::write (c.document, c.limits).has_value()) << c.what;
        EXPECT_FALSE (toml::measure (c.document, c.limits).has_value()) << c.what;
    }

    // The edges just inside each limit write.
    EXPECT_TRUE (toml::write (table ({ { "x", s ("abcd") } }), { 1048576, 4 }).has_value());
    // One byte shorter than the refused key of 257.
    EXPECT_TRUE (toml::write (table ({ { std::string (256, 'k'), i (1) } })).has_value());
    // Fifteen "t" parts and the final "v" make 16, the longest path accepted.
    EXPECT_TRUE (toml::write (nestedTables (16, i (1))).has_value());
    // "top" and fifteen "n" parts also make 16, so inline keys count towards the same depth as
    // headers.
    EXPECT_TRUE (toml::write (nestedInline (15)).has_value());
    EXPECT_TRUE (toml::write (manyEntries (65536)).has_value());
    // The line is 20 bytes with its line feed: 7 for the key and equals sign, 12 for the quoted
    // string, 1 for the end. A limit equal to the length is accepted.
    EXPECT_EQ (toml::write (table ({ { "name", s ("Amp Spring") } }), { 20, 65536 }), "name = \"Amp Spring\"\n");
}

// Runs the same agreement over whole documents, then uses each text's own length as the limit to
// find the exact point where writing stops.
TEST (TomlWriter, MeasureEqualsTheWrittenLengthOverTheCorpus)
{
    for (const auto& [name, document] : verdell::test::writableCorpus())
    {
        const auto text = toml::write (document);
        ASSERT_TRUE (text.has_value()) << name;
        EXPECT_EQ (toml::measure (document), text->size()) << name;

        // At exactly its own length the document still writes; one byte less refuses it.
        const Limits exact { text->size(), 65536 };
        EXPECT_EQ (toml::write (document, exact), text) << name;
        // An empty document has length 0, and subtracting 1 from that unsigned size would wrap to
        // a huge limit that refuses nothing.
        if (! text->empty())
        {
            const Limits short_ { text->size() - 1, 65536 };
            EXPECT_FALSE (toml::write (document, short_).has_value()) << name;
            EXPECT_FALSE (toml::measure (document, short_).has_value()) << name;
        }
    }
}
} // namespace
