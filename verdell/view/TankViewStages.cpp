// The tank view's stages: the splash, the cover, the fades and the model and look switches.

#include "verdell/view/TankView.h"

#include "appkit/support/ThreadRules.h"
#include "verdell/Diagnostics.h"
#include "verdell/view/Fades.h"

#include <algorithm>

namespace verdell::view
{
namespace
{
const char* modelName (int m)
{
    return m == 0 ? "MK-I" : "MK-II";
}

juce::String alphaText (double a)
{
    return juce::String (a, 3);
}

void log (const juce::String& text)
{
    if (diagEnabled())
        diagLog (text);
}
} // namespace

// The kept frame and the splash fade over different times, so keptFrameShown has to stay as it is
// for as long as the stage is fading, or the alpha would jump.
double TankView::fadeLength() const noexcept
{
    return keptFrameShown ? keptFadeSeconds : fadeSeconds;
}

// The alpha comes from the clock and the start time of the stage, not from a count of paints, so
// late beats do not stretch a fade.
double TankView::splashAlpha() const
{
    switch (stage)
    {
        case Stage::live: return 0.0;
        case Stage::rising: return smoothstep ((now() - riseStart) / riseSeconds);
        case Stage::fading: return 1.0 - smoothstep ((now() - fadeStart) / fadeLength());
        case Stage::unpainted:
        case Stage::covered: break;
    }
    return 1.0;
}

void TankView::firstPaint()
{
    stage = Stage::covered;
    firstPaintTime = now();
    keptFrameShown = keptFrameFits (adopted, model, look, getWidth(), getHeight(), physicalScale());
    if (! keptFrameShown)
        adopted = {};
    log (juce::String ("splash: the first paint, ") + (keptFrameShown ? "the kept frame" : "the splash") + ", cpu -1 ms");
}

// The model number alone is not enough: after a switch away and back, the last drawn frame may
// carry the right number but date from before the switch. The count must therefore also have
// passed the one applyModel() noted.
bool TankView::liveFramesOfThisModel() const
{
    return gl.lastDrawnModel() == model && gl.framesDrawn() > framesAtSwitch;
}

bool TankView::stillMustShow() const
{
    return liveOff || texturesFailedSeen || liveOffReason.isNotEmpty() || stillFlag;
}

// What a request does depends on the stage. It is applied at once before the first paint or behind
// an opaque splash, parked in pendingModel while a kept frame covers the view or the splash rises,
// and starts a new rise from fading or live. Numbers other than 0 and 1 are ignored.
void TankView::switchModel (int m)
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    if (m != 0 && m != 1)
        return;
    if (skipSplashes)
    {
        if (m != model)
            applyModel (m, isLiveReady());
        return;
    }
    captureArmed.store (false);

    switch (stage)
    {
        case Stage::unpainted:
            if (m != model)
                applyModel (m, false);
            return;

        case Stage::rising:
        {
            // The rise goes on unchanged and only its target is replaced; advanceRising() applies
            // the latest one.
            if (m != model)
            {
                pendingModel = m;
                return;
            }
            if (pendingModel < 0)
                return;
            // Back to the model shown while the splash rises: fade down from where it is.
            const double a = splashAlpha();
            // Both parked values are cleared before setLook() is called, because it would park the
            // look again while a model is pending.
            const int lookWanted = pendingLook;
            pendingModel = pendingLook = -1;
            // Dates the fade back so that it starts at the present alpha: at a = 0.25 it begins at
            // the point where the fade has already covered 0.75 of the way down.
            fadeStart = now() - inverseSmoothstep (1.0 - a) * fadeLength();
            stage = Stage::fading;
            log ("switch: back to the device shown while rising, down from alpha " + alphaText (a));
            if (lookWanted >= 0)
                setLook (lookWanted, true);
            repaint();
            return;
        }

        case Stage::covered:
            if (keptFrameShown)
            {
                // Asking for the model already shown withdraws a parked switch; any other waits
                // for advanceCovered().
                pendingModel = m == model ? -1 : m;
                return;
            }
            if (m != model)
            {
                applyModel (m, false);
                // Restarts the hold time for the new model, but only for a cover that followed a
                // rise. During the opening coverStart is negative and the time still runs from the
                // first paint.
                if (coverStart >= 0.0)
                    coverStart = now();
            }
            return;

        case Stage::fading:
        case Stage::live:
        {
            if (m == model)
                return;
            // If a kept frame is fading, no splash is visible yet and the rise starts from 0. This
            // has to be read before dropKeptFrame() clears the flag.
            const double a = keptFrameShown ? 0.0 : splashAlpha();
            dropKeptFrame();
            riseStart = now() - inverseSmoothstep (a) * riseSeconds;
            cancelInteraction();
            stage = Stage::rising;
            opaqueSplashPainted = false;
            pendingModel = m;
            coverStart = -1.0;
            startBeat();
            log (juce::String ("switch: to ") + modelName (m) + ", the splash rising from alpha " + alphaText (a)
                 + ", cpu -1 ms");
            repaint();
            return;
        }
    }
}

