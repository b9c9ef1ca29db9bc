#pragma once

#include "lumivex/Scene.h"
#include "lumivex/SpringLamps.h"
#include "lumivex/SpringSet.h"
#include "lumivex/ViewSetup.h"
#include "lumivex/gl/LightingObjects.h"
#include "lumivex/gl/Program.h"
#include "lumivex/passes/LightsPass.h"

namespace lumivex::passes
{
/** The live springs: one ribbon of 514 vertices a lane, whose helix the fragment stage
    finds per pixel; lit by up to two suns through the focus maps, the chosen spring lamps
    and the reflection probe. In depth mode it writes only depth, seen along a direction.

    Reads: the springs, their displacement table, the focus maps, the reflection probe.
    Writes: the bound framebuffer (premultiplied colour and depth, or depth only). */
class SpringPass
{
public:
    /** What the springs read. */
    struct Reads
    {
        const Scene& scene;                  ///< the suns
        const SpringSet& springs;            ///< lanes, coil and material
        gl::GLuint table = 0;                ///< the displacement table texture
        const SpringLamps& lamps;            ///< the lamps chosen this frame
        const FocusMaps& focus;              ///< this frame's focus maps
        const gl::LightingObjects& lighting; ///< fallback depth textures, the reflection probe
        bool suns = true;                    ///< the `suns` setting
        bool env = false;                    ///< the `env` setting
        float pixelAngle = 0.0f;             ///< a pixel's angle of the main view
        gl::GLuint emptyArray = 0;           ///< the vertices come from the vertex stage
    };

    /** Draws every lane. `depthMode` draws depth only along `along` (a focus map's view). */
    static void run (const gl::Functions& gl, gl::Program& spring, const Reads& reads, const ViewSetup& setup, bool depthMode, Vec3 along);
};
} // namespace lumivex::passes
