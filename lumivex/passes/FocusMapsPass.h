#pragma once

#include "lumivex/Scene.h"
#include "lumivex/gl/LightingObjects.h"
#include "lumivex/passes/LightsPass.h"
#include "lumivex/passes/SceneDraw.h"

#include <functional>

namespace lumivex::passes
{
/** The focus maps: depth maps of the suns over the tank's focus box, and the fine maps of
    the area lamps near it, both redrawn every frame because the tank moves.

    Reads: the scene's suns, the focus box, the fine lamp records, the scene draw (depth
    only) and the springs' depth draw. Writes: the suns' focus maps, the fine lamp maps and
    their matrices. */
class FocusMapsPass
{
public:
    /** Draws the springs in their depth mode for a view along a direction; empty while
        there are no springs to draw. */
    using SpringDepthDraw = std::function<void (const ViewSetup& setup, Vec3 along)>;

    /** What the pass reads besides the scene draw. */
    struct Reads
    {
        const Scene& scene;            ///< suns and lamps
        Vec3 focusLo;                  ///< focus box lower corner
        Vec3 focusHi;                  ///< focus box upper corner
        std::int32_t mapSize = 4096;   ///< `focusMapSize`
        SpringDepthDraw springs;       ///< the springs' depth draw, or empty
    };

    /** Draws the maps into `lighting` and describes them in `focus`. Returns true when a
        focus map had to be made at a new size (the reflection probe then goes stale). */
    static bool run (const gl::Functions& gl, gl::Program& shadow, SceneDraw& scene, const Reads& reads,
                     gl::LightingObjects& lighting, FocusMaps& focus);
};
} // namespace lumivex::passes
