// The factory presets: the built list against the table of presets, the layout of the
// compiled documents, and what happens to a compiled preset that does not read.

#include "verdell/FactoryPresets.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// One preset as written by hand, kept apart from the compiled documents so that a changed value in
// either shows up as a difference.
struct Expected
{
    int category;
    const char* path;
    const char* name;
    // Units follow the document keys: decay in seconds, tone and lowcut in hertz, predelay in
    // milliseconds, the others in percent.
    double decay, tone, tension, dwell, predelay, lowcut, mix;
    // The number of springs, 2 to 4, as the document states it; the preset's values hold it
    // counted from zero.
    int springs;
};

// clang-format off
const Expected table[] = {
    { 0, "Guitar/01-amp-spring.toml",      "Amp Spring",      1.8, 4500, 50, 20, 0, 250, 22, 3 },
    { 0, "Guitar/02-surf-drip.toml",       "Surf Drip",       3.2, 7000, 75, 70, 0, 300, 45, 4 },
    { 0, "Guitar/03-twang.toml",           "Twang",           2.4, 6000, 55, 30, 10, 250, 30, 4 },
    { 0, "Guitar/04-blues-room.toml",      "Blues Room",      1.4, 3500, 40, 15, 15, 200, 20, 3 },
    { 1, "Keys/01-organ-tank.toml",        "Organ Tank",      2.2, 4000, 45, 25, 0, 350, 28, 2 },
    { 1, "Keys/02-electric-piano.toml",    "Electric Piano",  2.8, 5500, 45, 10, 20, 250, 25, 4 },
    { 1, "Keys/03-synth-splash.toml",      "Synth Splash",    4.5, 8000, 65, 20, 30, 400, 35, 4 },
    { 2, "Vocals/01-vintage-vocal.toml",   "Vintage Vocal",   1.9, 5000, 40, 0, 40, 400, 18, 4 },
    { 2, "Vocals/02-rockabilly-slap.toml", "Rockabilly Slap", 1.2, 6000, 35, 10, 80, 300, 25, 3 },
    { 2, "Vocals/03-lo-fi-radio.toml",     "Lo-fi Radio",     1.6, 2200, 55, 45, 10, 700, 30, 2 },
    { 3, "Drums/01-snare-splash.toml",     "Snare Splash",    2.0, 6500, 60, 35, 0, 500, 35, 4 },
    { 3, "Drums/02-small-kit.toml",        "Small Kit",       0.9, 4500, 30, 10, 5, 300, 15, 3 },
    { 3, "Drums/03-garage.toml",           "Garage",          1.5, 5000, 50, 60, 0, 250, 30, 3 },
    { 4, "Dub & FX/01-dub-tank.toml",      "Dub Tank",        6.0, 3500, 70, 40, 0, 350, 50, 4 },
    { 4, "Dub & FX/02-kick-me.toml",       "Kick Me",         5.0, 6000, 80, 50, 0, 200, 60, 4 },
    { 4, "Dub & FX/03-plain-echo.toml",    "Plain Echo",      2.5, 5000, 0, 0, 60, 250, 35, 2 },
    { 4, "Dub & FX/04-boing.toml",         "Boing",           3.5, 9000, 100, 30, 0, 200, 45, 2 },
    { 4, "Dub & FX/05-endless-tank.toml",  "Endless Tank",    10.0, 3000, 60, 20, 0, 400, 55, 4 },
};
// clang-format on
} // namespace

TEST (FactoryPresets, TheBuiltListIsTheTableInCategoryOrder)
{
    const auto& presets = verdell::factoryPresets();
    // Both size checks are fatal because the loop below indexes the table by preset position.
    // Comparing the sources first tells a text that was never built in from one that was built in
    // but refused by the reader.
    ASSERT_EQ (verdell::factoryPresetSources().size(), std::size (table)) << "a preset text is missing from the build";
    ASSERT_EQ (presets.size(), std::size (table)) << "a compiled preset does not read strictly";

    for (std::size_t i = 0; i < presets.size(); ++i)
    {
        const auto& p = presets[i];
        const auto& e = table[i];
        EXPECT_EQ (p.category, e.category) << e.path;
        EXPECT_EQ (p.path, e.path);
        EXPECT_EQ (p.name, e.name) << e.path;
        // The order has to match the rows of presetSchema, since the two are compared by index.
        // Springs are shifted by 2, so Amp Spring's 3 springs are stored as 1.
        const double values[] = { e.decay, e.tone, e.tension, e.dwell, e.predelay, e.lowcut, e.mix, double (e.springs - 2) };
        for (std::size_t row = 0; row < verdell::presetRowCount; ++row)
            EXPECT_EQ (p.values[row], values[row]) << e.path << " " << verdell::presetSchema[row].key;
    }

    EXPECT_TRUE (std::is_sorted (presets.begin(), presets.end(), [] (const auto& a, const auto& b) { return a.category < b.category; }));
    // A preset's category number is its position in this list, so 4 stands for "Dub & FX".
    const std::vector<std::string> categories { "Guitar", "Keys", "Vocals", "Drums", "Dub & FX" };
    EXPECT_EQ (verdell::factoryCategories(), categories);
}

