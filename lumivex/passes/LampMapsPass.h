#pragma once

#include "lumivex/Scene.h"
#include "lumivex/gl/LightingObjects.h"
#include "lumivex/passes/SceneDraw.h"

#include <optional>

namespace lumivex::passes
{
/** The lamp maps: depth maps of the strongest point lamps and spots (cubes for point lamps
    and wide spots, 2D maps for the others), and the fine records of area lamps near the
    focus box, which the focus pass draws each frame.

    Reads: the scene's lamps, the palette, the focus box, the scene draw (depth only).
    Writes: the lamp maps, the lamp index, the fallback textures and the lamp maps'
    membership table. */
class LampMapsPass
{
public:
    /** The focus box, when one is set. */
    struct Focus
    {
        Vec3 lo; ///< lower corner
        Vec3 hi; ///< upper corner
    };

    /** Remakes every map; returns how many records there are. */
    static std::size_t run (const gl::Functions& gl, gl::Program& shadow, SceneDraw& scene, const Scene& room, std::int32_t palette,
                            std::optional<Focus> focus, gl::LightingObjects& lighting, std::vector<std::uint8_t>& membership);
};
} // namespace lumivex::passes