// Swaps the model, its still and the frame state in one go. With `hold` the old camera stays and
// no frame is published here; without it the camera cuts. During a batch publishing is left to the
// caller, which still has a look to set.
void TankView::applyModel (int m, bool hold)
{
    cancelInteraction();
    framesAtSwitch = gl.framesDrawn();
    // The held camera stays where the picture is until live frames of the new model come.
    cameraSource = currentCamera();
    blendTime = -1.0;
    cameraHeld = hold;
    cameraCut = ! hold;
    cameraBlending = false;
    model = m;
    loadStill();
    syncFrameState();
    framePublished.store (false);
    if (! hold && ! batch)
        publishFrame();
    repaint();
}

void TankView::setLook (int l, bool animate)
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    l = std::clamp (l, 0, 2);
    captureArmed.store (false);
    // A look is parked while a model is pending or a kept frame covers the view, so the picture on
    // show does not change early. Asking for the present look clears the parked one.
    if (pendingModel >= 0 || (stage == Stage::covered && keptFrameShown))
    {
        pendingLook = l == look ? -1 : l;
        return;
    }
    if (l == look)
        return;
    // A camera held by a model switch is left alone. Otherwise it blends only if live frames are
    // there to show the movement and no cover hides it; in other cases it cuts.
    if (! cameraHeld)
    {
        cameraSource = currentCamera();
        cameraBlending = animate && stage != Stage::covered && isLiveReady();
        blendTime = cameraBlending ? 0.0 : -1.0;
        cameraCut = ! cameraBlending;
    }
    look = l;
    loadStill();
    syncFrameState();
    if (! isLiveReady() && ! batch)
    {
        publishFrame();
        repaint();
    }
}

void TankView::setModelAndLook (int m, int l, bool animate)
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    // The batch flag keeps a frame with the new model and the old look from being published
    // between the two calls.
    batch = true;
    switchModel (m);
    setLook (l, animate);
    batch = false;
    // If either change was parked, the stage steps publish once they apply it.
    if (pendingModel < 0 && pendingLook < 0)
    {
        syncFrameState();
        if (! isLiveReady())
        {
            publishFrame();
            repaint();
        }
    }
}

void TankView::skipSplash()
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    skipSplashes = true;
    stage = Stage::live;
    stopBeat();
    splashCache = {};
    adopted = {};
    keptFrameShown = false;
    repaint();
}

void TankView::startBeat()
{
    fadeRunning.store (true);
    // A second call keeps the running attachment. The callback holds a safe pointer, so a beat
    // that comes after the view is gone does nothing.
    if (vblank == nullptr)
        vblank = std::make_unique<juce::VBlankAttachment> (this, [safe = juce::Component::SafePointer<TankView> (this)] {
            if (auto* view = safe.getComponent())
            {
                view->repaint();
                if (view->onFrameWanted)
                    view->onFrameWanted();
            }
        });
}

void TankView::stopBeat()
{
    fadeRunning.store (false);
    vblank.reset();
}

void TankView::dropKeptFrame()
{
    adopted = {};
    keptFrameShown = false;
}

void TankView::advanceStage()
{
    const double t = now();
    switch (stage)
    {
        case Stage::rising: advanceRising (t); break;
        case Stage::covered: advanceCovered (t); break;
        case Stage::fading: advanceFading (t); break;
        case Stage::unpainted:
        case Stage::live: break;
    }
}

