#include "lumivex/gl/GlCheck.h"

#include <atomic>

namespace lumivex::gl
{
namespace
{
std::atomic<int> countdown { 2 };
} // namespace

bool glCheckActive() noexcept
{
    return countdown.load (std::memory_order_relaxed) > 0;
}

void countDownGlCheck() noexcept
{
    // A plain decrement could pass below zero when frames of several GL threads end at once.
    int current = countdown.load (std::memory_order_relaxed);
    while (current > 0 && ! countdown.compare_exchange_weak (current, current - 1, std::memory_order_relaxed))
    {
    }
}

void resetGlCheckCountdown (int frames) noexcept
{
    countdown.store (frames > 0 ? frames : 0, std::memory_order_relaxed);
}
} // namespace lumivex::gl
