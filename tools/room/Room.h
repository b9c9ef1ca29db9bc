#pragma once

// The whole room: the workshop around the bench, the tank on it, lamps, planets, volumes,
// cameras and bounds. The sky's picture is painted separately (Sky.h) from the sun this
// room is lit by.

#include "tools/room/SceneBuilder.h"

namespace roomgen
{
/** Builds the room and the tank into `builder` (its image records must already hold the
    38 textures, numbered as their index). */
void buildRoom (SceneBuilder& builder);

/** The unit world direction toward the room's sun, and the sun's colour. */
[[nodiscard]] V3 roomTowardSun();
[[nodiscard]] V3 roomSunColour();
} // namespace roomgen
