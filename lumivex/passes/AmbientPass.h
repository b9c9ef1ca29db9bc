#pragma once

#include "lumivex/ViewSetup.h"
#include "lumivex/gl/LightingObjects.h"
#include "lumivex/gl/Program.h"
#include "lumivex/gl/TargetSet.h"
#include "lumivex/gl/TextureCache.h"

namespace lumivex::passes
{
/** The deck mirror's image and how to read it. */
struct MirrorImage
{
    const gl::TargetSet* targets = nullptr; ///< the mirror's targets (lit image with mipmaps, depth), null when none
    Matrix invViewProj {};                  ///< the mirrored view's inverse
    float pixelsPerRadian = 0.0f;           ///< mirror target height over the view's vertical field
};

/** The ambient pass: flat ambient light, the probe grid's bounce light, the reflection
    probe, and the deck mirror.

    Reads: the G-buffer of `targets`, the mirror image, the probe volumes and the reflection
    probe. Writes: the lit image (additively). */
class AmbientPass
{
public:
    /** What the pass reads besides the G-buffer. */
    struct Reads
    {
        const ViewSetup& setup;              ///< the view
        const MirrorImage& mirror;           ///< the deck mirror, or none
        float mirrorStrength = 1.0f;         ///< the `mirror` setting
        Vec3 ambient;                        ///< flat ambient radiance: `ambient` × the haze colour
        float bounce = 1.0f;                 ///< the `bounce` setting
        bool env = false;                    ///< the reflection probe may be read
        bool capture = false;                ///< a capture runs: the probe is not read
        const gl::LightingObjects& lighting; ///< probe volumes and the reflection probe
        const gl::FallbackTextures& fallbacks; ///< the black texture
        gl::GLuint emptyArray = 0;           ///< for the full-screen triangle
    };

    /** Adds the ambient light into `targets`' lighting framebuffer (bound by the caller). */
    static void run (const gl::Functions& gl, gl::Program& ambient, const Reads& reads, const gl::TargetSet& targets);
};
} // namespace lumivex::passes
