/*
 * Maps a row of equal boxes onto the evenly spaced steps of one normalised parameter. The mouse
 * handlers work out a step index, select turns it into a value for the binding, and refresh
 * repaints if the step differs from the last one noted. A press opens a gesture that the release
 * closes, so a click or a whole drag counts as one change. Painting and hit testing share
 * segmentBounds, which keeps the boxes and their hit areas together.
 */
#include "verdell/ui/Segments.h"

#include "verdell/ui/StripDrawing.h"

#include <algorithm>

namespace verdell::ui
{
namespace
{
constexpr float gap = 4.0f;
constexpr float maxSegmentHeight = 28.0f;
constexpr float dragThreshold = 4.0f;
constexpr float dragPixelsPerStep = 30.0f;
} // namespace

Segments::Segments (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId, const juce::String& title,
                    const juce::StringArray& segmentNames, const juce::String& text)
    : binding (tree, parameterId), label (title), names (segmentNames), valueText (text)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

int Segments::currentIndex() const
{
    const auto n = names.size() - 1;
    // Inverse of select: with three names n is 2, so a value of 0.5 gives step 1. With no names n
    // is −1, and the max keeps the range valid at 0..0.
    return juce::jlimit (0, std::max (n, 0), juce::roundToInt ((float) n * binding.value()));
}

void Segments::select (int index)
{
    const auto n = names.size() - 1;
    // Fewer than two segments leave nothing to choose and would make the division run by zero.
    if (n > 0)
        binding.setValue ((float) index / (float) n);
}

void Segments::refresh()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (! binding.isBound())
        return;
    const auto index = currentIndex();
    if (index == shownIndex)
        return;
    shownIndex = index;
    repaint();
}

juce::Rectangle<float> Segments::segmentBounds (int index) const noexcept
{
    const auto c = (float) names.size();
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto b = strip::bandHeight (h);
    // Three segments in a width of 128 share 128 − 8 = 120, so each is 40 wide and they start at
    // 0, 44 and 88.
    const auto sw = (w - (c - 1.0f) * gap) / c;
    const auto sh = std::min (b, maxSegmentHeight);
    return { (float) index * (sw + gap), strip::titleHeight (h) + b * 0.5f - sh * 0.5f, sw, sh };
}

int Segments::segmentAt (juce::Point<float> position) const noexcept
{
    for (int i = 0; i < names.size(); ++i)
    {
        const auto box = segmentBounds (i);
        // Two pixels on each side is half the gap, so neighbouring hit areas meet without
        // overlapping.
        const juce::Rectangle<float> hit (box.getX() - 2.0f, box.getY() - 8.0f, box.getWidth() + 4.0f, box.getHeight() + 16.0f);
        if (hit.contains (position))
            return i;
    }
    return -1;
}

void Segments::paint (juce::Graphics& g)
{
    if (! binding.isBound())
        return;
    const auto bounds = getLocalBounds().toFloat();
    const auto selected = currentIndex();
    const auto anyHovered = hoveredIndex >= 0;

    strip::drawTitle (g, label, bounds, anyHovered);
    for (int i = 0; i < names.size(); ++i)
        strip::drawChoiceFace (g, segmentBounds (i), names[i], i == selected, i == hoveredIndex);
    strip::drawValue (g, valueText, bounds, anyHovered);
}

void Segments::mouseDown (const juce::MouseEvent&)
{
    if (! binding.isBound())
        return;
    dragStartIndex = currentIndex();
    dragging = false;
    binding.beginGesture();
}

void Segments::mouseDrag (const juce::MouseEvent& e)
{
    if (! binding.isBound())
        return;
    // Once set, the flag holds until the next press, so returning to the start point does not turn
    // the drag back into a click.
    if (! dragging && strip::movedAtLeast (e, dragThreshold))
        dragging = true;
    if (! dragging)
        return;
    const auto dy = e.position.y - e.mouseDownPosition.y;
    // Counted from the step at the press, not the last event, so rounding cannot build up. Moving
    // 60 pixels up gives dy = −60 and two steps higher.
    select (juce::jlimit (0, std::max (names.size() - 1, 0), dragStartIndex - juce::roundToInt (dy / dragPixelsPerStep)));
    refresh();
}

void Segments::mouseUp (const juce::MouseEvent& e)
{
    if (! binding.isBound())
        return;
    // A drag has already chosen; the release only picks a segment after a plain click.
    if (! dragging)
        if (const auto index = segmentAt (e.position); index >= 0)
            select (index);
    // Closed after the selection, so a click's change still falls inside the gesture.
    binding.endGesture();
    refresh();
}

void Segments::mouseMove (const juce::MouseEvent& e)
{
    const auto index = segmentAt (e.position);
    if (index == hoveredIndex)
        return;
    hoveredIndex = index;
    repaint();
}

void Segments::mouseExit (const juce::MouseEvent&)
{
    hoveredIndex = -1;
    repaint();
}

void Segments::mouseDoubleClick (const juce::MouseEvent&)
{
    auto* param = binding.parameter();
    if (param == nullptr)
        return;
    binding.beginGesture();
    binding.setValue (param->getDefaultValue());
    binding.endGesture();
    refresh();
}

void Segments::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (! binding.isBound())
        return;
    // Only the direction counts: one event moves one step, however large its delta.
    auto d = wheel.deltaY > 0.0f ? 1 : (wheel.deltaY < 0.0f ? -1 : 0);
    if (wheel.isReversed)
        d = -d;
    const auto n = names.size() - 1;
    if (d == 0 || n <= 0)
        return;
    binding.wheelStep ((float) juce::jlimit (0, n, currentIndex() + d) / (float) n);
    refresh();
}
} // namespace verdell::ui
