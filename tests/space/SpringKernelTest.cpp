// The per-sample kernel in steady state: block-size independence, input sanitising, the
// decay it rings for, settings held to their ranges, pre-delay, the silent tail, and no
// allocation on the audio path.

#include "tests/space/SpringFixture.h"
#include "tests/space/SpringInspector.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace brisquel::space::engines;
using namespace brisquel::space::test;

namespace
{
constexpr double rate = 48000.0;
} // namespace

// The 6000-sample burst leaves 14000 samples of silence, so both the driven part and the ringing
// tail are compared.
TEST (SpringKernel, OutputDoesNotDependOnBlockSize)
{
    // Also with the tank locking (its fade ends inside some block or other) and with a strike
    // playing: the sweep, the lock and the strike follow the sample count, not the blocks.
    const auto input = burst (20000, 6000, 0.8f);
    // Each block also brings one setParameters call: 20000 of them at block size 1, a single one
    // in the reference. Repeating unchanged settings must therefore not restart a fade or alter
    // the sound.
    for (const auto& c : blockSizeCases())
    {
        // The reference takes all 20000 samples in one process call. None of the checked sizes
        // above 1 divides 20000, so those runs also end on a short block, for example 32 samples
        // left over after 312 blocks of 64.
        const auto whole = renderBlockSizeCase (c, input, static_cast<int> (input.size()));
        for (const int block : checkedBlockSizes)
        {
            const auto out = renderBlockSizeCase (c, input, block);
            // A result of -1 means equal length and equal bits in every sample; otherwise the
            // message gives the first sample that went wrong.
            EXPECT_EQ (firstDifference (out.left, whole.left), -1) << c.what << ", block " << block;
            EXPECT_EQ (firstDifference (out.right, whole.right), -1) << c.what << ", block " << block;
        }
    }
}

TEST (SpringKernel, NonFiniteInputCountsAsZeroAndLoudInputIsClamped)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float bad, standsFor;
    };
    const auto base = burst (9600, 4800);
    // Infinities stand for 0, not for 8 or -8, so the engine must test for finite values before it
    // clamps. Finite values are held to -8..8: 20 becomes 8 and -1e30 becomes -8.
    for (const auto& c : { Case { nan, 0.0f }, Case { inf, 0.0f }, Case { -inf, 0.0f }, Case { 20.0f, 8.0f }, Case { -1e30f, -8.0f } })
    {
        auto withBad = base;
        auto withStandIn = base;
        // Covers the very first sample, two neighbours and a later block (3000 falls in the sixth
        // block of 512). All lie inside the 4800-sample burst, and only the left channel is
        // altered.
        for (const std::size_t at : { 0u, 100u, 101u, 3000u })
        {
            withBad.left[at] = c.bad;
            withStandIn.left[at] = c.standsFor;
        }
        const auto bad = renderFresh (rate, {}, withBad);
        const auto standIn = renderFresh (rate, {}, withStandIn);
        EXPECT_TRUE (sameBits (bad, standIn)) << c.bad;
        // The bit comparison alone would also pass if both runs produced the same NaN pattern, so
        // finiteness is checked separately.
        bool finite = true;
        for (std::size_t i = 0; i < bad.size(); ++i)
            finite = finite && std::isfinite (bad.left[i]) && std::isfinite (bad.right[i]);
        EXPECT_TRUE (finite) << c.bad;
    }
}

TEST (SpringKernel, OneKilohertzBandRingsForTheDecaySetting)
{
    for (const double decay : { 1.0, 2.6, 6.0 })
    {
        EngineSetup setup;
        setup.decay = decay;
        setup.settings.preDelayMs = 0.0;
        // Renders 1.2 times the decay, about 149760 samples for 2.6 s. The fit in bandDecaySeconds
        // stops at -35 dB, reached after roughly 0.58 of the decay, while the cut at 1.2 lies near
        // -72 dB, too low to bend the summed energy curve noticeably.
        const auto input = impulse (static_cast<std::size_t> (rate * decay * 1.2));
        const auto out = renderFresh (rate, setup, input);
        std::vector<float> mono (out.size());
        for (std::size_t i = 0; i < out.size(); ++i)
            mono[i] = out.left[i] + out.right[i];
        const double measured = bandDecaySeconds (mono, rate);
        // The tolerance is relative: a setting of 6 s passes from 5.4 to 6.6 s.
        EXPECT_NEAR (measured / decay, 1.0, 0.1) << "decay " << decay << " s rang for " << measured << " s";
    }
}

