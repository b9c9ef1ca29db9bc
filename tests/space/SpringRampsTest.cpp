// Changes that glide: tension, dwell, tone, springs and low-cut slope; the lock fade; the
// strike; the springs' lane fades; reset; the drive stage's make-up.

#include "space/engines/DwellStage.h"
#include "space/engines/InputStage.h"
#include "tests/space/SpringFixture.h"
#include "tests/space/SpringInspector.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace brisquel::space::engines;
using namespace brisquel::space::test;

namespace
{
constexpr double rate = 48000.0;

/** A steady low tone: its wet response changes little from sample to sample, so a jump in
    a read delay, a coefficient or a gain shows up as a step far above the signal's own. */
Stereo tone (std::size_t n, double hz = 60.0, float amplitude = 0.25f)
{
    Stereo s (n);
    for (std::size_t i = 0; i < n; ++i)
        s.left[i] = s.right[i] = amplitude * static_cast<float> (std::sin (2.0 * std::numbers::pi * hz * static_cast<double> (i) / rate));
    return s;
}

float largestStepBoth (const Stereo& s, std::size_t from, std::size_t to)
{
    return std::max (largestStep (s.left, from, to), largestStep (s.right, from, to));
}
} // namespace

TEST (SpringRamps, ChangesGlideWithoutSteps)
{
    // Bound: twice the largest step that either end setting makes on its own with the same
    // input in the same window. A glide moves between the two ends, so its steps stay of
    // their size; a jump of a read delay, a coefficient, a filter slope or a lane's gain
    // makes a step of the order of the signal itself, many times the step of a 60 Hz tone.
    // The change comes once the tank rings steadily, at two instants a quarter period of the
    // tone apart (a jump shows least where the two signals happen to cross); the window holds
    // the longest glide (a full tension swing moves the read delays for about 0.4 s).
    const std::size_t changes[] { static_cast<std::size_t> (rate * 0.8), static_cast<std::size_t> (rate * 0.8) + 200 };
    const std::size_t window = static_cast<std::size_t> (rate * 0.45);
    const auto input = tone (changes[1] + window);
    for (const auto& c : glideCases())
    {
        const auto before = renderFresh (rate, c.before, input, 256);
        const auto after = renderFresh (rate, c.after, input, 256);
        for (const std::size_t change : changes)
        {
            const std::size_t to = change + window;
            const float bound = 2.0f * std::max (largestStepBoth (before, change, to), largestStepBoth (after, change, to));
            EXPECT_LE (largestStepBoth (renderChange (c.before, c.after, input, change), change, to), bound)
                << c.what << ", change at " << change;
        }
    }
}

TEST (SpringRamps, InputSideChangesGlideAtTheStageOutput)
{
    // The tank smears whatever happens before it (its all-passes turn a click into a chirp),
    // so the drive and the low-cut slope are checked where they act, with the same bound: twice
    // the largest step of either end setting alone.
    const auto sine = [] (double hz, float amplitude) {
        return [=] (int i) { return amplitude * static_cast<float> (std::sin (2.0 * std::numbers::pi * hz * i / rate)); };
    };
    // The change comes at a crest of the 200 Hz tone, where a jump of the drive shows most.
    constexpr int change = 4860, total = 14400;
    const auto worstStep = [&] (auto&& stage, auto&& input, auto&& atChange) {
        float previous = 0.0f, worst = 0.0f;
        for (int i = 0; i < total; ++i)
        {
            if (i == change)
                atChange();
            const float y = stage (input (i));
            if (i >= change)
                worst = std::max (worst, std::abs (y - previous));
            previous = y;
        }
        return worst;
    };

    struct SlopeCase
    {
        int from, to;
    };
    for (const auto& c : { SlopeCase { 12, 24 }, SlopeCase { 24, 6 }, SlopeCase { 6, 12 } })
    {
        const auto run = [&] (int first, int second) {
            InputStage stage;
            stage.prepare (rate, false);
            stage.setLowCut (400.0);
            stage.setSlope (first, true);
            return worstStep ([&] (float x) { return stage.tick (x); }, sine (400.0, 0.5f), [&] { stage.setSlope (second, false); });
        };
        const float bound = 2.0f * std::max (run (c.from, c.from), run (c.to, c.to));
        EXPECT_LE (run (c.from, c.to), bound) << "slope " << c.from << " to " << c.to;
    }

    struct DwellCase
    {
        double from, to;
    };
    for (const auto& c : { DwellCase { 0.0, 1.0 }, DwellCase { 1.0, 0.0 }, DwellCase { 0.3, 0.8 } })
    {
        const auto run = [&] (double first, double second) {
            DwellStage stage;
            stage.prepare (rate);
            stage.setDwell (first, true);
            return worstStep ([&] (float x) { return stage.tick (x); }, sine (200.0, 0.3f), [&] { stage.setDwell (second, false); });
        };
        const float bound = 2.0f * std::max (run (c.from, c.from), run (c.to, c.to));
        EXPECT_LE (run (c.from, c.to), bound) << "dwell " << c.from << " to " << c.to;
    }
}

