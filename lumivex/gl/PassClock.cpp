/*
 * Times the passes of a frame by draining the GPU at each boundary, so start must come before the
 * frame's first mark.
 */
#include "lumivex/gl/PassClock.h"

namespace lumivex::gl
{
void PassClock::start (const Functions& gl, bool on)
{
    list.clear();
    running = on;
    if (! running)
        return;
    gl.Finish();
    last = std::chrono::steady_clock::now();
}

void PassClock::mark (const Functions& gl, std::string_view name)
{
    if (! running)
        return;
    gl.Finish();
    const auto now = std::chrono::steady_clock::now();
    list.push_back ({ name, std::chrono::duration<double, std::milli> (now - last).count() });
    // Marks at 2 ms and 5 ms after start record 2 and 3.
    last = now;
}
} // namespace lumivex::gl
