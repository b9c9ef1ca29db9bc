/*
 * Adds the indirect light to the lit image with one additive full-screen draw. Each source
 * (mirror, probe grid, environment cube) has its own texture units and a strength uniform that
 * drops to 0 when the source is absent, so one program serves every combination. The caller binds
 * the framebuffer beforehand; blending is off and unit 0 active on return.
 */
#include "lumivex/passes/AmbientPass.h"

#include "lumivex/gl/GlEnums.h"
#include "lumivex/passes/FullScreen.h"

namespace lumivex::passes
{
namespace
{
constexpr gl::GLuint reflectionUnit = 4;
constexpr gl::GLuint reflectionDepthUnit = 5;
// The six probe volumes take units 8 to 13. Samplers of different types may not share a unit
// within one draw, so the cube map has its own.
constexpr gl::GLuint firstProbeUnit = 8;
constexpr gl::GLuint envUnit = 14;

// Leaves `unit` active, which is why the pass selects unit 0 again at its end.
void bind (const gl::Functions& gl, gl::GLuint unit, gl::GLenum target, gl::GLuint texture)
{
    gl.ActiveTexture (gl::TEXTURE0 + unit);
    gl.BindTexture (target, texture);
}
} // namespace

void AmbientPass::run (const gl::Functions& gl, gl::Program& ambient, const Reads& in, const gl::TargetSet& targets)
{
    gl.Viewport (0, 0, targets.width, targets.height);
    gl.Disable (gl::DEPTH_TEST);
    gl.Disable (gl::SCISSOR_TEST);
    gl.Enable (gl::BLEND);
    // Source and destination both count in full, so the result is added to the light already
    // there.
    gl.BlendFunc (gl::ONE, gl::ONE);
    useGBufferReader (gl, ambient, targets, in.setup);

    const gl::TargetSet* mirror = in.mirror.targets;
    const gl::GLuint black = in.fallbacks.black.get();
    ambient.set (gl, "uRefl", static_cast<gl::GLint> (reflectionUnit));
    ambient.set (gl, "uReflDepth", static_cast<gl::GLint> (reflectionDepthUnit));
    // Without a mirror both samplers still get a valid 2D texture, and the zero strength below
    // cancels the reflection.
    bind (gl, reflectionUnit, gl::TEXTURE_2D, mirror != nullptr ? mirror->hdr.get() : black);
    bind (gl, reflectionDepthUnit, gl::TEXTURE_2D, mirror != nullptr ? mirror->depth.get() : black);
    ambient.set (gl, "uReflOn", mirror != nullptr ? in.mirrorStrength : 0.0f);
    ambient.setMatrix (gl, "uReflInv", in.mirror.invViewProj);
    ambient.set (gl, "uPixPerRad", in.mirror.pixelsPerRadian);
    if (mirror != nullptr)
        ambient.set (gl, "uReflTexel", 1.0f / static_cast<float> (mirror->width), 1.0f / static_cast<float> (mirror->height));
    else
        ambient.set (gl, "uReflTexel", 1.0f, 1.0f);
    ambient.set (gl, "uAmbient", in.ambient.x, in.ambient.y, in.ambient.z);

    const auto& box = in.lighting.probeBox;
    // The first volume stands for all six: if it is empty, the bounce strength becomes 0 whatever
    // the setting.
    const bool grid = static_cast<bool> (in.lighting.probes[0]);
    static constexpr const char* probeNames[6] { "uProbe0", "uProbe1", "uProbe2", "uProbe3", "uProbe4", "uProbe5" };
    for (gl::GLuint i = 0; i < 6; ++i)
    {
        ambient.set (gl, probeNames[i], static_cast<gl::GLint> (firstProbeUnit + i));
        bind (gl, firstProbeUnit + i, gl::TEXTURE_3D, in.lighting.probes[i].get());
    }
    ambient.set (gl, "uProbeLo", box.lo.x, box.lo.y, box.lo.z);
    ambient.set (gl, "uProbeHi", box.hi.x, box.hi.y, box.hi.z);
    ambient.set (gl, "uProbeN", static_cast<float> (box.n[0]), static_cast<float> (box.n[1]), static_cast<float> (box.n[2]));
    ambient.set (gl, "uBounce", grid ? in.bounce : 0.0f);

    // All three conditions must hold; otherwise name 0 is bound and the first component of uEnvOn
    // is 0.
    const bool env = in.env && in.lighting.envCube && ! in.capture;
    ambient.set (gl, "uEnv", static_cast<gl::GLint> (envUnit));
    bind (gl, envUnit, gl::TEXTURE_CUBE_MAP, env ? in.lighting.envCube.get() : 0);
    ambient.set (gl, "uEnvOn", env ? 1.0f : 0.0f, in.lighting.envTopLevel);

    drawFullScreen (gl, in.emptyArray);
    gl.Disable (gl::BLEND);
    gl.ActiveTexture (gl::TEXTURE0);
}
} // namespace lumivex::passes