TEST (SpringRamps, ReadDelayMovesAtMostOneHundredthOfASamplePerSample)
{
    for (const auto& [from, to] : { std::pair { 0.0, 1.0 }, std::pair { 1.0, 0.0 } })
    {
        Spring spring;
        spring.prepare (rate);
        EngineSetup s;
        s.tank.tension = from;
        spring.setParameters (s.settings, s.decay, s.tank);
        const SpringInspector in (spring);
        s.tank.tension = to;
        spring.setParameters (s.settings, s.decay, s.tank);
        ASSERT_TRUE (in.dispersionRamp());
        double previous[4];
        for (int t = 0; t < 4; ++t)
            previous[t] = in.readDelay (t);
        double worst = 0.0;
        const float zero = 0.0f;
        float outL = 0.0f, outR = 0.0f;
        int samples = 0;
        for (; in.dispersionRamp() && samples < 48000 * 10; ++samples)
        {
            spring.process (&zero, &zero, &outL, &outR, 1);
            for (int t = 0; t < 4; ++t)
            {
                worst = std::max (worst, std::abs (in.readDelay (t) - previous[t]));
                previous[t] = in.readDelay (t);
            }
        }
        EXPECT_FALSE (in.dispersionRamp()) << "tension " << from << " to " << to;
        EXPECT_LE (worst, 0.01 + 1e-9) << "tension " << from << " to " << to;
        EXPECT_GE (worst, 0.01 - 1e-9) << "the ramp should have been held back";
        for (int t = 0; t < 4; ++t)
            EXPECT_EQ (in.coefficient (t), in.targetCoefficient (t));
    }
}

TEST (SpringLock, FadesToExactSilenceRefusesStrikesAndComesBack)
{
    Spring spring;
    spring.prepare (rate);
    const SpringInspector in (spring);
    const auto input = tone (static_cast<std::size_t> (rate * 2));
    EngineSetup open, locked;
    locked.tank.lock = true;
    const auto before = render (spring, open, input, 256);

    // 60 ms fade (2880 samples, give or take the float steps): sound at first, exact zeros
    // after it, and on the way down no step above the open tank's own.
    constexpr std::size_t fade = 2880 + 4;
    const auto fading = render (spring, locked, tone (9600), 256);
    EXPECT_TRUE (in.lockFade().isFullyLocked());
    EXPECT_FALSE (spring.canStrike());
    std::size_t nonZero = 0;
    for (std::size_t i = fade; i < fading.size(); ++i)
        nonZero += (fading.left[i] != 0.0f) + (fading.right[i] != 0.0f);
    EXPECT_EQ (nonZero, 0u);
    EXPECT_GT (std::abs (fading.left[0]) + std::abs (fading.left[1]), 0.0f);
    const float openStep = largestStepBoth (before, before.size() - 9600, before.size());
    EXPECT_LE (largestStepBoth (fading, 1, fade), 2.0f * openStep);

    // A strike while fully locked is ignored.
    spring.startStrike (1.0);
    EXPECT_FALSE (in.strike().isActive());
    const Stereo quiet (9600);
    const auto still = render (spring, locked, quiet, 256);
    EXPECT_EQ (firstDifference (still.left, quiet.left), -1);

    // Unlocking brings the sound back with a fade from silence: against a fresh engine fed
    // the same tone, quieter while the fade runs, alike once it has long passed.
    const auto comeback = tone (static_cast<std::size_t> (rate));
    const auto back = render (spring, open, comeback, 256);
    const auto fresh = renderFresh (rate, open, comeback, 256);
    EXPECT_TRUE (spring.canStrike());
    const auto energy = [] (const Stereo& x, double from, double to) {
        double e = 0.0;
        for (auto i = static_cast<std::size_t> (from * rate); i < static_cast<std::size_t> (to * rate); ++i)
            e += static_cast<double> (x.left[i]) * x.left[i] + static_cast<double> (x.right[i]) * x.right[i];
        return e;
    };
    EXPECT_LT (energy (back, 0.0, 0.05), 0.5 * energy (fresh, 0.0, 0.05));
    EXPECT_GT (energy (back, 0.5, 1.0), 0.5 * energy (fresh, 0.5, 1.0));
    EXPECT_LE (largestStepBoth (back, 1, back.size()), 2.0f * openStep);
}

