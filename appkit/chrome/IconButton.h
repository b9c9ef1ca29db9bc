#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace brisquel::appkit
{
/** The kit's small square button that shows a line-drawn glyph instead of text. It is a
    plain framework button (click callback, tooltip) named "icon" with a pointing hand. */
class IconButton : public juce::Button
{
public:
    /** The glyph, fixed at construction; the values are the kit's glyph numbers. */
    enum class Kind
    {
        setup = 4,          ///< a gear
        enterFullScreen = 8, ///< four corner brackets pointing out
        leaveFullScreen = 9  ///< four corner brackets pointing in
    };

    explicit IconButton (Kind kind);

    /** The glyph this button shows. */
    [[nodiscard]] Kind kind() const noexcept { return glyph; }

    /** The glyph's colour (0xffc0c0c8 at first); repaints when it changes. */
    void setIconColour (juce::Colour colour);

    /** The glyph's colour. */
    [[nodiscard]] juce::Colour iconColour() const noexcept { return colour; }

    /** The glyph of `kind` in its 24 × 24 design box: an outline to fill for the gear,
        a set of open polylines to stroke for the others. */
    [[nodiscard]] static juce::Path glyphPath (Kind kind);

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    Kind glyph;
    juce::Colour colour { 0xffc0c0c8 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconButton)
};
} // namespace brisquel::appkit
