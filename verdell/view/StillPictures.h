#pragma once

#include <juce_graphics/juce_graphics.h>

namespace verdell::view
{
/** The view set's file of the still for `model` (0 or 1; other values count as 1) and
    `look` (clamped to 0..2): "verdell_still_mk1_a.webp" .. "verdell_still_mk2_c.webp". */
[[nodiscard]] juce::String stillFileName (int model, int look);

/** The still picture for `model` and `look`, decoded from the view set; a null image when
    the file is missing or does not decode. */
[[nodiscard]] juce::Image stillFor (int model, int look);
} // namespace verdell::view