void TankView::advanceRising (double t)
{
    repaint();
    const double risen = t - riseStart;
    // Time alone does not end the rise: a fully opaque splash must also have been painted, or the
    // model would change in plain sight. riseLimitSeconds ends the wait if that paint does not
    // come.
    if (risen < riseSeconds || ! (opaqueSplashPainted || risen >= riseLimitSeconds))
        return;

    stage = Stage::covered;
    coverStart = t;
    captureArmed.store (false);
    stopBeat();
    const int m = pendingModel, l = pendingLook;
    // setLook() parks its value while a model is pending, so both are copied and cleared before
    // they are applied.
    pendingModel = pendingLook = -1;
    if (m >= 0 && m != model)
    {
        batch = l >= 0;
        applyModel (m, false);
    }
    if (l >= 0)
    {
        batch = true;
        setLook (l, false);
    }
    batch = false;
    syncFrameState();
    publishFrame();
    log (juce::String ("switch: full splash, ") + modelName (model) + " behind it, cpu -1 ms");
}

void TankView::advanceCovered (double t)
{
    const bool liveOk = isGlLive() && gl.ready() && liveFramesOfThisModel();
    // A negative coverStart means the opening, which is timed from the first paint instead of from
    // a full splash.
    const double start = coverStart >= 0.0 ? coverStart : firstPaintTime;

    // The time limit applies only if no other reason already calls for the still. Once stillFlag
    // is set, stillMustShow() lets the fade below go ahead without GL.
    if (! liveOk && ! stillFlag && t - start >= noFrameSeconds && ! liveOff && ! texturesFailedSeen
        && liveOffReason.isEmpty())
    {
        stillFlag = true;
        stillPainted = false;
        log ("splash: no frame from GL in " + juce::String (noFrameSeconds, 1) + " s, the still in its place");
    }
    const bool stillOk = stillMustShow();

    // A switch parked behind the kept frame waits until there is a picture below it, then raises
    // the splash from alpha 0 over that picture.
    if (keptFrameShown && pendingModel >= 0 && (liveOk || stillOk))
    {
        const int m = pendingModel;
        dropKeptFrame();
        stage = Stage::rising;
        riseStart = t;
        opaqueSplashPainted = false;
        startBeat();
        log (juce::String ("switch: to ") + modelName (m) + ", the splash rising from the kept frame's live frame");
        repaint();
        return;
    }

    // The least time the cover stays: 0.3 s after a switch, 0.5 s for the opening splash, none for
    // a kept frame. A live frame 0.1 s after a switch's full splash thus still waits another 0.2
    // s.
    const double holdTime = coverStart >= 0.0 ? 0.3 : (keptFrameShown ? 0.0 : 0.5);
    if (t - start < holdTime || ! (liveOk || stillOk))
        return;

    // The stage has to change before the parked look is applied, since setLook() parks it again
    // while a kept frame is shown in the covered stage.
    stage = Stage::fading;
    fadeStart = t;
    startBeat();
    if (pendingLook >= 0)
    {
        const int l = pendingLook;
        pendingLook = -1;
        setLook (l, liveOk);
    }
    if (diagEnabled())
    {
        const auto head = coverStart >= 0.0
                              ? "switch: the fade out at " + juce::String (juce::roundToInt ((t - coverStart) * 1000.0))
                                    + " ms after full splash"
                              : "splash: the fade at " + juce::String (juce::roundToInt ((t - firstPaintTime) * 1000.0))
                                    + " ms after the first paint";
        diagLog (head + ", from " + (keptFrameShown ? "the kept frame" : "the splash") + " into "
                 + (liveOk ? "GL" : "the still") + ", cpu -1 ms");
    }
    repaint();
}

void TankView::advanceFading (double t)
{
    repaint();
    if (t - fadeStart < fadeLength())
        return;
    stage = Stage::live;
    stopBeat();
    // The kept frame is dropped only now because fadeLength() depends on it until the fade ends.
    dropKeptFrame();
    coverStart = -1.0;
    log ("splash: gone, cpu -1 ms");
}
} // namespace verdell::view
