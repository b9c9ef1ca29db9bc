#pragma once

#include "lumivex/gl/Functions.h"

#include <chrono>
#include <string_view>
#include <vector>

namespace lumivex::gl
{
/** Wall time of each pass of one frame, taken between two GL finishes so that a pass is
    charged with the GPU work it queued. Off, it makes no GL call and keeps no time, so a
    frame's output and cost stay as they are; on, every finish stalls the pipeline, so it
    is for benchmarks, not for the tank view. */
class PassClock
{
public:
    /** One pass of the last frame and what it cost. */
    struct Entry
    {
        std::string_view name; ///< the pass, a text that lives as long as the program
        double ms = 0.0;       ///< its wall time between the finishes before and after it
    };

    /** At a frame's start: forgets the last frame's entries and, when `on`, waits for the
        GPU and starts the clock. */
    void start (const Functions& gl, bool on);

    /** When the clock runs: waits for the GPU and records the time since the last mark as
        the cost of `name`. */
    void mark (const Functions& gl, std::string_view name);

    /** The passes of the last frame started with the clock on, in the order they ran. */
    [[nodiscard]] const std::vector<Entry>& entries() const noexcept { return list; }

private:
    bool running = false;
    std::chrono::steady_clock::time_point last;
    std::vector<Entry> list;
};
} // namespace lumivex::gl