TEST (FactoryPresets, WritingTheirValuesGivesBackTheirDocuments)
{
    const auto sources = verdell::factoryPresetSources();
    const auto& presets = verdell::factoryPresets();
    ASSERT_EQ (sources.size(), presets.size());
    for (std::size_t i = 0; i < sources.size(); ++i)
    {
        verdell::PresetValues values { presets[i].name, presets[i].values };
        // The compiled document goes back through the general TOML writer, so both sides are
        // freshly written text and any difference lies in the values, the key order or the number
        // format.
        const auto document = toml::write (toml::toTable (*sources[i].document));
        ASSERT_TRUE (document.has_value()) << sources[i].path;
        EXPECT_EQ (verdell::writePreset (values), *document) << sources[i].path;
    }
    // The loop compares one written text with another and would miss a change common to both; this
    // literal pins the format itself, such as three decimals for the decay and the stored spring
    // value 1 written as 3.
    EXPECT_EQ (verdell::writePreset ({ presets[0].name, presets[0].values }),
               "name = \"Amp Spring\"\ndecay_s = 1.800\ntone_hz = 4500.0\ntension_pct = 50.0\ndwell_pct = 20.0\n"
               "predelay_ms = 0.0\nlowcut_hz = 250.0\nmix_pct = 22.0\nsprings = 3\n");
}

TEST (FactoryPresets, CompiledDocumentsKeepTheirLayout)
{
    const std::vector<std::string> keyOrder { "name", "decay_s", "tone_hz", "tension_pct", "dwell_pct",
                                              "predelay_ms", "lowcut_hz", "mix_pct", "springs" };
    for (const auto& source : verdell::factoryPresetSources())
    {
        const auto& d = *source.document;
        // Node 0 is the root table, so nine keys make ten nodes, and node n belongs to keyOrder[n
        // - 1].
        ASSERT_EQ (d.count, keyOrder.size() + 1) << source.path;
        ASSERT_EQ (d.poolCount, 1u);

        // One pool: the name, then the nine keys, run together.
        const auto& nameNode = d.nodes[1];
        // Strings in the pool are found by offset and length and run together without a separator,
        // so the length must be passed; for the first preset the pool begins "Amp
        // Springnamedecay_s".
        std::string expectedPool (d.pools[0] + nameNode.string.offset, nameNode.stringLength);
        for (const auto& k : keyOrder)
            expectedPool += k;
        EXPECT_EQ (std::string (d.pools[0], d.poolLengths[0]), expectedPool) << source.path;

        // Entries on lines 1 to 9, keys at column 1, values just after " = ".
        for (std::uint32_t n = 1; n < d.count; ++n)
        {
            const auto& node = d.nodes[n];
            EXPECT_EQ (std::string (d.pools[0] + node.key.offset, node.keyLength), keyOrder[n - 1]) << source.path;
            EXPECT_EQ (node.keyLine, n);
            EXPECT_EQ (node.keyColumn, 1u);
            EXPECT_EQ (node.valueLine, n);
            // Columns count from 1. The key "name" fills columns 1 to 4 and " = " fills 5 to 7, so
            // its value starts at 8, which is 4 + 4.
            EXPECT_EQ (node.valueColumn, node.keyLength + 4) << source.path << " " << keyOrder[n - 1];
        }

        // The sorted index: the root, then the entries in key order.
        EXPECT_EQ (d.sortedIndex[0], 0u);
        // Starts at 2 because each step compares a slot with the one before it, and slot 0 holds
        // the root. The slots hold node numbers, so the order by key is 2, 5, 7, 8, 1, 6, 9, 4, 3,
        // from decay_s to tone_hz.
        for (std::uint32_t n = 2; n < d.count; ++n)
            EXPECT_LT (keyOrder[d.sortedIndex[n - 1] - 1], keyOrder[d.sortedIndex[n] - 1]) << source.path;
    }
}

TEST (FactoryPresets, ARowThatDoesNotReadIsLeftOut)
{
    const auto sources = verdell::factoryPresetSources();
    ASSERT_GE (sources.size(), 2u);

    // A copy of the first document whose name is empty: strict reading refuses it.
    const auto& first = *sources[0].document;
    // Only the nodes are copied, so the compiled preset stays untouched. The new document borrows
    // this vector's storage and the original's index and pools, so the vector must live until the
    // reading is done.
    std::vector<toml::CompiledNode> nodes (first.nodes, first.nodes + first.count);
    // A length of zero is enough to empty the name; its characters stay in the shared pool, and
    // the other offsets still hold.
    nodes[1].stringLength = 0;
    const toml::CompiledDocument unnamed { nodes.data(), first.sortedIndex, first.count, first.pools, first.poolLengths, first.poolCount };

    // The readable row sits between two bad ones, so the test also shows that reading goes on
    // after a refusal and that a null document is skipped.
    const verdell::FactoryPresetSource mixed[] = {
        { 0, "Broken/unnamed.toml", &unnamed },
        sources[1],
        { 0, "Broken/none.toml", nullptr },
    };
    const auto read = verdell::readFactoryPresets (mixed);
    ASSERT_EQ (read.size(), 1u);
    // The path tells which row survived; the count alone would not.
    EXPECT_EQ (read[0].path, sources[1].path);
}
