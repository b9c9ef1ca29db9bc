#pragma once

#include "lumivex/Scene.h"
#include "lumivex/gl/LightingObjects.h"
#include "lumivex/gl/TargetSet.h"
#include "lumivex/passes/SceneDraw.h"

namespace lumivex::passes
{
/** The room map: one orthographic depth map of the whole room from the main sun.

    Reads: the scene's sun and box, the scene draw (depth only, shadow program). Writes: the
    room map's depth, its matrix and texel size, and the room map's membership table. */
class RoomMapPass
{
public:
    /** Draws the map; false (nothing drawn) when the room has no sunlight. */
    static bool run (const gl::Functions& gl, gl::Program& shadow, SceneDraw& scene, const Scene& room,
                     gl::DepthMap& map, gl::LightingObjects& lighting, std::vector<std::uint8_t>& membership);
};
} // namespace lumivex::passes
