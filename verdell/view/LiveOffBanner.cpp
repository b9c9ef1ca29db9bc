/*
 * Measures and paints the one-line notice that the live tank is off, with one font and one text
 * shared by both steps so the box fits the words.
 */
#include "verdell/view/LiveOffBanner.h"

#include "verdell/ui/Palette.h"

#include <algorithm>
#include <cmath>

namespace verdell::view
{
namespace
{
juce::Font bannerFont() { return juce::Font (12.0f); }
} // namespace

juce::String liveOffText (const juce::String& reason)
{
    return "Live tank off: " + reason;
}

juce::Rectangle<int> liveOffBannerBounds (const juce::String& reason, int viewWidth, int viewHeight)
{
    // Rounded up: 150.2 cut to 150 could leave the text too little room.
    const auto textWidth = static_cast<int> (std::ceil (bannerFont().getStringWidthFloat (liveOffText (reason))));
    const int w = std::min (textWidth + 16, viewWidth - 16);
    return { 8, viewHeight - 30, w, 22 };
}

void paintLiveOffBanner (juce::Graphics& g, const juce::String& reason, int viewWidth, int viewHeight)
{
    const auto box = liveOffBannerBounds (reason, viewWidth, viewHeight);
    g.setColour (ui::palette::editorBackground.withAlpha (static_cast<juce::uint8> (0xc0)));
    g.fillRoundedRectangle (box.toFloat(), 4.0f);
    g.setColour (juce::Colour (0xffa8a8b8));
    g.setFont (bannerFont());
    // Insets the text 8 pixels each side; in views under 32 wide the subtraction goes negative,
    // hence the floor at 0. Text cut by the width cap ends in an ellipsis.
    g.drawText (liveOffText (reason), juce::Rectangle<int> (16, box.getY(), std::max (0, box.getWidth() - 16), 22),
                juce::Justification::centredLeft, true);
}
} // namespace verdell::view
