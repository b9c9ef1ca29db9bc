// CPU cost of the spring engine per second of stereo audio, and the bytes its preparation
// allocates. Figures: "ms_per_s" is CPU milliseconds per second of audio; "bytes" is what
// one prepare allocates.

#include "space/engines/Spring.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

using brisquel::space::engines::Spring;

namespace
{
std::atomic<bool> countingBytes { false };
std::atomic<std::size_t> countedBytes { 0 };

constexpr int blockSize = 512;

std::vector<float> noise (std::size_t n, std::uint32_t seed)
{
    std::vector<float> out (n);
    for (auto& v : out)
    {
        seed = seed * 1664525u + 1013904223u;
        v = 0.5f * (static_cast<float> (seed >> 8) / 8388608.0f - 1.0f);
    }
    return out;
}

struct Setup
{
    Spring::Settings settings;
    double decay = 2.6;
    Spring::TankSettings tank;
};

enum class Load
{
    steady,  // settings unchanged
    ramps,   // every parameter jumps between two far-apart values every block
    strike   // a strike restarts every block
};

void runEngine (benchmark::State& state, double rate, int springs, Load load)
{
    Spring spring;
    spring.setProbeEnabled (true);
    spring.prepare (rate);
    spring.probe()->armed.store (1);

    Setup a;
    a.tank.springs = springs;
    a.tank.dwell = 0.3;
    Setup b = a;
    if (load == Load::ramps)
    {
        b.settings = { 40.0, 600.0, 2500.0, 24 };
        b.decay = 6.0;
        b.tank = { 0.95, 0.9, springs == 4 ? 3 : 4, false };
    }
    const auto left = noise (static_cast<std::size_t> (blockSize) * 64, 5);
    const auto right = noise (static_cast<std::size_t> (blockSize) * 64, 9);
    std::vector<float> outL (blockSize), outR (blockSize);
    const bool feedNoise = load != Load::strike;
    const std::vector<float> silence (blockSize, 0.0f);

    // Let the tank fill before measuring.
    for (int i = 0; i < 200; ++i)
    {
        spring.setParameters (a.settings, a.decay, a.tank);
        spring.process (left.data(), right.data(), outL.data(), outR.data(), blockSize);
    }
    std::size_t block = 0;
    for (auto _ : state)
    {
        const Setup& s = (load == Load::ramps && block % 2 == 1) ? b : a;
        spring.setParameters (s.settings, s.decay, s.tank);
        if (load == Load::strike)
            spring.startStrike (1.0);
        const std::size_t at = (block % 64) * blockSize;
        spring.process (feedNoise ? left.data() + at : silence.data(), feedNoise ? right.data() + at : silence.data(),
                        outL.data(), outR.data(), blockSize);
        benchmark::DoNotOptimize (outL.data());
        benchmark::DoNotOptimize (outR.data());
        ++block;
    }
    const double audioSecondsPerBlock = blockSize / rate;
    state.counters["ms_per_s"] = benchmark::Counter (audioSecondsPerBlock / 1000.0,
                                                     benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void springSteady (benchmark::State& state)
{
    runEngine (state, static_cast<double> (state.range (0)), static_cast<int> (state.range (1)), Load::steady);
}

void springRamps (benchmark::State& state)
{
    runEngine (state, static_cast<double> (state.range (0)), static_cast<int> (state.range (1)), Load::ramps);
}

void springStrike (benchmark::State& state)
{
    runEngine (state, static_cast<double> (state.range (0)), static_cast<int> (state.range (1)), Load::strike);
}

void springPrepareBytes (benchmark::State& state)
{
    const auto rate = static_cast<double> (state.range (0));
    std::size_t bytes = 0;
    for (auto _ : state)
    {
        countedBytes = 0;
        countingBytes = true;
        {
            Spring spring;
            spring.setProbeEnabled (true);
            spring.prepare (rate);
            bytes = countedBytes;
            countingBytes = false;
        }
    }
    state.counters["bytes"] = static_cast<double> (bytes);
}
} // namespace

// The machine the figures come from may be shared: each case runs twenty short times and reports
// its least time ("_min") beside the mean and median.
double least (const std::vector<double>& v)
{
    return *std::min_element (v.begin(), v.end());
}

BENCHMARK (springSteady)->ArgNames ({ "rate", "springs" })->Args ({ 48000, 4 })->Args ({ 48000, 3 })->Args ({ 48000, 2 })
    ->Args ({ 44100, 4 })->Args ({ 96000, 4 })->Args ({ 192000, 4 })
    ->MinTime (0.05)->Repetitions (20)->ComputeStatistics ("min", least)->DisplayAggregatesOnly();
BENCHMARK (springRamps)->ArgNames ({ "rate", "springs" })->Args ({ 48000, 4 })
    ->MinTime (0.05)->Repetitions (20)->ComputeStatistics ("min", least)->DisplayAggregatesOnly();
BENCHMARK (springStrike)->ArgNames ({ "rate", "springs" })->Args ({ 48000, 4 })
    ->MinTime (0.05)->Repetitions (20)->ComputeStatistics ("min", least)->DisplayAggregatesOnly();
BENCHMARK (springPrepareBytes)->ArgNames ({ "rate" })->Arg (48000)->Arg (192000)->Iterations (1);

// Counts the bytes the engine's preparation asks for; everything else passes through.
void* operator new (std::size_t size)
{
    if (countingBytes.load (std::memory_order_relaxed))
        countedBytes.fetch_add (size, std::memory_order_relaxed);
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

// Kept out of line: inlined next to the counting operator new, g++ takes the pair for a
// mismatch (new, then free) and warns.
[[gnu::noinline]] void operator delete (void* p) noexcept { std::free (p); }
[[gnu::noinline]] void operator delete (void* p, std::size_t) noexcept { std::free (p); }
