#include "lumivex/passes/GBufferPass.h"

#include "lumivex/gl/GlEnums.h"

namespace lumivex::passes
{
namespace
{
// The mirror view drops everything below the deck, a few millimetres up so that the
// deck's own surface is not mirrored into itself.
constexpr float mirrorClipHeight = 0.006f;
constexpr float noClipHeight = -1e9f;
} // namespace

void GBufferPass::run (const gl::Functions& gl, gl::Program& gbuffer, SceneDraw& scene, const Reads& reads, const gl::TargetSet& into)
{
    gl.BindFramebuffer (gl::FRAMEBUFFER, into.gbuffer.get());
    gl.Viewport (0, 0, into.width, into.height);
    gl.Disable (gl::BLEND);
    gl.Disable (gl::SCISSOR_TEST);
    gl.ColorMask (1, 1, 1, 1);
    gl.Enable (gl::DEPTH_TEST);
    gl.DepthFunc (gl::LESS);
    gl.DepthMask (1);
    gl.ClearColor (0.0f, 0.0f, 0.0f, 0.0f);
    gl.ClearDepth (1.0);
    gl.Clear (gl::COLOR_BUFFER_BIT | gl::DEPTH_BUFFER_BIT);
    // A mirrored view turns the winding of every triangle round.
    gl.FrontFace (reads.mirror ? gl::CW : gl::CCW);

    gl.UseProgram (gbuffer.id());
    gbuffer.set (gl, "uEye", reads.setup.eye.x, reads.setup.eye.y, reads.setup.eye.z);
    gbuffer.set (gl, "uRsm", reads.positions ? 1.0f : 0.0f);
    const ScenePass pass { .depthOnly = false, .clipHeight = reads.mirror ? mirrorClipHeight : noClipHeight, .mirror = reads.mirror };
    scene.draw (gbuffer, reads.setup, pass, reads.membership);
}

void copyDepthForLights (const gl::Functions& gl, const gl::TargetSet& targets)
{
    gl.FrontFace (gl::CCW);
    gl.Disable (gl::DEPTH_TEST);
    gl.BindFramebuffer (gl::READ_FRAMEBUFFER, targets.gbuffer.get());
    gl.BindFramebuffer (gl::DRAW_FRAMEBUFFER, targets.lighting.get());
    gl.BlitFramebuffer (0, 0, targets.width, targets.height, 0, 0, targets.width, targets.height, gl::DEPTH_BUFFER_BIT, gl::NEAREST);
    gl.BindFramebuffer (gl::FRAMEBUFFER, targets.lighting.get());
}
} // namespace lumivex::passes
