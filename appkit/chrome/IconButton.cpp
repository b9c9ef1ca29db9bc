/*
 * Draws glyphs that are defined in a fixed 24 by 24 box and fitted to the button at paint time.
 * `glyphPath` returns the untransformed shape; `paintButton` scales and centres it, then fills the
 * gear or strokes the brackets. A new kind therefore needs both a shape and the right choice
 * between filling and stroking.
 */
#include "appkit/chrome/IconButton.h"

#include <cmath>

namespace brisquel::appkit
{
namespace
{
constexpr float designBox = 24.0f;
// In the button's own pixels, not design units, because the path is scaled before it is stroked.
constexpr float strokeWidth = 2.0f;

// Needs at least one point, since the first is read without a check. The line is left open.
void addPolyline (juce::Path& path, std::initializer_list<juce::Point<float>> points)
{
    auto it = points.begin();
    path.startNewSubPath (*it);
    for (++it; it != points.end(); ++it)
        path.lineTo (*it);
}
} // namespace

IconButton::IconButton (Kind kind)
    : juce::Button ("icon"), glyph (kind)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void IconButton::setIconColour (juce::Colour newColour)
{
    if (newColour == colour)
        return;
    colour = newColour;
    repaint();
}

juce::Path IconButton::glyphPath (Kind kind)
{
    juce::Path path;
    switch (kind)
    {
        case Kind::setup:
        {
            // A 16-point star with a round hole: even-odd filling leaves the hole empty.
            constexpr int points = 16;
            for (int i = 0; i < points; ++i)
            {
                const auto angle = (float) i * juce::MathConstants<float>::twoPi / (float) points;
                // Alternating radii give eight tips and eight notches; the first tip is at (22.5,
                // 12).
                const auto radius = (i % 2 == 0) ? 10.5f : 8.0f;
                const juce::Point<float> p { 12.0f + radius * std::cos (angle), 12.0f + radius * std::sin (angle) };
                if (i == 0)
                    path.startNewSubPath (p);
                else
                    path.lineTo (p);
            }
            path.closeSubPath();
            path.addEllipse (8.3f, 8.3f, 7.4f, 7.4f);
            path.setUsingNonZeroWinding (false);
            break;
        }
        case Kind::enterFullScreen:
            addPolyline (path, { { 4.0f, 8.5f }, { 4.0f, 4.0f }, { 8.5f, 4.0f } });
            addPolyline (path, { { 4.0f, 15.5f }, { 4.0f, 20.0f }, { 8.5f, 20.0f } });
            addPolyline (path, { { 20.0f, 8.5f }, { 20.0f, 4.0f }, { 15.5f, 4.0f } });
            addPolyline (path, { { 20.0f, 15.5f }, { 20.0f, 20.0f }, { 15.5f, 20.0f } });
            break;
        case Kind::leaveFullScreen:
            addPolyline (path, { { 8.5f, 4.0f }, { 8.5f, 8.5f }, { 4.0f, 8.5f } });
            addPolyline (path, { { 8.5f, 20.0f }, { 8.5f, 15.5f }, { 4.0f, 15.5f } });
            addPolyline (path, { { 15.5f, 4.0f }, { 15.5f, 8.5f }, { 20.0f, 8.5f } });
            addPolyline (path, { { 15.5f, 20.0f }, { 15.5f, 15.5f }, { 20.0f, 15.5f } });
            break;
    }
    return path;
}

void IconButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto bounds = getLocalBounds().toFloat();

    if (highlighted || down)
    {
        // Hovering takes precedence over pressing, so the fainter fill appears only when the
        // button is down without being highlighted.
        g.setColour (juce::Colour (highlighted ? 0x1effffffu : 0x14ffffffu));
        g.fillRoundedRectangle (bounds.reduced (1.0f), 4.0f); // reduced() stops sizes at 0
    }

    // Leaves a fifth of the shorter side free on each edge: a 40 by 40 button has an 8 pixel
    // margin and a 24 pixel glyph, which is scale 1.
    const auto glyphArea = bounds.reduced (0.2f * std::min (bounds.getWidth(), bounds.getHeight()));
    const auto toArea = juce::RectanglePlacement (juce::RectanglePlacement::centred)
                            .getTransformToFit ({ 0.0f, 0.0f, designBox, designBox }, glyphArea);

    const auto alpha = ! isEnabled() ? 0.35f : (highlighted ? 1.0f : 0.82f);
    // Multiplies rather than replaces the alpha, so a translucent icon colour keeps its own
    // transparency.
    g.setColour (colour.withMultipliedAlpha (alpha));

    auto path = glyphPath (glyph);
    path.applyTransform (toArea);
    if (glyph == Kind::setup)
        g.fillPath (path);
    else
        g.strokePath (path, juce::PathStrokeType (strokeWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace brisquel::appkit
