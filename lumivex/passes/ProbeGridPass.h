#pragma once

#include "lumivex/ProbeGrid.h"
#include "lumivex/Scene.h"
#include "lumivex/gl/LightingObjects.h"

#include <array>
#include <cstdint>
#include <vector>

namespace lumivex::passes
{
/** The probe grid: the bounce lights' irradiance at a lattice over the room, computed on
    worker threads (no GL there) and uploaded as six RGBA16F volumes.

    Reads: the VPL list, the scene's lamps, sun, materials and bounds, the palette and the
    `suns` and `emissive` settings. Writes: the six probe volumes and the grid's box. */
class ProbeGridPass
{
public:
    /** The settings that the grid's flux depends on. */
    struct Reads
    {
        const Scene& scene;              ///< lamps, sun, materials, bounds
        const std::vector<Vpl>& vpls;    ///< the bounce lights
        std::int32_t palette = 1;        ///< lamp palette
        bool suns = true;                ///< the sun's VPLs carry flux
        bool emissive = true;            ///< self-lit patches carry flux
        ProbeWorkers workers;            ///< how the grid's threads start
    };

    /** What the grid came to, for the log line. */
    struct Summary
    {
        ProbeGridBox box;                ///< the grid
        double seconds = 0.0;            ///< time from the flux to the joined workers
        float mean = 0.0f;               ///< mean irradiance over all texels of all volumes
        float peak = 0.0f;               ///< highest irradiance
        std::array<float, 3> flux {};    ///< summed flux of lamps, sun and self-lit sources
    };

    /** Per VPL, the flux it re-emits: its source's colour and power times its weight. */
    [[nodiscard]] static std::vector<Vec3> fluxes (const Reads& reads);

    /** Computes the grid and uploads it (making the volumes on first use). */
    static Summary run (const gl::Functions& gl, const Reads& reads, gl::LightingObjects& lighting);
};
} // namespace lumivex::passes
