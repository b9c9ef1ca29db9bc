// The product palette: its fourteen colours, two of which are the accent at an alpha.

#include "verdell/ui/Palette.h"

#include <gtest/gtest.h>

namespace palette = verdell::ui::palette;

// Compares packed ARGB values, so the alpha byte counts too: textDim carries 0x99 = 153 (0.6 ×
// 255) and textFaint 0x5c = 92 (0.36 × 255, rounded).
TEST (Palette, NamedColours)
{
    const std::pair<juce::Colour, juce::uint32> cases[] = {
        { palette::accent, 0xff9778ff },      { palette::accentLight, 0xffb9a6ff }, { palette::orange, 0xffff8a3d },
        { palette::ink, 0xff0b0b11 },         { palette::panel, 0xff111119 },       { palette::control, 0xff191926 },
        { palette::editorBackground, 0xff101019 }, { palette::textBright, 0xffdedde8 }, { palette::textDim, 0x99ffffff },
        { palette::textFaint, 0x5cffffff },   { palette::link, 0xffac93ff },        { palette::hoverOutline, 0xff9ad8ff },
    };
    for (const auto& [colour, argb] : cases)
        EXPECT_EQ (colour.getARGB(), argb);
    EXPECT_NE (palette::orange.getARGB(), 0xffff9a3cu); // not the header's accentAlt
}

TEST (Palette, SeparatorAndTopLineAreTheAccentAtAnAlpha)
{
    EXPECT_EQ (palette::separator, palette::accent.withAlpha (0.12f));
    EXPECT_EQ (palette::topLine, palette::accent.withAlpha (0.24f));
    // Raising the alpha to 255 must give back the accent, which shows that the tint changed only
    // the alpha and left red, green and blue alone. The cast picks the byte overload; the float
    // one takes 0 to 1.
    EXPECT_EQ (palette::separator.withAlpha ((juce::uint8) 255), palette::accent);
    EXPECT_EQ (palette::topLine.withAlpha ((juce::uint8) 255), palette::accent);
    // The product is 30.6, so truncation would give 30 and fail here.
    EXPECT_EQ (palette::separator.getAlpha(), 31); // round (0.12 × 255)
    EXPECT_EQ (palette::topLine.getAlpha(), 61);   // round (0.24 × 255)
}
