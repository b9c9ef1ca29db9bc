// Preparation for a sample rate: stretch and phase count, buffer sizes, fixed filters, the
// strike signal, the probe ring, and rates outside the supported range.

#include "tests/space/SpringFixture.h"
#include "tests/space/SpringInspector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace brisquel::space::engines;
using namespace brisquel::space::test;

// Fixes the whole numbers that prepare derives from the rate, at rates that divide evenly and at
// rates that do not.
TEST (SpringPrepare, StretchPhaseCountAndDecimationPerRate)
{
    struct Case
    {
        double rate;
        int stretch, longStages, decimation;
    };
    // The decimations match rate / 6000 rounded to nearest: 88200 gives 14.7 and so 15, 44100
    // gives 7.35 and so 7. The multiples of 48000 need no long stages.
    const Case cases[] {
        { 32000.0, 3, 12, 5 },  { 44100.0, 4, 30, 7 },   { 48000.0, 5, 0, 8 },
        { 88200.0, 9, 9, 15 },  { 96000.0, 10, 0, 16 },  { 192000.0, 20, 0, 32 },
    };
    for (const auto& c : cases)
    {
        Spring spring;
        spring.prepare (c.rate);
        const SpringInspector in (spring);
        EXPECT_EQ (in.stretch(), c.stretch) << c.rate;
        EXPECT_EQ (in.longStages(), c.longStages) << c.rate;
        EXPECT_EQ (in.probeWriter().decimation(), c.decimation) << c.rate;
        // Of 64 stages, longStages hold one extra delay step, and each step takes 8 states. At
        // 44100 that is (34 * 4 + 30 * 5) * 8 = 2288.
        EXPECT_EQ (in.dispersionStates(),
                   static_cast<std::size_t> (((64 - c.longStages) * c.stretch + c.longStages * (c.stretch + 1)) * 8))
            << c.rate;
    }
}

TEST (SpringPrepare, BufferSizesAt48k)
{
    Spring spring;
    // Set before prepare, so that the probe exists by the time it is checked below.
    spring.setProbeEnabled (true);
    spring.prepare (48000.0);
    const SpringInspector in (spring);
    const int lanes[4] { 2048, 2048, 4096, 4096 };
    for (int t = 0; t < 4; ++t)
    {
        EXPECT_EQ (in.laneLineLength (t), lanes[t]) << "lane " << t;
        EXPECT_EQ (in.laneLineBLength (t), lanes[t]) << "lane " << t;
    }
    EXPECT_EQ (in.chirpLineLength (0), 1024);
    EXPECT_EQ (in.chirpLineLength (1), 1024);
    // The longest pre-delay, 100 ms, is 4800 samples at this rate, more than a ring of 4096 could
    // hold.
    EXPECT_EQ (in.inputRingLength(), 8192);
    EXPECT_EQ (in.strike().length(), 960);
    EXPECT_EQ (in.dispersionStates(), 64u * 5u * 8u);
    // ASSERT rather than EXPECT, so the test ends here instead of dereferencing a null probe.
    ASSERT_NE (spring.probe(), nullptr);
    EXPECT_EQ (spring.probe()->decimation.load(), 8u);
}

TEST (SpringPrepare, FixedFilterLimitsAt96k)
{
    Spring spring;
    spring.prepare (96000.0);
    // The two results fit the smaller of 10 kHz and 0.45 times the rate: at 96 kHz the fraction
    // would be 43200 Hz, so 10 kHz holds, while at 16 kHz the fraction gives 7200 Hz.
    EXPECT_DOUBLE_EQ (SpringInspector (spring).toneMaximum(), 10000.0);
    Spring low;
    low.prepare (16000.0);
    EXPECT_DOUBLE_EQ (SpringInspector (low).toneMaximum(), 0.45 * 16000.0);
}

