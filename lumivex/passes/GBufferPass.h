#pragma once

#include "lumivex/ViewSetup.h"
#include "lumivex/gl/TargetSet.h"
#include "lumivex/passes/SceneDraw.h"

namespace lumivex::passes
{
/** The G-buffer pass: the surface data of every shown batch of the scene.

    Reads: the scene draw (batches, draw records, materials, textures, poses, hidden draws)
    and the view setup. Writes: the target set's albedo, normal, coat and depth, and into its
    lit image the emission of self-lit surfaces (or the world position in a bounce capture). */
class GBufferPass
{
public:
    /** What the pass reads besides the scene. */
    struct Reads
    {
        const ViewSetup& setup;  ///< the view
        bool mirror = false;     ///< the deck's mirror view: clockwise fronts, clipped at the deck
        bool positions = false;  ///< a bounce capture: the fourth target takes world positions
        std::vector<std::uint8_t>* membership = nullptr; ///< the active membership table, if any
    };

    /** Clears `into` and draws the scene into its G-buffer framebuffer with the gbuffer
        program. Leaves the G-buffer framebuffer bound and the depth test on. */
    static void run (const gl::Functions& gl, gl::Program& gbuffer, SceneDraw& scene, const Reads& reads, const gl::TargetSet& into);
};

/** The depth copy after the G-buffer: front faces counter-clockwise again, depth test off,
    the G-buffer's depth blitted into the set's depth renderbuffer, and the lighting
    framebuffer bound for the light passes.

    Reads: the set's `depth` (through its G-buffer framebuffer). Writes: its `depthBuffer`. */
void copyDepthForLights (const gl::Functions& gl, const gl::TargetSet& targets);
} // namespace lumivex::passes
