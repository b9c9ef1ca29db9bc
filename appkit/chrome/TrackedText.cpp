/*
 * Draws and measures single lines of letter-spaced text. Both functions choose the face through
 * fontForText() and apply the same tracking rule, so a measured width matches what is drawn;
 * change the rule in both places.
 */
#include "appkit/chrome/TrackedText.h"

#include "appkit/chrome/Fonts.h"

#include <algorithm>
#include <string>

namespace brisquel::appkit::chrome
{
namespace
{
/** The text laid out as one tracked line with its first glyph's origin at (0, 0). */
juce::GlyphArrangement trackedLine (const juce::String& text, const juce::Font& font, float tracking)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    // At height 10 and tracking 0.06 the step is 0.6 px, so the fifth glyph moves 2.4 px, which is
    // also what trackedTextWidth() adds for five glyphs.
    const auto step = std::max (tracking, 0.0f) * font.getHeight();
    if (step > 0.0f)
        for (int i = 1; i < glyphs.getNumGlyphs(); ++i)
            glyphs.moveRangeOfGlyphs (i, 1, (float) i * step, 0.0f);
    return glyphs;
}
} // namespace

void drawTrackedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                      const juce::Font& font, float tracking, juce::Justification justification)
{
    if (text.isEmpty())
        return;

    const auto face = fontForText (font, text);
    g.setFont (face);
    auto glyphs = trackedLine (text, face, tracking);
    if (glyphs.getNumGlyphs() == 0)
        return;

    const auto box = glyphs.getBoundingBox (0, -1, true);
    float left = area.getCentreX() - box.getWidth() * 0.5f;
    // Right is tested first and wins if both flags are set.
    if (justification.testFlags (juce::Justification::right))
        left = area.getRight() - box.getWidth();
    else if (justification.testFlags (juce::Justification::left))
        left = area.getX();

    // With a 36 px high area at y = 0, ascent 10 and descent 3 the baseline is 18 + 3.5 = 21.5,
    // and the band from 11.5 to 24.5 is centred on 18.
    const auto baseline = area.getY() + area.getHeight() * 0.5f + (face.getAscent() - face.getDescent()) * 0.5f;
    // The box need not start at x = 0, so its own offset is taken off.
    glyphs.moveRangeOfGlyphs (0, -1, left - box.getX(), baseline);
    glyphs.draw (g);
}

float trackedTextWidth (const juce::String& text, const juce::Font& font, float tracking)
{
    if (text.isEmpty())
        return 0.0f;
    const auto face = fontForText (font, text);
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (face, text, 0.0f, 0.0f);
    const auto count = glyphs.getNumGlyphs();
    if (count == 0)
        return 0.0f;
    const auto width = glyphs.getBoundingBox (0, -1, true).getWidth();
    return count > 1 ? width + face.getHeight() * std::max (tracking, 0.0f) * (float) (count - 1) : width;
}

juce::String typographicApostrophes (std::string_view text)
{
    std::string out;
    out.reserve (text.size() + 8);
    for (const char c : text)
    {
        // Comparing single bytes is enough, as the bytes of a multi-byte UTF-8 character are all
        // above 0x7f. Each replacement adds two bytes, so the reserve covers four apostrophes
        // before the string has to grow.
        if (c == '\'')
            out += "\xe2\x80\x99";
        else
            out += c;
    }
    return juce::String::fromUTF8 (out.data(), (int) out.size());
}
} // namespace brisquel::appkit::chrome
