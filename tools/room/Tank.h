#pragma once

// The spring tank: both models under one "tank_root", which both rigs bind. The parts the
// models share are device 0, MK-I's own device 1 and MK-II's own device 2; every control
// is a draw named as the rig tables name it, drawn at its shown travel.

#include "tools/room/SceneBuilder.h"

namespace roomgen
{
/** Builds the tank with its floor contact's centre at `root` (a world matrix whose y is up;
    the tank frame's x runs along its x, the tank's front toward its +z). */
void buildTank (SceneBuilder& builder, const M4& root);

/** The world matrix of the tank frame for a tank_root at `root`: the rig's rule takes a
    tank point (x, y, z) to (x, z, −y) before the root. */
[[nodiscard]] M4 tankFrame (const M4& root);
} // namespace roomgen