TEST (SpringLock, StrikeDuringTheFadePlaysUntilTheTankIsCleared)
{
    Spring spring;
    spring.prepare (rate);
    const SpringInspector in (spring);
    EngineSetup locked;
    locked.tank.lock = true;
    spring.setParameters (locked.settings, locked.decay, locked.tank);
    ASSERT_TRUE (in.lockFade().isFading());
    ASSERT_TRUE (spring.canStrike());
    spring.startStrike (1.0);
    EXPECT_TRUE (in.strike().isActive());
    const Stereo quiet (1440);  // half the fade
    (void) render (spring, locked, quiet, 1440);
    EXPECT_GT (in.strike().position(), 0);
    (void) render (spring, locked, Stereo (1450), 1450);
    EXPECT_TRUE (in.lockFade().isFullyLocked());
    EXPECT_FALSE (in.strike().isActive());
}

TEST (SpringStrike, RingsIntoSilenceThenEndsAndRestartsWithTheNewGain)
{
    Spring spring;
    spring.prepare (rate);
    const SpringInspector in (spring);
    EngineSetup setup;
    setup.decay = 1.0;
    spring.setParameters (setup.settings, setup.decay, setup.tank);
    ASSERT_TRUE (spring.canStrike());
    spring.startStrike (1.0);
    EXPECT_EQ (in.strike().gain(), 2.0f);

    // A restart while playing: position back to 0, the new gain.
    (void) render (spring, setup, Stereo (300), 300);
    EXPECT_EQ (in.strike().position(), 300);
    spring.startStrike (0.25);
    EXPECT_EQ (in.strike().position(), 0);
    EXPECT_EQ (in.strike().gain(), 0.5f);
    EXPECT_TRUE (in.strike().isActive());

    // The tail rings, the strike ends by itself, and the tank falls to exact silence.
    const auto tail = render (spring, setup, Stereo (static_cast<std::size_t> (rate * 12)), 512);
    float early = 0.0f;
    for (std::size_t i = 0; i < static_cast<std::size_t> (rate * 0.5); ++i)
        early = std::max (early, std::abs (tail.left[i]));
    EXPECT_GT (early, 1e-3f);
    EXPECT_FALSE (in.strike().isActive());
    std::size_t nonZero = 0;
    for (std::size_t i = tail.size() - static_cast<std::size_t> (rate); i < tail.size(); ++i)
        nonZero += (tail.left[i] != 0.0f) + (tail.right[i] != 0.0f);
    EXPECT_EQ (nonZero, 0u);

    // Gains out of range or not finite.
    spring.startStrike (std::nan (""));
    EXPECT_FALSE (in.strike().isActive());
    spring.startStrike (7.0);
    EXPECT_EQ (in.strike().gain(), 2.0f);
    spring.startStrike (-1.0);
    EXPECT_EQ (in.strike().gain(), 0.0f);
}

TEST (SpringLanes, FourToTwoFadesLanesOneAndThreeOutThenClearsThem)
{
    Spring spring;
    spring.setProbeEnabled (true);
    spring.prepare (rate);
    Spring::Probe& probe = *spring.probe();
    probe.armed.store (1);
    const SpringInspector in (spring);
    EngineSetup four, two;
    two.tank.springs = 2;
    const auto input = burst (static_cast<std::size_t> (rate), static_cast<std::size_t> (rate));
    (void) render (spring, four, input, 256);

    // 150 ms at 48 kHz: the lanes' levels fall by 1 / 7200 per sample.
    constexpr int fade = 7200;
    spring.setParameters (two.settings, two.decay, two.tank);
    const float zero[1] {};
    float outL[1], outR[1];
    for (int i = 0; i < fade - 1; ++i)
        spring.process (zero, zero, outL, outR, 1);
    EXPECT_TRUE (in.laneFades().isActive (1));
    EXPECT_TRUE (in.laneFades().isActive (3));
    EXPECT_GT (in.laneFades().level (1), 0.0f);
    EXPECT_LT (in.laneFades().level (1), 2.0f / fade);
    for (int i = 0; i < 4; ++i)
        spring.process (zero, zero, outL, outR, 1);
    EXPECT_FALSE (in.laneFades().isActive (1));
    EXPECT_FALSE (in.laneFades().isActive (3));
    EXPECT_TRUE (in.laneFades().isActive (0));
    EXPECT_TRUE (in.laneFades().isActive (2));
    EXPECT_FALSE (in.laneFades().isFading());

    // Probe slots of lanes 1 (2, 3) and 3 (4, 5) read zero from now on; lanes 0 and 2 move.
    const std::uint32_t from = probe.writeCount.load();
    (void) render (spring, two, burst (4800, 4800), 256);
    const std::uint32_t to = probe.writeCount.load();
    ASSERT_GT (to, from);
    float silent = 0.0f, moving = 0.0f;
    for (std::uint32_t k = from; k < to; ++k)
    {
        const auto* frame = &probe.frames[(k % Spring::Probe::frameCapacity) * Spring::Probe::slotsPerFrame];
        for (const int slot : { 2, 3, 4, 5 })
            silent = std::max (silent, std::abs (frame[slot].load()));
        for (const int slot : { 0, 1, 6, 7 })
            moving = std::max (moving, std::abs (frame[slot].load()));
    }
    EXPECT_EQ (silent, 0.0f);
    EXPECT_GT (moving, 0.0f);
}

