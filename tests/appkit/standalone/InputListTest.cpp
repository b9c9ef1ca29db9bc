/*
 * Builds the input list without a window and checks its grid sizes, its mapping from points to
 * inputs and the pixels it draws. The list gets its selection, labels and levels through callbacks
 * that take an input index counted from 0. Sizes and offsets are written out as numbers here, so a
 * change to the layout has to be repeated in these tests.
 */
#include "appkit/standalone/InputList.h"

#include "tests/support/Screenshot.h"

#include <gtest/gtest.h>

namespace
{
using brisquel::appkit::InputList;
using brisquel::appkit::InputListStyle;

// The click callback keeps the raw pointer, so the vector has to outlive the list. With the
// default null, clicks are dropped.
InputList::Callbacks pairOnTwoAndFive (std::vector<int>* clicks = nullptr)
{
    InputList::Callbacks callbacks;
    callbacks.isSelected = [] (int i) { return i == 1 || i == 4; };
    callbacks.label = [] (int i) { return i == 1 ? juce::String ("L") : i == 4 ? juce::String ("R") : juce::String(); };
    // Levels from silence (input 1) up to −5 dB (input 11), and a hot input 12 at −0.9 dB.
    callbacks.level = [] (int i) {
        if (i == 11)
            return 0.9f;
        // Decibels become a linear gain: index 4 is -40 dB, or 0.01. Index 0 is set to zero apart,
        // since the formula would give it -60 dB, which is quiet but not silent.
        return i == 0 ? 0.0f : std::pow (10.0f, (-60.0f + 5.0f * (float) i) / 20.0f);
    };
    callbacks.onClick = [clicks] (int i, juce::ModifierKeys) {
        if (clicks != nullptr)
            clicks->push_back (i);
    };
    return callbacks;
}

// Columns are the channel count divided by eight, rounded up, and the channels are then spread
// evenly over them: 12 channels make 2 columns of 6 rows, not 8 and 4. Counts are held between 1
// and 64, so 0 and 70 still give a valid grid.
TEST (InputList, GridFillsColumnsOfEightAndSizesToIt)
{
    struct Case
    {
        int channels, columns, rows;
    };
    for (const auto& c : { Case { 1, 1, 1 }, Case { 8, 1, 8 }, Case { 9, 2, 5 }, Case { 12, 2, 6 }, Case { 64, 8, 8 },
                           Case { 70, 8, 8 }, Case { 0, 1, 1 } })
    {
        SCOPED_TRACE (c.channels);
        InputList list ("Desk", c.channels, {}, {});
        EXPECT_EQ (list.columns(), c.columns);
        EXPECT_EQ (list.rows(), c.rows);
        EXPECT_EQ (list.getHeight(), c.rows * 28 + 48);
        // Only a lower bound, because the title can make the list wider than its grid.
        EXPECT_GE (list.getWidth(), c.columns * 156 + 20);
    }

    // A long title widens the list; the grid stays centred, column by column.
    InputList wide (juce::String::repeatedString ("Interface ", 8), 9, {}, {});
    EXPECT_GT (wide.getWidth(), 2 * 156 + 20);
    EXPECT_EQ (wide.cellBounds (0).getX(), (wide.getWidth() - 2 * 156) / 2);
    // Nine channels make five rows, so index 4 ends the first column and index 5 starts the
    // second, back at the top.
    EXPECT_EQ (wide.cellBounds (4).getY(), 38 + 4 * 28);
    EXPECT_EQ (wide.cellBounds (5).getX(), wide.cellBounds (0).getX() + 156);
    EXPECT_EQ (wide.cellBounds (5).getY(), 38);
}

TEST (InputList, ClicksReportTheInputUnderThePointer)
{
    std::vector<int> clicks;
    InputList list ("Desk", 12, {}, pairOnTwoAndFive (&clicks));
    // With 12 inputs in columns of six, index 7 is the second cell of the second column, so this
    // covers both directions of the mapping.
    EXPECT_EQ (list.inputAt (list.cellBounds (7).getCentre()), 7);
    EXPECT_EQ (list.inputAt ({ 2, 2 }), -1); // the title band
}

TEST (InputList, DrawsTheGridWithChosenCellsAndMeters)
{
    // The style is kept in a variable so that pixels can be compared with the very colours the
    // list was given.
    InputListStyle style;
    InputList list ("Studio Interface", 12, style, pairOnTwoAndFive());
    const auto image = verdell::test::snapshotOf (list);
    verdell::test::writePng (image, "input_list");
    ASSERT_FALSE (verdell::test::isBlank (image));

    // A chosen cell has the accent outline; another cell has none.
    const auto chosen = list.cellBounds (1);
    const auto plain = list.cellBounds (2);
    // The four leftmost units of a cell are enough to catch its outline.
    EXPECT_TRUE (verdell::test::regionDiffers (image, chosen.withWidth (4), style.background, 10));
    EXPECT_EQ (verdell::test::pixelsDiffering (image, plain.withWidth (4), style.background), 0);
    // The hot input's bar reaches the end of its track in the hot colour; silence draws no bar.
    const auto hot = list.cellBounds (11);
    // Points are in component coordinates, which works as long as the snapshot has one pixel per
    // unit. Half of the 28-unit row height puts the sample on the middle line of the cell.
    const juce::Colour hotPixel = image.getPixelAt (hot.getX() + 58 + 80, hot.getY() + 14);
    EXPECT_EQ (hotPixel.getARGB(), style.meterHot.getARGB());
    const auto silent = list.cellBounds (0);
    // The sample lies near the left end of the track, where even a short bar would show.
    EXPECT_EQ (image.getPixelAt (silent.getX() + 60, silent.getY() + 14).getARGB(), style.meterTrack.getARGB());
}
} // namespace
