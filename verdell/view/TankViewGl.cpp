// The tank view as the GL host's scene. The 3D renderer draws here once it joins; until
// then each frame only counts, and the closing context reads the picture back for the
// kept frame when a capture is armed.

#include "verdell/view/TankView.h"

#include "appkit/gl/GpuHost.h"

namespace verdell::view
{
void TankView::onContextCreated() {}

void TankView::render (const brisquel::appkit::GpuFrame& frame)
{
    lastFrame = frame;
    glSide.frameDrawn();
}

void TankView::onContextClosing()
{
    auto pixels = glSide.readBack (captureArmed, lastFrame);
    if (! pixels.bytes.empty())
        storeReadBack (std::move (pixels));
}

bool TankView::wantsFrame()
{
    return true;
}
} // namespace verdell::view
