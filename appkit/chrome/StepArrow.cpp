/*
 * Draws a small chevron button that never takes the keyboard focus, so stepping through presets
 * leaves the focus where it was.
 */
#include "appkit/chrome/StepArrow.h"

namespace brisquel::appkit::chrome
{
StepArrow::StepArrow (Direction direction, const ChromeTheme& chromeTheme)
    : juce::Button (direction == Direction::next ? "Next preset" : "Previous preset"),
      theme (chromeTheme), way (direction)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

void StepArrow::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto centre = getLocalBounds().toFloat().getCentre();
    // The sign mirrors the chevron: for next the tip lies 2.6 px right of the centre, for previous
    // 2.6 px left, with both ends on the opposite side.
    const auto d = way == Direction::next ? 2.6f : -2.6f;
    juce::Path chevron;
    chevron.startNewSubPath (centre.x - d, centre.y - 4.5f);
    chevron.lineTo (centre.x + d, centre.y);
    chevron.lineTo (centre.x - d, centre.y + 4.5f);
    g.setColour (down ? theme.accent : (highlighted ? theme.text : theme.textDim));
    g.strokePath (chevron, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace brisquel::appkit::chrome
