#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace verdell::clap
{
/** Parameter changes made inside the plug-in (the editor, the processor) on their way
    to the host. Each parameter has one slot of pending bits and the latest value, so
    any thread may post without allocating or locking, and the host only ever gets the
    latest value. A gesture that ends and starts again before the host collects it
    stays one gesture for the host. */
class ClapChangeQueue
{
public:
    /** What a slot holds when it is collected. */
    enum Bits : uint32_t
    {
        gestureBegin = 1u << 0,
        value = 1u << 1,
        gestureEnd = 1u << 2,
    };

    /** Makes room for `numParameters` slots (main thread, before any post). */
    void prepare (int numParameters);

    /** A gesture starts on a parameter. Returns true when the queue was empty before. */
    bool postGestureBegin (int index) noexcept;

    /** A parameter took a new normalised value. Returns true when the queue was empty before. */
    bool postValue (int index, float normalised) noexcept;

    /** A gesture ends on a parameter. Returns true when the queue was empty before. */
    bool postGestureEnd (int index) noexcept;

    /** Hands every pending slot to `deliver` (index, bits, normalised value) and clears
        it. When `deliver` returns false, that slot and the rest stay pending for the next
        collection. One collector at a time (the host's audio thread or flush). */
    template <typename Deliver>
    void collect (Deliver&& deliver) noexcept
    {
        if (! anyPending.exchange (false, std::memory_order_acq_rel))
            return;
        for (int i = 0; i < numSlots; ++i)
        {
            auto& slot = slots[static_cast<std::size_t> (i)];
            const auto bits = slot.bits.exchange (0, std::memory_order_acq_rel);
            if (bits == 0)
                continue;
            if (! deliver (i, bits, slot.normalised.load (std::memory_order_acquire)))
            {
                slot.bits.fetch_or (bits, std::memory_order_acq_rel);
                anyPending.store (true, std::memory_order_release);
                return;
            }
        }
    }

    /** True while something waits for collection. */
    [[nodiscard]] bool hasPending() const noexcept { return anyPending.load (std::memory_order_acquire); }

private:
    struct Slot
    {
        std::atomic<uint32_t> bits { 0 };
        std::atomic<float> normalised { 0.0f };
    };

    bool markPending() noexcept;
    [[nodiscard]] Slot* slotAt (int index) noexcept;

    std::unique_ptr<Slot[]> slots;
    int numSlots = 0;
    std::atomic<bool> anyPending { false };
};
} // namespace verdell::clap
