/*
 * Blurs the lit image down a chain of levels, then adds each level into the next larger one. The
 * downward loop must finish first, because the upward loop blends onto what it left in each level.
 * Both loops sample one texture while drawing into another.
 */
#include "lumivex/passes/BloomPass.h"

#include "lumivex/gl/GlEnums.h"
#include "lumivex/passes/FullScreen.h"

namespace lumivex::passes
{
bool BloomPass::run (const gl::Functions& gl, gl::Program& down, gl::Program& up, const gl::TargetSet& source, const gl::BloomChain& chain,
                     float strength, gl::GLuint emptyArray)
{
    // Written as a negated comparison so that a NaN strength also skips the bloom.
    if (! (strength > 0.0f) || chain.levels.empty())
        return false;

    gl.UseProgram (down.id());
    down.set (gl, "uSrc", 0);
    gl.ActiveTexture (gl::TEXTURE0);
    gl::GLuint from = source.hdr.get();
    std::int32_t fromWidth = source.width, fromHeight = source.height;
    for (std::size_t i = 0; i < chain.levels.size(); ++i)
    {
        const gl::ColourTarget& level = chain.levels[i];
        gl.BindFramebuffer (gl::FRAMEBUFFER, level.framebuffer.get());
        gl.Viewport (0, 0, level.width, level.height);
        gl.BindTexture (gl::TEXTURE_2D, from);
        // The texel size is that of the image being read, not of the level being drawn.
        down.set (gl, "uTexel", 1.0f / static_cast<float> (fromWidth), 1.0f / static_cast<float> (fromHeight));
        down.set (gl, "uFirst", i == 0 ? 1 : 0);
        drawFullScreen (gl, emptyArray);
        from = level.texture.get();
        fromWidth = level.width;
        fromHeight = level.height;
    }

    gl.UseProgram (up.id());
    up.set (gl, "uSrc", 0);
    gl.Enable (gl::BLEND);
    gl.BlendFunc (gl::ONE, gl::ONE);
    // Stopping at 1 keeps the unsigned index from wrapping. Three levels give 2 into 1, then 1
    // into 0; a single level gives no step.
    for (std::size_t i = chain.levels.size() - 1; i >= 1; --i)
    {
        const gl::ColourTarget& larger = chain.levels[i - 1];
        const gl::ColourTarget& smaller = chain.levels[i];
        gl.BindFramebuffer (gl::FRAMEBUFFER, larger.framebuffer.get());
        gl.Viewport (0, 0, larger.width, larger.height);
        gl.BindTexture (gl::TEXTURE_2D, smaller.texture.get());
        up.set (gl, "uTexel", 1.0f / static_cast<float> (smaller.width), 1.0f / static_cast<float> (smaller.height));
        drawFullScreen (gl, emptyArray);
    }
    gl.Disable (gl::BLEND);
    gl.BindTexture (gl::TEXTURE_2D, 0);
    return true;
}
} // namespace lumivex::passes
