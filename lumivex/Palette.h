#pragma once

#include "lumivex/Scene.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace lumivex
{
/** One lamp-switch group of a palette: the colour its lamps and materials take, and the
    factor on their power or glow. */
struct PaletteGroup
{
    Vec3 color;            ///< linear colour
    float strength = 1.0f; ///< factor on a lamp's power, or on a material's glow
};

/** A lamp palette: its four lamp-switch groups and the colour of the haze's glow and of
    the flat ambient light. */
struct Palette
{
    std::string_view name; ///< the palette's name ("phosphor", "nebula", ...)
    PaletteGroup line;     ///< the group "line"
    PaletteGroup bar;      ///< the group "bar"
    PaletteGroup dot;      ///< the group "dot"
    PaletteGroup work;     ///< the group "work"
    Vec3 haze;             ///< haze and ambient colour
};

/** How many palettes there are. */
inline constexpr int paletteCount = 8;

/** The palette at `index`, clamped to 0..7 (9 reads as 7, -3 as 0). */
[[nodiscard]] const Palette& paletteAt (std::int32_t index);

/** The group that `lampSwitch` names in `palette` ("line", "bar", "dot" or "work", matched
    exactly), or null when it names none (also when empty). */
[[nodiscard]] const PaletteGroup* paletteGroup (const Palette& palette, std::string_view lampSwitch);

/** A lamp's colour and power after its palette group: the group's colour in place of its
    own and its power times the group's strength; unchanged when it names no group. */
struct TintedLamp
{
    Vec3 color;         ///< the colour the lamp shines with
    float power = 0.0f; ///< the power it shines with
};

/** Applies the palette at `paletteIndex` (clamped) to a lamp of the given switch, colour and power. */
[[nodiscard]] TintedLamp tintLamp (std::int32_t paletteIndex, std::string_view lampSwitch, Vec3 color, float power);
} // namespace lumivex
