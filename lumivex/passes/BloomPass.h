#pragma once

#include "lumivex/gl/PostTargets.h"
#include "lumivex/gl/Program.h"
#include "lumivex/gl/TargetSet.h"

namespace lumivex::passes
{
/** The bloom: the lit image filtered down the chain's levels, then each level's blur added
    back up into the one above, so that level 0 ends as the bloom image.

    Reads: the main targets' lit image. Writes: every level of the chain. */
class BloomPass
{
public:
    /** Runs the chain over `source`'s lit image; does nothing when `strength` is 0 or less or
        the chain has no level. Returns true when level 0 now holds this frame's bloom. */
    static bool run (const gl::Functions& gl, gl::Program& down, gl::Program& up, const gl::TargetSet& source, const gl::BloomChain& chain,
                     float strength, gl::GLuint emptyArray);
};
} // namespace lumivex::passes
