#pragma once

#include "lumivex/Renderer.h"

#include <string>

namespace verdell::view
{
/** Watches the GPU time of the live tank's full frames and says when the machine cannot
    keep up: a GPU above 30 ms a frame for more than 3 s gets a cheaper setting, twice,
    and is then given up on. The count starts over after each step, after a model switch
    and after any pause in the frames, so only a steady slowness counts. */
class TooSlowRule
{
public:
    /** What one full frame decided. */
    enum class Verdict
    {
        none,   ///< nothing to do
        lower,  ///< lower the settings to the step `budgetLeft()` names
        giveUp  ///< no step left: the view gives up on GL
    };

    /** GPU time above this counts as slow, ms. */
    static constexpr double slowMs = 30.0;
    /** Slow frames must last longer than this before a step, s. */
    static constexpr double slowSeconds = 3.0;
    /** A pause longer than this plus the frame's time breaks the count, s. */
    static constexpr double pauseSeconds = 0.25;
    /** Full frames after a reset before a slow period can start. */
    static constexpr int framesBeforeCounting = 4;

    /** A new context: two steps to go and nothing counted. */
    void restart() noexcept;
    /** Forgets the frames counted; the steps left stay. */
    void reset() noexcept;
    /** One full frame at `t` seconds that took `ms` on the GPU. */
    [[nodiscard]] Verdict fullFrame (double t, double ms) noexcept;
    /** Quality steps left before giving up. */
    [[nodiscard]] int budgetLeft() const noexcept { return retryBudget; }
    /** Whether a slow period is being timed. */
    [[nodiscard]] bool isTiming() const noexcept { return slowSince >= 0.0; }

    /** Lowers `settings` to the step that leaves `budgetLeft` steps (1: the first step,
        0: the second); other values change nothing. */
    static void lower (lumivex::Renderer::Settings& settings, int budgetLeft) noexcept;
    /** The failure text for a GPU that stayed slow at `ms` a frame. */
    [[nodiscard]] static std::string giveUpText (double ms);

private:
    double slowSince = -1.0;
    double lastFullTime = -1.0;
    int slowFrames = 0;
    int retryBudget = 2;
};
} // namespace verdell::view