// Both sides of a pair start from a fresh engine, so no glide from an earlier value can hide or
// cause a difference.
TEST (SpringKernel, SettingsOutsideTheirRangeBehaveAsTheNearestEnd)
{
    struct Case
    {
        const char* what;
        EngineSetup outside, inside;
    };
    // Starts from the defaults and applies one change, so the two setups of a pair differ in the
    // named setting alone.
    const auto with = [] (auto change) {
        EngineSetup s;
        change (s);
        return s;
    };
    // The slope row is not about an end of a range: 18 lies midway between 12 and 24 and must act
    // as 12.
    const Case cases[] {
        { "decay 0.1 as 0.3", with ([] (EngineSetup& s) { s.decay = 0.1; }), with ([] (EngineSetup& s) { s.decay = 0.3; }) },
        { "decay 30 as 20", with ([] (EngineSetup& s) { s.decay = 30.0; }), with ([] (EngineSetup& s) { s.decay = 20.0; }) },
        { "springs 5 as 4", with ([] (EngineSetup& s) { s.tank.springs = 5; }), with ([] (EngineSetup& s) { s.tank.springs = 4; }) },
        { "springs 1 as 2", with ([] (EngineSetup& s) { s.tank.springs = 1; }), with ([] (EngineSetup& s) { s.tank.springs = 2; }) },
        { "tension 2 as 1", with ([] (EngineSetup& s) { s.tank.tension = 2.0; }), with ([] (EngineSetup& s) { s.tank.tension = 1.0; }) },
        { "dwell -1 as 0", with ([] (EngineSetup& s) { s.tank.dwell = -1.0; }), with ([] (EngineSetup& s) { s.tank.dwell = 0.0; }) },
        { "pre-delay 500 as 100", with ([] (EngineSetup& s) { s.settings.preDelayMs = 500.0; }),
          with ([] (EngineSetup& s) { s.settings.preDelayMs = 100.0; }) },
        { "tone 100 as 700", with ([] (EngineSetup& s) { s.settings.toneHz = 100.0; }), with ([] (EngineSetup& s) { s.settings.toneHz = 700.0; }) },
        { "slope 18 as 12", with ([] (EngineSetup& s) { s.settings.lowCutSlope = 18; }),
          with ([] (EngineSetup& s) { s.settings.lowCutSlope = 12; }) },
    };
    // Half a second of input leaves 400 ms of output to compare even behind the longest pre-delay
    // of 100 ms.
    const auto input = burst (24000, 4800);
    for (const auto& c : cases)
        EXPECT_TRUE (sameBits (renderFresh (rate, c.outside, input), renderFresh (rate, c.inside, input))) << c.what;
}

TEST (SpringKernel, NonFiniteSettingsKeepThePreviousValue)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    // The decay of 1.5 differs from the fixture's default of 2.6, so falling back to the default
    // instead of the previous value would show.
    EngineSetup good;
    good.settings.toneHz = 4000.0;
    good.decay = 1.5;
    EngineSetup bad = good;
    const auto input = burst (12000, 4800);

    Spring a, b;
    a.prepare (rate);
    b.prepare (rate);
    // Both engines need this valid call first, since it supplies the previous values that b has to
    // keep.
    a.setParameters (good.settings, good.decay, good.tank);
    b.setParameters (good.settings, good.decay, good.tank);
    bad.settings.toneHz = nan;
    bad.settings.lowCutHz = std::numeric_limits<double>::infinity();
    bad.settings.preDelayMs = nan;
    bad.decay = nan;
    bad.tank.tension = nan;
    bad.tank.dwell = -std::numeric_limits<double>::infinity();
    // render passes the bad settings again before each of its 24 blocks, so they must be rejected
    // every time, not just once.
    EXPECT_TRUE (sameBits (render (a, good, input, 512), render (b, bad, input, 512)));
}

