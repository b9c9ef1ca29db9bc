#pragma once

#include "lumivex/ProbeGrid.h"
#include "lumivex/Scene.h"
#include "lumivex/gl/Program.h"
#include "lumivex/passes/SceneDraw.h"

#include <cstdint>
#include <vector>

namespace lumivex::passes
{
/** The bounce lights: VPLs from tiny captures of what each lamp and the sun light first,
    plus the patches of self-lit surfaces.

    Reads: the scene's lamps, sun, draws and materials; the scene draw in capture mode (the
    moving draws left out) with the gbuffer program writing world positions. Writes: the VPL
    list and the bounce lights' membership table. */
class BounceLightsPass
{
public:
    /** What the pass reads besides the scene draw. */
    struct Reads
    {
        const Scene& scene;                        ///< lamps, sun, draws, materials
        const std::vector<std::uint8_t>& classes;  ///< per draw, its class (1 moving)
        const std::vector<std::uint8_t>& hidden;   ///< per draw, 1 when hidden
        std::int32_t hiddenPasses = 0;             ///< bit 4: hidden draws still glow
    };

    /** What the pass found. */
    struct Result
    {
        std::vector<Vpl> vpls;     ///< every bounce light, lamps and sun first, then patches
        std::size_t patches = 0;   ///< how many of them are self-lit patches
    };

    /** Captures the lamps and the sun and merges the self-lit triangles. `capture` must be
        a scene draw whose inputs say a capture runs. Leaves the default framebuffer bound. */
    static Result run (const gl::Functions& gl, gl::Program& gbuffer, SceneDraw& capture, const Reads& reads,
                       std::vector<std::uint8_t>& membership);

    /** The self-lit patches of the scene alone (no GL). Marks every draw with a glowing
        material in `membership`, hidden or not. */
    static std::vector<Vpl> selfLitPatches (const Reads& reads, std::vector<std::uint8_t>& membership);
};
} // namespace lumivex::passes
