#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace brisquel::appkit::chrome
{
/** The maker's logo as SVG text, as it is embedded in the program. */
[[nodiscard]] juce::String logoSvgText();

/** The maker's logo tinted to `tint`, or null when the embedded SVG does not parse.

    White gives the logo in its own colours. Any other tint recolours its three tones, the
    light, middle and dark parts, to the tint's RGB × 1.0, × 0.8 and × 0.45, each with the
    tint's alpha. Each tint is made once and kept until the framework shuts down, so asking
    twice for a tint gives the same drawable. Message thread only. */
[[nodiscard]] const juce::Drawable* logoDrawable (juce::Colour tint);
} // namespace brisquel::appkit::chrome
