/*
 * Times frames with two queries used in turn; `begin` and `end` must be paired, since `end`
 * advances the counter that picks the query.
 */
#include "lumivex/gl/GpuTimer.h"

#include "lumivex/gl/GlEnums.h"

namespace lumivex::gl
{
void GpuTimer::create (const Functions& gl)
{
    on = gl.GetQueryObjectui64v != nullptr;
    if (! on)
        return;
    queries[0].create (gl);
    queries[1].create (gl);
}

void GpuTimer::begin (const Functions& gl, double& gpuMs)
{
    if (! on)
        return;
    const Query& query = queries[counter & 1];
    // Frames 0 and 1 have no earlier result. Frame 2 picks query 2 & 1 = 0, last used by frame 0.
    if (counter > 1)
    {
        GLint available = 0;
        gl.GetQueryObjectiv (query.get(), QUERY_RESULT_AVAILABLE, &available);
        if (available != 0)
        {
            GLuint64 nanoseconds = 0;
            gl.GetQueryObjectui64v (query.get(), QUERY_RESULT, &nanoseconds);
            // Nanoseconds to milliseconds: 16,600,000 becomes 16.6.
            gpuMs = static_cast<double> (nanoseconds) / 1000000.0;
        }
    }
    gl.BeginQuery (TIME_ELAPSED, query.get());
}

void GpuTimer::end (const Functions& gl)
{
    if (! on)
        return;
    gl.EndQuery (TIME_ELAPSED);
    ++counter;
}

void GpuTimer::release (const Functions& gl)
{
    queries[0].reset (gl);
    queries[1].reset (gl);
    on = false;
    counter = 0;
}
} // namespace lumivex::gl
