#include "verdell/view/TankGlSide.h"

#include "appkit/gl/GpuHost.h"

#include <juce_opengl/juce_opengl.h>

namespace verdell::view
{
bool TankGlSide::hostLive() const
{
    auto* host = owner.getHost();
    return host != nullptr && host->isAttached() && ! host->failed() && ! host->getContext().failed();
}

void TankGlSide::publish (Shown s)
{
    const std::scoped_lock hold (shownLock);
    shown = s;
}

void TankGlSide::frameDrawn()
{
    Shown s;
    {
        const std::scoped_lock hold (shownLock);
        s = shown;
    }
    lastModel.store (s.model);
    lastLook.store (s.look);
    lastAtRest.store (s.atRest);
    drawn.fetch_add (1);
    glReady.store (true);
}

ReadBack TankGlSide::readBack (std::atomic<bool>& armed, const brisquel::appkit::GpuFrame& frame)
{
    ReadBack pixels;
    if (! armed.exchange (false) || frame.viewportWidth <= 0 || frame.viewportHeight <= 0)
        return pixels;
    pixels.width = frame.viewportWidth;
    pixels.height = frame.viewportHeight;
    pixels.bytes.resize (static_cast<std::size_t> (pixels.width) * static_cast<std::size_t> (pixels.height) * 4u);
    juce::gl::glPixelStorei (juce::gl::GL_PACK_ALIGNMENT, 1);
    juce::gl::glReadPixels (frame.viewportX, frame.viewportY, pixels.width, pixels.height, juce::gl::GL_RGBA,
                            juce::gl::GL_UNSIGNED_BYTE, pixels.bytes.data());
    return pixels;
}
} // namespace verdell::view
