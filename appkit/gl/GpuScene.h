#pragma once

#include "appkit/gl/GpuFrame.h"

#include <atomic>

namespace brisquel::appkit
{
class GpuHost;

/** A view that a `GpuHost` draws with OpenGL. The host calls the first three on the GL
    thread, and `wantsFrame` on the message thread; the scene guards what they share. */
class GpuScene
{
public:
    virtual ~GpuScene() = default;

    /** A new context that the start guard accepted is current. GL thread. */
    virtual void onContextCreated() = 0;

    /** Draws one frame into `frame`'s viewport of the current framebuffer; never called
        with an empty viewport. GL thread. */
    virtual void render (const GpuFrame& frame) = 0;

    /** The context is about to go; called only after `onContextCreated` for it, with the
        context current (on the message thread in this framework version). */
    virtual void onContextClosing() = 0;

    /** Whether the host should draw a frame now; asked on every tick of its timer. Message thread. */
    [[nodiscard]] virtual bool wantsFrame() = 0;

    /** The host that drives this scene while attached, else null. Any thread. */
    [[nodiscard]] GpuHost* getHost() const noexcept { return drivingHost.load(); }

private:
    friend class GpuHost;
    std::atomic<GpuHost*> drivingHost { nullptr };
};
} // namespace brisquel::appkit
