/*
 * Lays out, draws and hit-tests two rows of choices. Painting and picking both take their boxes
 * from `itemBounds`, so what is drawn and what responds stay aligned. A click only calls `onModel`
 * or `onLook`; the selection moves when the owner calls `setState`, which calls neither back and
 * so cannot loop.
 */
#include "verdell/ui/LookPicker.h"

#include "verdell/ui/StripDrawing.h"

#include <algorithm>
#include <array>

namespace verdell::ui
{
namespace
{
// Must match the number of names in each row below, as the loops use these lengths to index
// `rowNames`.
constexpr std::array<int, 2> rowLength { 2, 3 };
const std::array<juce::StringArray, 2> rowNames { juce::StringArray { "MK-I", "MK-II" }, juce::StringArray { "A", "B", "C" } };
constexpr float gap = 4.0f;
constexpr float rowGap = 6.0f;
constexpr float maxItemHeight = 28.0f;
constexpr float disabledAlpha = 0.4f;
} // namespace

LookPicker::LookPicker()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void LookPicker::setState (int newModel, int newLook, int enabledMask)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (newModel == model && newLook == look && enabledMask == enabledModels)
        return;
    model = newModel;
    look = newLook;
    enabledModels = enabledMask;
    repaint();
}

bool LookPicker::isModelEnabled (int index) const noexcept
{
    // Any non-zero byte enables its model: mask 0x0100 disables model 0 and enables model 1. The
    // range check comes first, so a bad index never reaches the shift.
    return index >= 0 && index < rowLength[0] && ((enabledModels >> (8 * index)) & 0xff) != 0;
}

juce::Rectangle<float> LookPicker::itemBounds (int row, int item) const noexcept
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto t = strip::titleHeight (h);
    const auto k = (float) rowLength[row == 0 ? 0 : 1];
    // At a width of 122, row 0 has two items 59 wide at x 0 and 63, and row 1 three items 38 wide
    // at 0, 42 and 84.
    const auto iw = (w - (k - 1.0f) * gap) / k;
    const auto ih = std::min ((h - t - rowGap) * 0.5f - 2.0f, maxItemHeight);
    // Row 0 ends 3 pixels above the middle of the space under the title and row 1 starts 3 below
    // it, which makes up `rowGap`.
    return { (float) item * (iw + gap), t + (h - t) * 0.5f - ih - 3.0f + (float) row * (ih + rowGap), iw, ih };
}

LookPicker::Item LookPicker::itemAt (juce::Point<float> position) const noexcept
{
    for (int row = 0; row < 2; ++row)
        for (int item = 0; item < rowLength[(size_t) row]; ++item)
        {
            const auto box = itemBounds (row, item);
            // Growing by 2 sideways and 3 vertically is half of each gap, so neighbouring hit
            // areas meet without overlapping.
            const juce::Rectangle<float> hit (box.getX() - 2.0f, box.getY() - 3.0f, box.getWidth() + 4.0f, box.getHeight() + 6.0f);
            if (hit.contains (position))
                return { row, item };
        }
    return {};
}

void LookPicker::paint (juce::Graphics& g)
{
    strip::drawTitle (g, "Tank", getLocalBounds().toFloat(), hovered.item >= 0);
    for (int row = 0; row < 2; ++row)
        for (int item = 0; item < rowLength[(size_t) row]; ++item)
        {
            // Looks have no mask and are always enabled. A disabled model can still be drawn
            // selected, only faded.
            const auto enabled = row == 1 || isModelEnabled (item);
            const auto isHovered = enabled && hovered == Item { row, item };
            const auto selected = item == (row == 0 ? model : look);
            strip::drawChoiceFace (g, itemBounds (row, item), rowNames[(size_t) row][item], selected, isHovered,
                                   enabled ? 1.0f : disabledAlpha);
        }
}

void LookPicker::mouseMove (const juce::MouseEvent& e)
{
    const auto item = itemAt (e.position);
    if (item == hovered)
        return;
    hovered = item;
    repaint();
}

void LookPicker::mouseExit (const juce::MouseEvent&)
{
    hovered = {};
    repaint();
}

void LookPicker::mouseUp (const juce::MouseEvent& e)
{
    // The item is taken from the release position, and a press that turned into a drag picks
    // nothing.
    const auto picked = itemAt (e.position);
    if (picked.row < 0 || e.mouseWasDraggedSinceMouseDown())
        return;
    if (picked.row == 0)
    {
        if (isModelEnabled (picked.item) && onModel)
            onModel (picked.item);
    }
    else if (onLook)
    {
        onLook (picked.item);
    }
}
} // namespace verdell::ui
