/*
 * Draws each spring lane as a triangle strip without vertex buffers, the shape coming from
 * uniforms and the displacement table. The uniforms shared by all lanes are set first: view, coil,
 * textures, suns, focus maps and lamps. The loop at the end then changes only the two end points
 * and the lane number before each draw. The same path serves the colour and depth modes, told
 * apart by one flag.
 */
#include "lumivex/passes/SpringPass.h"

#include "lumivex/gl/GlEnums.h"

#include <algorithm>
#include <string>

namespace lumivex::passes
{
void SpringPass::run (const gl::Functions& gl, gl::Program& spring, const Reads& in, const ViewSetup& setup, bool depthMode, Vec3 along)
{
    const SpringSet& s = in.springs;
    gl.UseProgram (spring.id());
    spring.setMatrix (gl, "uViewProj", setup.viewProj);
    spring.set (gl, "uEye", setup.eye.x, setup.eye.y, setup.eye.z);
    // The fourth component carries the mode: 1 for depth only along `along`, 0 for the lit draw.
    spring.set (gl, "uRay", along.x, along.y, along.z, depthMode ? 1.0f : 0.0f);
    spring.set (gl, "uUp", s.up.x, s.up.y, s.up.z);
    spring.set (gl, "uCoil", s.meanRadius, s.wireRadius, s.pitch, s.halfLength);
    spring.set (gl, "uPix", in.pixelAngle);
    spring.set (gl, "uSteel", s.steel.x, s.steel.y, s.steel.z);
    spring.set (gl, "uRough", s.roughness);
    spring.set (gl, "uGlowColor", s.glowColor.x, s.glowColor.y, s.glowColor.z);

    gl.ActiveTexture (gl::TEXTURE0);
    gl.BindTexture (gl::TEXTURE_2D, in.table);
    spring.set (gl, "uDisp", 0);
    for (gl::GLuint i = 0; i < 2; ++i)
    {
        gl.ActiveTexture (gl::TEXTURE0 + 1 + i);
        // Units without a focus map get the fallback: with a count of 1, unit 1 holds the first
        // sun's map and unit 2 the fallback.
        const bool made = static_cast<std::int32_t> (i) < in.focus.count;
        gl.BindTexture (gl::TEXTURE_2D, made ? in.focus.textures[i] : in.lighting.fallback2D.get());
    }
    spring.set (gl, "uFocus0", 1);
    spring.set (gl, "uFocus1", 2);
    gl.ActiveTexture (gl::TEXTURE0 + 3);
    const bool envOn = in.env && static_cast<bool> (in.lighting.envCube);
    gl.BindTexture (gl::TEXTURE_CUBE_MAP, envOn ? in.lighting.envCube.get() : 0);
    // Set even when the probe is off: a sampler left at its default unit 0 would share it with
    // `uDisp`, and GL rejects a draw whose samplers of different types use one unit.
    spring.set (gl, "uEnv", 3);
    spring.set (gl, "uEnvOn", envOn ? 1.0f : 0.0f, in.lighting.envTopLevel);
    gl.ActiveTexture (gl::TEXTURE0);

    // Stands in when the scene lists no suns. `suns` may refer to it, so it must live as long as
    // that reference.
    const std::vector<Scene::Lamp> single { in.scene.sun };
    const std::vector<Scene::Lamp>& suns = in.scene.suns.empty() ? single : in.scene.suns;
    // At most two suns are passed on, so a list of three drops the last; with the setting or the
    // sunlight off the count is 0 and the loop below does nothing.
    const std::size_t sunCount = in.suns && in.scene.sunOn ? std::min<std::size_t> (2, suns.size()) : 0;
    spring.set (gl, "uSuns", static_cast<gl::GLint> (sunCount));
    for (std::size_t i = 0; i < sunCount; ++i)
    {
        const Scene::Lamp& sun = suns[i];
        const std::string index = "[" + std::to_string (i) + "]";
        spring.set (gl, "uSunDir" + index, sun.direction.x, sun.direction.y, sun.direction.z);
        spring.set (gl, "uSunColor" + index, sun.color.x * sun.power, sun.color.y * sun.power, sun.color.z * sun.power);
    }
    spring.set (gl, "uFocusN", in.focus.count);
    // Both matrices are written whatever the count, and `uFocusN` tells how many maps exist.
    for (std::size_t i = 0; i < 2; ++i)
        spring.setMatrix (gl, "uFocusMat[" + std::to_string (i) + "]", in.focus.matrices[i]);
    spring.set (gl, "uFocusTexel", in.focus.texel);

    spring.set (gl, "uLamps", static_cast<gl::GLint> (in.lamps.count));
    for (std::size_t i = 0; i < in.lamps.count; ++i)
    {
        const SpringLamps::Entry& e = in.lamps.entries[i];
        const std::string index = "[" + std::to_string (i) + "]";
        spring.set (gl, "uLampPos" + index, e.position.x, e.position.y, e.position.z, e.kind);
        spring.set (gl, "uLampDir" + index, e.direction.x, e.direction.y, e.direction.z, e.parameter);
        spring.set (gl, "uLampCol" + index, e.color.x, e.color.y, e.color.z);
    }

    // Core profile GL needs a vertex array bound to draw, even one with no attributes.
    gl.BindVertexArray (in.emptyArray);
    for (std::size_t lane = 0; lane < s.lanes.size(); ++lane)
    {
        const SpringSet::Lane& l = s.lanes[lane];
        spring.set (gl, "uA", l.a.x, l.a.y, l.a.z);
        spring.set (gl, "uB", l.b.x, l.b.y, l.b.z);
        spring.set (gl, "uLane", static_cast<gl::GLint> (lane));
        // Two vertices for each of `points + 1` cross-sections: 256 points make 2 * 257 = 514
        // vertices.
        gl.DrawArrays (gl::TRIANGLE_STRIP, 0, 2 * (SpringSet::points + 1));
    }
    gl.BindVertexArray (0);
    gl.ActiveTexture (gl::TEXTURE0 + 3);
    gl.BindTexture (gl::TEXTURE_CUBE_MAP, 0);
    gl.ActiveTexture (gl::TEXTURE0);
}
} // namespace lumivex::passes
