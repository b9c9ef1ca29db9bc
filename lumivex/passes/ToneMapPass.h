#pragma once

#include "lumivex/gl/PostTargets.h"
#include "lumivex/gl/Program.h"
#include "lumivex/gl/TargetSet.h"

namespace lumivex::passes
{
/** The tone map into the caller's framebuffer, through the FXAA target when FXAA is on.

    Reads: the main targets' lit image, bloom level 0 (only when this frame made it), the
    3D tone-mapping table. Writes: the caller's framebuffer (and the FXAA target). */
class ToneMapPass
{
public:
    /** What the pass reads besides the lit image. */
    struct Reads
    {
        std::int32_t width = 0;     ///< the caller's framebuffer size
        std::int32_t height = 0;    ///< the caller's framebuffer size
        gl::GLuint framebuffer = 0; ///< the caller's framebuffer
        gl::GLuint bloom = 0;       ///< bloom level 0 of this frame, or the black texture
        float bloomStrength = 0.0f; ///< the `bloom` setting
        float exposure = 0.0f;      ///< the `exposure` setting, stops
        gl::GLuint table = 0;       ///< the 64³ tone-mapping table
        bool fxaa = false;          ///< an FXAA pass follows (when its program exists)
        gl::GLuint emptyArray = 0;  ///< for the full-screen triangle
    };

    /** Draws the final image; `fxaaTarget` is made or resized to the framebuffer's size when used. */
    static void run (const gl::Functions& gl, gl::Program& tonemap, gl::Program& fxaa, const gl::TargetSet& source, const Reads& reads,
                     gl::ColourTarget& fxaaTarget);
};
} // namespace lumivex::passes
