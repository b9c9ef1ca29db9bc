#pragma once

#include <juce_graphics/juce_graphics.h>

#include <string_view>

namespace brisquel::appkit::chrome
{
/** Draws `text` as one line of letter-spaced glyphs in `area`, in the context's colour.

    Every glyph but the first is moved right by its index × max(`tracking`, 0) × the font
    height. The line's glyph box (whitespace included) goes to the area's right edge with
    the right flag of `justification`, else to its left edge with the left flag, else to its
    horizontal centre; the font's ascent-to-descent band is centred vertically. An empty
    text draws nothing. A text the font's embedded face cannot draw whole is drawn in the
    default face (see `fontForText`). */
void drawTrackedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                      const juce::Font& font, float tracking, juce::Justification justification);

/** The width `drawTrackedText` gives `text`: the line's glyph box width plus font height ×
    tracking × (glyph count − 1); a single glyph, or none, gets no tracking term. Negative
    tracking counts as 0, as it does when drawing. */
[[nodiscard]] float trackedTextWidth (const juce::String& text, const juce::Font& font, float tracking);

/** A copy of the UTF-8 `text` with every ' (0x27) replaced by ’ (U+2019), for names that
    are shown; every other byte is copied as it is. */
[[nodiscard]] juce::String typographicApostrophes (std::string_view text);
} // namespace brisquel::appkit::chrome
