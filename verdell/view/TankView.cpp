// The tank view's construction, destruction, status and the per-tick sequence.

#include "verdell/view/TankView.h"

#include "appkit/support/ThreadRules.h"
#include "verdell/Diagnostics.h"
#include "verdell/view/SharedRoomLink.h"

#include <algorithm>

namespace verdell::view
{
namespace
{
double wallClock()
{
    return juce::Time::getMillisecondCounterHiRes() / 1000.0;
}
} // namespace

TankView::TankView (juce::AudioProcessorValueTreeState& p, VerdellProcessor::Activity& a,
                    VerdellProcessor::KickControl& k, int m, int l)
    : TankView (p, a, k, m, l, Links {})
{
}

// An empty clock, GL status or room link is replaced by the program's own; displayScale may stay
// empty. `gl` can refer to `glSide`, so `glSide` must stay declared before it. A model of 7
// becomes 1, a look of 5 becomes 2.
TankView::TankView (juce::AudioProcessorValueTreeState& p, VerdellProcessor::Activity& a,
                    VerdellProcessor::KickControl& k, int m, int l, Links links)
    : params (p),
      activity (a),
      kick (k),
      model (m != 0 ? 1 : 0),
      look (std::clamp (l, 0, 2)),
      clock (links.clock ? std::move (links.clock) : std::function<double()> (wallClock)),
      displayScale (std::move (links.displayScale)),
      glSide (*this),
      gl (links.gl != nullptr ? *links.gl : static_cast<TankGlStatus&> (glSide)),
      room (links.room ? std::move (links.room) : std::make_unique<SharedRoomLink>()),
      plunger (k, a)
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    setOpaque (false);
    kickParameter = params.getParameter ("kick");
    for (int id = 0; id < controlCount; ++id)
        controlParams[(size_t) id] = params.getParameter (juce::String (controlRow (id).parameter.data(), controlRow (id).parameter.size()));
    // Added without being made visible.
    addChildComponent (readout);
    loadStill();
    syncFrameState();
}

TankView::~TankView()
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    stopMotion();
    handOverAtDestruction();
    // The texture request goes back before drop() lets go of the room.
    if (textureRequestHeld)
    {
        room->releaseTextures();
        textureRequestHeld = false;
    }
    stopBeat();
    room->drop();
}

double TankView::now() const
{
    return clock();
}

bool TankView::isGlLive() const
{
    return ! texturesFailedSeen && gl.hostLive();
}

bool TankView::isLiveReady() const
{
    return room->attached() && isGlLive() && gl.ready();
}

bool TankView::isShowingStill() const
{
    // Not the exact opposite of isLiveReady(), as the room is left out: with GL ready but no room
    // attached, both are false.
    return ! (isGlLive() && gl.ready());
}

void TankView::tick (float dtIn)
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    const double t = now();
    double dt = dtIn;
    // Without a given step the first tick counts as 1/30 s and later ones as the measured gap,
    // held to 0..0.1 s: a stall of 2.5 s counts as 0.1, a clock running backwards as 0.
    if (dt <= 0.0f)
        dt = lastWallTime < 0.0 ? 1.0 / 30.0 : std::clamp (t - lastWallTime, 0.0, 0.1);
    lastWallTime = t;
    tickClock += dt;

    releaseHeldKick();

    attachRoom();
    if (! room->attached())
    {
        // The stages advance even without a room; controls, motion and frame state wait for its
        // data.
        advanceStage();
        return;
    }

    // Comes before the tests that read texturesFailedSeen, so a failure it records counts in this
    // same tick.
    noticeTextureFailure();

    if (gl.ready() != glReadySeen)
    {
        glReadySeen = gl.ready();
        repaint();
        if (diagEnabled())
            diagLog ("GL ready " + juce::String (glReadySeen ? 1 : 0) + ", cpu -1 ms");
    }
    // The view's own request is held until the GL side is ready or the textures have failed;
    // clearing the flag keeps it from being given back twice.
    if (textureRequestHeld && (gl.ready() || texturesFailedSeen))
    {
        room->releaseTextures();
        textureRequestHeld = false;
    }
    {
        bool failureNow = false;
        {
            // glFailure is shared with the GL thread, so the lock covers just this read and is
            // free again before repaint().
            const std::scoped_lock hold (lock);
            failureNow = ! glFailure.empty();
        }
        if (failureNow != glFailureShown)
        {
            glFailureShown = failureNow;
            repaint();
        }
    }

    // The frame state comes last of the three, so it follows this tick's controls and spring
    // motion.
    stepControls (static_cast<float> (dt));
    stepMotion (static_cast<float> (dt));
    stepFrameState (static_cast<float> (dt));

    if (stillFlag && isGlLive() && gl.ready() && liveFramesOfThisModel())
    {
        // Live frames of the shown model came after all: they take the still's place.
        stillFlag = false;
        repaint();
    }

    // Runs after the still flag is settled, so the stage works with this tick's value.
    advanceStage();
    requestKeptFrame();
}
} // namespace verdell::view
