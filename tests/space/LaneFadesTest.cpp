// The lane fades on their own: the lanes and output weights of each spring count, how the
// fades run from one set to another, which lanes they hand back for clearing, and lane 1's
// share of the feedback rotation.

#include "space/engines/LaneFades.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using brisquel::space::engines::LaneFades;

namespace
{
constexpr double rate = 48000.0;
constexpr int fadeSamples = 7200;  // 150 ms at 48 kHz

// Expected state of one settled spring count. The off mask uses the same bit order as the masks
// that reset() and step() return, so it can be compared with them directly; left and right are
// indexed by lane.
struct LaneSet
{
    int springs;
    unsigned off;  // bit t: lane t does not sound
    float left[4], right[4];
};

// The output weights of the three sets (lanes 0 and 2 always sound).
constexpr LaneSet two { 2, 0b1010u, { 1.129f, 0.0f, 0.0f, 0.0f }, { 0.0f, 0.0f, -1.23f, 0.0f } };
// Off mask 0b1000 leaves only lane 3 silent.
constexpr LaneSet three { 3, 0b1000u, { 1.0f, 0.0f, 0.5f, 0.0f }, { 0.0f, 1.0f, -0.5f, 0.0f } };
constexpr LaneSet four { 4, 0b0000u, { 1.0f, 0.0f, 0.5f, 0.35f }, { 0.0f, 1.0f, -0.5f, 0.35f } };

// The reset() after setSpringCount() puts the set in place at once, so a test starts with no fade
// running. The mask it returns is dropped because these tests only look at what step() hands back
// later.
LaneFades settledAt (int springs)
{
    LaneFades fades;
    fades.prepare (rate);
    fades.setSpringCount (springs);
    (void) fades.reset();
    return fades;
}

// Compares levels and weights exactly, not within a tolerance: a finished fade has to land on the
// set's own values, with no rounding left over.
void expectSettledOn (const LaneFades& fades, const LaneSet& set, const char* what)
{
    EXPECT_FALSE (fades.isFading()) << what;
    EXPECT_EQ (fades.springCount(), set.springs) << what;
    int n = 0;
    for (int t = 0; t < LaneFades::laneCount; ++t)
    {
        const bool on = (set.off & (1u << t)) == 0;
        EXPECT_EQ (fades.isActive (t), on) << what << ", lane " << t;
        EXPECT_EQ (fades.level (t), on ? 1.0f : 0.0f) << what << ", lane " << t;
        EXPECT_EQ (fades.inputWeight (t), on ? 1.0f : 0.0f) << what << ", lane " << t;
        EXPECT_EQ (fades.weightLeft (t), set.left[t]) << what << ", lane " << t;
        EXPECT_EQ (fades.weightRight (t), set.right[t]) << what << ", lane " << t;
        if (on)
        {
            // n is the next position expected in the active list, which has to hold the sounding
            // lanes in ascending order without gaps: mask 0b1010 gives lanes 0 and 2 at positions
            // 0 and 1. The assertion ends this helper before activeLane() is asked for a position
            // past the count.
            ASSERT_LT (n, fades.activeCount()) << what;
            EXPECT_EQ (fades.activeLane (n++), t) << what;
        }
    }
    EXPECT_EQ (fades.activeCount(), n) << what;
}
} // namespace

TEST (LaneFades, EachSpringCountSelectsItsLanesAndWeights)
{
    struct Case
    {
        int asked;
        const LaneSet& set;
    };
    // Counts outside 2 to 4 take the nearest set: 1 gives the two-spring set and 9 the four-spring
    // set.
    for (const auto& c : { Case { 1, two }, Case { 2, two }, Case { 3, three }, Case { 4, four }, Case { 9, four } })
    {
        LaneFades fades;
        fades.prepare (rate);
        fades.setSpringCount (c.asked);
        EXPECT_EQ (fades.reset(), c.set.off) << c.asked << " springs: the lanes that are off go back for clearing";
        expectSettledOn (fades, c.set, "after reset");
        // The full 0.4 rad feedback rotation.
        EXPECT_NEAR (std::atan2 (fades.rotationSin(), fades.rotationCos()), 0.4, 1e-6);
    }
}

