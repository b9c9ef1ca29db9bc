// What the message thread publishes for the GL thread to draw, the room's data and the
// live-off state.

#include "verdell/view/TankView.h"

#include "appkit/support/ThreadRules.h"

namespace verdell::view
{
void TankView::attachRoom()
{
    if (room->attached() || ! room->attach())
    {
        if (! room->attached() && liveOffReason.isEmpty())
            if (const auto error = room->loadError(); error.isNotEmpty())
                setLiveOff ("the room: " + error);
        return;
    }
    publishFrame();
}

void TankView::syncFrameState()
{
    glSide.publish ({ model, look, ! cameraBlending });
    if (batch)
        return;
    const std::scoped_lock hold (lock);
    if (! published.hasCamera || ! isGlLive())
    {
        published.model = model;
        published.look = look;
        published.hasCamera = false;
    }
}

// Until the springs and the rig pose join, the record carries the camera, the model and
// the look; everything else keeps its rest value.
void TankView::publishFrame()
{
    FrameState next;
    next.view = currentCamera();
    next.hasCamera = true;
    next.model = model;
    next.look = look;
    next.cameraAtRest = ! cameraBlending && ! cameraHeld;
    next.publishCount = ++publishCounter;
    next.skyTick = skyTickCounter;
    {
        const std::scoped_lock hold (lock);
        published = std::move (next);
    }
    framePublished.store (true);
    publishedGeneration.fetch_add (1);
}

FrameState TankView::publishedFrame()
{
    const std::scoped_lock hold (lock);
    return published;
}

void TankView::stepFrameState (float dt)
{
    viewClock += dt;
    lastSkyTime = viewClock;
}

void TankView::noticeTextureFailure()
{
    if (! gl.textureFailed() || texturesFailedSeen)
        return;
    texturesFailedSeen = true;
    liveOffReason = "the live tank's textures: " + room->textureError();
    liveOff = true;
    gl.clearReady();
    if (textureRequestHeld)
    {
        room->releaseTextures();
        textureRequestHeld = false;
    }
    repaint();
    if (onLiveOff)
        onLiveOff (liveOffReason);
}

int TankView::textureStatus()
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    if (texturesFailedSeen || gl.textureFailed())
        return 2;
    if (gl.ready())
        return 0;
    int status = 0;
    if (! textureRequestHeld)
    {
        status = room->requestTextures();
        textureRequestHeld = true;
    }
    else
    {
        status = room->textureStatus();
    }
    if (status == 2)
        gl.markTextureFailed();
    return status;
}

void TankView::setLiveOff (const juce::String& reason)
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    liveOffReason = reason;
    liveOff = true;
    gl.clearReady();
    if (textureRequestHeld)
    {
        room->releaseTextures();
        textureRequestHeld = false;
    }
    repaint();
}

void TankView::clearLiveOff()
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    if (texturesFailedSeen)
        return;
    liveOffReason = {};
    liveOff = false;
    {
        const std::scoped_lock hold (lock);
        glFailure.clear();
    }
    publishFrame();
    repaint();
}
} // namespace verdell::view
