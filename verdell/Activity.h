#pragma once

#include "space/engines/Spring.h"

#include <atomic>
#include <cstdint>

namespace verdell
{
/** What the audio thread tells the tank view about strikes. The tank view reads it on the
    message thread without a lock: the probe pointer is set once in the processor's
    constructor, the rest are atomics (the word is stored with release and should be loaded
    with acquire). The audio thread is the only writer of the word. */
struct Activity
{
    /** The fields of one activity word. */
    struct Strikes
    {
        float strength = 0.0f;                ///< strength of the last strike fired
        std::uint16_t strikes = 0;            ///< strikes fired, wrapping
        std::uint16_t interfaceStrikes = 0;   ///< of them, strikes the interface asked for, wrapping
    };

    /** Packs: bits 0–31 the strength, 32–47 the strike counter, 48–63 the interface counter. */
    [[nodiscard]] static std::uint64_t pack (Strikes s) noexcept;
    /** Unpacks a word made by `pack`. */
    [[nodiscard]] static Strikes unpack (std::uint64_t word) noexcept;
    /** The current word, decoded (acquire load). */
    [[nodiscard]] Strikes read() const noexcept { return unpack (word.load (std::memory_order_acquire)); }
    /** Counts one strike of `strength` into the word. Audio thread only. */
    void countStrike (float strength, bool fromInterface) noexcept;

    brisquel::space::engines::Spring::Probe* probe = nullptr;   ///< the engine's probe ring
    std::atomic<double> sampleRate { 48000.0 };                ///< the rate the engine runs at
    std::atomic<std::uint64_t> word { 0 };                     ///< the packed strike word
    std::atomic<std::uint32_t> droppedInterfaceStrikes { 0 };  ///< interface requests dropped before they fired
};
} // namespace verdell