TEST (LaneFades, SetsFadeIntoEachOtherAndHandBackTheLanesThatWentQuiet)
{
    struct Case
    {
        const LaneSet& from;
        const LaneSet& to;
    };
    for (const auto& c : { Case { four, two }, Case { four, three }, Case { two, four }, Case { three, two }, Case { two, three } })
    {
        const std::string what = std::to_string (c.from.springs) + " to " + std::to_string (c.to.springs);
        LaneFades fades = settledAt (c.from.springs);
        fades.setSpringCount (c.to.springs);
        ASSERT_TRUE (fades.isFading()) << what;
        // A lane that is to sound is live at once; one that is to go quiet stays live while it fades.
        for (int t = 0; t < LaneFades::laneCount; ++t)
            EXPECT_EQ (fades.isActive (t), ((c.from.off & c.to.off) & (1u << t)) == 0) << what << ", lane " << t;

        unsigned handedBack = 0;
        int steps = 0, lastHandBack = 0;
        float worstWeightStep[4] {};
        // The step limit ends the loop if a fade never finishes; the step count check below then
        // fails.
        while (fades.isFading() && steps < 10 * fadeSamples)
        {
            // The weights have to be read before step(), which moves them, so that the difference
            // afterwards is one sample's change.
            float before[4];
            for (int t = 0; t < 4; ++t)
                before[t] = fades.weightLeft (t);
            const unsigned faded = fades.step();
            ++steps;
            EXPECT_EQ (handedBack & faded, 0u) << what << ": a lane is handed back once";
            if (faded != 0)
                lastHandBack = steps;
            handedBack |= faded;
            for (int t = 0; t < 4; ++t)
            {
                if (faded & (1u << t))
                {
                    EXPECT_EQ (fades.level (t), 0.0f) << what << ", lane " << t;
                }
                // Keeps the largest single-sample change per lane for the limit below. From four
                // springs to two, lane 2's left weight falls from 0.5 to 0, which allows about 1.5
                // * 0.5 / 7200 * 1.01 = 0.000105 per sample.
                worstWeightStep[t] = std::max (worstWeightStep[t], std::abs (fades.weightLeft (t) - before[t]));
            }
        }
        EXPECT_NEAR (steps, fadeSamples, 2) << what;
        // Only lanes that sounded before and are off afterwards come back: three to two gives
        // 0b1010 & ~0b1000 = 0b0010, lane 1 alone. When springs are added the mask is 0.
        EXPECT_EQ (handedBack, c.to.off & ~c.from.off) << what;
        if (handedBack != 0)
        {
            EXPECT_EQ (lastHandBack, steps) << what << ": a lane goes quiet when its level reaches 0";
        }
        // A smoothstep cross-fade moves at most 1.5 times its mean pace: no weight jumps.
        for (int t = 0; t < 4; ++t)
            EXPECT_LE (worstWeightStep[t], 1.5f * std::abs (c.to.left[t] - c.from.left[t]) / fadeSamples * 1.01f + 1e-7f)
                << what << ", lane " << t;
        expectSettledOn (fades, c.to, what.c_str());
    }
}

// Lanes 1 and 3 are half faded out when the count returns to 4. No step may hand them back on
// either leg, since neither reaches level 0 and a lane handed back is one to be cleared.
TEST (LaneFades, TurningBackMidwayKeepsTheLanesLive)
{
    LaneFades fades = settledAt (4);
    fades.setSpringCount (2);
    for (int i = 0; i < fadeSamples / 2; ++i)
        ASSERT_EQ (fades.step(), 0u);
    EXPECT_GT (fades.level (1), 0.0f);
    EXPECT_LT (fades.level (1), 1.0f);
    fades.setSpringCount (4);
    int steps = 0;
    while (fades.isFading() && steps < 10 * fadeSamples)
    {
        EXPECT_EQ (fades.step(), 0u);
        ++steps;
    }
    // The levels come back from where they were; the weights restart their cross-fade.
    EXPECT_LE (steps, fadeSamples + 2);
    expectSettledOn (fades, four, "back to 4");
}

// Going from two springs to three brings lane 1 in from silence, so its input weight passes
// through the values between 0 and 1 while the rotation angle is followed.
TEST (LaneFades, LaneOnesRotationGrowsWithItsFeed)
{
    LaneFades fades = settledAt (2);
    fades.setSpringCount (3);
    double previous = 0.0;
    bool growing = true;
    int fractional = 0;
    while (fades.isFading())
    {
        (void) fades.step();
        const float w = fades.inputWeight (1);
        // Samples where the weight sits at either end are skipped; the checks below cover only the
        // partly fed lane.
        if (w <= 0.0f || w >= 1.0f)
            continue;
        ++fractional;
        const double c = fades.rotationCos(), s = fades.rotationSin();
        // Sine and cosine have to stay on the unit circle at every partial angle, or the rotation
        // would also scale the signal.
        EXPECT_NEAR (c * c + s * s, 1.0, 1e-6);
        const double angle = std::atan2 (s, c);
        growing = growing && angle >= previous;
        previous = angle;
    }
    // Shows that the loop really checked nearly the whole fade, at least 7191 of about 7200
    // samples, so the angle checks cannot pass by being skipped.
    EXPECT_GT (fractional, fadeSamples - 10);
    EXPECT_TRUE (growing);
    // The last partial angle has to be almost the full 0.4 rad, so that no audible jump remains
    // when the weight reaches 1.
    EXPECT_GT (previous, 0.399);
    EXPECT_LE (previous, 0.4 + 1e-6);
}
