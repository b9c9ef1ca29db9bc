#pragma once

#include "appkit/chrome/ChromeTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace brisquel::appkit::chrome
{
/** A flat text button without a body: tracked text in the theme's face, dim at rest and
    lighter under the mouse, elided with "..." when it does not fit. Takes no keyboard focus. */
class FlatItem : public juce::TextButton
{
public:
    FlatItem (const ChromeTheme& theme, float fontHeight, bool elide);

    /** The theme's typeface at the item's font height, or the default font at that height. */
    [[nodiscard]] juce::Font font() const;

    /** `extra` plus the rounded tracked width of the button text. */
    [[nodiscard]] int width (int extra) const;

    /** The rounded tracked width of `label` in this item's font and tracking. */
    [[nodiscard]] int textWidth (const juce::String& label) const;

    /** What the item shows of `label` in `available` px: the text when it fits, else the
        longest shortening of it (trailing whitespace dropped) followed by "...". */
    [[nodiscard]] juce::String elided (const juce::String& label, float available) const;

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    [[nodiscard]] float trackedWidth (const juce::String& label) const;

    ChromeTheme theme;
    float height;
    bool eliding;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FlatItem)
};
} // namespace brisquel::appkit::chrome
