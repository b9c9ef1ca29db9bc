// The lock fade on its own: how long locking and unlocking take, where the gain ends, the
// prediction of the completing sample, and reset.

#include "space/engines/LockFade.h"

#include <gtest/gtest.h>

#include <cmath>

using brisquel::space::engines::LockFade;

namespace
{
/** Steps the fade until it stops (at most `limit` samples); returns the steps taken and
    the sample at which step reported a completed lock (0 if none). */
struct FadeRun
{
    int steps = 0;
    int lockedAt = 0;
    bool gainMonotonic = true;
};

FadeRun runToEnd (LockFade& fade, int limit = 1 << 20)
{
    FadeRun r;
    float previous = fade.gain();
    while (fade.isFading() && r.steps < limit)
    {
        ++r.steps;
        if (fade.step())
        {
            EXPECT_EQ (r.lockedAt, 0) << "a lock completes once";
            r.lockedAt = r.steps;
        }
        const bool towardLocked = fade.isLocked();
        if (towardLocked ? fade.gain() > previous : fade.gain() < previous)
            r.gainMonotonic = false;
        previous = fade.gain();
    }
    return r;
}
} // namespace

TEST (LockFade, LocksAndUnlocksInSixtyMillisecondsAtAnyRate)
{
    for (const double rate : { 8000.0, 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        LockFade fade;
        fade.prepare (rate);
        fade.reset();
        ASSERT_EQ (fade.gain(), 1.0f);
        const int nominal = static_cast<int> (std::lround (0.06 * rate));

        fade.setLocked (true);
        EXPECT_TRUE (fade.isFading());
        EXPECT_FALSE (fade.isFullyLocked());
        const int predicted = fade.samplesUntilLocked (nominal + 10);
        const FadeRun down = runToEnd (fade);
        // Float steps of 1 / (0.06 rate) may land a few samples either side of the nominal.
        EXPECT_NEAR (down.steps, nominal, 4) << rate;
        EXPECT_EQ (down.lockedAt, down.steps) << rate;
        EXPECT_EQ (predicted, down.steps) << rate;
        EXPECT_TRUE (down.gainMonotonic) << rate;
        EXPECT_TRUE (fade.isFullyLocked());
        EXPECT_EQ (fade.gain(), 0.0f);
        EXPECT_EQ (fade.position(), 1.0f);

        // Unlocking ends "fully locked" at once and fades back without reporting a lock.
        fade.setLocked (false);
        EXPECT_FALSE (fade.isFullyLocked());
        EXPECT_EQ (fade.samplesUntilLocked (1 << 20), 0);
        const FadeRun up = runToEnd (fade);
        EXPECT_NEAR (up.steps, nominal, 4) << rate;
        EXPECT_EQ (up.lockedAt, 0) << rate;
        EXPECT_TRUE (up.gainMonotonic) << rate;
        EXPECT_EQ (fade.gain(), 1.0f);
        EXPECT_EQ (fade.position(), 0.0f);
    }
}

TEST (LockFade, ReversingMidwayTurnsBackFromWhereItIs)
{
    struct Case
    {
        const char* what;
        bool first;       // the setting the fade starts toward
        int stepsBefore;  // samples before it is turned back
    };
    const Case cases[] { { "lock, then unlock after 1000", true, 1000 }, { "lock, then unlock after 1", true, 1 },
                         { "unlock, then lock after 2000", false, 2000 } };
    for (const auto& c : cases)
    {
        LockFade fade;
        fade.prepare (48000.0);
        fade.setLocked (! c.first);
        fade.reset();
        fade.setLocked (c.first);
        for (int i = 0; i < c.stepsBefore; ++i)
            ASSERT_FALSE (fade.step()) << c.what;
        const float at = fade.position();
        fade.setLocked (! c.first);
        EXPECT_TRUE (fade.isFading()) << c.what;
        // The way back is as long as the way there (give or take a float step).
        const int predicted = fade.samplesUntilLocked (1 << 20);
        const FadeRun back = runToEnd (fade);
        EXPECT_NEAR (back.steps, c.stepsBefore, 2) << c.what << " (from " << at << ")";
        EXPECT_EQ (back.lockedAt, c.first ? 0 : back.steps) << c.what;
        EXPECT_EQ (predicted, back.lockedAt) << c.what;
        EXPECT_EQ (fade.gain(), c.first ? 1.0f : 0.0f) << c.what;
    }
}

TEST (LockFade, PredictionLooksOnlyAsFarAsItsLimit)
{
    LockFade fade;
    fade.prepare (48000.0);
    fade.reset();
    fade.setLocked (true);
    const int whole = fade.samplesUntilLocked (1 << 20);
    ASSERT_GT (whole, 64);
    for (const int limit : { 0, 1, 64, whole - 1 })
        EXPECT_EQ (fade.samplesUntilLocked (limit), 0) << limit;
    EXPECT_EQ (fade.samplesUntilLocked (whole), whole);
    // Predicting takes no step.
    EXPECT_EQ (fade.position(), 0.0f);
    for (int i = 0; i < whole - 10; ++i)
        (void) fade.step();
    EXPECT_EQ (fade.samplesUntilLocked (64), 10);
}

TEST (LockFade, ResetJumpsToTheSetting)
{
    struct Case
    {
        bool locked;
        int stepsBefore;
        float gain, position;
    };
    for (const auto& c : { Case { true, 0, 0.0f, 1.0f }, Case { true, 1500, 0.0f, 1.0f }, Case { false, 0, 1.0f, 0.0f },
                           Case { false, 1500, 1.0f, 0.0f } })
    {
        LockFade fade;
        fade.prepare (48000.0);
        fade.setLocked (! c.locked);
        fade.reset();
        fade.setLocked (c.locked);
        for (int i = 0; i < c.stepsBefore; ++i)
            (void) fade.step();
        fade.reset();
        EXPECT_FALSE (fade.isFading()) << c.locked << ", " << c.stepsBefore;
        EXPECT_EQ (fade.isFullyLocked(), c.locked) << c.locked << ", " << c.stepsBefore;
        EXPECT_EQ (fade.gain(), c.gain) << c.locked << ", " << c.stepsBefore;
        EXPECT_EQ (fade.position(), c.position) << c.locked << ", " << c.stepsBefore;
        // Setting the same again starts nothing.
        fade.setLocked (c.locked);
        EXPECT_FALSE (fade.isFading());
    }
}
