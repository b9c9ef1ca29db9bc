/*
 * Maps the HDR image to the output through exposure, bloom and a 3D lookup table, with optional
 * FXAA after it. With FXAA on, the mapped image goes to `fxaaTarget` first and a second
 * full-screen draw filters it into the final framebuffer; otherwise the first draw writes there
 * directly.
 */
#include "lumivex/passes/ToneMapPass.h"

#include "lumivex/gl/GlEnums.h"
#include "lumivex/passes/FullScreen.h"

namespace lumivex::passes
{
void ToneMapPass::run (const gl::Functions& gl, gl::Program& tonemap, gl::Program& fxaa, const gl::TargetSet& source, const Reads& reads,
                       gl::ColourTarget& fxaaTarget)
{
    // A program id of 0 means there is no FXAA program, so the pass falls back to the direct path.
    const bool useFxaa = reads.fxaa && fxaa.id() != 0;
    if (useFxaa)
    {
        // Reallocated only when missing or when the output size changes.
        if (! fxaaTarget.texture || fxaaTarget.width != reads.width || fxaaTarget.height != reads.height)
            fxaaTarget.allocate (gl, reads.width, reads.height, gl::RGBA8, gl::LINEAR);
        gl.BindFramebuffer (gl::FRAMEBUFFER, fxaaTarget.framebuffer.get());
    }
    else
    {
        gl.BindFramebuffer (gl::FRAMEBUFFER, reads.framebuffer);
    }

    // Set once for both draws, as the intermediate target has the output's size.
    gl.Viewport (0, 0, reads.width, reads.height);
    gl.UseProgram (tonemap.id());
    gl.ActiveTexture (gl::TEXTURE0);
    gl.BindTexture (gl::TEXTURE_2D, source.hdr.get());
    tonemap.set (gl, "uHdr", 0);
    gl.ActiveTexture (gl::TEXTURE0 + 1);
    gl.BindTexture (gl::TEXTURE_2D, reads.bloom);
    tonemap.set (gl, "uBloom", 1);
    gl.ActiveTexture (gl::TEXTURE0 + 2);
    gl.BindTexture (gl::TEXTURE_3D, reads.table);
    tonemap.set (gl, "uLut", 2);
    tonemap.set (gl, "uExposure", reads.exposure);
    tonemap.set (gl, "uBloomStrength", reads.bloomStrength);
    drawFullScreen (gl, reads.emptyArray);

    if (useFxaa)
    {
        gl.BindFramebuffer (gl::FRAMEBUFFER, reads.framebuffer);
        gl.UseProgram (fxaa.id());
        gl.ActiveTexture (gl::TEXTURE0);
        gl.BindTexture (gl::TEXTURE_2D, fxaaTarget.texture.get());
        fxaa.set (gl, "uSrc", 0);
        fxaa.set (gl, "uTexel", 1.0f / static_cast<float> (reads.width), 1.0f / static_cast<float> (reads.height));
        drawFullScreen (gl, reads.emptyArray);
    }
    // The textures are released so that a later pass can render into them without also having them
    // bound for reading. Unit 0 comes last and so stays active.
    gl.ActiveTexture (gl::TEXTURE0 + 2);
    gl.BindTexture (gl::TEXTURE_3D, 0);
    gl.ActiveTexture (gl::TEXTURE0 + 1);
    gl.BindTexture (gl::TEXTURE_2D, 0);
    gl.ActiveTexture (gl::TEXTURE0);
    gl.BindTexture (gl::TEXTURE_2D, 0);
}
} // namespace lumivex::passes
