/*
 * Holds the fixed table of lamp palettes and recolours lamps from it. tintLamp clamps the index
 * through paletteAt, finds the lamp's group by its switch name and replaces the lamp's colour
 * while scaling its power. The table is constant, so the references and pointers handed out from
 * it stay valid for the whole run.
 */
#include "lumivex/Palette.h"

#include <algorithm>

namespace lumivex
{
namespace
{
// Each row follows the member order of Palette: name, line, bar, dot, work, haze. A row's position
// is the index callers pass, so moving rows changes what a stored index selects.
constexpr std::array<Palette, paletteCount> palettes { {
    { "phosphor", { { 0.12f, 1.0f, 0.3f }, 1.0f }, { { 0.5f, 1.0f, 0.6f }, 0.7f }, { { 0.75f, 1.0f, 0.2f }, 1.0f }, { { 0.55f, 0.9f, 0.6f }, 0.03f }, { 0.75f, 1.0f, 0.8f } },
    { "nebula", { { 0.42f, 0.1f, 1.0f }, 1.0f }, { { 0.5f, 0.35f, 1.0f }, 0.7f }, { { 1.0f, 0.05f, 0.03f }, 1.0f }, { { 1.0f, 0.2f, 0.25f }, 0.03f }, { 0.75f, 0.6f, 1.0f } },
    { "peach", { { 1.0f, 0.32f, 0.16f }, 1.0f }, { { 1.0f, 0.55f, 0.36f }, 0.8f }, { { 1.0f, 0.22f, 0.08f }, 1.0f }, { { 1.0f, 0.6f, 0.45f }, 0.03f }, { 1.0f, 0.85f, 0.75f } },
    { "teal_orange", { { 0.0f, 0.8f, 0.85f }, 1.0f }, { { 0.4f, 0.85f, 0.9f }, 0.7f }, { { 1.0f, 0.4f, 0.05f }, 1.0f }, { { 1.0f, 0.55f, 0.25f }, 0.03f }, { 0.7f, 0.95f, 1.0f } },
    { "neon", { { 1.0f, 0.05f, 0.6f }, 1.0f }, { { 0.1f, 0.75f, 1.0f }, 0.7f }, { { 0.1f, 0.9f, 1.0f }, 1.0f }, { { 0.6f, 0.3f, 1.0f }, 0.03f }, { 0.85f, 0.7f, 1.0f } },
    { "sodium", { { 1.0f, 0.38f, 0.01f }, 1.0f }, { { 1.0f, 0.45f, 0.08f }, 0.8f }, { { 1.0f, 0.16f, 0.01f }, 1.0f }, { { 1.0f, 0.5f, 0.15f }, 0.03f }, { 1.0f, 0.85f, 0.6f } },
    { "ice", { { 0.15f, 0.5f, 1.0f }, 1.0f }, { { 0.5f, 0.72f, 1.0f }, 0.8f }, { { 0.1f, 0.3f, 1.0f }, 1.0f }, { { 0.7f, 0.85f, 1.0f }, 0.03f }, { 0.8f, 0.9f, 1.0f } },
    { "alert", { { 1.0f, 0.03f, 0.02f }, 1.0f }, { { 0.9f, 0.12f, 0.08f }, 0.5f }, { { 1.0f, 0.45f, 0.05f }, 1.0f }, { { 1.0f, 0.25f, 0.15f }, 0.03f }, { 1.0f, 0.7f, 0.7f } },
} };
} // namespace

const Palette& paletteAt (std::int32_t index)
{
    // Clamped while still signed: a negative index cast to std::size_t first would become a huge
    // one.
    return palettes[static_cast<std::size_t> (std::clamp (index, 0, paletteCount - 1))];
}

const PaletteGroup* paletteGroup (const Palette& palette, std::string_view lampSwitch)
{
    // string_view equality compares length and bytes: "line " or "Line" name no group.
    if (lampSwitch == "line")
        return &palette.line;
    if (lampSwitch == "bar")
        return &palette.bar;
    if (lampSwitch == "dot")
        return &palette.dot;
    if (lampSwitch == "work")
        return &palette.work;
    // Null is an ordinary answer here: tintLamp takes it as the sign to leave the lamp as it is.
    return nullptr;
}

TintedLamp tintLamp (std::int32_t paletteIndex, std::string_view lampSwitch, Vec3 color, float power)
{
    // With index 2, switch "bar" and power 10, the lamp takes the colour (1, 0.55, 0.36) and power
    // 10 × 0.8 = 8.
    if (const PaletteGroup* group = paletteGroup (paletteAt (paletteIndex), lampSwitch))
        return { group->color, power * group->strength };
    return { color, power };
}
} // namespace lumivex
