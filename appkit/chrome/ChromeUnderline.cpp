/*
 * Strokes a hairline whose course is worked out afresh from the followed blister's bounds at each
 * paint, so nothing needs updating when the blister moves beyond a repaint. It listens to the
 * blister without owning it and drops the pointer when the blister is deleted.
 */
#include "appkit/chrome/ChromeUnderline.h"

#include <algorithm>

namespace brisquel::appkit::chrome
{
ChromeUnderline::ChromeUnderline (const BlisterShape& blisterShape, const ChromeTheme& chromeTheme)
    : shape (blisterShape), theme (chromeTheme)
{
    setInterceptsMouseClicks (false, false);
}

ChromeUnderline::~ChromeUnderline()
{
    follow (nullptr);
}

void ChromeUnderline::follow (BrandBlister* blister)
{
    if (target != nullptr)
        target->removeComponentListener (this);
    target = blister;
    if (target != nullptr)
        target->addComponentListener (this);
    repaint();
}

juce::Path ChromeUnderline::linePath() const
{
    juce::Path path;
    if (target == nullptr)
        return path;

    // getBounds is relative to the blister's parent, so the conversion starts from the parent, not
    // from the blister.
    const auto bounds = getLocalArea (target->getParentComponent(), target->getBounds()).toFloat();
    const auto x = bounds.getX();
    const auto bottom = bounds.getBottom() - 1.0f;
    if (shape.curvedLeft || x > 0.0f)
    {
        path.startNewSubPath (std::min (x, 0.0f), shape.lineY);
        if (x > 0.0f)
            path.lineTo (x, shape.lineY);
    }
    else
    {
        // A straight left side at or beyond the header's edge starts at the bottom, which avoids a
        // vertical stroke down that edge.
        path.startNewSubPath (x, bottom);
    }
    BrandBlister::appendContour (path, x, bounds.getWidth(), shape.lineY, bottom, shape.curvedLeft);
    path.lineTo ((float) getWidth(), shape.lineY);
    return path;
}

void ChromeUnderline::paint (juce::Graphics& g)
{
    if (target == nullptr)
        return;
    g.setColour (theme.hairline);
    g.strokePath (linePath(), juce::PathStrokeType (1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
}

void ChromeUnderline::componentMovedOrResized (juce::Component&, bool, bool)
{
    repaint();
}

void ChromeUnderline::componentBeingDeleted (juce::Component& component)
{
    if (&component == target)
        target = nullptr;
}
} // namespace brisquel::appkit::chrome
