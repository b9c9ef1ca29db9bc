#pragma once

#include "lumivex/Scene.h"
#include "lumivex/rig/Rig.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace verdell::view
{
/** The loaded room as the tank views and their renderers share it: the scene, the rigs of
    both tank models, the cameras picked out by name, and what the renderer needs besides.

    Made by the room's loader thread and read-only once published, apart from the pixel
    buffers of the scene's texture table, which the room's decoder fills and frees (see
    Room). Shared by pointer; it moves but never copies. */
struct RoomData
{
    lumivex::Scene scene;                                          ///< the room
    std::array<lumivex::verdell::Rig, 2> rigs;                     ///< the tank's rig: 0 MK-I, 1 MK-II
    std::vector<std::uint8_t> movingDraws;                         ///< per scene draw, 1 for a draw of the tank
    std::array<std::array<lumivex::Scene::Camera, 3>, 2> cameras;  ///< per tank model (0 MK-I, 1 MK-II) and look (0 a, 1 b, 2 c)
    std::map<std::string, std::string, std::less<>> shaderSources; ///< the renderer's shader sources by file name
    std::vector<std::uint8_t> toneMapTable;                        ///< the tone-mapping table's PNG file
    std::string source { "memory" };                               ///< where the room came from: "built in" once loaded
    lumivex::Vec3 tankMin;                                         ///< world-space box around the tank, lower corner
    lumivex::Vec3 tankMax;                                         ///< world-space box around the tank, upper corner
    lumivex::Vec3 tankPoint;                                       ///< world position of the tank-frame point (0, 0, 0.06)
    double loadSeconds = 0.0;                                      ///< wall time the load took, s
};
} // namespace verdell::view
