#pragma once

namespace verdell::clap
{
/** The framework's own X server connection, as far as a host-driven loop needs it.

    The framework reads X events only when its connection's descriptor turns readable,
    and leaves its requests in Xlib's output buffer until something flushes them. In a
    host's loop nothing else does: a window unmapped by `hide` would stay on screen, and
    events Xlib already read would wait for the next unrelated traffic. Both calls do
    nothing while the framework has no connection. Main thread only. */
class ClapX11Connection
{
public:
    /** Sends the framework's buffered requests to the X server. */
    static void flush();

    /** Flushes, then hands any events already queued in Xlib to the framework. */
    static void serveQueuedEvents();
};
} // namespace verdell::clap
