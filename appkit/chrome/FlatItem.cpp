/*
 * Draws a button as bare text and measures it with the same font and tracking, so sizing, eliding
 * and painting agree. Elision is worked out at paint time from the current text and bounds, and
 * the stored button text stays whole.
 */
#include "appkit/chrome/FlatItem.h"

#include "appkit/chrome/TrackedText.h"

#include <cmath>

namespace brisquel::appkit::chrome
{
FlatItem::FlatItem (const ChromeTheme& chromeTheme, float fontHeight, bool elide)
    : theme (chromeTheme), height (fontHeight), eliding (elide)
{
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

juce::Font FlatItem::font() const
{
    return theme.typeface != nullptr ? juce::Font (theme.typeface).withHeight (height) : juce::Font (height);
}

float FlatItem::trackedWidth (const juce::String& label) const
{
    return trackedTextWidth (label, font(), theme.tracking);
}

int FlatItem::textWidth (const juce::String& label) const
{
    // Rounds to the nearest pixel, so 40.4 becomes 40, whereas elided compares the unrounded
    // width.
    return (int) std::lround (trackedWidth (label));
}

int FlatItem::width (int extra) const
{
    return extra + textWidth (getButtonText());
}

juce::String FlatItem::elided (const juce::String& label, float available) const
{
    if (trackedWidth (label) <= available)
        return label;
    auto shortened = label;
    // Trimming after each cut keeps a space from standing before the dots: "Save As" becomes "Save
    // A...", then "Save...". If nothing fits, the bare dots are returned even when they are too
    // wide themselves.
    while (shortened.isNotEmpty())
    {
        shortened = shortened.dropLastCharacters (1).trimEnd();
        if (shortened.isNotEmpty() && trackedWidth (shortened + "...") <= available)
            return shortened + "...";
    }
    return "...";
}

void FlatItem::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour ((highlighted ? theme.text : theme.textDim).withAlpha (isEnabled() ? 1.0f : 0.4f));
    const auto shown = eliding ? elided (getButtonText(), bounds.getWidth()) : getButtonText();
    drawTrackedText (g, shown, bounds, font(), theme.tracking, juce::Justification::centred);
}
} // namespace brisquel::appkit::chrome
