// The document model: decimals keep their written scale, tables keep insertion order over a
// balanced key index, values compare by kind and content, positions count code points.

#include "tests/toml/DocumentBuilder.h"
#include "toml/ParseError.h"
#include "toml/PositionCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace
{
using namespace verdell::test::toml_build;
using toml::Position;

// Equality compares how a decimal is stored, not its numeric value: 1.0 is mantissa 10 at scale 1
// and 1.00 is mantissa 100 at scale 2, so they differ. An integer zero has no sign, so the third
// member carries it for -0.0. A decimal never equals an integer here, even when both denote one.
TEST (TomlDecimal, EqualityKeepsScaleAndTheSignOfZero)
{
    EXPECT_NE ((Decimal { 10, 1 }), (Decimal { 100, 2 })); // 1.0 and 1.00
    EXPECT_NE ((Decimal { 0, 1, true }), (Decimal { 0, 1, false }));
    EXPECT_EQ ((Decimal { 1800, 3 }), (Decimal { 1800, 3 }));
    EXPECT_NE (d (10, 1), d (100, 2));
    EXPECT_NE (d (10, 1), i (1));
}

TEST (TomlDecimal, ValidityBounds)
{
    struct Case { Decimal decimal; bool valid; };
    // Three rules meet here: the scale lies in 1 to 9, the mantissa reaches maxMantissa inclusive
    // on either side of zero, and the flag for negative zero is valid with mantissa 0 but not with
    // -1, which carries its own sign.
    const Case cases[] = {
        { { 1, 1 }, true },
        { { 1, 9 }, true },
        { { 1, 0 }, false },
        { { 1, 10 }, false },
        { { Decimal::maxMantissa, 3 }, true },
        { { -Decimal::maxMantissa, 3 }, true },
        { { Decimal::maxMantissa + 1, 3 }, false },
        { { -Decimal::maxMantissa - 1, 3 }, false },
        { { 0, 1, true }, true },
        { { -1, 1, true }, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.decimal.isValid(), c.valid) << c.decimal.mantissa << " scale " << int (c.decimal.scale);
}

/** Checks the search order and the heights of the subtree at `n`; returns its height. */
std::int32_t checkSubtree (const Table& table, std::uint64_t n, std::vector<std::string>& inOrder)
{
    // Node numbers count from one, so 0 can mean "no child" and ends the recursion with height 0.
    if (n == 0)
        return 0;
    // Index nodes and entries run in parallel: node n describes entry n, both stored at n - 1.
    const auto& node = table.indexNodes()[n - 1];
    const auto left = checkSubtree (table, node.left, inOrder);
    // Adding the key between the two recursive calls makes the list ascend exactly when the search
    // order holds.
    inOrder.push_back (table.entries()[n - 1].key);
    const auto right = checkSubtree (table, node.right, inOrder);
    EXPECT_LE (std::abs (left - right), 1) << "unbalanced at node " << n;
    // A leaf must store height 1. EXPECT is used because the fatal ASSERT macros cannot stand in a
    // function that returns a value.
    EXPECT_EQ (node.height, 1 + std::max (left, right)) << "stale height at node " << n;
    return node.height;
}

TEST (TomlTable, IndexStaysBalancedOverRandomInsertsAndEntriesKeepInsertionOrder)
{
    constexpr int insertCount = 10000;
    Table table;
    std::vector<std::string> inserted;
    std::set<std::string> distinct;
    // A fixed seed gives the same keys on each run, so a failure can be repeated. It must not be
    // zero, because the shifts and XORs below would then yield zero forever.
    std::uint64_t state = 0x2545f4914f6cdd1du;
    for (int n = 0; n < insertCount; ++n)
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        // Short keys over a small alphabet repeat, so duplicates get tried as well.
        std::string key;
        // The state gives both the length, 1 to 6, and the characters, read as base-7 digits.
        // State 8 would give length 3 and the digits 1, 1, 0, hence "bba". The 0xC3 byte brings in
        // keys that sort differently if bytes are compared as signed.
        for (auto x = state, len = 1 + state % 6; len-- > 0; x /= 7)
            key += static_cast<char> ("ab\xC3z~0_"[x % 7]);
        // The standard set is the reference: the table must accept a key exactly when the set had
        // not seen it.
        const bool isNew = distinct.insert (key).second;
        EXPECT_EQ (table.insert (key, i (n), {}), isNew) << key;
        if (isNew)
            inserted.push_back (key);
    }
    // Guards the test itself, since a generator that mostly repeated keys would leave a tree too
    // small to prove anything.
    ASSERT_GT (inserted.size(), 500u);
    ASSERT_EQ (table.size(), inserted.size());

    std::vector<std::string> inOrder;
    const auto height = checkSubtree (table, table.indexRoot(), inOrder);
    // With 500 entries, for instance, the bound allows 12 levels.
    EXPECT_LE (height, 1.4405 * std::log2 (double (table.size()) + 2.0) - 0.3277); // the AVL bound
    EXPECT_TRUE (std::is_sorted (inOrder.begin(), inOrder.end()));
    // An entry that was stored but never linked into the index would pass the order check and fail
    // this count.
    EXPECT_EQ (inOrder.size(), table.size());

    for (std::size_t n = 0; n < inserted.size(); ++n)
        ASSERT_EQ (table.entries()[n].key, inserted[n]) << "insertion order lost at " << n;
    // Comparing addresses shows that find returns the stored value itself, not a copy or an equal
    // value elsewhere.
    for (const auto& entry : table)
        ASSERT_EQ (table.find (entry.key), &entry.value);
    EXPECT_EQ (table.find ("not there"), nullptr);
}

TEST (TomlTable, KeysOrderBytewiseWithTheShorterFirst)
{
    Table table;
    // The keys go in unsorted. Bytes must compare as unsigned: 0xC3 is 195 and follows "b" at 98,
    // while as a signed char it would be negative and come before "B".
    for (const auto* key : { "b", "\xC3\xA9", "ab", "", "a", "B" })
        ASSERT_TRUE (table.insert (key, i (0), {}));
    std::vector<std::string> inOrder;
    checkSubtree (table, table.indexRoot(), inOrder);
    const std::vector<std::string> expected { "", "B", "a", "ab", "b", "\xC3\xA9" };
    EXPECT_EQ (inOrder, expected);
}

TEST (TomlTable, RefusedDuplicateChangesNothing)
{
    Table table;
    ASSERT_TRUE (table.insert ("k", i (1), { 1, 1 }));
    // Value and position both differ from the first insert, so overwriting either one would show
    // below.
    EXPECT_FALSE (table.insert ("k", i (2), { 2, 1 }));
    ASSERT_EQ (table.size(), 1u);
    EXPECT_EQ (*table.find ("k"), i (1));
    EXPECT_EQ (table.entries()[0].keyPosition, (Position { 1, 1 }));
}

TEST (TomlValue, EqualityComparesKindsAndContentOnly)
{
    struct Case { const char* what; Value left, right; bool equal; };
    const Case cases[] = {
        { "same entries in another order", t ({ { "a", i (1) }, { "b", s ("x") } }), t ({ { "b", s ("x") }, { "a", i (1) } }), true },
        { "one entry more", t ({ { "a", i (1) } }), t ({ { "a", i (1) }, { "b", i (2) } }), false },
        { "same key, other value", t ({ { "a", i (1) } }), t ({ { "a", i (2) } }), false },
        { "same value, other key", t ({ { "a", i (1) } }), t ({ { "b", i (1) } }), false },
        { "inline or not", it ({ { "a", i (1) } }), t ({ { "a", i (1) } }), true },
        { "string style", s ("x", true), s ("x"), true },
        { "string and integer", s ("1"), i (1), false },
        { "arrays by element", a ({ i (1), i (2) }), a ({ i (1), i (2) }), true },
        { "arrays in order", a ({ i (1), i (2) }), a ({ i (2), i (1) }), false },
        { "empty array and empty table array", a ({}), at ({}), false },
        { "table arrays by element", at ({ table ({ { "a", i (1) } }) }), at ({ table ({ { "a", i (1) } }, true) }), true },
        { "nested difference", t ({ { "n", t ({ { "x", d (10, 1) } }) } }), t ({ { "n", t ({ { "x", d (100, 2) } }) } }), false },
    };
    // Both directions are compared because a one-sided check could miss extra entries: each entry
    // of {a = 1} is found in {a = 1, b = 2}, but not the reverse.
    for (const auto& c : cases)
    {
        EXPECT_EQ (c.left == c.right, c.equal) << c.what;
        EXPECT_EQ (c.right == c.left, c.equal) << c.what;
    }

    auto moved = i (7);
    // Positions stay out of equality, which lets a parsed document equal one built by hand.
    moved.position = { 9, 9 };
    EXPECT_EQ (moved, i (7));
}

TEST (TomlPosition, CountsLinesAndCodePointColumns)
{
    // "é" is two bytes, "€" three, the guitar emoji four; CR of a CRLF is a column like any byte.
    const std::string text = "a\xC3\xA9" "b\n\xE2\x82\xAC=\xF0\x9F\x8E\xB8x\r\nz";
    struct Case { std::size_t offset; Position position; };
    const Case cases[] = {
        { 0, { 1, 1 } }, { 1, { 1, 2 } }, { 3, { 1, 3 } }, { 4, { 1, 4 } }, { 5, { 2, 1 } },
        { 8, { 2, 2 } }, { 9, { 2, 3 } }, { 13, { 2, 4 } }, { 14, { 2, 5 } }, { 16, { 3, 1 } },
        { 17, { 3, 2 } }, { 99, { 3, 2 } },
    };
    toml::PositionCounter forward (text);
    for (const auto& c : cases)
        EXPECT_EQ (forward.at (c.offset), c.position) << "offset " << c.offset;

    toml::PositionCounter backward (text); // earlier offsets restart the count
    // The first query lies past the end and each later one lies before its predecessor, so a
    // counter that could just move forward would fail.
    for (auto n = std::size (cases); n-- > 0;)
        EXPECT_EQ (backward.at (cases[n].offset), cases[n].position) << "offset " << cases[n].offset;
}

TEST (TomlErrorKind, NamesAndUnknown)
{
    using toml::ParseErrorKind;
    EXPECT_EQ (toml::errorKindName (ParseErrorKind::DocumentLimit), "DocumentLimit");
    EXPECT_EQ (toml::errorKindName (ParseErrorKind::InvalidNumber), "InvalidNumber");
    EXPECT_EQ (toml::errorKindName (ParseErrorKind::ExpectedInlineTableSeparator), "ExpectedInlineTableSeparator");
    // Numbers without a kind must still get a name. If a new kind ever takes the value 32, this
    // line needs another number.
    EXPECT_EQ (toml::errorKindName (static_cast<ParseErrorKind> (32)), "Unknown");
    EXPECT_EQ (toml::errorKindName (static_cast<ParseErrorKind> (0xffffffffu)), "Unknown");
}
} // namespace
