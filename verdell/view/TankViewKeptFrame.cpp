// The kept frame: the last live picture handed from one editor to the next, so that a
// reopened editor shows the tank at once instead of the splash.

#include "verdell/view/TankView.h"

#include "appkit/support/ThreadRules.h"
#include "verdell/Diagnostics.h"

namespace verdell::view
{
// Carries one picture through the life of a view. A frame can be adopted before the first paint;
// later requestKeptFrame records what the live picture shows and arms a capture, storeReadBack
// pairs the pixels with that record, and takeKeptFrame makes a new frame from the pair. The lock
// guards the record, pixels and result between the threads. An adopted frame that was not yet
// replaced on screen can be given back with returnKeptFrame.
void TankView::adoptKeptFrame (KeptFrame frame)
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    if (stage != Stage::unpainted || ! frame.isValid())
        return;
    keptCaptureTime = frame.captureTime;
    viewClock = frame.captureTime;
    lastSkyTime = frame.captureTime;
    adopted = std::move (frame);
}

void TankView::requestKeptFrame()
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    // Only a settled picture qualifies: no blend, rise or pending change, the current model and
    // look drawn at rest since the last switch, and the size still the opening one.
    const bool ok = ! skipSplashes && isLiveReady() && ! stillFlag && ! cameraBlending && ! cameraHeld
                    && stage != Stage::rising && pendingModel < 0 && pendingLook < 0 && gl.lastDrawnModel() == model
                    && gl.lastDrawnLook() == look && gl.lastDrawnAtRest() && gl.framesDrawn() > framesAtSwitch
                    && openingWidth > 0 && getWidth() == openingWidth && getHeight() == openingHeight;
    if (! ok)
    {
        captureArmed.store (false);
        return;
    }
    {
        // The record is written before the flag goes up, so whoever sees the flag finds the
        // matching record.
        const std::scoped_lock hold (lock);
        captureRequest = KeptFrame { {}, model, look, getWidth(), getHeight(), 0.0f, viewClock };
    }
    captureArmed.store (true);
}

void TankView::storeReadBack (ReadBack pixels)
{
    const std::scoped_lock hold (lock);
    readBackPixels = std::move (pixels);
    captureResult = captureRequest;
}

KeptFrame TankView::takeKeptFrame()
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    captureArmed.store (false);
    ReadBack pixels;
    KeptFrame result;
    {
        // Both are emptied here, so a second call cannot hand out the same pixels. The conversion
        // runs after the lock is released and does not hold up storeReadBack.
        const std::scoped_lock hold (lock);
        pixels = std::move (readBackPixels);
        readBackPixels = {};
        std::swap (result, captureResult);
    }
    const auto started = juce::Time::getMillisecondCounterHiRes();
    auto frame = keptFrameFromReadBack (result, pixels, effectiveModel(), effectiveLook());
    if (frame.isValid() && diagEnabled())
        diagLog ("kept frame: " + juce::String (pixels.width) + "x" + juce::String (pixels.height) + ", read " + juce::String (glSide.readBackMs(), 1) + " ms on the GL thread, made "
                 + juce::String (juce::Time::getMillisecondCounterHiRes() - started, 1) + " ms here");
    return frame;
}

KeptFrame TankView::returnKeptFrame()
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    const bool untouched = stage == Stage::unpainted || (stage == Stage::covered && keptFrameShown);
    if (! adopted.isValid() || ! untouched || adopted.model != effectiveModel() || adopted.look != effectiveLook())
        return {};
    KeptFrame out = std::move (adopted);
    adopted = {};
    keptFrameShown = false;
    return out;
}
} // namespace verdell::view
