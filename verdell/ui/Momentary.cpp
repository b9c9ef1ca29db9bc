/*
 * Draws the pad and turns a press into either a click or a downward pull. `mouseDown` resets the
 * pull and reports the press, `mouseDrag` turns movement past a threshold into a 0..1 pull, and
 * `mouseUp` reports the final strength. The lit ring is separate from the pull: it changes only
 * when the owner calls `setLevel`.
 */
#include "verdell/ui/Momentary.h"

#include "verdell/ui/Palette.h"
#include "verdell/ui/StripDrawing.h"

#include <cmath>

namespace verdell::ui
{
namespace
{
constexpr int ringSegments = 5;
// Five steps of 72° close the circle.
constexpr float ringStep = 1.2566371f;  // 72°
constexpr float ringGap = 0.06f;        // radians left open at each end of a segment
constexpr float bodyInset = 0.12f;
constexpr float dragThreshold = 4.0f;
constexpr float dragPixelsPerRange = 170.0f;
constexpr float fineFactor = 0.1f;

juce::Point<float> onCircle (float cx, float cy, float radius, float angle) noexcept
{
    return { cx + radius * std::sin (angle), cy - radius * std::cos (angle) };
}
} // namespace

Momentary::Momentary (const juce::String& title, const juce::String& text)
    : label (title), valueText (text)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void Momentary::setLevel (float newLevel)
{
    JUCE_ASSERT_MESSAGE_THREAD
    // The small bias keeps a level that is a multiple of 0.2 in float from losing a segment.
    const auto lit = std::isfinite (newLevel)
                         ? juce::jlimit (0, ringSegments, (int) std::floor (newLevel * (float) ringSegments + 0.001f))
                         : 0;
    if (lit == level)
        return;
    level = lit;
    repaint();
}

void Momentary::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto pad = strip::padFor (bounds);
    const auto d = pad.d;
    const auto lit = pressed || hovered;

    if (pressed)
        strip::drawPadGlow (g, pad, palette::orange, 0.5f);

    const auto body = pad.circle (bodyInset * d);
    g.setColour (pressed ? palette::orange : palette::control);
    g.fillEllipse (body);
    g.setColour (pressed ? palette::orange.brighter (0.3f) : (hovered ? palette::accentLight.withAlpha (0.6f) : palette::topLine));
    g.drawEllipse (body, 1.5f);

    g.setColour (lit ? palette::textBright : palette::textDim);
    const auto dot = 0.12f * d;
    g.fillEllipse (pad.cx - dot * 0.5f, pad.cy - dot * 0.5f, dot, dot);
    juce::Path star;
    // Eight spokes 45° apart, starting outside the dot, whose radius is 0.06 d.
    for (int spoke = 0; spoke < 8; ++spoke)
    {
        const auto angle = (float) spoke * juce::MathConstants<float>::pi * 0.25f;
        star.startNewSubPath (onCircle (pad.cx, pad.cy, 0.132f * d, angle));
        star.lineTo (onCircle (pad.cx, pad.cy, 0.22f * d, angle));
    }
    g.strokePath (star, juce::PathStrokeType (1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    const auto ringRadius = 0.455f * d;
    for (int j = 0; j < ringSegments; ++j)
    {
        juce::Path arc;
        // Segment 0 starts at the top and the rest follow clockwise. Neighbours are 0.12 radians
        // apart, and the butt ends keep the stroke from growing into that space.
        arc.addCentredArc (pad.cx, pad.cy, ringRadius, ringRadius, 0.0f, (float) j * ringStep + ringGap,
                           (float) (j + 1) * ringStep - ringGap, true);
        const auto on = j < level;
        g.setColour (on ? palette::orange : palette::topLine);
        g.strokePath (arc, juce::PathStrokeType (on ? 2.6f : 1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
    }

    strip::drawTitle (g, label, bounds, lit);
    strip::drawValue (g, valueText, bounds, lit);
}

void Momentary::mouseDown (const juce::MouseEvent&)
{
    pressed = true;
    dragging = false;
    pull = 0.0f;
    repaint();
    if (onPress)
        onPress();
}

void Momentary::mouseDrag (const juce::MouseEvent& e)
{
    if (! pressed)
        return;
    if (! dragging)
    {
        // Less than 4 pixels of movement still counts as a click. Once `dragging` is set it stays
        // set until release, even if the pointer returns to its start.
        if (! strip::movedAtLeast (e, dragThreshold))
            return;
        dragging = true;
        anchorValue = 0.0f;
        // Distance counts from the press position, so the threshold pixels are part of the pull:
        // it starts near 4 / 170, about 0.02, rather than at 0.
        anchorY = 0.0f;
        fine = e.mods.isShiftDown();
        e.source.enableUnboundedMouseMovement (true);
    }
    const auto dy = e.position.y - e.mouseDownPosition.y;
    if (e.mods.isShiftDown() != fine)
    {
        // Restarts the measurement from the current pull when Shift changes, so the new scale does
        // not make it jump.
        anchorValue = pull;
        anchorY = dy;
        fine = e.mods.isShiftDown();
    }
    // Pulling down raises the value: 85 pixels give 0.5, and 17 more with Shift give 0.51. Upward
    // movement stops at 0. Past 1 the distance still counts, so the pointer must come back that
    // far before the pull drops.
    const auto newPull = juce::jlimit (0.0f, 1.0f, (dy - anchorY) / dragPixelsPerRange * (fine ? fineFactor : 1.0f) + anchorValue);
    if (newPull == pull)
        return;
    pull = newPull;
    if (onDrag)
        onDrag (pull);
}

void Momentary::mouseUp (const juce::MouseEvent& e)
{
    if (! pressed)
        return;
    pressed = false;
    repaint();
    const auto wasDragged = dragging;
    if (dragging)
        e.source.enableUnboundedMouseMovement (false);
    dragging = false;
    // Saved before the state is cleared, so the `onRelease` handler already sees the pad idle. A
    // pull brought back to 0 reports 0 and is not a click.
    const auto value = wasDragged ? pull : 1.0f;
    pull = 0.0f;
    if (onRelease)
        onRelease (value, ! wasDragged);
}

void Momentary::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void Momentary::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}
} // namespace verdell::ui
