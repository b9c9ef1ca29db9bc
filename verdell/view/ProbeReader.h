#pragma once

#include "space/engines/ProbeWriter.h"

#include <array>
#include <cstdint>

namespace verdell::view
{
/** Reads the engine's probe ring without a lock: arms the ring it reads, copies the frames
    written since its last read (at most a ring's worth) and leaves out those the engine may
    have overwritten while they were copied. Framework-free; message thread only. */
class ProbeReader
{
public:
    using Probe = brisquel::space::engines::ProbeWriter::Ring;
    static constexpr std::uint32_t capacity = Probe::frameCapacity; ///< frames one read returns at most
    static constexpr int slots = Probe::slotsPerFrame;              ///< floats per frame

    /** The frames one read copied, oldest first. */
    struct Frames
    {
        const float* data = nullptr; ///< `count` frames of 8 floats
        int count = 0;               ///< frames
        int dropped = 0;             ///< frames copied but left out as possibly overwritten
    };

    /** Reads `probe`'s new frames. A probe other than the one armed is armed in its place
        (the old one disarmed) and read from its current write count on, so its first read
        is empty. */
    [[nodiscard]] Frames read (Probe& probe) noexcept;

    /** Disarms the armed probe, if any, and forgets it. */
    void disarm() noexcept;

    /** The probe armed, or null. */
    [[nodiscard]] const Probe* armedProbe() const noexcept { return armed; }
    /** The frame index up to which the armed probe was read (unsigned, wrapping). */
    [[nodiscard]] std::uint32_t readIndex() const noexcept { return next; }

private:
    Probe* armed = nullptr;
    std::uint32_t next = 0;
    std::array<float, capacity * slots> scratch {};
};
} // namespace verdell::view
