#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace verdell::view
{
/** Where the splash puts its parts, in logical units of a W × H splash. */
struct SplashLayout
{
    juce::Rectangle<float> logo;        ///< the box the logo is fitted into
    juce::Rectangle<float> makerLine;   ///< the maker line's glyph bounds
    juce::Rectangle<float> productLine; ///< the product line's glyph bounds
};

/** The maker line of the splash. */
inline constexpr const char* splashMakerLine = "Quorvane";
/** The product line of the splash. */
inline constexpr const char* splashProductLine = "Verdell Reverb";

/** The splash's layout for a `width` × `height` view. Message thread (fonts). */
[[nodiscard]] SplashLayout splashLayout (float width, float height);

/** The splash as an RGB image of max(1, round(width·scale)) × max(1, round(height·scale))
    pixels: the sky, the logo and the two title lines, drawn at `scale` physical pixels per
    logical one. A missing sky or logo leaves the dark fill. Message thread. */
[[nodiscard]] juce::Image makeSplashImage (int width, int height, float scale);
} // namespace verdell::view
