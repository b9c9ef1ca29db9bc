#pragma once

#include <juce_graphics/juce_graphics.h>

// The product's named colours, shared by the editor, the control strip, the load report,
// the header pieces and the tank view. The kit's own chrome colours are a separate record
// (brisquel::appkit::chrome::ChromeTheme), which the editor fills partly from these.
namespace verdell::ui::palette
{
inline const juce::Colour accent { 0xff9778ff };           ///< selection, value arcs, lit outlines
inline const juce::Colour accentLight { 0xffb9a6ff };      ///< hovered or selected outlines, hovered knob arc
inline const juce::Colour orange { 0xffff8a3d };           ///< kick pad, input list
inline const juce::Colour ink { 0xff0b0b11 };              ///< background of the knobs' inline text editor
inline const juce::Colour panel { 0xff111119 };            ///< control strip background
inline const juce::Colour control { 0xff191926 };          ///< control bodies, unselected segments, loop button
inline const juce::Colour editorBackground { 0xff101019 }; ///< editor background, GL clear colour
inline const juce::Colour separator = accent.withAlpha (0.12f); ///< separators, knob body and loop button outlines
inline const juce::Colour topLine = accent.withAlpha (0.24f);   ///< the strip's top line, idle outlines
inline const juce::Colour textBright { 0xffdedde8 };       ///< highlighted captions and values
inline const juce::Colour textDim { 0x99ffffff };          ///< idle captions and values
inline const juce::Colour textFaint { 0x5cffffff };        ///< load report
inline const juce::Colour link { 0xffac93ff };             ///< brand mark maker text, splash
inline const juce::Colour hoverOutline { 0xff9ad8ff };     ///< the tank view's control outline
} // namespace verdell::ui::palette
