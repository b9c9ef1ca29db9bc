// A baseline case so the harness itself is measured: the cost of summing one
// 512-sample stereo block, against which the product's figures can be read.

#include <benchmark/benchmark.h>

#include <array>
#include <numeric>

static void harnessSumBlock (benchmark::State& state)
{
    std::array<float, 1024> block {};
    std::iota (block.begin(), block.end(), 0.0f);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (block.data());
        float sum = std::accumulate (block.begin(), block.end(), 0.0f);
        benchmark::DoNotOptimize (sum);
    }
    state.SetItemsProcessed (state.iterations() * static_cast<int64_t> (block.size()));
}
BENCHMARK (harnessSumBlock);
