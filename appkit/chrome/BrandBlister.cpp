/*
 * Fills the header band and its bulge as one shape and stretches a borrowed mark over the whole
 * component. setContent gives the mark its left inset and bounds and listens to it, so a mark
 * destroyed first clears the pointer here. The static appendContour holds the geometry of the
 * lower edge, so other code can trace the same curve.
 */
#include "appkit/chrome/BrandBlister.h"

namespace brisquel::appkit::chrome
{
namespace
{
constexpr int curvePoints = 30;
// Inset plus span (12 + 30) must equal curveReach, 42: appendContour places the right curve by
// curveReach and setContent the mark's inset.
constexpr float curveInset = 12.0f; // a curve starts this far in from the blister's side
constexpr float curveSpan = 30.0f;  // and descends (or rises) over this width
constexpr float contentMargin = 5.0f;

float smoothstep (float u)
{
    return u * u * (3.0f - 2.0f * u);
}
} // namespace

BrandBlister::BrandBlister (const BlisterShape& blisterShape, const ChromeTheme& chromeTheme)
    : shape (blisterShape), theme (chromeTheme)
{
    setInterceptsMouseClicks (false, true);
}

BrandBlister::~BrandBlister()
{
    if (mark != nullptr)
        mark->removeComponentListener (this);
}

void BrandBlister::setContent (BlisterMark* content)
{
    if (mark != nullptr)
    {
        mark->removeComponentListener (this);
        removeChildComponent (mark);
        mark->leftInset.reset();
    }
    mark = content;
    if (mark == nullptr)
        return;
    // 42 + 5 = 47 beside a curved left side, 5 beside a straight one.
    mark->leftInset = (shape.curvedLeft ? (float) curveReach : 0.0f) + contentMargin;
    addAndMakeVisible (mark);
    mark->addComponentListener (this);
    mark->setBounds (getLocalBounds());
}

void BrandBlister::appendContour (juce::Path& path, float x0, float width, float top, float bottom, bool curvedLeft)
{
    if (curvedLeft)
    {
        path.lineTo (x0 + curveInset, top);
        for (int i = 1; i <= curvePoints; ++i)
        {
            const auto u = (float) i / (float) curvePoints;
            path.lineTo (x0 + curveInset + curveSpan * u, top + (bottom - top) * smoothstep (u));
        }
    }
    else
    {
        path.lineTo (x0, bottom);
    }

    // For x0 = 0, width = 200 and a curved left side, the bottom runs from 42 to 158 and the right
    // curve ends at 188, leaving 12 px of flat line.
    const auto rightStart = x0 + width - (float) curveReach;
    path.lineTo (rightStart, bottom);
    for (int i = 1; i <= curvePoints; ++i)
    {
        const auto u = (float) i / (float) curvePoints;
        path.lineTo (rightStart + curveSpan * u, top + (bottom - top) * smoothstep (1.0f - u));
    }
    path.lineTo (x0 + width, top);
}

void BrandBlister::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    juce::Path outline;
    // appendContour adds lines but opens no subpath, so the path has to start at the contour's
    // left end.
    outline.startNewSubPath (0.0f, shape.lineY);
    appendContour (outline, 0.0f, w, shape.lineY, shape.height - 1.0f, shape.curvedLeft);
    outline.lineTo (w, 0.0f);
    outline.lineTo (0.0f, 0.0f);
    outline.closeSubPath();
    g.setColour (theme.background);
    g.fillPath (outline);
}

void BrandBlister::resized()
{
    if (mark != nullptr)
        mark->setBounds (getLocalBounds());
}

void BrandBlister::componentBeingDeleted (juce::Component& component)
{
    if (&component == mark)
        mark = nullptr;
}
} // namespace brisquel::appkit::chrome
