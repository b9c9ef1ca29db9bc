#pragma once

#include "appkit/chrome/ChromeTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace brisquel::appkit::chrome
{
/** A chevron button of the preset slot that steps to the next or previous preset. */
class StepArrow : public juce::Button
{
public:
    /** Which way the chevron points. */
    enum class Direction
    {
        previous,
        next
    };

    /** Named "Next preset" or "Previous preset"; pointing hand; no keyboard focus. */
    StepArrow (Direction direction, const ChromeTheme& theme);

    /** Which way it steps. */
    [[nodiscard]] Direction direction() const noexcept { return way; }

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    ChromeTheme theme;
    Direction way;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StepArrow)
};
} // namespace brisquel::appkit::chrome
