// The camera: the room's camera for the model and look, held over a model switch until
// live frames of the new model come, and blended over half a second on a look change.

#include "verdell/view/TankView.h"

#include "verdell/view/Room.h"

namespace verdell::view
{
namespace
{
constexpr double blendSeconds = 0.5;
} // namespace

lumivex::View TankView::currentCamera() const
{
    const auto data = room->data();
    if (data == nullptr)
        return {};
    if (cameraHeld)
        return cameraSource;
    const auto target = Room::cameraView (data->cameras[(size_t) model][(size_t) look]);
    if (cameraBlending && blendTime >= 0.0)
        return blendPose (cameraSource, target, blendTime / blendSeconds);
    return target;
}

lumivex::View TankView::pickCamera() const
{
    // The live picture shows the camera last published for it, the still the room camera.
    const auto data = room->data();
    if (data == nullptr)
        return {};
    if (isGlLive() && gl.ready())
    {
        {
            const std::scoped_lock hold (lock);
            if (published.hasCamera)
                return published.view;
        }
        return currentCamera();
    }
    return Room::cameraView (data->cameras[(size_t) model][(size_t) look]);
}

bool TankView::stepCamera (float dt)
{
    const bool cutBefore = cameraCut;
    cameraCut = false;
    if (cameraHeld || cameraBlending)
    {
        if (room->data() != nullptr && isGlLive() && gl.ready())
        {
            if (cameraHeld && gl.framesDrawn() > framesAtSwitch && gl.lastDrawnModel() == model)
            {
                cameraHeld = false;
                cameraBlending = true;
                blendTime = 0.0;
                syncFrameState();
            }
        }
        else
        {
            // No live picture to blend in: the still shows the room camera at once.
            cameraHeld = false;
            cameraBlending = false;
            blendTime = -1.0;
            cameraCut = true;
            syncFrameState();
        }
    }
    bool blending = false;
    if (cameraBlending && ! cameraHeld)
    {
        blending = true;
        blendTime += dt;
        if (blendTime >= blendSeconds)
        {
            cameraBlending = false;
            blendTime = -1.0;
            syncFrameState();
        }
    }
    return blending || cutBefore;
}
} // namespace verdell::view
