/*
 * Renders depth-only shadow maps for a focus box: one for each of up to two suns, fitted to the
 * box, and one for each lamp map flagged as fine. Shared depth state is set once, then every map
 * is cleared, drawn with the scene and, if a springs callback is given, passed to that as well.
 * The resulting sun textures and matrices go into `focus`, while lamp matrices are written back to
 * their maps.
 */
#include "lumivex/passes/FocusMapsPass.h"

#include "lumivex/LightViews.h"
#include "lumivex/MatrixMath.h"
#include "lumivex/ViewSetup.h"
#include "lumivex/gl/GlEnums.h"

#include <algorithm>
#include <cmath>

namespace lumivex::passes
{
namespace
{
constexpr std::int32_t fineSide = 2048;
constexpr float sunBack = 60.0f; // the focus view starts this far up the sun's direction

ViewSetup setupOf (const Matrix& view, const Matrix& projection, Vec3 eye)
{
    ViewSetup s;
    s.viewMatrix = view;
    s.projection = projection;
    s.viewProj = multiply (projection, view);
    s.invViewProj = inverse (s.viewProj);
    s.eye = eye;
    return s;
}

// Scissoring must be off and depth writes on before any clear, since both limit what a clear
// touches. The polygon offset pushes stored depths away from the light, so that lit surfaces do
// not shadow themselves.
void depthState (const gl::Functions& gl)
{
    gl.Disable (gl::BLEND);
    gl.Disable (gl::SCISSOR_TEST);
    gl.Enable (gl::DEPTH_TEST);
    gl.DepthFunc (gl::LESS);
    gl.DepthMask (1);
    gl.ClearDepth (1.0);
    gl.Enable (gl::POLYGON_OFFSET_FILL);
    gl.PolygonOffset (1.5f, 2.0f);
}
} // namespace

bool FocusMapsPass::run (const gl::Functions& gl, gl::Program& shadow, SceneDraw& scene, const Reads& in,
                         gl::LightingObjects& lighting, FocusMaps& focus)
{
    // Cleared first, so no sun entries from an earlier call survive when the sun is off.
    focus = {};
    bool resized = false;
    const Vec3 c { 0.5f * (in.focusLo.x + in.focusHi.x), 0.5f * (in.focusLo.y + in.focusHi.y), 0.5f * (in.focusLo.z + in.focusHi.z) };
    // Radius of the sphere around the box, which fits from any sun direction. A 6 × 4 × 12 box has
    // half sizes 3, 2 and 6, so the reach is 7; the floor keeps an empty box from giving a
    // zero-size projection.
    const float reach = std::max (std::hypot (in.focusHi.x - c.x, in.focusHi.y - c.y, in.focusHi.z - c.z), 0.01f);
    const std::int32_t side = std::max (1, in.mapSize);
    const ScenePass depthOnly { .depthOnly = true, .clipHeight = -1e9f, .mirror = false };

    depthState (gl);
    if (in.scene.sunOn)
    {
        const std::vector<Scene::Lamp> single { in.scene.sun };
        const std::vector<Scene::Lamp>& suns = in.scene.suns.empty() ? single : in.scene.suns;
        const std::size_t count = std::min<std::size_t> (suns.size(), 2);
        for (std::size_t i = 0; i < count; ++i)
        {
            gl::DepthMap& map = lighting.focusMaps[i];
            if (map.size != side)
            {
                // A first allocation does not count as a resize; only replacing a map of another
                // size does.
                resized = resized || map.size != 0;
                map.allocate (gl, side);
            }
            const Vec3 d = unitOr (suns[i].direction);
            const Vec3 eye { c.x - sunBack * d.x, c.y - sunBack * d.y, c.z - sunBack * d.z };
            // The eye lies 60 units before the centre, so the far plane at reach + 60 touches the
            // far side of the sphere.
            const ViewSetup setup = setupOf (lookAt (eye, d, lightUp (d)), orthographic (reach, 0.05f, reach + sunBack), eye);
            gl.BindFramebuffer (gl::FRAMEBUFFER, map.framebuffer.get());
            gl.Viewport (0, 0, side, side);
            gl.Clear (gl::DEPTH_BUFFER_BIT);
            scene.draw (shadow, setup, depthOnly, nullptr);
            if (in.springs)
                in.springs (setup, d);
            focus.textures[i] = map.texture.get();
            focus.matrices[i] = multiply (shadowBias(), setup.viewProj);
        }
        focus.count = static_cast<std::int32_t> (count);
        // World width of one texel: a reach of 7 over 2048 texels gives about 0.0068.
        focus.texel = 2 * reach / static_cast<float> (side);
    }

    // The fine maps of the area lamps close to the tank.
    gl::Framebuffer framebuffer;
    for (gl::LampMap& map : lighting.lampMaps)
    {
        if (! map.fine || map.lamp < 0 || static_cast<std::size_t> (map.lamp) >= in.scene.lamps.size())
            continue;
        // Created only when the first fine map turns up, then reused by swapping the depth
        // attachment. Drawing and reading are set to none because it has no colour attachment.
        if (! framebuffer)
        {
            framebuffer.create (gl);
            gl.BindFramebuffer (gl::FRAMEBUFFER, framebuffer.get());
            gl.DrawBuffer (gl::NONE);
            gl.ReadBuffer (gl::NONE);
        }
        const Scene::Lamp& lamp = in.scene.lamps[static_cast<std::size_t> (map.lamp)];
        gl.FramebufferTexture2D (gl::FRAMEBUFFER, gl::DEPTH_ATTACHMENT, gl::TEXTURE_2D, map.texture.get(), 0);
        // The viewport is fixed, so the attached textures must be 2048 texels a side to be filled
        // exactly.
        gl.Viewport (0, 0, fineSide, fineSide);
        gl.Clear (gl::DEPTH_BUFFER_BIT);
        const Vec3 d = unitOr (lamp.direction);
        const ViewSetup setup = setupOf (lookAt (lamp.position, d, lightUp (d)), squarePerspective (map.fov, map.near, map.far), lamp.position);
        map.matrix = multiply (shadowBias(), setup.viewProj);
        scene.draw (shadow, setup, depthOnly, nullptr);
        // The springs get the direction from the lamp to the focus centre, not the lamp's axis,
        // which is passed only as the fallback.
        if (in.springs)
            in.springs (setup, unitOr ({ c.x - lamp.position.x, c.y - lamp.position.y, c.z - lamp.position.z }, d));
    }
    gl.Disable (gl::POLYGON_OFFSET_FILL);
    gl.BindFramebuffer (gl::FRAMEBUFFER, 0);
    framebuffer.reset (gl);
    return resized;
}
} // namespace lumivex::passes
