#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace verdell::view
{
/** The text the banner shows for `reason`: "Live tank off: " + reason. */
[[nodiscard]] juce::String liveOffText (const juce::String& reason);

/** The banner's box in a view of `viewWidth` × `viewHeight`: at (8, height − 30), 22 high,
    as wide as the text needs plus 16, at most the view's width − 16. */
[[nodiscard]] juce::Rectangle<int> liveOffBannerBounds (const juce::String& reason, int viewWidth, int viewHeight);

/** Paints the banner for `reason` into a view of that size. */
void paintLiveOffBanner (juce::Graphics& g, const juce::String& reason, int viewWidth, int viewHeight);
} // namespace verdell::view
