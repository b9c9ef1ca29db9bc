// What the message thread publishes for the GL thread to draw: the rig's pose, the springs,
// the camera and the planet's turn; the room's data and the live-off state.

#include "verdell/view/TankView.h"

#include "appkit/support/ThreadRules.h"
#include "verdell/Diagnostics.h"
#include "verdell/view/RoomData.h"

#include <cmath>

namespace verdell::view
{
namespace
{
constexpr double skyStep = 0.125;            // the sky refreshes at 8 Hz while the tank rests
constexpr double skyStepDue = 0.124999999;   // a step that the clock's rounding leaves just short counts
constexpr double planetTurnSeconds = 120.0;  // one turn of the planet

int lastPlanetNamed (const lumivex::Scene& scene, std::string_view name)
{
    int found = -1;
    for (size_t i = 0; i < scene.planets.size(); ++i)
        if (scene.planets[i].name == name)
            found = (int) i;
    return found;
}
} // namespace

bool TankView::attachRoom()
{
    if (! room->attached() && ! room->attach())
    {
        if (liveOffReason.isEmpty())
            if (const auto error = room->loadError(); error.isNotEmpty())
                setLiveOff ("the room: " + error);
        return false;
    }
    const auto data = room->data();
    if (data.get() == attachedData)
        return true;
    attachedData = data.get();
    jupiterIndex = -1;
    if (data == nullptr)
        return true;
    bindControls();
    poseInitialised = false; // taken from the new room's targets at the next use
    jupiterIndex = lastPlanetNamed (data->scene, "jupiter");
    if (diagEnabled())
        diagLog ("room loaded in " + juce::String (data->loadSeconds, 2) + " s, view " + getBounds().toString()
                 + ", on GL " + juce::String (isGlLive() ? 1 : 0));
    return true;
}

void TankView::syncFrameState()
{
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

RigInputs TankView::rigInputs() const
{
    RigInputs in;
    in.lockAngle = pose[PoseState::lockLever];
    in.decayAngle = pose[PoseState::decayWheel];
    in.tensionAngle = pose[PoseState::tensionLever];
    in.selectorAngle = pose[PoseState::selector];
    in.plungerPull = pose[PoseState::plungerPull];
    for (int k = 0; k < 5; ++k)
        in.knobAngles[(size_t) k] = pose[PoseState::dwellKnob + k];
    for (int k = 0; k < 4; ++k)
    {
        in.latchAngles[(size_t) k] = pose[PoseState::latchAngle0 + k];
        in.latchWeights[(size_t) k] = pose[PoseState::latchWeight0 + k];
    }
    const auto [a, b] = KickPlunger::shakeOffsets (pose[PoseState::strikeAge], pose[PoseState::strikeStrength]);
    in.shakeX = a;
    in.shakeZ = b;
    return in;
}

float TankView::planetTurn() const noexcept
{
    constexpr double turn = 2.0 * juce::MathConstants<double>::pi;
    return static_cast<float> (std::fmod (viewClock * turn / planetTurnSeconds, turn));
}

void TankView::publishFrame()
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    if (! isGlLive())
    {
        // The still shows the hover outline itself.
        if (room->data() != nullptr && hovered != hoveredPainted)
            repaint();
        return;
    }
    if (! attachRoom())
        return;
    if (! poseInitialised)
        initialisePose (PoseState::targets (readControls()));

    // Built outside the lock; only the move into the published copy holds it.
    FrameState next;
    if (const auto data = room->data())
    {
        auto posed = rigPose (data->rigs[(size_t) model], rigInputs(), motion.output().data());
        next.poses = std::move (posed.poses);
        next.springs = std::move (posed.springs);
    }
    publishedPoses = next.poses;
    if (hovered >= 0)
        next.outline = controlOutline (hovered);
    next.view = currentCamera();
    next.hasCamera = true;
    next.model = model;
    next.look = look;
    next.cameraAtRest = ! cameraBlending && ! cameraHeld;
    next.jupiter = jupiterIndex;
    next.beatPhase = planetTurn();
    next.publishCount = ++publishCounter;
    next.skyTick = skyTickCounter;
    lastSkyTime = viewClock;
    {
        const std::scoped_lock hold (lock);
        published = std::move (next);
    }
    framePublished.store (true);
    publishedGeneration.fetch_add (1);

    if ((! gl.ready() || stillFlag) && hovered != hoveredPainted)
        repaint();
}

FrameState TankView::publishedFrame()
{
    const std::scoped_lock hold (lock);
    return published;
}

void TankView::stepFrameState (float dt)
{
    // The planet turns with the live picture; a view that shows no live picture holds it
    // where the kept frame left it, so the next view carries on from there.
    if (room->attached() && isGlLive() && gl.ready())
    {
        viewClock += dt;
    }
    else
    {
        viewClock = keptCaptureTime;
        lastSkyTime = keptCaptureTime;
    }
    if (! isGlLive())
        framePublished.store (false);

    const bool moved = poseMoving || motion.changed();
    if (isGlLive() && (moved || motion.changed() != lastMovement || cameraMoved || ! framePublished.load()))
        publishFrame();
    else
        refreshSky();
    lastMovement = moved;
    cameraMoved = false;
}

void TankView::refreshSky()
{
    // At rest only the planet turns: a new sky tick with the same publish count lets the GL
    // side redraw the sky alone.
    if (! isGlLive() || ! isLiveReady() || jupiterIndex < 0 || ! jupiterVisible.load()
        || viewClock - lastSkyTime < skyStepDue)
        return;
    {
        const std::scoped_lock hold (lock);
        published.jupiter = jupiterIndex;
        published.beatPhase = planetTurn();
        published.skyTick = ++skyTickCounter;
    }
    lastSkyTime += skyStep;
    if (viewClock - lastSkyTime >= skyStep)
        lastSkyTime = viewClock; // after a stall, one refresh and a fresh start
    publishedGeneration.fetch_add (1);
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
    publishedGeneration.fetch_add (1); // the GL side draws again
    repaint();
}
} // namespace verdell::view
