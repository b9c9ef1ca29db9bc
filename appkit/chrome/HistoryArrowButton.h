#pragma once

#include "appkit/chrome/ChromeTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace brisquel::appkit::chrome::detail
{
/** The compare cell's undo or redo arrow: a text button without text that draws a curved
    arrow, turning left for undo and right for redo. */
class HistoryArrowButton : public juce::TextButton
{
public:
    /** Which way the arrow turns. */
    enum class Direction
    {
        undo,
        redo
    };

    HistoryArrowButton (Direction direction, const ChromeTheme& theme);

    /** Which way the arrow turns. */
    [[nodiscard]] Direction direction() const noexcept { return turn; }

    /** The arrow in `bounds`: the arc to stroke and the head to fill. */
    static void arrowPaths (Direction direction, juce::Rectangle<float> bounds, juce::Path& arc, juce::Path& head);

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    ChromeTheme theme;
    Direction turn;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HistoryArrowButton)
};
} // namespace brisquel::appkit::chrome::detail
