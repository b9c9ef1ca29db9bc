// The probe ring as its reader sees it: frame counts, slot order, arming, and frames while
// the tank is locked.

#include "tests/space/SpringFixture.h"

#include <gtest/gtest.h>

using namespace brisquel::space::engines;
using namespace brisquel::space::test;

namespace
{
/** A prepared engine with its probe armed. */
struct ProbedSpring
{
    explicit ProbedSpring (double rate)
    {
        spring.setProbeEnabled (true);
        spring.prepare (rate);
        probe().armed.store (1);
    }

    // Dereferences the engine's pointer, so it relies on the constructor having enabled the probe.
    Spring::Probe& probe() { return *spring.probe(); }

    // Successive runs feed the same engine, so tank state and a partly filled frame carry over
    // from one call to the next.
    void run (const EngineSetup& setup, std::size_t samples, int block)
    {
        (void) render (spring, setup, burst (samples, samples), block);
    }

    Spring spring;
};
} // namespace

TEST (SpringProbe, FrameCountIsProcessedSamplesOverDecimation)
{
    struct Case
    {
        double rate;
        std::uint32_t decimation;
        int block;
    };
    for (const auto& c : { Case { 48000.0, 8, 1 }, Case { 48000.0, 8, 100 }, Case { 44100.0, 7, 64 }, Case { 44100.0, 7, 513 },
                           Case { 96000.0, 16, 77 } })
    {
        ProbedSpring s (c.rate);
        EXPECT_EQ (s.probe().decimation.load(), c.decimation);
        std::size_t processed = 0;
        // The totals are 1000, 1037 and 6037. Decimation 7 shows that leftovers carry over: 6037 /
        // 7 gives 862 frames, while dividing each run on its own would give 142 + 5 + 714 = 861.
        for (const std::size_t samples : { 1000u, 37u, 5000u })
        {
            s.run ({}, samples, c.block);
            processed += samples;
            EXPECT_EQ (s.probe().writeCount.load(), processed / c.decimation) << c.rate << ", block " << c.block;
            // Between blocks no write is under way, so the announced and the finished counts must
            // agree.
            EXPECT_EQ (s.probe().targetCount.load(), s.probe().writeCount.load());
        }
    }
}

TEST (SpringProbe, SlotPairsFollowTheRigsLaneOrder)
{
    // Pair p of a frame is the rig's spring p: engine lanes 0, 1, 3, 2.
    struct Case
    {
        int springs;
        // Two springs use lanes 0 and 2, which are pairs 0 and 3; a third adds lane 1, pair 1.
        // Pair 2 is lane 3 and moves only with four.
        bool moving[4];  // per pair
    };
    for (const auto& c : { Case { 2, { true, false, false, true } }, Case { 3, { true, true, false, true } },
                           Case { 4, { true, true, true, true } } })
    {
        ProbedSpring s (48000.0);
        EngineSetup setup;
        setup.tank.springs = c.springs;
        // Gives 3000 frames, fewer than the ring's 4096, so the loop below can index them without
        // a modulo.
        s.run (setup, 24000, 512);
        float peak[4] {};
        for (std::uint32_t k = 0; k < s.probe().writeCount.load(); ++k)
            for (int slot = 0; slot < 8; ++slot)
                peak[slot / 2] = std::max (peak[slot / 2], std::abs (s.probe().frames[k * 8 + static_cast<std::uint32_t> (slot)].load()));
        for (int p = 0; p < 4; ++p)
            EXPECT_EQ (peak[p] > 0.0f, c.moving[p]) << c.springs << " springs, pair " << p;
    }
}

TEST (SpringProbe, DisarmedWritesNothingAndRearmingRestartsTheDecimation)
{
    ProbedSpring s (48000.0);
    s.run ({}, 5, 5);  // five samples into the first frame
    EXPECT_EQ (s.probe().writeCount.load(), 0u);
    s.probe().armed.store (0);
    // Long enough for 600 frames if the probe were armed, so an unchanged count shows that
    // disarming stops the writing.
    s.run ({}, 4800, 512);
    EXPECT_EQ (s.probe().writeCount.load(), 0u);
    s.probe().armed.store (1);
    s.run ({}, 3, 3);  // would complete a frame had the five been kept
    EXPECT_EQ (s.probe().writeCount.load(), 0u);
    // With the three samples since rearming this makes eight, exactly one frame.
    s.run ({}, 5, 5);
    EXPECT_EQ (s.probe().writeCount.load(), 1u);
}

TEST (SpringProbe, LockedTankKeepsWritingFramesOfZeros)
{
    ProbedSpring s (48000.0);
    s.run ({}, 9600, 512);
    EngineSetup locked;
    locked.tank.lock = true;
    // These 100 ms outlast the lock's 60 ms fade, so the frames counted from here on belong to a
    // fully locked tank.
    s.run (locked, 4800, 512);  // the fade and then some
    const std::uint32_t from = s.probe().writeCount.load();
    s.run (locked, 4800, 512);
    const std::uint32_t to = s.probe().writeCount.load();
    // The count must keep advancing at the usual rate, 600 frames here, although the tank is
    // silent.
    EXPECT_EQ (to - from, 4800u / 8u);
    float peak = 0.0f;
    for (std::uint32_t k = from; k < to; ++k)
        for (std::uint32_t slot = 0; slot < 8; ++slot)
            peak = std::max (peak, std::abs (s.probe().frames[(k % 4096) * 8 + slot].load()));
    // Compared with exact zero, not a tolerance: even a tiny leftover of the tail in a locked
    // tank's frames fails.
    EXPECT_EQ (peak, 0.0f);
}