TEST (SpringPrepare, StrikeSignalPeaksAtExactlyOne)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        Spring spring;
        spring.prepare (rate);
        // The inspector is a temporary, but strike() refers into spring, so the signal stays valid
        // for the rest of the loop body.
        const auto& signal = SpringInspector (spring).strike().signal();
        ASSERT_EQ (signal.size(), static_cast<std::size_t> (std::ceil (0.02 * rate)));
        float peak = 0.0f;
        for (const float s : signal)
            peak = std::max (peak, std::abs (s));
        // Compared exactly, so the scaling must land on 1.0f itself, not merely close to it.
        EXPECT_EQ (peak, 1.0f) << rate;
        EXPECT_TRUE (spring.canStrike());
    }
}

TEST (SpringPrepare, SecondPrepareKeepsProbeAndClearsTank)
{
    Spring spring;
    spring.setProbeEnabled (true);
    spring.prepare (48000.0);
    // Code that holds this pointer must be able to go on using it after a change of sample rate
    // settings, so prepare may not replace the probe.
    Spring::Probe* const first = spring.probe();
    // Fills the tank; any sound left from this run would show up in the comparison below.
    const auto input = burst (4800, 2400);
    (void) render (spring, {}, input, 256);
    spring.prepare (48000.0);
    EXPECT_EQ (spring.probe(), first);

    // Cleared: the re-prepared engine renders what a fresh one does.
    const auto again = render (spring, {}, input, 256);
    EXPECT_TRUE (sameBits (again, renderFresh (48000.0, {}, input, 256)));
}

TEST (SpringPrepare, RatesOutsideTheRangeAreHeldToIt)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        double asked, used;
    };
    // Non-finite, zero and negative rates fall back to 48000. Positive finite ones are clamped to
    // 8000..768000, so 1.0 becomes 8000 and not the fallback.
    const Case cases[] {
        { nan, 48000.0 }, { inf, 48000.0 }, { -inf, 48000.0 }, { 0.0, 48000.0 }, { -44100.0, 48000.0 },
        { 1.0, 8000.0 }, { 7999.0, 8000.0 }, { 1e12, 768000.0 },
    };
    const auto input = burst (4000, 1000);
    for (const auto& c : cases)
    {
        Spring spring;
        spring.prepare (c.asked);
        EXPECT_EQ (spring.sampleRate(), c.used) << c.asked;
        // Every read must stay at or above the Hermite read's smallest delay.
        const SpringInspector in (spring);
        // Checked before any setParameters call, so prepare alone must leave usable delays.
        for (int t = 0; t < 4; ++t)
            EXPECT_GE (in.readDelay (t), DelayLine::minimumHermiteDelay) << c.asked << ", lane " << t;
        const auto out = render (spring, {}, input, 512);
        bool finite = true;
        for (std::size_t i = 0; i < out.size(); ++i)
            finite = finite && std::isfinite (out.left[i]) && std::isfinite (out.right[i]);
        EXPECT_TRUE (finite) << c.asked;
    }
}

TEST (SpringPrepare, LowestRateKeepsEveryReadDelayAboveTheInterpolatorMinimum)
{
    // The engine takes the reads of up to 64 samples ahead, so every read delay must stay 63
    // samples above the Hermite read's minimum. The shortest lane read is at tension 0 (the
    // chain takes the most delay), at the lowest rate.
    constexpr double readAhead = 63.0;
    Spring spring;
    spring.prepare (8000.0);
    EngineSetup tight;
    tight.tank.tension = 0.0;
    // The delays below are read with no block processed, so they are the values this call leaves
    // behind.
    spring.setParameters (tight.settings, tight.decay, tight.tank);
    const SpringInspector in (spring);
    // Within a group of 64, the read for sample k is taken k samples early, which uses up k
    // samples of its delay. The last one, k = 63, must still have the Hermite minimum left.
    for (int t = 0; t < 4; ++t)
        EXPECT_GE (in.readDelay (t), DelayLine::minimumHermiteDelay + readAhead) << "lane " << t;
    // The two chirp loops are held to the same margin as the lanes.
    for (int i = 0; i < 2; ++i)
        EXPECT_GE (in.chirpReadDelay (i), DelayLine::minimumHermiteDelay + readAhead) << "chirp loop " << i;
}
