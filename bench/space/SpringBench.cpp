// CPU cost of the spring engine per second of stereo audio, and the bytes its preparation
// allocates. Figures: "ms_per_s" is CPU milliseconds per second of audio (on the widest
// vector path, named in the label); "avx2_over_sse2" is the time of the AVX2 path over that
// of the SSE2 path, both run interleaved in one case; "bytes" is what one prepare allocates.

#include "space/engines/Spring.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

using brisquel::space::engines::Spring;
using brisquel::space::engines::VectorPath;
using brisquel::space::engines::vectorPathName;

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

/** One engine fed as the benchmarks feed it: settings every block (alternating between two
    far-apart setups under ramps), a strike every block under strike, noise or silence in. */
class Rig
{
public:
    Rig (double sampleRate, int springs, Load kind, VectorPath path = VectorPath::avx2) : rate (sampleRate), load (kind)
    {
        spring.setProbeEnabled (true);
        spring.setVectorPathLimit (path);
        spring.prepare (rate);
        spring.probe()->armed.store (1);
        a.tank.springs = springs;
        a.tank.dwell = 0.3;
        b = a;
        if (load == Load::ramps)
        {
            b.settings = { 40.0, 600.0, 2500.0, 24 };
            b.decay = 6.0;
            b.tank = { 0.95, 0.9, springs == 4 ? 3 : 4, false };
        }
        // Let the tank fill before measuring.
        for (int i = 0; i < 200; ++i)
        {
            spring.setParameters (a.settings, a.decay, a.tank);
            spring.process (left.data(), right.data(), outL.data(), outR.data(), blockSize);
        }
    }

    void runBlock()
    {
        const Setup& s = (load == Load::ramps && block % 2 == 1) ? b : a;
        spring.setParameters (s.settings, s.decay, s.tank);
        if (load == Load::strike)
            spring.startStrike (1.0);
        const std::size_t at = (block % 64) * blockSize;
        const bool feedNoise = load != Load::strike;
        spring.process (feedNoise ? left.data() + at : silence.data(), feedNoise ? right.data() + at : silence.data(),
                        outL.data(), outR.data(), blockSize);
        benchmark::DoNotOptimize (outL.data());
        benchmark::DoNotOptimize (outR.data());
        ++block;
    }

    [[nodiscard]] VectorPath path() const { return spring.vectorPath(); }
    [[nodiscard]] double secondsPerBlock() const { return blockSize / rate; }

private:
    double rate;
    Load load;
    Spring spring;
    Setup a, b;
    std::vector<float> left = noise (static_cast<std::size_t> (blockSize) * 64, 5);
    std::vector<float> right = noise (static_cast<std::size_t> (blockSize) * 64, 9);
    std::vector<float> outL = std::vector<float> (blockSize), outR = std::vector<float> (blockSize);
    std::vector<float> silence = std::vector<float> (blockSize, 0.0f);
    std::size_t block = 0;
};

void runEngine (benchmark::State& state, double rate, int springs, Load load)
{
    Rig rig (rate, springs, load);
    for (auto _ : state)
        rig.runBlock();
    state.SetLabel (vectorPathName (rig.path()));
    state.counters["ms_per_s"] = benchmark::Counter (rig.secondsPerBlock() / 1000.0,
                                                     benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

/** The SSE2 and AVX2 paths side by side: one engine on each, taking turns block by block (and
    swapping which goes first), so that both see the same machine load. The figure is the
    ratio of their times, avx2_over_sse2; the machine may be shared, so absolute times vary. */
void springPaths (benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const auto rate = static_cast<double> (state.range (0));
    const auto springs = static_cast<int> (state.range (1));
    Rig narrow (rate, springs, Load::steady, VectorPath::sse2);
    Rig wide (rate, springs, Load::steady, VectorPath::avx2);
    if (wide.path() != VectorPath::avx2)
    {
        state.SkipWithError ("the AVX2 path does not run here (no AVX2, or VERDELL_ENGINE_SIMD=sse2)");
        return;
    }
    double narrowSeconds = 0.0, wideSeconds = 0.0;
    bool narrowFirst = true;
    for (auto _ : state)
    {
        Rig& first = narrowFirst ? narrow : wide;
        Rig& second = narrowFirst ? wide : narrow;
        const auto t0 = Clock::now();
        first.runBlock();
        const auto t1 = Clock::now();
        second.runBlock();
        const auto t2 = Clock::now();
        const double firstSeconds = std::chrono::duration<double> (t1 - t0).count();
        const double secondSeconds = std::chrono::duration<double> (t2 - t1).count();
        (narrowFirst ? narrowSeconds : wideSeconds) += firstSeconds;
        (narrowFirst ? wideSeconds : narrowSeconds) += secondSeconds;
        narrowFirst = ! narrowFirst;
    }
    const double audioSeconds = static_cast<double> (state.iterations()) * narrow.secondsPerBlock();
    state.counters["sse2_ms_per_s"] = narrowSeconds / audioSeconds * 1000.0;
    state.counters["avx2_ms_per_s"] = wideSeconds / audioSeconds * 1000.0;
    state.counters["avx2_over_sse2"] = narrowSeconds > 0.0 ? wideSeconds / narrowSeconds : 0.0;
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
BENCHMARK (springPaths)->ArgNames ({ "rate", "springs" })->Args ({ 48000, 4 })->Args ({ 48000, 2 })->Args ({ 44100, 4 })
    ->Args ({ 96000, 4 })->MinTime (0.2)->Repetitions (5)->DisplayAggregatesOnly();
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

void* operator new (std::size_t size, std::align_val_t alignment)
{
    if (countingBytes.load (std::memory_order_relaxed))
        countedBytes.fetch_add (size, std::memory_order_relaxed);
    const auto align = static_cast<std::size_t> (alignment);
    if (void* p = std::aligned_alloc (align, (std::max<std::size_t> (size, 1) + align - 1) / align * align))
        return p;
    throw std::bad_alloc();
}

// Kept out of line: inlined next to the counting operator new, g++ takes the pair for a
// mismatch (new, then free) and warns.
[[gnu::noinline]] void operator delete (void* p) noexcept { std::free (p); }
[[gnu::noinline]] void operator delete (void* p, std::size_t) noexcept { std::free (p); }
[[gnu::noinline]] void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
[[gnu::noinline]] void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
