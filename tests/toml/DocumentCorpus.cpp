/*
 * Builds, in memory, the documents that tests feed to the TOML writer. Each corpus entry pairs a
 * label with a table assembled from the short builder functions, and groups one kind of value or
 * layout with its edge cases. Two helpers nest tables from the inside out to reach sixteen levels
 * of keys. The list is made once, on the first call, and handed out by constant reference, so
 * callers share it and must copy a document before changing it.
 */
#include "tests/toml/DocumentCorpus.h"

#include "tests/toml/DocumentBuilder.h"

#include <limits>

namespace verdell::test
{
using namespace toml_build;

// Decimals are given as mantissa and places, so 45000 with 1 is 4500.0. Only springs is an
// integer.
toml::Table presetDocument()
{
    return table ({ { "name", s ("Amp Spring") }, { "decay_s", d (1800, 3) }, { "tone_hz", d (45000, 1) },
                    { "tension_pct", d (500, 1) }, { "dwell_pct", d (200, 1) }, { "predelay_ms", d (0, 1) },
                    { "lowcut_hz", d (2500, 1) }, { "mix_pct", d (220, 1) }, { "springs", i (3) } });
}

namespace
{
/** Sixteen nested single-key tables, the deepest holding an empty one. */
Table deepTables()
{
    Table inner;
    for (int level = 0; level < 16; ++level)
    {
        Table outer;
        // Each round wraps the table so far, so the first key added ends up deepest: the path runs
        // from k15 down to k0, sixteen parts.
        outer.insert ("k" + std::to_string (level), Value::ofTable (std::move (inner)), {});
        inner = std::move (outer);
    }
    return inner;
}

/** Inline tables nested so that the innermost key is part number 16. */
Table deepInline()
{
    Value innermost = i (1);
    // Fifteen wrappers keyed "n" plus "top" make sixteen key parts. Each wrapper is created as
    // inline; the root is not.
    for (int level = 0; level < 15; ++level)
    {
        Table wrapper = table ({}, true);
        wrapper.insert ("n", std::move (innermost), {});
        innermost = Value::ofTable (std::move (wrapper));
    }
    Table root;
    root.insert ("top", std::move (innermost), {});
    return root;
}
} // namespace

const std::vector<CorpusDocument>& writableCorpus()
{
    static const std::vector<CorpusDocument> corpus = []
    {
        std::vector<CorpusDocument> c;
        c.push_back ({ "empty", Table() });
        c.push_back ({ "preset", presetDocument() });
        // The smallest 64-bit integer has no positive counterpart, so code that negates before
        // printing would overflow on it.
        c.push_back ({ "integers", table ({ { "zero", i (0) }, { "neg", i (-17) }, { "max", i (std::numeric_limits<std::int64_t>::max()) },
                                             { "min", i (std::numeric_limits<std::int64_t>::min()) } }) });
        // "one" and "one2" are the same number as 1.0 and 1.00, so the count of places has to be
        // kept.
        c.push_back ({ "decimals", table ({ { "small", d (5, 9) }, { "neg", d (-5, 1) }, { "negzero", d (0, 1, true) },
                                             { "zero", d (0, 3) }, { "top", d (Decimal::maxMantissa, 3) },
                                             { "bottom", d (-Decimal::maxMantissa, 9) }, { "one", d (10, 1) }, { "one2", d (100, 2) } }) });
        c.push_back ({ "booleans", table ({ { "yes", b (true) }, { "no", b (false) } }) });
        // The text with a zero byte needs its length given, or it would end after "a".
        c.push_back ({ "strings", table ({ { "plain", s ("Amp Spring") }, { "empty", s ("") },
                                            { "escapes", s ("q\" b\\ \b\f\r\t\x01\x1f\x7f end") },
                                            { "unicode", s ("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB8") },
                                            { "nul", s (std::string ("a\0b", 3)) } }) });
        // TOML drops a line break directly after the opening quotes, and three quotes in a row
        // would close the string, so "lead" and "quotes" need care from the writer.
        c.push_back ({ "multiline", table ({ { "lines", s ("one\ntwo\n") }, { "lead", s ("\nafter a break") },
                                              { "quotes", s ("say \"hi\"\n\"\"\"three\"\"\"\nlast\"") },
                                              { "crlf", s ("a\r\nb\\c\t") } }) });
        // Literal strings have no escapes, so a text with three single quotes or a carriage return
        // cannot take that form even when its flag asks for it.
        c.push_back ({ "literal", table ({ { "path", s ("C:\\dir\\file\nnext 'quoted'", true) }, { "oneline", s ("no break \\ here", true) },
                                            { "endsquotes", s ("ends with ''", true) }, { "empty", s ("", true) },
                                            { "triple", s ("has ''' inside\nso not literal", true) },
                                            { "control", s ("has \r so not literal", true) } }) });
        // Only "A-z_09" can stand bare. Unquoted, "dot.ted" would read as two key parts.
        c.push_back ({ "keys", table ({ { "", i (1) }, { "a b", i (2) }, { "A-z_09", i (3) }, { "dot.ted", i (4) },
                                         { "quo\"te", i (5) }, { "\xC3\xA9t\xC3\xA9", i (6) }, { "tab\there", i (7) } }) });
        c.push_back ({ "arrays", table ({ { "ints", a ({ i (1), i (2), i (3) }) }, { "none", a ({}) },
                                           { "strs", a ({ s ("a\nb"), s ("c", true) }) }, { "decs", a ({ d (15, 1), d (-25, 2) }) },
                                           { "bools", a ({ b (true), b (false) }) } }) });
        c.push_back ({ "inline", table ({ { "empty", it ({}) }, { "point", it ({ { "x", i (1) }, { "y", d (25, 1) } }) },
                                           { "nested", it ({ { "inner", it ({ { "deep", s ("x") } }) }, { "list", a ({ i (1) }) },
                                                             { "rows", at ({ table ({ { "r", i (1) } }, true) }) } }) } }) });
        c.push_back ({ "inline rows", table ({ { "rows", at ({ table ({ { "a", i (1) }, { "b", s ("two") } }, true), table ({}, true) }) } }) });
        // "after" follows a sub-table in the entries, but text below the [sub] header would belong
        // to sub, so it has to be written above it.
        c.push_back ({ "sections", table ({ { "title", s ("top") }, { "sub", t ({ { "x", i (1) }, { "deeper", t ({ { "y", i (2) } }) } }) },
                                             { "after", i (3) }, { "empty", t ({}) }, { "odd key", t ({ { "z", b (false) } }) } }) });
        // In "mixed", one row is inline and the other is not. TOML cannot extend an inline array
        // with [[mixed]], so both rows need one common form.
        c.push_back ({ "table arrays", table ({ { "fruit", at ({ table ({ { "name", s ("apple") }, { "kind", t ({ { "k", i (1) } }) } }),
                                                                  table ({ { "name", s ("pear") }, { "more", at ({ table ({ { "m", i (1) } }) }) } }) }) },
                                                 { "mixed", at ({ table ({ { "a", i (1) } }, true), table ({ { "b", i (2) } }) }) },
                                                 { "plain", i (1) } }) });
        c.push_back ({ "only a table", table ({ { "t", t ({ { "x", i (1) } }) } }) });
        c.push_back ({ "deep tables", deepTables() });
        c.push_back ({ "deep inline", deepInline() });
        return c;
    }();
    return corpus;
}
} // namespace verdell::test
