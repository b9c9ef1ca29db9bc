/*
 * Draws a curved arrow from two paths, an arc that is stroked and a triangle that is filled, both
 * sized from the button's shorter side. The redo shape is computed first and undo is its mirror
 * image, so a change to the geometry affects both.
 */
#include "appkit/chrome/HistoryArrowButton.h"

#include <cmath>

namespace brisquel::appkit::chrome::detail
{
HistoryArrowButton::HistoryArrowButton (Direction direction, const ChromeTheme& chromeTheme)
    : theme (chromeTheme), turn (direction)
{
    setWantsKeyboardFocus (false);
}

void HistoryArrowButton::arrowPaths (Direction direction, juce::Rectangle<float> bounds, juce::Path& arc, juce::Path& head)
{
    const auto cx = bounds.getCentreX();
    const auto cy = bounds.getCentreY();
    const auto r = 0.26f * std::min (bounds.getWidth(), bounds.getHeight());
    constexpr float end = 1.0f; // the arc's end, clockwise from 12 o'clock
    const auto s = std::sin (end);
    const auto c = std::cos (end);

    arc.clear();
    arc.addCentredArc (cx, cy, r, r, 0.0f, -2.4f, end, true);

    // Angles run clockwise from 12 o'clock and y grows downwards, so a point on the circle is
    // (sin, -cos).
    const auto ex = cx + r * s;
    const auto ey = cy - r * c;
    head.clear();
    // The tip lies 0.85 r ahead along the arc's tangent (c, s); the base corners lie 0.55 r to
    // either side along the radius.
    head.addTriangle (ex + 0.85f * r * c, ey + 0.85f * r * s,
                      ex - 0.55f * r * s, ey + 0.55f * r * c,
                      ex + 0.55f * r * s, ey - 0.55f * r * c);

    if (direction == Direction::undo)
    {
        const auto mirror = juce::AffineTransform::scale (-1.0f, 1.0f, cx, cy);
        arc.applyTransform (mirror);
        head.applyTransform (mirror);
    }
}

void HistoryArrowButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto bounds = getLocalBounds().toFloat();
    const bool enabled = isEnabled();

    // A disabled button gets no hover or press background.
    if ((highlighted || down) && enabled)
    {
        g.setColour (theme.text.withAlpha (down ? 0.16f : 0.08f));
        g.fillRoundedRectangle (bounds.reduced (1.0f), 4.0f);
    }

    juce::Path arc, head;
    arrowPaths (turn, bounds, arc, head);
    g.setColour ((highlighted ? theme.text : theme.textDim).withAlpha (enabled ? 1.0f : 0.35f));
    g.strokePath (arc, juce::PathStrokeType (1.7f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.fillPath (head);
}
} // namespace brisquel::appkit::chrome::detail
