// Deterministic random and mutation fuzzing of the parser and writer. Every input must be
// either refused with a known error kind at a place inside the text, or read into a
// document that writes within the limits and reads back to itself. Run under the address
// and undefined-behaviour sanitizers, any stray read, overflow or leak fails the run.

#include "tests/support/Random.h"
#include "tests/toml/DocumentCorpus.h"
#include "toml/Parser.h"
#include "toml/PositionCounter.h"
#include "toml/Writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using toml::Limits;

/** The number of inputs one run tries. */
constexpr int inputCount = 500000;
/** Inputs are kept short so that a run stays quick under the sanitizers. */
constexpr std::size_t maxInputBytes = 1024;
/** How many parsed inputs are kept to mutate further. */
constexpr std::size_t poolSize = 512;
/** Shorter parsed inputs are not kept: they would crowd out the documents worth mutating. */
constexpr std::size_t minPooledBytes = 24;

using verdell::test::Random;

/** Pieces of the grammar and of its edges, spliced in whole. */
const std::vector<std::string>& fragments()
{
    static const std::vector<std::string> pieces {
        "[", "]", "[[", "]]", "{", "}", "=", " = ", ".", ",", "\"", "\"\"\"", "'''\n", "'", "#", "\n", "\r\n", "\r", "\t", " ",
        "\\", "\\u", "\\U", "\\n", "\\\n", "\\u00e9", "\\uD800", "\\U0010FFFF", "\\U00110000", "0", "1", "-", "+", "_", "1_000",
        "-0.0", "0.123456789", "0.1234567891", "9007199254740.992", "9007199254740.993", "9223372036854775807",
        "-9223372036854775808", "9223372036854775808", "1e3", "0x10", "true", "false", "inf", "nan", "a", "key", "a.b",
        "\"a b\"", "\"\"", "[a]\n", "[[a]]\n", "a = 1\n", "b = {c = 1}\n", "x = [1, 2]\n", "\xC3\xA9", "\xE2\x82\xAC",
        "\xF0\x9F\x8E\xB8", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xEF\xBB\xBF", std::string (1, '\0'), "\x01", "\x7f",
    };
    return pieces;
}

void mutate (std::string& text, Random& random, const std::vector<std::string>& pool)
{
    const auto& pieces = fragments();
    const auto at = text.empty() ? 0 : random.below (text.size() + 1);
    switch (random.below (8))
    {
        case 0:
            if (! text.empty())
                text[random.below (text.size())] ^= static_cast<char> (1u << random.below (8));
            break;
        case 1:
            if (! text.empty())
                text[random.below (text.size())] = static_cast<char> (random.next());
            break;
        case 2: case 3:
            text.insert (at, pieces[random.below (pieces.size())]);
            break;
        case 4:
            if (at < text.size())
                text.erase (at, 1 + random.below (std::min<std::size_t> (16, text.size() - at)));
            break;
        case 5:
            if (at < text.size())
            {
                const auto piece = text.substr (at, 1 + random.below (32));
                text.insert (random.below (text.size() + 1), piece);
            }
            break;
        case 6:
            text.resize (random.below (text.size() + 1));
            break;
        default:
        {
            const auto& other = pool[random.below (pool.size())];
            const auto from = random.below (other.size() + 1);
            text.insert (at, other.substr (from, random.below (64)));
            break;
        }
    }
    if (text.size() > maxInputBytes)
        text.resize (maxInputBytes);
}

/** A text made of grammar pieces alone: headers, keys, values, separators in any order. */
std::string generate (Random& random)
{
    const auto& pieces = fragments();
    std::string text;
    for (auto count = 1 + random.below (40); count-- > 0;)
        text += pieces[random.below (pieces.size())];
    return text;
}

Limits pickLimits (Random& random, std::size_t textSize)
{
    switch (random.below (8))
    {
        case 0: return { textSize + random.below (8) - 4, 65536 };  // around the input size (wraps high when negative)
        case 1: return { 1048576, random.below (12) };              // tiny strings
        case 2: return { random.below (64), random.below (12) };
        default: return {};
    }
}

TEST (TomlFuzz, EveryInputIsRefusedCleanlyOrRoundTrips)
{
    std::vector<std::string> pool;
    for (const auto& [name, document] : verdell::test::writableCorpus())
        if (const auto text = toml::write (document))
            pool.push_back (*text);
    pool.push_back ("name=\"Amp Spring\"   # c\r\n[t]\nk = [ 1,\n 2, ]\n[[r]]\nv = {a.b=1,c=[{d=1}]}\n");
    pool.push_back ("x = '''\nC:\\p\n'''\ny = \"\"\"\\\n   t \"\" \\u00e9\"\"\"\n[a.b]\n[a]\nz = -0.0\n");

    const auto seeds = pool;

    Random random (0x70a1c0ffee5eedu);
    int parsed = 0;
    std::size_t bytes = 0;
    for (int n = 0; n < inputCount; ++n)
    {
        std::string text;
        if (random.below (10) == 0)
            text = generate (random);
        else
        {
            // Half the time a seed, so the pool cannot drift towards trivial texts.
            text = random.below (2) == 0 ? seeds[random.below (seeds.size())] : pool[random.below (pool.size())];
            for (auto rounds = 1 + random.below (4); rounds-- > 0;)
                mutate (text, random, pool);
        }
        const auto limits = pickLimits (random, text.size());
        bytes += text.size();

        const auto result = toml::parse (text, limits);
        if (! result.ok())
        {
            const auto error = result.error();
            ASSERT_NE (toml::errorKindName (error.kind), "Unknown") << n;
            const auto end = toml::PositionCounter (text).at (text.size());
            ASSERT_GE (error.position.line, 1u) << n;
            ASSERT_GE (error.position.column, 1u) << n;
            ASSERT_TRUE (error.position.line < end.line || (error.position.line == end.line && error.position.column <= end.column))
                << "error placed past the end of input " << n;
            continue;
        }

        ++parsed;
        const auto& document = *result.document();
        const auto written = toml::write (document, limits);
        ASSERT_TRUE (written.has_value()) << "parsed but not writable: input " << n << "\n" << text;
        ASSERT_LE (written->size(), limits.documentBytes) << n;
        ASSERT_EQ (toml::measure (document, limits), written->size()) << n;

        const auto again = toml::parse (*written, limits);
        ASSERT_TRUE (again.ok()) << "canonical text refused: input " << n << "\n" << *written << "\n"
                                 << toml::errorKindName (again.error().kind) << " at " << again.error().position.line << ":"
                                 << again.error().position.column;
        ASSERT_EQ (*again.document(), document) << "round trip changed input " << n << "\n" << text << "\n--\n" << *written;
        ASSERT_EQ (toml::write (*again.document(), limits), written) << "not canonical: input " << n;

        if (text.size() < minPooledBytes)
            continue;
        if (pool.size() < poolSize)
            pool.push_back (text);
        else
            pool[seeds.size() + random.below (poolSize - seeds.size())] = text;
    }
    // The run must reach past the refusals; a mutator that only makes garbage proves little.
    EXPECT_GT (parsed, inputCount / 20);
    std::printf ("[ toml fuzz ] %d inputs, %d parsed, %zu bytes on average\n", inputCount, parsed, bytes / inputCount);
}
} // namespace
