#pragma once

#include <juce_graphics/juce_graphics.h>

namespace brisquel::appkit::chrome
{
/** The colours and typeface that every piece of chrome draws with.

    A plain value: each widget takes its own copy at construction and never reads a theme
    through a pointer. Copying takes a new reference on the typeface; copying a theme onto
    itself leaves the reference count as it was.

    The kit's colour operations are the framework's: `withAlpha` (alpha byte round (a × 255),
    clamped), `brighter` (each of R, G, B becomes 255 − (255 − c) / (1 + a), truncated) and
    `withMultipliedAlpha`. */
struct ChromeTheme
{
    juce::Colour background { 0xff0e1014 }; ///< header band and brand blister fill
    juce::Colour hairline { 0x12ffffff };   ///< the 1-px underline that follows the header band
    juce::Colour accent { 0xff9778ff };     ///< active register, pressed step arrow, menu highlight
    juce::Colour accentAlt { 0xffff8a3d };  ///< modified-preset dot, has-content dot, drag-over frame
    juce::Colour text { 0xffd8d8d8 };       ///< text and glyphs under the mouse, popup text
    juce::Colour textDim { 0x99ffffff };    ///< text and glyphs at rest, popup section headers
    juce::Colour textBright { 0xffffffff }; ///< text of the active compare register
    juce::Typeface::Ptr typeface;           ///< face for the chrome's text; null: the widget's own fallback
    float tracking = 0.0f;                  ///< extra space after every glyph but the last, in font heights
};
} // namespace brisquel::appkit::chrome
