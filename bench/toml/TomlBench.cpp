// The TOML subset's costs: reading and writing one typical preset, and reading documents
// of many keys at 4, 16, 64 and 256 KiB, where each fourfold size should cost about
// fourfold time (the key index keeps lookups logarithmic).

#include "toml/Document.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
const std::string presetText = "name = \"Amp Spring\"\ndecay_s = 1.800\ntone_hz = 4500.0\ntension_pct = 50.0\n"
                               "dwell_pct = 20.0\npredelay_ms = 0.0\nlowcut_hz = 250.0\nmix_pct = 22.0\nsprings = 3\n";

void ParsePreset (benchmark::State& state)
{
    for (auto _ : state)
    {
        auto result = toml::parse (presetText);
        benchmark::DoNotOptimize (result);
    }
    state.SetBytesProcessed (static_cast<std::int64_t> (state.iterations() * presetText.size()));
}
BENCHMARK (ParsePreset)->Unit (benchmark::kMicrosecond);

void WritePreset (benchmark::State& state)
{
    const auto document = *toml::parse (presetText).document();
    for (auto _ : state)
    {
        auto text = toml::write (document);
        benchmark::DoNotOptimize (text);
    }
}
BENCHMARK (WritePreset)->Unit (benchmark::kMicrosecond);

/** Root keys with mixed values, every 256th line a string, until `bytes` is reached. */
std::string manyKeys (std::size_t bytes)
{
    std::string text;
    for (std::size_t n = 0; text.size() < bytes; ++n)
    {
        // Keys in a scattered order, so the index has to rebalance rather than append.
        const auto scrambled = (n * 2654435761u) % 1000003u;
        std::string line = "key_" + std::to_string (scrambled) + "_" + std::to_string (n) + " = ";
        if (n % 256 == 255)
            line += "\"a string value with \\u00e9scapes\"";
        else if (n % 2 == 0)
            line += std::to_string (n) + "." + std::to_string (n % 1000);
        else
            line += std::to_string (n * 37);
        line += '\n';
        if (text.size() + line.size() > bytes)
            break;
        text += line;
    }
    text.append (bytes - text.size(), '#'); // a closing comment brings it to the exact size
    return text;
}

void ParseManyKeys (benchmark::State& state)
{
    const auto text = manyKeys (static_cast<std::size_t> (state.range (0)) * 1024);
    if (! toml::parse (text).ok())
        state.SkipWithError ("the generated document did not parse");
    for (auto _ : state)
    {
        auto result = toml::parse (text);
        benchmark::DoNotOptimize (result);
    }
    state.SetBytesProcessed (static_cast<std::int64_t> (state.iterations() * text.size()));
}
BENCHMARK (ParseManyKeys)->Arg (4)->Arg (16)->Arg (64)->Arg (256)->Unit (benchmark::kMicrosecond);
} // namespace