TEST (SpringReset, OutputEqualsAFreshlyPreparedEngine)
{
    EngineSetup setup;
    setup.tank.dwell = 0.4;
    setup.tank.springs = 3;
    setup.settings.lowCutSlope = 24;
    const auto later = burst (24000, 6000);

    Spring used;
    used.setProbeEnabled (true);
    used.prepare (rate);
    used.probe()->armed.store (1);
    // A history with ramps, a strike and a lock fade half done.
    EngineSetup other;
    other.tank = { 0.9, 1.0, 4, false };
    other.settings = { 40.0, 600.0, 3000.0, 6 };
    (void) render (used, other, burst (9600, 9600), 128);
    (void) render (used, setup, burst (2000, 2000), 128);
    used.startStrike (1.0);
    EngineSetup lockedHalf = setup;
    lockedHalf.tank.lock = true;
    (void) render (used, lockedHalf, burst (1000, 1000), 1000);
    used.setParameters (setup.settings, setup.decay, setup.tank);
    (void) render (used, setup, burst (400, 400), 400);
    used.reset();

    EXPECT_TRUE (sameBits (render (used, setup, later, 512), renderFresh (rate, setup, later, 512)));
}

TEST (SpringDwell, ZeroPassesNearlyLinearlyAndOneClipsWithBoundedMakeUp)
{
    const auto sine = [] (int i, double hz, float amplitude) {
        return amplitude * static_cast<float> (std::sin (2.0 * std::numbers::pi * hz * i / rate));
    };
    {
        DwellStage stage;
        stage.prepare (rate);
        stage.setDwell (0.0, true);
        float worst = 0.0f;
        for (int i = 0; i < 9600; ++i)
        {
            const float x = sine (i, 300.0, 0.5f);
            worst = std::max (worst, std::abs (stage.tick (x) - x));
        }
        // The clipper sees the signal 18 dB down: the third-order term stays below 1 %.
        EXPECT_LT (worst, 0.005f);
        EXPECT_EQ (stage.makeUp(), 1.0f);
    }
    {
        DwellStage stage;
        stage.prepare (rate);
        stage.setDwell (1.0, true);
        EXPECT_NEAR (stage.driveDb(), -30.0, 1e-9);
        const float limit = std::pow (10.0f, 48.0f / 20.0f);
        EXPECT_NEAR (stage.makeUpLimit(), limit, limit * 1e-5f);
        float peak = 0.0f, lowest = 1e9f, highest = 0.0f;
        for (int i = 0; i < 48000; ++i)
        {
            // Loud, then very quiet: the make-up must rise but never past its limit.
            const float x = sine (i, 300.0, i < 24000 ? 0.5f : 1e-4f);
            const float y = stage.tick (x);
            if (i < 24000)
                peak = std::max (peak, std::abs (y) / stage.makeUp());
            lowest = std::min (lowest, stage.makeUp());
            highest = std::max (highest, stage.makeUp());
        }
        // Clipped: before make-up the output cannot pass the drive gain (sat (3) = 1).
        EXPECT_LE (peak, stage.gain() * 1.0001f);
        EXPECT_GE (lowest, 1.0f);
        EXPECT_LE (highest, limit * 1.0001f);
    }
    {
        // Ramping the drive back to clean (make-up limit 1, so no make-up can hide a lag): the
        // smoothed output power must follow the input's through the ramp, which the level
        // histogram's re-prediction does; a 50 ms smoother alone lags by about 1 dB.
        DwellStage stage;
        stage.prepare (rate);
        stage.setDwell (1.0, true);
        double worstDb = 0.0;
        for (int i = 0; i < 48000; ++i)
        {
            if (i == 9600)
                stage.setDwell (0.0, false);
            (void) stage.tick (sine (i, 300.0, 0.5f));
            if (i > 9600)
            {
                const double out = static_cast<double> (stage.makeUp()) * stage.makeUp() * stage.outputPower();
                worstDb = std::max (worstDb, std::abs (10.0 * std::log10 (out / stage.inputPower())));
            }
        }
        EXPECT_FALSE (stage.isRamping());
        EXPECT_LT (worstDb, 0.1);
    }
}
