// The too-slow rule of the live tank, fed with frames at a stated spacing: a GPU that stays
// above 30 ms a frame for more than 3 s gets two cheaper settings, then is given up on.

#include "verdell/view/TooSlowRule.h"

#include <gtest/gtest.h>

namespace
{
using verdell::view::TooSlowRule;
using Verdict = TooSlowRule::Verdict;

constexpr double spacing = 0.05; // seconds between full frames

/** Feeds frames of `ms` every `spacing` s from `t` until one gives a verdict other than
    none or `limit` s have passed; returns that frame's time (or -1) and its verdict. */
std::pair<double, Verdict> runUntilVerdict (TooSlowRule& rule, double& t, double ms, double limit = 20.0)
{
    const double end = t + limit;
    for (; t < end; t += spacing)
        if (const auto verdict = rule.fullFrame (t, ms); verdict != Verdict::none)
        {
            const double at = t;
            t += spacing;
            return { at, verdict };
        }
    return { -1.0, Verdict::none };
}

TEST (TooSlowRule, ThreeSlowPeriodsGiveTwoCheaperSettingsAndThenTheFailureText)
{
    TooSlowRule rule;
    lumivex::Renderer::Settings settings;
    double t = 10.0;

    struct Step
    {
        Verdict verdict;
        float scale, mirror, bloom, haze, minLampPower;
        int areaSamples;
    };
    const Step steps[] = { { Verdict::lower, 0.75f, 1.0f, 0.01f, 0.12f, 5.0f, 4 },
                           { Verdict::lower, 0.5f, 0.0f, 0.006f, 0.0f, 20.0f, 2 },
                           { Verdict::giveUp, 0.5f, 0.0f, 0.006f, 0.0f, 20.0f, 2 } };
    for (const auto& step : steps)
    {
        // The count starts over after each step: the slow period starts at the fourth frame
        // and fires at the first frame strictly more than 3 s after it.
        const double fourth = t + 3 * spacing;
        const auto [at, verdict] = runUntilVerdict (rule, t, 35.0);
        ASSERT_EQ (verdict, step.verdict);
        EXPECT_GT (at - fourth, 3.0);
        EXPECT_LE (at - fourth, 3.0 + spacing + 1e-9);
        if (verdict == Verdict::lower)
            TooSlowRule::lower (settings, rule.budgetLeft());
        EXPECT_EQ (settings.scale, step.scale);
        EXPECT_EQ (settings.mirror, step.mirror);
        EXPECT_EQ (settings.bloom, step.bloom);
        EXPECT_EQ (settings.haze, step.haze);
        EXPECT_EQ (settings.minLampPower, step.minLampPower);
        EXPECT_EQ (settings.areaSamples, step.areaSamples);
    }
    EXPECT_EQ (TooSlowRule::giveUpText (35.0), "this GPU is too slow for it (35.000000 ms a frame)");
}

TEST (TooSlowRule, FastFramesPausesAndResetsKeepTheCountFromFiring)
{
    struct Case
    {
        const char* name;
        double ms;
        double pauseAt;   // seconds after the start: one pause of `pause` s there (or -1)
        double pause;
        bool fires;       // within 3.3 s of frames after the start
    };
    const Case cases[] = {
        { "30 ms is not slow", 30.0, -1.0, 0.0, false },
        { "35 ms is", 35.0, -1.0, 0.0, true },
        { "a pause of 0.25 s plus the frame time restarts the period", 35.0, 1.5, 0.25 + 0.035 + 0.01, false },
        { "a pause just inside it does not", 35.0, 1.5, 0.25 + 0.035 - 0.01, true },
    };
    for (const auto& c : cases)
    {
        TooSlowRule rule;
        bool fired = false;
        double t = 0.0;
        bool paused = false;
        for (double run = 0.0; run < 3.3; run += spacing)
        {
            if (! paused && c.pauseAt >= 0.0 && run >= c.pauseAt)
            {
                paused = true;
                t += c.pause - spacing; // the next frame comes `pause` s after the last
            }
            fired = fired || rule.fullFrame (t, c.ms) != Verdict::none;
            t += spacing;
        }
        EXPECT_EQ (fired, c.fires) << c.name;
    }

    // A model switch resets the count: the period starts again at the fourth frame after it.
    TooSlowRule rule;
    double t = 0.0;
    for (; t < 2.0; t += spacing)
        ASSERT_EQ (rule.fullFrame (t, 35.0), Verdict::none);
    rule.reset();
    for (int i = 0; i < 3; ++i, t += spacing)
        EXPECT_EQ (rule.fullFrame (t, 35.0), Verdict::none);
    EXPECT_FALSE (rule.isTiming()) << "three frames after a reset do not start a period";
    EXPECT_EQ (rule.fullFrame (t, 35.0), Verdict::none);
    EXPECT_TRUE (rule.isTiming());
    EXPECT_EQ (rule.budgetLeft(), 2);
}
} // namespace
