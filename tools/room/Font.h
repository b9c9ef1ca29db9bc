#pragma once

// A small stroke font of our own (capitals, digits and a few signs) for the labels printed
// on the tank's panels, the posters and the gear: each glyph is a few polylines on a
// 4 × 6 grid, drawn as antialiased lines.

#include "tools/room/Image.h"

#include <string_view>

namespace roomgen
{
enum class Align
{
    left,
    centre,
    right,
};

/** How wide `text` is at cap height `size` pixels (with `tracking` extra units a letter). */
[[nodiscard]] float textWidth (std::string_view text, float size, float tracking = 0.0f);

/** Draws `text` with its baseline at y and its left, centre or right end at x. `weight` is
    the stroke width as a fraction of the cap height. Unknown characters draw as spaces. */
void drawText (Image& image, std::string_view text, float x, float y, float size, V3 colour, Align align = Align::left,
               float weight = 0.12f, float tracking = 0.0f, float alpha = 1.0f);
} // namespace roomgen
