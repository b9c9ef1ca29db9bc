#include "verdell/view/ProbeReader.h"

#include <algorithm>

namespace verdell::view
{
ProbeReader::Frames ProbeReader::read (Probe& probe) noexcept
{
    if (armed != &probe)
    {
        disarm();
        armed = &probe;
        probe.armed.store (1, std::memory_order_release);
        next = probe.writeCount.load (std::memory_order_acquire);
        return {};
    }

    // The write count first: every frame below it is written. After a long pause only the
    // newest ring's worth can still be there.
    const std::uint32_t written = probe.writeCount.load (std::memory_order_acquire);
    std::uint32_t from = next;
    if (written - from > capacity)
        from = written - capacity;
    const std::uint32_t n = std::min (written - from, capacity);
    for (std::uint32_t i = 0; i < n; ++i)
    {
        const std::uint32_t base = ((from + i) & (capacity - 1)) * (std::uint32_t) slots;
        for (int k = 0; k < slots; ++k)
            scratch[(size_t) (i * (std::uint32_t) slots) + (size_t) k] = probe.frames[base + (std::uint32_t) k].load (std::memory_order_acquire);
    }

    // The target count last: the engine may have started on frames up to it while we
    // copied, and those overwrite the oldest slots.
    const std::uint32_t target = probe.targetCount.load (std::memory_order_acquire);
    const std::uint32_t ahead = target - from;
    const std::uint32_t dropped = ahead > capacity ? std::min (ahead - capacity, n) : 0u;
    next = from + n;
    return { scratch.data() + (size_t) dropped * (size_t) slots, (int) (n - dropped), (int) dropped };
}

void ProbeReader::disarm() noexcept
{
    if (armed != nullptr)
        armed->armed.store (0, std::memory_order_release);
    armed = nullptr;
    next = 0;
}
} // namespace verdell::view
