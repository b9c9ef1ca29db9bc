#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <vector>

namespace brisquel::appkit::chrome
{
/** One item of a header row. */
struct RowItem
{
    /** Which part of the row the item goes to. */
    enum class Side
    {
        left,
        centre,
        right
    };

    Side side = Side::left;
    int width = 0;
    int gap = 0;              ///< space before a left item, after a right item
    bool shown = true;        ///< false: the item takes no space and is not placed
    int height = 0;           ///< 0: the row's height
    int padX = 0;             ///< inset on the left and right
    int padY = 0;             ///< inset at the top and bottom
};

/** How the centred group spreads and where it prefers to start. */
struct RowSpacing
{
    int minCentreGap = 14;
    int maxCentreGap = 40;
    int rightMargin = 8;     ///< the centred group keeps this far from the first right item
    int preferredStart = 0;  ///< where the centred group starts when there is room
};

/** Places `items` in `area` with rows `rowHeight` high: right items from the right edge
    inwards, left items from the left edge, and the centre items as one group spread between
    them, centred in the free space but not left of the preferred start. One rectangle per
    item, in order; none for an item not shown. Negative sizes become 0. */
[[nodiscard]] std::vector<std::optional<juce::Rectangle<int>>> placeRow (const std::vector<RowItem>& items,
                                                                        juce::Rectangle<int> area, int rowHeight,
                                                                        const RowSpacing& spacing);
} // namespace brisquel::appkit::chrome
