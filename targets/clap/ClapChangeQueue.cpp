/*
 * Records parameter changes in one slot per parameter for collect to hand on. Each post writes its
 * slot first and raises anyPending last, so a collector that sees the flag finds the bits. An
 * index without a slot changes nothing and returns false.
 */
#include "targets/clap/ClapChangeQueue.h"

namespace verdell::clap
{
void ClapChangeQueue::prepare (int numParameters)
{
    numSlots = numParameters > 0 ? numParameters : 0;
    slots = numSlots > 0 ? std::make_unique<Slot[]> (static_cast<std::size_t> (numSlots)) : nullptr;
    anyPending.store (false);
}

ClapChangeQueue::Slot* ClapChangeQueue::slotAt (int index) noexcept
{
    return index >= 0 && index < numSlots ? &slots[static_cast<std::size_t> (index)] : nullptr;
}

bool ClapChangeQueue::markPending() noexcept
{
    return ! anyPending.exchange (true, std::memory_order_acq_rel);
}

bool ClapChangeQueue::postGestureBegin (int index) noexcept
{
    auto* slot = slotAt (index);
    if (slot == nullptr)
        return false;

    // An end the host has not seen yet is taken back: for the host the gesture goes on.
    auto bits = slot->bits.load (std::memory_order_acquire);
    // A begin on top of a waiting end only removes the end: value and end (6) become value (2). A
    // failed exchange reloads bits and tries again.
    while (! slot->bits.compare_exchange_weak (bits,
                                               (bits & gestureEnd) != 0 ? (bits & ~uint32_t (gestureEnd))
                                                                        : (bits | gestureBegin),
                                               std::memory_order_acq_rel))
    {
    }
    return markPending();
}

bool ClapChangeQueue::postValue (int index, float normalised) noexcept
{
    auto* slot = slotAt (index);
    if (slot == nullptr)
        return false;
    // Stored before its bit, so whoever takes the bit reads this value or a later one.
    slot->normalised.store (normalised, std::memory_order_release);
    slot->bits.fetch_or (value, std::memory_order_acq_rel);
    return markPending();
}

bool ClapChangeQueue::postGestureEnd (int index) noexcept
{
    auto* slot = slotAt (index);
    if (slot == nullptr)
        return false;
    slot->bits.fetch_or (gestureEnd, std::memory_order_acq_rel);
    return markPending();
}
} // namespace verdell::clap
