/*
 * Lays the inputs out column by column and draws each cell from the owner's callbacks, asked anew
 * at every repaint, so the list keeps no selection or level of its own. The constructor fixes grid
 * and size once; painting and hit testing both take their cells from `cellBounds`, so a click
 * reaches the cell drawn under it. A timer drives the repaints, and clicks leave through
 * `onClick`.
 */
#include "appkit/standalone/InputList.h"

#include <algorithm>
#include <cmath>

namespace brisquel::appkit
{
namespace
{
constexpr int maxChannels = 64;
constexpr int rowsPerColumn = 8;
constexpr int titleBand = 38;
constexpr int titleInset = 18;
constexpr int repaintHz = 30;
constexpr int meterLeft = 58;
constexpr int meterWidth = 86;
constexpr int labelWidth = 18;
constexpr int labelGap = 6;

int ceilDiv (int a, int b) { return (a + b - 1) / b; }
} // namespace

InputList::InputList (juce::String titleText, int channelCount, InputListStyle listStyle, Callbacks listCallbacks)
    : title (std::move (titleText)),
      channels (std::clamp (channelCount, 1, maxChannels)),
      style (std::move (listStyle)),
      callbacks (std::move (listCallbacks))
{
    // Columns come first, then the fewest rows that still hold every input, which evens the
    // columns out: 20 inputs give 3 columns of 7 rows (7, 7 and 6 cells), not 8, 8 and 4.
    gridColumns = ceilDiv (channels, rowsPerColumn);
    gridRows = ceilDiv (channels, gridColumns);

    const auto titleFont = style.makeFont (style.fontHeight);
    const auto titleWidth = (int) std::lround (style.textWidth (title.toUpperCase(), titleFont));
    const int width = std::max (gridColumns * cellWidth + 20, titleWidth + 36);
    setSize (width, gridRows * cellHeight + 48);
    setOpaque (true);
    startTimerHz (repaintHz);
}

InputList::~InputList()
{
    stopTimer();
}

juce::Rectangle<int> InputList::cellBounds (int input) const noexcept
{
    // Keeps the grid centred when a long title made the list wider than its columns need. Inputs
    // run down a column first: with 7 rows, input 9 is in column 1, row 2.
    const int x0 = (getWidth() - gridColumns * cellWidth) / 2;
    const int column = input / gridRows;
    const int row = input % gridRows;
    return { x0 + column * cellWidth, titleBand + row * cellHeight, cellWidth, cellHeight };
}

int InputList::inputAt (juce::Point<int> position) const noexcept
{
    for (int i = 0; i < channels; ++i)
        if (cellBounds (i).contains (position))
            return i;
    return -1;
}

void InputList::paint (juce::Graphics& g)
{
    g.fillAll (style.background);
    const auto font = style.makeFont (style.fontHeight);

    g.setColour (style.titleText);
    style.drawText (g, title.toUpperCase(),
                    { titleInset, 0, getWidth() - 2 * titleInset, std::min (getHeight(), titleBand) }, font,
                    juce::Justification::centredLeft);

    for (int i = 0; i < channels; ++i)
        paintCell (g, i, font);
}

void InputList::paintCell (juce::Graphics& g, int input, const juce::Font& font) const
{
    const auto cell = cellBounds (input);
    const int x = cell.getX();
    const int y = cell.getY();
    const bool chosen = callbacks.isSelected && callbacks.isSelected (input);

    if (chosen)
    {
        const juce::Rectangle<float> box ((float) x + 2.0f, (float) y + 2.0f, 152.0f, 24.0f);
        g.setColour (style.selectedFill);
        g.fillRoundedRectangle (box, 4.0f);
        g.setColour (style.selected);
        g.drawRoundedRectangle (box, 4.0f, 1.0f);
    }

    const auto textColour = chosen ? style.selected : style.cellText;
    g.setColour (textColour);
    style.drawText (g, "IN " + juce::String (input + 1), { x + 10, y, 44, cellHeight }, font,
                    juce::Justification::centredLeft);

    int trackWidth = meterWidth;
    const auto label = callbacks.label ? callbacks.label (input) : juce::String();
    if (label.isNotEmpty())
    {
        g.setColour (textColour);
        style.drawText (g, label, { x + meterLeft + meterWidth - labelWidth, y, labelWidth, cellHeight }, font,
                        juce::Justification::centredRight);
        // The label takes the right end of the meter's space: the track shrinks from 86 to 62
        // pixels and ends 6 pixels before it.
        trackWidth -= labelWidth + labelGap;
    }

    const juce::Rectangle<float> track ((float) (x + meterLeft), (float) y + 11.0f, (float) trackWidth, 6.0f);
    g.setColour (style.meterTrack);
    g.fillRoundedRectangle (track, 3.0f);

    // Zero skips the logarithm and gets a level far below the default range, so no bar is drawn.
    // With −60 dB at the left end, a value of 0.5 is about −6 dB and fills 0.9 of the track.
    const float v = callbacks.level ? callbacks.level (input) : 0.0f;
    const float db = v > 0.0f ? 20.0f * std::log10 (v) : -200.0f;
    const float f = (db - style.minDb) / (0.0f - style.minDb);
    if (f > 0.0f)
    {
        // At least 6 pixels, room for the two 3-pixel rounded ends; levels above 0 dB stop at the
        // full track.
        const float barWidth = std::max (track.getWidth() * std::min (f, 1.0f), 6.0f);
        g.setColour (db >= style.hotDb ? style.meterHot : style.meterFill);
        g.fillRoundedRectangle (track.withWidth (barWidth), 3.0f);
    }
}

void InputList::mouseDown (const juce::MouseEvent& event)
{
    const int input = inputAt (event.getPosition());
    if (input < 0 || ! callbacks.onClick)
        return;
    // The callback may delete this list, for instance by closing the menu around it, so afterwards
    // it is reached only through a pointer that turns null with it.
    juce::Component::SafePointer<InputList> self (this);
    callbacks.onClick (input, event.mods);
    if (self != nullptr)
        self->repaint();
}
} // namespace brisquel::appkit
