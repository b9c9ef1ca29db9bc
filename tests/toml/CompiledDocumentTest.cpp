// Compiled documents: a well-formed one reads as the table it encodes, with its positions;
// bad references read as empty strings, bad child ranges as no children, and no corruption
// makes the reader leave the document or loop.

#include "tests/toml/DocumentBuilder.h"
#include "toml/CompiledDocument.h"
#include "toml/Writer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string_view>
#include <vector>

namespace
{
using namespace verdell::test::toml_build;
using toml::CompiledDocument;
using toml::CompiledNode;
using toml::CompiledReference;
using toml::Position;

// The values written to CompiledNode::kind. The corruption test also writes 7 and 8, which lie
// past the last kind named here.
constexpr std::uint8_t kString = 0, kInteger = 1, kDecimal = 2, kBoolean = 3, kArray = 4, kTable = 5, kTableArray = 6;

/** A document and the storage it points into, kept together so corrupting it stays local. */
struct Fixture
{
    std::vector<CompiledNode> nodes;
    std::vector<std::uint32_t> sorted;
    std::vector<std::string> poolTexts;
    std::vector<const char*> pools;
    std::vector<std::uint64_t> poolLengths;

    // Builds the pointer view over the vectors. The pool pointers are collected anew on each call
    // because short strings keep their bytes inside the std::string object, so copying a Fixture
    // or changing its texts moves them. The result owns nothing: it holds only while this Fixture
    // lives and its vectors stay unchanged.
    CompiledDocument document()
    {
        pools.clear();
        poolLengths.clear();
        for (const auto& p : poolTexts)
        {
            pools.push_back (p.data());
            poolLengths.push_back (p.size());
        }
        return { nodes.data(), sorted.data(), nodes.size(), pools.data(), poolLengths.data(), pools.size() };
    }
};

// A node whose key starts its line, with the key taken from pool 0. The value follows the key and
// " = ", so for "name" it starts at column 4 + 4 = 8.
CompiledNode keyed (std::uint8_t kind, std::uint32_t keyOffset, std::uint32_t keyLength, std::uint32_t line)
{
    CompiledNode n;
    n.kind = kind;
    n.key = { 0, keyOffset };
    n.keyLength = keyLength;
    n.keyLine = line;
    n.keyColumn = 1;
    n.valueLine = line;
    n.valueColumn = keyLength + 4;
    return n;
}

/**
    name = "Amp Spring"            node 1
    decay_s = 1.800                node 2
    springs = 3                    node 3
    on = true                      node 4
    list = [1, 2]                  node 5, elements 9 and 10
    sub = { k = '''raw''' }        node 6, child 11
    rows = [{ k = -0.0 }]          node 7, element 12 with child 13
    neg = -5                       node 8
*/
Fixture presetLike()
{
    Fixture f;
    // Pool 0: the keys; pool 1: the strings.
    f.poolTexts = { "namedecay_sspringsonlistsubrowsnegk", "Amp Springraw" };
    // The root is node 0. A parent names its children as one run of neighbouring nodes, first
    // index and count, so the order of the push_back calls below fixes the numbers used in
    // firstChild.
    CompiledNode root;
    root.kind = kTable;
    root.firstChild = 1;
    root.childCount = 8;
    f.nodes.push_back (root);

    auto name = keyed (kString, 0, 4, 1);
    name.string = { 1, 0 };
    name.stringLength = 10;
    f.nodes.push_back (name);
    auto decay = keyed (kDecimal, 4, 7, 2);
    // A decimal is an integer mantissa and a count of decimal places: 1800 with scale 3 is 1.800,
    // trailing zeros included.
    decay.value = 1800;
    decay.scale = 3;
    f.nodes.push_back (decay);
    auto springs = keyed (kInteger, 11, 7, 3);
    springs.value = 3;
    f.nodes.push_back (springs);
    auto on = keyed (kBoolean, 18, 2, 4);
    on.value = 1;
    f.nodes.push_back (on);
    auto list = keyed (kArray, 20, 4, 5);
    list.firstChild = 9;
    list.childCount = 2;
    f.nodes.push_back (list);
    auto sub = keyed (kTable, 24, 3, 6);
    sub.isInline = 1;
    sub.firstChild = 11;
    sub.childCount = 1;
    f.nodes.push_back (sub);
    auto rows = keyed (kTableArray, 27, 4, 7);
    rows.firstChild = 12;
    rows.childCount = 1;
    f.nodes.push_back (rows);
    auto neg = keyed (kInteger, 31, 3, 8);
    neg.value = -5;
    f.nodes.push_back (neg);

    // Array elements carry no key. The two pushes make nodes 9 and 10, the run that the list
    // claims.
    CompiledNode one;
    one.kind = kInteger;
    one.value = 1;
    f.nodes.push_back (one);
    one.value = 2;
    f.nodes.push_back (one);
    // The key is the final "k" of pool 0, at offset 34, which node 13 uses as well. The text
    // starts at offset 10 of pool 1, right after "Amp Spring".
    auto raw = keyed (kString, 34, 1, 6);
    raw.string = { 1, 10 };
    raw.stringLength = 3;
    raw.literalStyle = 1;
    f.nodes.push_back (raw);
    CompiledNode row;
    row.kind = kTable;
    row.isInline = 1;
    row.firstChild = 13;
    row.childCount = 1;
    f.nodes.push_back (row);
    // An integer mantissa cannot hold the sign of zero, so -0.0 needs its own flag beside scale 1.
    auto zero = keyed (kDecimal, 34, 1, 7);
    zero.scale = 1;
    zero.negativeZero = 1;
    f.nodes.push_back (zero);

    // Slot 0 is the root; slots 1 to 8 hold its children by key: decay_s, list, name, neg, on,
    // rows, springs, sub. Renaming a key or moving a node means reordering these too.
    f.sorted = { 0, 2, 5, 1, 8, 4, 7, 3, 6 };
    return f;
}

TEST (TomlCompiled, ReadsTheEncodedTableWithPositions)
{
    auto f = presetLike();
    const auto document = toml::toTable (f.document());

    const auto expected = table ({ { "name", s ("Amp Spring") }, { "decay_s", d (1800, 3) }, { "springs", i (3) }, { "on", b (true) },
                                   { "list", a ({ i (1), i (2) }) }, { "sub", it ({ { "k", s ("raw", true) } }) },
                                   { "rows", at ({ table ({ { "k", d (0, 1, true) } }, true) }) }, { "neg", i (-5) } });
    // The expected table is built with empty positions and must still compare equal, so equality
    // does not cover positions; the loop below checks them separately.
    EXPECT_EQ (document, expected);

    ASSERT_EQ (document.size(), 8u);
    const char* order[] = { "name", "decay_s", "springs", "on", "list", "sub", "rows", "neg" };
    for (std::size_t n = 0; n < document.size(); ++n)
    {
        const auto& entry = document.entries()[n];
        EXPECT_EQ (entry.key, order[n]);
        EXPECT_EQ (entry.keyPosition, (Position { std::uint32_t (n + 1), 1 })) << entry.key;
        EXPECT_EQ (entry.value.position, (Position { std::uint32_t (n + 1), std::uint32_t (entry.key.size() + 4) })) << entry.key;
    }
    // The root node is given no position in presetLike, so this is the default one.
    EXPECT_EQ (document.position, (Position { 1, 1 }));
    EXPECT_TRUE (document.find ("sub")->asTable()->isInline);
    EXPECT_TRUE (document.find ("sub")->asTable()->find ("k")->literalStyle);
    // The literal style survives reading, yet the one-line text "raw" is written in ordinary
    // double quotes, and the row of the table array goes on a line of its own.
    EXPECT_EQ (toml::write (document), "name = \"Amp Spring\"\ndecay_s = 1.800\nsprings = 3\non = true\nlist = [1, 2]\n"
                                       "sub = { k = \"raw\" }\nrows = [\n    { k = -0.0 },\n]\nneg = -5\n");
}

// Built as constant data, the way documents are compiled into the program.
constexpr char constantPool[] = { 'n', 'a', 'm', 'e', 'm', 'i', 'x', '_', 'p', 'c', 't', 'D', 'u', 'b' };
// The pool is a char array without a terminating zero, so sizeof gives exactly its 14 bytes and
// the text ends can come only from the lengths: "name" at 0, "mix_pct" at 4, "Dub" at 11.
constexpr const char* constantPools[] = { constantPool };
constexpr std::uint64_t constantPoolLengths[] = { sizeof (constantPool) };
// Designated initialisers must follow the order in which CompiledNode declares its members. The
// mantissa 400 with scale 1 is 40.0.
constexpr CompiledNode constantNodes[] = {
    { .kind = kTable, .firstChild = 1, .childCount = 2, .valueLine = 1, .valueColumn = 1 },
    { .kind = kString, .key = { 0, 0 }, .keyLength = 4, .string = { 0, 11 }, .stringLength = 3,
      .valueLine = 1, .valueColumn = 8, .keyLine = 1, .keyColumn = 1 },
    { .kind = kDecimal, .scale = 1, .value = 400, .key = { 0, 4 }, .keyLength = 7,
      .valueLine = 2, .valueColumn = 11, .keyLine = 2, .keyColumn = 1 },
};
// The root, then "mix_pct" (node 2) ahead of "name" (node 1), as the keys sort.
constexpr std::uint32_t constantSorted[] = { 0, 2, 1 };
constexpr CompiledDocument constantDocument { constantNodes, constantSorted, std::size (constantNodes),
                                              constantPools, constantPoolLengths, std::size (constantPools) };

TEST (TomlCompiled, ReadsConstantData)
{
    const auto document = toml::toTable (constantDocument);
    EXPECT_EQ (toml::write (document), "name = \"Dub\"\nmix_pct = 40.0\n");
    EXPECT_EQ (document.find ("mix_pct")->position, (Position { 2, 11 }));
}

TEST (TomlCompiled, BadReferencesReadAsEmptyStrings)
{
    struct Case { const char* what; CompiledReference ref; std::uint32_t length; };
    // The fixture has pools 0 and 1, and pool 1 is 13 bytes long. Offset 14 therefore starts
    // outside it, and offset 5 with length 9 would end at 14, one byte too far.
    const Case cases[] = {
        { "pool number out of range", { 2, 0 }, 4 },
        { "huge pool number", { 0xffffffffu, 0 }, 4 },
        { "length zero", { 1, 0 }, 0 },
        { "offset past the pool", { 1, 14 }, 1 },
        { "length past the pool", { 1, 5 }, 9 },
        { "offset and length wrapping", { 1, 0xffffffffu }, 0xffffffffu },
    };
    for (const auto& c : cases)
    {
        auto f = presetLike();
        // The same reference is put on a value and on a key. The string of node 1 must turn empty,
        // while node 2 must keep its 1.800 and move to the key "".
        f.nodes[1].string = c.ref;
        f.nodes[1].stringLength = c.length;
        f.nodes[2].key = c.ref;
        f.nodes[2].keyLength = c.length;
        const auto document = toml::toTable (f.document());
        ASSERT_NE (document.find ("name"), nullptr) << c.what;
        EXPECT_EQ (*document.find ("name"), s ("")) << c.what;
        ASSERT_NE (document.find (""), nullptr) << c.what;
        EXPECT_EQ (*document.find (""), d (1800, 3)) << c.what;
    }

    // Without pool lengths nothing can be checked, so nothing is read.
    auto f = presetLike();
    auto document = f.document();
    document.poolLengths = nullptr;
    const auto unchecked = toml::toTable (document);
    EXPECT_EQ (unchecked.size(), 1u); // every key reads as "", so all but the first are duplicates
    EXPECT_EQ (*unchecked.find (""), s (""));

    // The whole last byte of a pool is still inside it.
    f.nodes[1].string = { 1, 12 };
    f.nodes[1].stringLength = 1;
    EXPECT_EQ (*toml::toTable (f.document()).find ("name"), s ("w"));
}

TEST (TomlCompiled, BadChildRangesReadAsNoChildren)
{
    struct Case { const char* what; std::size_t node; std::uint32_t first, count; };
    // The fixture has nodes 0 to 13, so 13 + 2 and 14 + 1 both pass the end. For the wrapping
    // range, 9 + 0xffffffff is 8 in 32 bits, which would look valid unless the sum is made wider
    // or avoided. Node 9 already belongs to the list, so the sub-table may not claim it too.
    const Case cases[] = {
        { "list lists itself", 5, 5, 1 },
        { "list lists an ancestor", 5, 0, 2 },
        { "list lists a node before it", 5, 1, 3 },
        { "range past the end", 5, 13, 2 },
        { "first past the end", 5, 14, 1 },
        { "wrapping range", 5, 9, 0xffffffffu },
        { "range shared with a sibling", 6, 9, 1 },
        { "table lists itself", 6, 6, 1 },
        { "table array lists its parent", 7, 0, 1 },
    };
    for (const auto& c : cases)
    {
        auto f = presetLike();
        f.nodes[c.node].firstChild = c.first;
        f.nodes[c.node].childCount = c.count;
        const auto document = toml::toTable (f.document());
        // The root's children are nodes 1 to 8 in order, so node n is entry n - 1.
        const auto& entry = document.entries()[c.node - 1];
        switch (entry.value.kind())
        {
            case toml::ValueKind::Array: EXPECT_TRUE (entry.value.asArray()->empty()) << c.what; break;
            case toml::ValueKind::Table: EXPECT_TRUE (entry.value.asTable()->empty()) << c.what; break;
            case toml::ValueKind::TableArray: EXPECT_TRUE (entry.value.asTableArray()->empty()) << c.what; break;
            // A bad range may empty a value but must not change its kind, so any other kind is a
            // failure.
            default: ADD_FAILURE() << c.what;
        }
        // The damage stays with the one node: its siblings are all still read.
        EXPECT_EQ (document.size(), 8u) << c.what;
    }

    // Children lie after their parent even where the earlier node is read by nobody else.
    Fixture before;
    before.poolTexts = { "ab" };
    CompiledNode root, loose, parent;
    root.kind = kTable;
    root.firstChild = 2;
    root.childCount = 1;
    loose.kind = kInteger;
    loose.key = { 0, 1 };
    loose.keyLength = 1;
    parent.kind = kTable;
    parent.keyLength = 1;
    // The parent is node 2 and points back to node 1. The range is within the document and
    // unclaimed, so only the rule that children come after their parent refuses it, and "a" reads
    // as an empty table.
    parent.firstChild = 1;
    parent.childCount = 1;
    before.nodes = { root, loose, parent };
    EXPECT_EQ (toml::toTable (before.document()), table ({ { "a", t ({}) } }));

    // The root's own range is checked too.
    auto f = presetLike();
    // Children 1 to 200 do not fit in 14 nodes, so the whole document reads as empty rather than
    // in part.
    f.nodes[0].childCount = 200;
    EXPECT_TRUE (toml::toTable (f.document()).empty());
    f.nodes[0].kind = kArray;
    EXPECT_TRUE (toml::toTable (f.document()).empty());
    EXPECT_TRUE (toml::toTable (CompiledDocument {}).empty());
}

TEST (TomlCompiled, OverlappingRangesCannotMultiplyTheWalk)
{
    // Every table lists all the nodes after it: read naively that is 200^16 visits.
    constexpr std::uint32_t count = 200;
    Fixture f;
    f.poolTexts = { "k" };
    for (std::uint32_t n = 0; n < count; ++n)
    {
        CompiledNode node;
        node.kind = kTable;
        node.key = { 0, 0 };
        node.keyLength = 1;
        node.firstChild = n + 1;
        // Node 0 claims 1 to 199, node 1 claims 2 to 199 and so on; the last node claims none, so
        // each range taken alone is valid and only the overlap is wrong.
        node.childCount = count - n - 1;
        f.nodes.push_back (node);
    }
    const auto document = toml::toTable (f.document());
    ASSERT_EQ (document.size(), 1u); // node 1; 2 to 199 share one key and are refused as duplicates
    EXPECT_TRUE (document.find ("k")->asTable()->empty()); // its range overlaps the root's
}

TEST (TomlCompiled, StopsDescendingAtDepthSixteen)
{
    Fixture f;
    f.poolTexts = { "k" };
    for (std::uint32_t n = 0; n < 20; ++n)
    {
        CompiledNode node;
        node.kind = kTable;
        node.keyLength = 1;
        node.firstChild = n + 1;
        // A plain chain: each node holds the next one and node 19 holds nothing, so no range is
        // bad and only the depth limit can cut it short.
        node.childCount = n + 1 < 20 ? 1 : 0;
        f.nodes.push_back (node);
    }
    const auto document = toml::toTable (f.document());
    int depth = 0;
    // Counts the tables that are not empty, the root included. Nodes 0 to 15 count and node 16
    // reads as empty, giving 16; without the limit the chain would give 19.
    for (const auto* t = &document; ! t->empty(); t = t->find ("k")->asTable())
        ++depth;
    EXPECT_EQ (depth, 16);
}

TEST (TomlCompiled, CorruptedDocumentsStayInBounds)
{
    // Random corruption of every field, kept in storage of exact size so any stray read trips
    // the address sanitizer; the run also has to stay quick.
    std::uint64_t state = 0x9e3779b97f4a7c15u;
    const auto next = [&state]
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    // Purely random 32-bit numbers would nearly all be far out of range. These lie on the borders:
    // 13 is the last node and the size of pool 1, and 14 is the node count. About two draws in
    // three come from here.
    const std::uint32_t edges[] = { 0u, 1u, 2u, 7u, 12u, 13u, 14u, 15u, 0x7fffffffu, 0xfffffffeu, 0xffffffffu };
    const auto edgy = [&] { return next() % 3 == 0 ? static_cast<std::uint32_t> (next()) : edges[next() % std::size (edges)]; };

    const auto started = std::chrono::steady_clock::now();
    constexpr int rounds = 20000;
    for (int round = 0; round < rounds; ++round)
    {
        auto f = presetLike();
        // One to four changes per round, which may fall on the same node, so that damaged fields
        // also meet in combination.
        for (int change = 1 + int (next() % 4); change-- > 0;)
        {
            auto& node = f.nodes[next() % f.nodes.size()];
            switch (next() % 9)
            {
                case 0: node.kind = static_cast<std::uint8_t> (next() % 9); break;
                case 1: node.key = { edgy(), edgy() }; break;
                case 2: node.keyLength = edgy(); break;
                case 3: node.string = { edgy(), edgy() }; break;
                case 4: node.stringLength = edgy(); break;
                case 5: node.firstChild = edgy(); break;
                case 6: node.childCount = edgy(); break;
                case 7: node.scale = static_cast<std::uint8_t> (next()); node.value = static_cast<std::int64_t> (next()); break;
                // The flags get whole bytes, not just 0 and 1.
                default: node.isInline = static_cast<std::uint8_t> (next()); node.literalStyle = static_cast<std::uint8_t> (next()); break;
            }
        }
        // The content is not compared, as corrupted input has no expected reading. Both the reader
        // and the writer only have to finish without a stray access.
        const auto document = toml::toTable (f.document());
        (void) toml::write (document);
    }
    // The limit is generous: it is there to show a walk that multiplies, not to measure speed.
    EXPECT_LT (std::chrono::steady_clock::now() - started, std::chrono::seconds (60));
}
} // namespace
