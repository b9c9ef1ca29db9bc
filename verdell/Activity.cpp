/*
 * Packs the last strike's strength and two counters into one 64-bit word, so that a reader gets
 * all three from the same strike without a lock.
 */
#include "verdell/Activity.h"

#include <bit>

namespace verdell
{
std::uint64_t Activity::pack (Strikes s) noexcept
{
    return std::bit_cast<std::uint32_t> (s.strength) | ((std::uint64_t) s.strikes << 32) | ((std::uint64_t) s.interfaceStrikes << 48);
}

Activity::Strikes Activity::unpack (std::uint64_t word) noexcept
{
    return { std::bit_cast<float> ((std::uint32_t) (word & 0xffffffffu)), (std::uint16_t) ((word >> 32) & 0xffffu),
             (std::uint16_t) (word >> 48) };
}

void Activity::countStrike (float strength, bool fromInterface) noexcept
{
    // A relaxed read is enough: nobody else writes the word.
    auto strikes = unpack (word.load (std::memory_order_relaxed));
    strikes.strength = strength;
    // The counter wraps from 65535 to 0, so readers should compare for change, not order.
    strikes.strikes = (std::uint16_t) (strikes.strikes + 1);
    strikes.interfaceStrikes = (std::uint16_t) (strikes.interfaceStrikes + (fromInterface ? 1 : 0));
    word.store (pack (strikes), std::memory_order_release);
}
} // namespace verdell