TEST (SpringKernel, PreDelayShiftsTheResponse)
{
    struct Case
    {
        double ms;
        int samples;
    };
    const auto input = impulse (12000);
    EngineSetup none;
    none.settings.preDelayMs = 0.0;
    const auto reference = renderFresh (rate, none, input);
    // At 48 samples per millisecond, 2.5 ms is 120 samples. The delay never falls below one
    // sample: 0 ms and 0.01 ms (0.48 samples) both give 1.
    for (const auto& c : { Case { 0.0, 1 }, Case { 0.01, 1 }, Case { 2.5, 120 }, Case { 10.0, 480 }, Case { 100.0, 4800 } })
    {
        EngineSetup setup;
        setup.settings.preDelayMs = c.ms;
        Spring spring;
        spring.prepare (rate);
        const auto out = render (spring, setup, input, 512);
        // Read after rendering, because the pre-delay is set by the setParameters calls inside
        // render.
        EXPECT_EQ (SpringInspector (spring).preDelaySamples(), c.samples) << c.ms;
        // The reference already carries the one-sample minimum, so a delay of 120 samples shifts
        // the response by 119 against it.
        const auto shift = static_cast<std::size_t> (c.samples - 1);
        bool silentFirst = true;
        for (std::size_t i = 0; i < shift; ++i)
            silentFirst = silentFirst && out.left[i] == 0.0f && out.right[i] == 0.0f;
        EXPECT_TRUE (silentFirst) << c.ms;
        // The denormal sweep runs at fixed sample counts, so once the filter states fall below
        // its floor a shifted response differs in the last bits; a shift by one sample more or
        // less would differ at full scale.
        float peak = 0.0f, worst = 0.0f;
        // Stops where the shifted output ends; at 100 ms that leaves 12000 - 4799 = 7201 samples
        // to compare.
        for (std::size_t i = 0; i + shift < out.size(); ++i)
        {
            peak = std::max (peak, std::abs (reference.left[i]));
            worst = std::max (worst, std::abs (out.left[i + shift] - reference.left[i]));
        }
        EXPECT_LE (worst, 1e-5f * peak) << c.ms;
    }
}

TEST (SpringKernel, TailReachesExactZeroAfterSilence)
{
    EngineSetup setup;
    setup.decay = 1.0;
    setup.tank.dwell = 0.5;
    const auto input = burst (static_cast<std::size_t> (rate * 12), 4800);
    const auto out = renderFresh (rate, setup, input);
    // The burst ends at 0.1 s and counting starts at 11 s. A steady 60 dB per second would then be
    // about 650 dB down, which a float can still hold, so exact zeros require the engine to flush
    // small states rather than just let them fade.
    const auto lastSecond = out.size() - static_cast<std::size_t> (rate);
    std::size_t nonZero = 0;
    for (std::size_t i = lastSecond; i < out.size(); ++i)
        nonZero += (out.left[i] != 0.0f) + (out.right[i] != 0.0f);
    EXPECT_EQ (nonZero, 0u);
}

TEST (SpringKernel, AudioPathAllocatesNothing)
{
    Spring spring;
    spring.setProbeEnabled (true);
    // The probe must be enabled and the engine prepared before the next line dereferences the
    // probe.
    spring.prepare (rate);
    spring.probe()->armed.store (1);
    const auto input = burst (4096, 2048);
    std::vector<float> outL (512), outR (512);
    EngineSetup a = busySetup(), b;
    b.tank.springs = 2;
    b.tank.lock = true;
    b.settings.toneHz = 25000.0;

    // Has to come after the engine, input and output buffers are built, as their allocations would
    // otherwise be counted.
    verdell::test::ScopedAllocationCounter counter;
    // Eight blocks of 512 use up the 4096 input samples exactly. Alternating the setups changes
    // springs, lock, tone, dwell, tension and pre-delay at each block boundary, and a strike is
    // requested again before the previous one's 960 samples have passed.
    for (int block = 0; block < 8; ++block)
    {
        const EngineSetup& s = block % 2 == 0 ? a : b;
        spring.setParameters (s.settings, s.decay, s.tank);
        spring.startStrike (0.5);
        spring.process (input.left.data() + block * 512, input.right.data() + block * 512, outL.data(), outR.data(), 512);
    }
    // Inside the counted stretch on purpose: reset must not allocate either.
    spring.reset();
    EXPECT_EQ (counter.count(), 0u);
}
