/*
 * Draws over an image that is already lit, in a fixed order: sky, haze, glass, springs, atmosphere
 * field, marker pucks, outline. Sky and haze are full-screen draws that read the G-buffer as
 * textures, on the framebuffer the caller bound. After them the target becomes `hdrWithDepth`,
 * where the depth test hides what lies behind the scene. The blended steps switch blending back
 * off and depth writes back on when they finish, because the opaque markers at the end write
 * depth.
 */
#include "lumivex/passes/ForwardPass.h"

#include "lumivex/MatrixMath.h"
#include "lumivex/gl/GlEnums.h"
#include "lumivex/passes/FullScreen.h"

#include <algorithm>

namespace lumivex::passes
{
namespace
{
// A negative index or one past the end gives the plain white, fully rough material instead of an
// out-of-range read. The result may refer into `scene.materials`, so it must not outlive a change
// to that list.
const Scene::Material& materialOf (const Scene& scene, std::int32_t index)
{
    static const Scene::Material fallback = [] {
        Scene::Material m;
        m.baseColor = { 1.0f, 1.0f, 1.0f, 1.0f };
        m.roughness = 1.0f;
        return m;
    }();
    return index >= 0 && static_cast<std::size_t> (index) < scene.materials.size() ? scene.materials[static_cast<std::size_t> (index)]
                                                                                   : fallback;
}

void bindTexture (const gl::Functions& gl, gl::GLuint unit, gl::GLuint texture)
{
    gl.ActiveTexture (gl::TEXTURE0 + unit);
    gl.BindTexture (gl::TEXTURE_2D, texture);
}

// At most three planets are drawn, one for each set of uniform names below; further ones in the
// scene are ignored.
void drawSky (const gl::Functions& gl, gl::Program& sky, const gl::GpuObjects& gpu, const ForwardPass::Reads& in, const gl::TargetSet& targets)
{
    // This fills units 0 to 3 with the G-buffer, so the sky map starts at 4 and the planets take 5
    // to 7.
    useGBufferReader (gl, sky, targets, in.setup);
    bindTexture (gl, 4, gpu.sky != 0 ? gpu.sky : gpu.fallbacks.black.get());
    sky.set (gl, "uSky", 4);
    const std::size_t planets = std::min<std::size_t> (in.scene.planets.size(), 3);
    sky.set (gl, "uPlanets", static_cast<gl::GLint> (planets));
    const char* maps[3] { "uPlanetMap0", "uPlanetMap1", "uPlanetMap2" };
    const char* spheres[3] { "uPlanet0", "uPlanet1", "uPlanet2" };
    const char* turns[3] { "uPlanetRot0", "uPlanetRot1", "uPlanetRot2" };
    // Every sampler gets a unit of its own, used or not: samplers of two types on one unit fail the draw.
    for (std::size_t i = 0; i < 3; ++i)
    {
        const auto unit = static_cast<gl::GLuint> (5 + i);
        const gl::GLuint map = i < gpu.planetMaps.size() && gpu.planetMaps[i] != 0 ? gpu.planetMaps[i] : gpu.fallbacks.white.get();
        bindTexture (gl, unit, map);
        sky.set (gl, maps[i], static_cast<gl::GLint> (unit));
        if (i >= planets)
            continue;
        const Scene::Planet& p = in.scene.planets[i];
        sky.set (gl, spheres[i], p.centre.x, p.centre.y, p.centre.z, p.radius);
        sky.set (gl, turns[i], p.albedo, p.spin, p.tiltX, p.tiltY);
    }
    // `planetTurns` may be shorter than the planet list; a missing entry counts as 0.
    const auto turn = [&] (std::size_t i) { return i < in.planetTurns.size() ? in.planetTurns[i] : 0.0f; };
    sky.set (gl, "uPlanetTurn", turn (0), turn (1), turn (2));
    // The width of one pixel at unit distance. The view is 2 / projection(0,0) wide there, so 1920
    // pixels and projection(0,0) = 1 give 2 / 1920, about 0.00104.
    const float pixAngle = in.planetLod ? 2.0f / (static_cast<float> (targets.width) * element (in.setup.projection, 0, 0)) : 0.0f;
    sky.set (gl, "uPixAngle", pixAngle);
    const Scene::Lamp& sun = in.scene.sun;
    sky.set (gl, "uSunDir", sun.direction.x, sun.direction.y, sun.direction.z);
    sky.set (gl, "uSunColor", sun.color.x * sun.power, sun.color.y * sun.power, sun.color.z * sun.power);
    drawFullScreen (gl, gpu.emptyArray.get());
}

// Takes x, y, z triples, so 12 floats make 4 vertices. GL copies the data during the call, so the
// caller's array need only live until the return.
void drawStreamed (const gl::Functions& gl, const gl::GpuObjects& gpu, std::span<const float> positions, gl::GLenum mode)
{
    gl.BindBuffer (gl::ARRAY_BUFFER, gpu.streaming.vertices.get());
    gl.BufferData (gl::ARRAY_BUFFER, static_cast<gl::GLsizeiptr> (positions.size() * sizeof (float)), positions.data(), gl::DYNAMIC_DRAW);
    gl.BindBuffer (gl::ARRAY_BUFFER, 0);
    gl.BindVertexArray (gpu.streaming.array.get());
    gl.DrawArrays (mode, 0, static_cast<gl::GLsizei> (positions.size() / 3));
    gl.BindVertexArray (0);
}
} // namespace

void ForwardPass::run (const gl::Functions& gl, gl::ProgramSet& programs, gl::GpuObjects& gpu, const Reads& in, const gl::TargetSet& targets)
{
    const Matrix identity = identityMatrix();
    gl.Disable (gl::BLEND);
    gl.Disable (gl::DEPTH_TEST);
    drawSky (gl, programs[gl::ProgramId::sky], gpu, in, targets);

    if (in.haze > 0.0f)
        for (const Scene::Volume& volume : in.scene.volumes)
        {
            // The negated test skips a NaN density along with zero and negative ones.
            if (volume.name != "haze" || ! (volume.density > 0.0f))
                continue;
            gl::Program& haze = programs[gl::ProgramId::haze];
            useGBufferReader (gl, haze, targets, in.setup);
            haze.set (gl, "uLo", volume.lo.x, volume.lo.y, volume.lo.z);
            haze.set (gl, "uHi", volume.hi.x, volume.hi.y, volume.hi.z);
            haze.set (gl, "uSigma", volume.density);
            haze.set (gl, "uGlow", in.haze * in.hazeColor.x, in.haze * in.hazeColor.y, in.haze * in.hazeColor.z);
            gl.Enable (gl::BLEND);
            // Premultiplied blending: source + (1 - alpha) * image. A glow of 0.1 with alpha 0.25
            // over 0.8 gives 0.1 + 0.6 = 0.7.
            gl.BlendFunc (gl::ONE, gl::ONE_MINUS_SRC_ALPHA);
            drawFullScreen (gl, gpu.emptyArray.get());
            gl.Disable (gl::BLEND);
        }

    const auto forwardTarget = [&] {
        gl.BindFramebuffer (gl::FRAMEBUFFER, targets.hdrWithDepth.get());
        gl.Enable (gl::DEPTH_TEST);
        gl.DepthFunc (gl::LEQUAL);
    };
    // Sky and haze had to come first, as they run with the depth test off. LEQUAL lets later draws
    // pass where they touch a surface exactly.
    forwardTarget();

    if (! gpu.buffers.glass.empty())
    {
        gl::Program& glass = programs[gl::ProgramId::glass];
        gl.UseProgram (glass.id());
        glass.setMatrix (gl, "uViewProj", in.setup.viewProj);
        glass.setMatrix (gl, "uModel", identity);
        glass.set (gl, "uEye", in.setup.eye.x, in.setup.eye.y, in.setup.eye.z);
        // The mirror view cuts glass at the same height as GBufferPass cuts the other surfaces, so
        // the two must change together. The other value lies too low to cut anything.
        glass.set (gl, "uClipY", in.mirror ? 0.006f : -1e9f);
        bindTexture (gl, 4, gpu.sky != 0 ? gpu.sky : gpu.fallbacks.black.get());
        glass.set (gl, "uSky", 4);
        gl.Enable (gl::BLEND);
        gl.BlendFunc (gl::ONE, gl::ONE_MINUS_SRC_ALPHA);
        // Glass is tested against the scene's depth but writes none, so a pane does not hide
        // another drawn after it. The batches blend in list order.
        gl.DepthMask (0);
        for (const gl::Batch& batch : gpu.buffers.glass)
        {
            const Scene::Material& m = materialOf (in.scene, batch.material);
            glass.set (gl, "uBaseColor", m.baseColor[0], m.baseColor[1], m.baseColor[2], m.baseColor[3]);
            glass.set (gl, "uRough", m.roughness);
            gl.BindVertexArray (batch.mesh.array.get());
            gl.DrawElements (gl::TRIANGLES, batch.mesh.indexCount, gl::UNSIGNED_INT, nullptr);
        }
        gl.BindVertexArray (0);
        gl.DepthMask (1);
        gl.Disable (gl::BLEND);
    }

    if (in.springs)
    {
        gl.Enable (gl::BLEND);
        gl.BlendFunc (gl::ONE, gl::ONE_MINUS_SRC_ALPHA);
        gl.DepthMask (0);
        in.springs();
        gl.DepthMask (1);
        gl.Disable (gl::BLEND);
        // The callback may bind another framebuffer or change the depth state, so the target is
        // set up again for the field and markers.
        forwardTarget();
    }

    if (in.field)
        for (const Scene::Volume& volume : in.scene.volumes)
        {
            if (volume.name != "atmo_field")
                continue;
            gl::Program& field = programs[gl::ProgramId::field];
            gl.UseProgram (field.id());
            field.setMatrix (gl, "uViewProj", in.setup.viewProj);
            field.setMatrix (gl, "uModel", identity);
            field.set (gl, "uLo", volume.lo.x, volume.lo.y, volume.lo.z);
            field.set (gl, "uHi", volume.hi.x, volume.hi.y, volume.hi.z);
            // The volume becomes one flat quad halfway along z: bounds of 2 and 6 put it at 4. Its
            // corners run round the rectangle, as a triangle fan needs.
            const float zm = (volume.lo.z + volume.hi.z) * 0.5f;
            const float quad[12] { volume.lo.x, volume.lo.y, zm, volume.hi.x, volume.lo.y, zm,
                                   volume.hi.x, volume.hi.y, zm, volume.lo.x, volume.hi.y, zm };
            gl.Enable (gl::BLEND);
            gl.BlendFunc (gl::ONE, gl::ONE_MINUS_SRC_ALPHA);
            gl.DepthMask (0);
            drawStreamed (gl, gpu, quad, gl::TRIANGLE_FAN);
            gl.DepthMask (1);
            gl.Disable (gl::BLEND);
        }

    gl::Program& marker = programs[gl::ProgramId::marker];
    if (! in.markers.empty())
    {
        gl.UseProgram (marker.id());
        marker.setMatrix (gl, "uViewProj", in.setup.viewProj);
        marker.set (gl, "uEye", in.setup.eye.x, in.setup.eye.y, in.setup.eye.z);
        gl.BindVertexArray (gpu.puck.array.get());
        for (const Marker& m : in.markers)
        {
            // Scaling applies first and translation second, so the position itself is not scaled.
            marker.setMatrix (gl, "uModel", multiply (translation (m.position), scaling ({ m.radius, m.height, m.radius })));
            marker.set (gl, "uColor", m.color.x, m.color.y, m.color.z);
            gl.DrawElements (gl::TRIANGLES, gpu.puck.indexCount, gl::UNSIGNED_INT, nullptr);
        }
        gl.BindVertexArray (0);
    }
    // A loop needs two points; LINE_LOOP joins the last to the first, so the outline does not
    // repeat its start.
    if (in.outline.size() >= 2)
    {
        gl.UseProgram (marker.id());
        marker.setMatrix (gl, "uViewProj", in.setup.viewProj);
        marker.set (gl, "uEye", in.setup.eye.x, in.setup.eye.y, in.setup.eye.z);
        marker.setMatrix (gl, "uModel", identity);
        marker.set (gl, "uColor", 0.6f, 0.9f, 1.4f);
        std::vector<float> points;
        points.reserve (in.outline.size() * 3);
        for (const Vec3& p : in.outline)
            points.insert (points.end(), { p.x, p.y, p.z });
        drawStreamed (gl, gpu, points, gl::LINE_LOOP);
    }
    gl.Disable (gl::DEPTH_TEST);
}
} // namespace lumivex::passes
