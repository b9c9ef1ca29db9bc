// What the tank view paints itself: the splash overlay, the kept frame, the still and the
// "Live tank off" banner. The live picture is the GL host's.

#include "verdell/view/TankView.h"

#include "verdell/Diagnostics.h"
#include "verdell/ui/Palette.h"
#include "verdell/view/LiveOffBanner.h"
#include "verdell/view/SplashPicture.h"
#include "verdell/view/StillPictures.h"

#include <atomic>

namespace verdell::view
{
namespace
{
// Paints in layers, chosen by the splash opacity. At 1 or more the cover is drawn alone; below
// that the still comes first, unless the live picture is drawing, and the cover goes over it while
// any opacity is left. The cover is the adopted kept frame when that is shown, otherwise a cached
// splash. Flags set on the way record what was painted, and mouseActive reads one of them.
std::atomic<int> paintsLogged { 0 };
} // namespace

float TankView::physicalScale() const
{
    if (displayScale)
        return displayScale();
    if (getPeer() == nullptr)
        return 1.0f;
    return juce::Component::getApproximateScaleFactorForComponent (this);
}

void TankView::loadStill()
{
    still = stillFor (model, look);
}

void TankView::paint (juce::Graphics& g)
{
    if (stage == Stage::unpainted)
        firstPaint();

    const double a = splashAlpha();
    if (a >= 1.0)
    {
        // Holds only for an opaque paint made while rising; an opaque paint in another stage
        // clears it again.
        opaqueSplashPainted = stage == Stage::rising;
        fadePaint (g, a);
        return;
    }

    const bool glDraws = isGlLive() && gl.ready() && ! stillFlag;
    hoveredPainted = hovered;
    if (diagEnabled())
    {
        const int n = ++paintsLogged;
        // Logs paints 1 to 5, then 100, 200 and so on, counted across all views.
        if (n <= 5 || n % 100 == 0)
            diagLog ("tank paint #" + juce::String (n) + (isGlLive() && gl.ready() ? " (nothing: GL)" : " (the still)")
                     + ", clip " + g.getClipBounds().toString() + ", still image " + juce::String (still.isValid() ? 1 : 0)
                     + ", note '" + liveOffReason + "'");
    }

    if (! glDraws)
        paintPicture (g, a);
    if (a > 0.0)
        fadePaint (g, a);
}

void TankView::paintPicture (juce::Graphics& g, double alpha)
{
    if (still.isValid())
        g.drawImageWithin (still, 0, 0, getWidth(), getHeight(),
                           juce::RectanglePlacement::centred | juce::RectanglePlacement::fillDestination);
    else
        g.fillAll (ui::palette::editorBackground);
    // Set only once no cover is left, because mouseActive takes it as the sign that the still can
    // be used.
    if (stillFlag && alpha <= 0.0)
        stillPainted = true;
    paintHoverOutline (g);
    if (liveOffReason.isNotEmpty())
        paintLiveOffBanner (g, liveOffReason, getWidth(), getHeight());
}

void TankView::fadePaint (juce::Graphics& g, double alpha)
{
    if (diagEnabled() && (stage == Stage::rising || stage == Stage::fading))
        diagLog ("fade paint, alpha " + juce::String (alpha, 3));

    const juce::Graphics::ScopedSaveState saved (g);
    g.setOpacity (static_cast<float> (alpha));
    const auto area = getLocalBounds().toFloat();
    if (keptFrameShown && adopted.image.isValid())
    {
        g.drawImage (adopted.image, area, juce::RectanglePlacement::stretchToFit);
        return;
    }
    const float scale = physicalScale();
    // The cache is sized in physical pixels: a width of 800 at scale 1.5 needs 1200. It is rebuilt
    // only when that size changes, and an empty view still gets 1 pixel.
    const int pw = std::max (1, juce::roundToInt (static_cast<float> (getWidth()) * scale));
    const int ph = std::max (1, juce::roundToInt (static_cast<float> (getHeight()) * scale));
    if (! splashCache.isValid() || splashCache.getWidth() != pw || splashCache.getHeight() != ph)
    {
        splashCache = makeSplashImage (getWidth(), getHeight(), scale);
        ++splashBuilds;
    }
    g.drawImage (splashCache, area, juce::RectanglePlacement::stretchToFit);
}

void TankView::resized()
{
    // An armed capture was recorded with the old size, so it is dropped.
    captureArmed.store (false);
    if (room->attached())
        publishFrame();
}
} // namespace verdell::view
