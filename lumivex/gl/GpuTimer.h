#pragma once

#include "lumivex/gl/Handles.h"

#include <cstdint>

namespace lumivex::gl
{
/** GPU time of whole frames from two alternating GL_TIME_ELAPSED queries. A frame reads the
    result of the query it is about to reuse, the one of two frames back, and only when it
    is available, so timing never waits for the GPU. */
class GpuTimer
{
public:
    /** Makes the two queries when the context has the 64-bit query result; otherwise the
        timer stays off. */
    void create (const Functions& gl);

    /** True when the queries exist. */
    [[nodiscard]] bool enabled() const noexcept { return on; }

    /** At a frame's start: sets `gpuMs` from the query of two frames back when its result is
        ready (leaves it alone otherwise), then starts timing this frame. */
    void begin (const Functions& gl, double& gpuMs);

    /** At a frame's end: stops timing it and counts the frame. */
    void end (const Functions& gl);

    /** Frames counted so far. */
    [[nodiscard]] std::uint64_t frames() const noexcept { return counter; }

    /** Deletes the queries; the timer is then off. */
    void release (const Functions& gl);

private:
    Query queries[2];
    bool on = false;
    std::uint64_t counter = 0;
};
} // namespace lumivex::gl
