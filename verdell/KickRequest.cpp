/*
 * Carries a kick from parameter changes to the audio engine through one atomic word holding a
 * strength, a pending bit and an interface bit. kickChanged merges a rise into the word, take
 * consumes it and counts the strike in Activity, and clear discards it. Each swaps the whole word
 * atomically, so no request is half seen. applyRestored sets the parameter without making a
 * request.
 */
#include "verdell/KickRequest.h"

#include "verdell/Activity.h"
#include "verdell/KickControl.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace verdell
{
namespace
{
    constexpr std::uint64_t strengthBits = 0xffffffffull;
    constexpr std::uint64_t pendingBit = 1ull << 32;
    constexpr std::uint64_t interfaceBit = 1ull << 33;

    float strengthOf (std::uint64_t word) noexcept
    {
        return std::bit_cast<float> ((std::uint32_t) (word & strengthBits));
    }

    std::uint64_t bitsOf (float strength) noexcept
    {
        return std::bit_cast<std::uint32_t> (strength);
    }
} // namespace

void KickRequest::kickChanged (float value, const KickControl& controller) noexcept
{
    // Written as a negation so that NaN also counts as down. A request already in the word stays
    // and can still fire.
    if (! (value > threshold))
    {
        kickUp.store (false);
        return;
    }
    if (applyingRestoredKick.load() > 0)
        return;

    // Only the change from down to up can be credited to the interface; the exchange lets just one
    // of two racing callers see it.
    const bool wasUp = kickUp.exchange (true);
    const bool fromInterface = ! wasUp && controller.isSetting();
    const float wanted = std::min (value, 1.0f);

    std::uint64_t q = word.load (std::memory_order_acquire);
    for (;;)
    {
        const float requested = strengthOf (q);
        std::uint64_t next = 0;
        // With the kick already up and no strength in the word, the request has been taken, so a
        // further rise adds nothing.
        if ((! wasUp || requested > 0.0f) && wanted > requested)
        {
            // A rise, or a further rise of a request that has not fired yet.
            constexpr std::uint64_t keptBits = ~(strengthBits | pendingBit);
            next = (q & keptBits) | pendingBit | bitsOf (wanted) | (fromInterface ? interfaceBit : 0);
        }
        else if (fromInterface)
        {
            // The waiting request is at least as strong, so its strength stands; the added bit
            // makes it fire without waiting.
            next = q | interfaceBit;
        }
        else
        {
            return;
        }

        if (word.compare_exchange_weak (q, next, std::memory_order_acq_rel, std::memory_order_acquire))
            return;
    }
}

void KickRequest::applyRestored (juce::RangedAudioParameter& kick, float value)
{
    applyingRestoredKick.fetch_add (1);
    // A restored value that is not finite becomes 0, so it never reaches the parameter.
    const float normalised = std::isfinite (value) ? kick.convertTo0to1 (value) : 0.0f;
    if (normalised != kick.getValue())
        kick.setValueNotifyingHost (normalised);
    // Notifications were ignored during the restore, so the up state is set here from the value
    // the parameter really holds; otherwise the next change could be misread as a rise.
    kickUp.store (kick.convertFrom0to1 (kick.getValue()) > threshold);
    applyingRestoredKick.fetch_sub (1);
}

void KickRequest::clear (Activity& activity) noexcept
{
    const auto old = word.exchange (0, std::memory_order_acq_rel);
    if ((old & interfaceBit) != 0)
        activity.droppedInterfaceStrikes.fetch_add (1, std::memory_order_relaxed);
}

float KickRequest::take (Activity& activity, bool blockStart) noexcept
{
    std::uint64_t q = word.load (std::memory_order_acquire);
    for (;;)
    {
        const float strength = strengthOf (q);
        if (! (strength > 0.0f))
            return 0.0f;

        // A host request below full strength waits one block, so that a rising automation
        // ramp strikes once, at its top; interface requests fire now, and deferred ones at
        // the start of the next host block.
        const bool fromInterface = (q & interfaceBit) != 0;
        const bool pending = (q & pendingBit) != 0;
        // A host request of 0.6 loses its pending bit on the first call and fires on a later one
        // that starts a block. If it rises to 0.8 in between, the bit is set again and it waits
        // once more.
        const bool fires = strength >= 1.0f || fromInterface || (! pending && blockStart);
        if (! fires && ! pending)
            return 0.0f;
        const std::uint64_t next = fires ? 0 : (q & ~pendingBit);
        // On failure q holds the newer word, so the decision is made afresh and a rise arriving
        // meanwhile is not lost.
        if (! word.compare_exchange_weak (q, next, std::memory_order_acq_rel, std::memory_order_acquire))
            continue;
        if (! fires)
            return 0.0f;

        activity.countStrike (strength, fromInterface);
        return strength;
    }
}
} // namespace verdell
