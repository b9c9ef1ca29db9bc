/*
 * Turns a list of row items into rectangles in three passes. The right and left items go first,
 * each pass moving its edge inwards; what remains between the two edges is the free space in which
 * the centre items are spread as one group. Results keep the index of their item.
 */
#include "appkit/chrome/RowLayout.h"

#include <algorithm>

namespace brisquel::appkit::chrome
{
namespace
{
juce::Rectangle<int> placed (const RowItem& item, int x, int y, int rowHeight)
{
    // Padding shrinks the rectangle inside the item's width, so neighbours do not move: 40 wide in
    // a 36 px row with padding 2 and 4 gives 36 by 28.
    const auto h = item.height > 0 ? item.height : rowHeight;
    return { x + item.padX, y + item.padY, std::max (item.width - 2 * item.padX, 0), std::max (h - 2 * item.padY, 0) };
}
} // namespace

std::vector<std::optional<juce::Rectangle<int>>> placeRow (const std::vector<RowItem>& items, juce::Rectangle<int> area,
                                                          int rowHeight, const RowSpacing& spacing)
{
    std::vector<std::optional<juce::Rectangle<int>>> result (items.size());
    const auto y = area.getY();

    int right = area.getRight();
    bool anyRight = false;
    // Walks backwards so that the last right item ends up outermost and the items read in list
    // order. The gap falls on an item's left side.
    for (auto i = items.size(); i-- > 0;)
    {
        const auto& item = items[i];
        if (item.side != RowItem::Side::right || ! item.shown)
            continue;
        right -= item.width;
        result[i] = placed (item, right, y, rowHeight);
        right -= item.gap;
        anyRight = true;
    }

    int left = area.getX();
    for (std::size_t i = 0; i < items.size(); ++i)
    {
        const auto& item = items[i];
        if (item.side != RowItem::Side::left || ! item.shown)
            continue;
        const auto x = left + item.gap;
        result[i] = placed (item, x, y, rowHeight);
        left = x + item.width;
    }

    int n = 0, total = 0;
    for (const auto& item : items)
        if (item.side == RowItem::Side::centre && item.shown)
        {
            ++n;
            total += item.width;
        }
    if (n == 0)
        return result;

    // At least 1, so that a single centre item does not divide by zero.
    const auto k = std::max (n - 1, 1);
    const auto free = right - left;
    auto spread = k * spacing.minCentreGap + total;
    // If the smallest gaps fit, the group grows towards the largest ones. With two items of 256 px
    // in total and 300 free, 270 fits and spread becomes 296; the margin then cuts it to 292,
    // which leaves a gap of 36.
    if (spread <= free)
        spread = std::min (k * spacing.maxCentreGap + total, free);
    const auto gap = n < 2 ? 0 : std::max ((std::min (spread, free - spacing.rightMargin) - total) / k, 0);
    const auto used = total + gap * k;
    auto start = std::max ({ spacing.preferredStart, left, left + (free - used) / 2 });
    // Applied last, so it wins over the left limit: when room runs out the group runs into the
    // left items, not the right ones.
    if (anyRight)
        start = std::min (start, right - spacing.rightMargin - used);

    for (std::size_t i = 0; i < items.size(); ++i)
    {
        const auto& item = items[i];
        if (item.side != RowItem::Side::centre || ! item.shown)
            continue;
        result[i] = placed (item, start, y, rowHeight);
        start += item.width + gap;
    }
    return result;
}
} // namespace brisquel::appkit::chrome
