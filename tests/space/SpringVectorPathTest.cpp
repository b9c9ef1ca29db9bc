// The engine's two vector paths, SSE2 everywhere and AVX2 where the processor has it: both give
// the same output and probe frames bit for bit, at rates of different chain stretches, for every
// block size and every kind of glide; the path is chosen at prepare, from the processor and the
// environment. The AVX2 cases skip on processors without AVX2 (or with VERDELL_ENGINE_SIMD=sse2).

#include "tests/space/SpringFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

using namespace brisquel::space::engines;
using namespace brisquel::space::test;

namespace
{
// Stretch 4 with 30 longer stages (the split falls inside a block), 5 and 10 with none.
constexpr double rates[] { 44100.0, 48000.0, 96000.0 };

/** What a run leaves: its output and its probe ring. */
struct Take
{
    Stereo out;
    std::vector<float> frames;
    std::uint32_t frameCount = 0;
};

Take renderProbed (const BlockSizeCase& c, const Stereo& input, int block, double rate, VectorPath path)
{
    Spring spring;
    spring.setVectorPathLimit (path);
    spring.setProbeEnabled (true);
    spring.prepare (rate);
    EXPECT_EQ (spring.vectorPath(), path);
    Spring::Probe& probe = *spring.probe();
    probe.armed.store (1);
    if (c.strike)
    {
        spring.setParameters (c.setup.settings, c.setup.decay, c.setup.tank);
        spring.startStrike (0.7);
    }
    Take take { render (spring, c.setup, input, block), {}, 0 };
    take.frameCount = probe.writeCount.load();
    for (const auto& v : probe.frames)
        take.frames.push_back (v.load());
    return take;
}

/** Sets or clears an environment variable for a scope, then puts back what was there. */
class ScopedEnvironment
{
public:
    ScopedEnvironment (const char* variable, const char* value) : name (variable)
    {
        if (const char* old = std::getenv (name))
            previous = old;
        if (value != nullptr)
            setenv (name, value, 1);
        else
            unsetenv (name);
    }
    ~ScopedEnvironment()
    {
        if (previous)
            setenv (name, previous->c_str(), 1);
        else
            unsetenv (name);
    }
    ScopedEnvironment (const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator= (const ScopedEnvironment&) = delete;

private:
    const char* name;
    std::optional<std::string> previous;
};

#define SKIP_WITHOUT_AVX2()                                                                          \
    if (widestVectorPath() != VectorPath::avx2)                                                      \
    GTEST_SKIP() << "the AVX2 path does not run here (no AVX2, or VERDELL_ENGINE_SIMD=sse2)"
} // namespace

TEST (SpringVectorPath, ChosenAtPrepareFromTheProcessorAndTheEnvironment)
{
    const ScopedEnvironment unforced ("VERDELL_ENGINE_SIMD", nullptr);
    EXPECT_EQ (widestVectorPath(), processorRunsAvx2() ? VectorPath::avx2 : VectorPath::sse2);

    Spring spring;
    spring.prepare (48000.0);
    EXPECT_EQ (spring.vectorPath(), widestVectorPath());
    spring.setVectorPathLimit (VectorPath::sse2);
    EXPECT_EQ (spring.vectorPath(), widestVectorPath()) << "the path changes only at prepare";
    spring.prepare (48000.0);
    EXPECT_EQ (spring.vectorPath(), VectorPath::sse2);
    spring.setVectorPathLimit (VectorPath::avx2);
    spring.prepare (96000.0);
    EXPECT_EQ (spring.vectorPath(), widestVectorPath());

    for (const char* other : { "avx2", "SSE2", "" })
    {
        const ScopedEnvironment asked ("VERDELL_ENGINE_SIMD", other);
        EXPECT_EQ (widestVectorPath(), processorRunsAvx2() ? VectorPath::avx2 : VectorPath::sse2) << '"' << other << '"';
    }
    const ScopedEnvironment forced ("VERDELL_ENGINE_SIMD", "sse2");
    EXPECT_EQ (widestVectorPath(), VectorPath::sse2);
    Spring narrow;
    narrow.prepare (48000.0);
    EXPECT_EQ (narrow.vectorPath(), VectorPath::sse2);
    EXPECT_STREQ (vectorPathName (VectorPath::sse2), "sse2");
    EXPECT_STREQ (vectorPathName (VectorPath::avx2), "avx2");
}

TEST (SpringVectorPath, BothPathsGiveTheSameBitsForEveryBlockSize)
{
    SKIP_WITHOUT_AVX2();
    const auto input = burst (20000, 6000, 0.8f);
    for (const double rate : rates)
    {
        for (const auto& c : blockSizeCases())
        {
            const Take reference = renderProbed (c, input, static_cast<int> (input.size()), rate, VectorPath::sse2);
            ASSERT_GT (reference.frameCount, 0u);
            for (const int block : checkedBlockSizes)
            {
                const Take wide = renderProbed (c, input, block, rate, VectorPath::avx2);
                EXPECT_EQ (firstDifference (wide.out.left, reference.out.left), -1) << c.what << " at " << rate << " Hz, block " << block;
                EXPECT_EQ (firstDifference (wide.out.right, reference.out.right), -1) << c.what << " at " << rate << " Hz, block " << block;
                EXPECT_EQ (wide.frameCount, reference.frameCount) << c.what << " at " << rate << " Hz, block " << block;
                EXPECT_TRUE (sameBits (wide.frames, reference.frames)) << c.what << " at " << rate << " Hz, block " << block;
            }
        }
    }
}

TEST (SpringVectorPath, BothPathsGiveTheSameBitsThroughEveryGlide)
{
    SKIP_WITHOUT_AVX2();
    for (const double rate : rates)
    {
        // Noise rings every lane and chirp loop; the change comes once the tank is full, and the
        // run covers the longest glide (a full tension swing moves the read delays for about 0.4 s).
        const auto n = static_cast<std::size_t> (rate * 0.6);
        Stereo input (n);
        input.left = noise (n, 0.5f, 3);
        input.right = noise (n, 0.5f, 4);
        const auto change = static_cast<std::size_t> (rate * 0.15) + 37;
        for (const auto& c : glideCases())
        {
            const auto narrow = renderChange (c.before, c.after, input, change, rate, VectorPath::sse2);
            const auto wide = renderChange (c.before, c.after, input, change, rate, VectorPath::avx2);
            EXPECT_EQ (firstDifference (wide.left, narrow.left), -1) << c.what << " at " << rate << " Hz";
            EXPECT_EQ (firstDifference (wide.right, narrow.right), -1) << c.what << " at " << rate << " Hz";
        }
    }
}
