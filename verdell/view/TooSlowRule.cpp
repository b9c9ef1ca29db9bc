/*
 * Judges from the GPU time of each full frame whether the render settings must drop a step or GL
 * be given up, and holds the values of both steps. fullFrame() times a run of slow frames and
 * spends one retry for each `lower` verdict; only restart() refills them. After that verdict,
 * budgetLeft() gives the number that lower() needs to choose its values.
 */
#include "verdell/view/TooSlowRule.h"

#include <cstdio>

namespace verdell::view
{
void TooSlowRule::restart() noexcept
{
    retryBudget = 2;
    reset();
}

void TooSlowRule::reset() noexcept
{
    slowSince = -1.0;
    lastFullTime = -1.0;
    slowFrames = 0;
}

TooSlowRule::Verdict TooSlowRule::fullFrame (double t, double ms) noexcept
{
    // The frame's own time is added so that slowness is not taken for a pause: at 40 ms, frames
    // must lie more than 0.29 s apart to break the run.
    const bool gap = lastFullTime >= 0.0 && t - lastFullTime > ms * 0.001 + pauseSeconds;
    lastFullTime = t;
    ++slowFrames;

    if (slowFrames < framesBeforeCounting || ms <= slowMs)
    {
        slowSince = -1.0;
        return Verdict::none;
    }
    if (gap || slowSince < 0.0)
    {
        slowSince = t;
        return Verdict::none;
    }
    if (t - slowSince <= slowSeconds)
        return Verdict::none;

    // Clearing the count makes the next step prove itself over a new slow period. The budget goes
    // 2, 1, 0, and the third slow period gives up.
    reset();
    if (retryBudget < 1)
        return Verdict::giveUp;
    --retryBudget;
    return Verdict::lower;
}

void TooSlowRule::lower (lumivex::Renderer::Settings& settings, int budgetLeft) noexcept
{
    if (budgetLeft == 1)
    {
        settings.scale = 0.75f;
        settings.mirror = 1.0f;
        settings.bloom = 0.01f;
        settings.haze = 0.12f;
        settings.minLampPower = 5.0f;
        settings.areaSamples = 4;
    }
    else if (budgetLeft == 0)
    {
        settings.scale = 0.5f;
        settings.mirror = 0.0f;
        settings.bloom = 0.006f;
        settings.haze = 0.0f;
        settings.minLampPower = 20.0f;
        settings.areaSamples = 2;
    }
}

std::string TooSlowRule::giveUpText (double ms)
{
    char figure[64];
    std::snprintf (figure, sizeof figure, "%f", ms);
    return "this GPU is too slow for it (" + std::string (figure) + " ms a frame)";
}
} // namespace verdell::view
