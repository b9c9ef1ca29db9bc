#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>

// The kit's two embedded typefaces and the fonts made from them.
//
// The framework version we build on has no font options, and restyling a font made from
// an embedded typeface (bold, italic, a style name) makes it look the face up again by
// name among the installed fonts, which loses it. So fonts in these faces are only ever
// made here, as `Font (typeface).withHeight (h)`, and are never restyled afterwards.
namespace brisquel::appkit::chrome
{
/** The display face (Michroma Regular), decoded on first call; every call returns a new
    reference to the same object, or null when the embedded data did not make a typeface. */
[[nodiscard]] juce::Typeface::Ptr brandTypeface();

/** The text face (Science Gothic Regular), decoded on first call; the same rules as
    `brandTypeface`. */
[[nodiscard]] juce::Typeface::Ptr uiTypeface();

/** The display face at `height` pixels; the default face at that height, bold, when the
    display face is not available. */
[[nodiscard]] juce::Font brandFont (float height);

/** The text face at `height` pixels; the default face at that height, plain, when the
    text face is not available. */
[[nodiscard]] juce::Font uiFont (float height);

/** How a font stands in for a missing typeface. */
enum class FallbackStyle
{
    plain,
    bold
};

/** A font in `typeface` at `height` pixels; when `typeface` is null, the default face at
    that height in `fallback` style. */
[[nodiscard]] juce::Font fontIn (const juce::Typeface::Ptr& typeface, float height, FallbackStyle fallback);

/** A typeface made from the bytes of a TrueType or OpenType file, or null when the bytes
    are not one (they are checked before the font engine sees them). */
[[nodiscard]] juce::Typeface::Ptr typefaceFromFontData (const void* data, std::size_t size);

/** False when `font` is in one of the embedded faces and that face has no glyph for some
    character of `text`; true otherwise. */
[[nodiscard]] bool embeddedFaceCanDraw (const juce::Font& font, const juce::String& text);

/** The font to draw `text` with: `font` itself, or, when `font` is in an embedded face that
    cannot draw all of `text`, the default face at the same height (bold in place of the
    display face, plain in place of the text face). A text is never drawn half in one face
    and half in another. */
[[nodiscard]] juce::Font fontForText (const juce::Font& font, const juce::String& text);
} // namespace brisquel::appkit::chrome
