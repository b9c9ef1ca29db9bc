#pragma once

#include "lumivex/Renderer.h"
#include "verdell/view/RoomData.h"

#include <cstdint>

namespace verdell::view
{
/** The room's sun map and the tank's focus maps of the live tank, in pixels. */
inline constexpr std::int32_t liveRoomMapSize = 2048;
inline constexpr std::int32_t liveFocusMapSize = 4096;

/** The settings the live tank's renderer draws `room` with: the focus maps round the tank
    and the reflection probe at its middle. The stills are drawn with the same, so that
    they stand in for the live picture. */
[[nodiscard]] inline lumivex::Renderer::Settings liveRendererSettings (const RoomData& room)
{
    lumivex::Renderer::Settings settings;
    settings.scale = 1.0f;
    settings.focus = true;
    settings.focusLo = room.tankMin;
    settings.focusHi = room.tankMax;
    settings.env = true;
    settings.envPosition = room.tankPoint;
    settings.roomMapSize = liveRoomMapSize;
    settings.focusMapSize = liveFocusMapSize;
    return settings;
}
} // namespace verdell::view
