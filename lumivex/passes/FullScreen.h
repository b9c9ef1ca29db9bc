#pragma once

#include "lumivex/ViewSetup.h"
#include "lumivex/gl/Program.h"
#include "lumivex/gl/TargetSet.h"

namespace lumivex::passes
{
/** What every full-screen pass that reads the G-buffer sets: `program` in use, the four
    G-buffer textures on units 0..3 (`gAlbedo`, `gNormal`, `gCoat`, `gDepth`), the view's
    inverse, its eye and the target's texel size. */
void useGBufferReader (const gl::Functions& gl, gl::Program& program, const gl::TargetSet& targets, const ViewSetup& setup);

/** Draws the full-screen triangle from the empty vertex array. */
void drawFullScreen (const gl::Functions& gl, gl::GLuint emptyArray);
} // namespace lumivex::passes
