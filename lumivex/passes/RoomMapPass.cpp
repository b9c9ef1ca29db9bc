/*
 * Draws the room's depth as the sun sees it, and stores the matrix and texel size that lookups
 * into the map need. The view comes from the scene's bounds and sun direction, and `SceneDraw`
 * does the drawing and fills `membership`.
 */
#include "lumivex/passes/RoomMapPass.h"

#include "lumivex/LightViews.h"
#include "lumivex/MatrixMath.h"
#include "lumivex/gl/GlEnums.h"

namespace lumivex::passes
{
bool RoomMapPass::run (const gl::Functions& gl, gl::Program& shadow, SceneDraw& scene, const Scene& room,
                       gl::DepthMap& map, gl::LightingObjects& lighting, std::vector<std::uint8_t>& membership)
{
    // Leaving here keeps the previous membership, matrix and depth untouched.
    if (! room.sunOn)
        return false;
    // Sized before the draw, because `SceneDraw::draw` skips entries beyond the table's end.
    membership.assign (room.draws.size(), 0);

    const SunView sun = sunView (room.boundsMin, room.boundsMax, room.sun.direction);
    ViewSetup setup;
    setup.viewMatrix = sun.view;
    setup.projection = sun.projection;
    setup.viewProj = multiply (sun.projection, sun.view);
    setup.invViewProj = inverse (setup.viewProj);
    lighting.roomMatrix = multiply (shadowBias(), setup.viewProj);
    // The view is `2 * half` wide: a half of 10 over 2000 texels gives 0.01.
    lighting.roomTexel = 2.0f * sun.half / static_cast<float> (map.size);

    gl.BindFramebuffer (gl::FRAMEBUFFER, map.framebuffer.get());
    gl.Viewport (0, 0, map.size, map.size);
    gl.Disable (gl::BLEND);
    // `Clear` obeys the scissor box and the depth mask, so both are reset before it; otherwise old
    // depth could survive.
    gl.Disable (gl::SCISSOR_TEST);
    gl.Enable (gl::DEPTH_TEST);
    gl.DepthFunc (gl::LESS);
    gl.DepthMask (1);
    gl.ClearDepth (1.0);
    gl.Clear (gl::DEPTH_BUFFER_BIT);
    gl.Enable (gl::POLYGON_OFFSET_FILL);
    gl.PolygonOffset (1.5f, 2.0f);
    scene.draw (shadow, setup, { .depthOnly = true, .clipHeight = -1e9f, .mirror = false }, &membership);
    gl.Disable (gl::POLYGON_OFFSET_FILL);
    return true;
}
} // namespace lumivex::passes
