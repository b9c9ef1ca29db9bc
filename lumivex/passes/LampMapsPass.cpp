/*
 * Rebuilds the shadow records of the lamps from nothing. Lamps picked by `shadowedLamps` get a
 * depth texture that is drawn here, through one framebuffer whose depth attachment changes from
 * map to map. Area lamps near the focus box then get a record with a texture and view parameters
 * but no drawing. `lampIndex` ties the two lists together: it holds, for a lamp, the position of
 * its record in `lampMaps`, or -1.
 */
#include "lumivex/passes/LampMapsPass.h"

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
constexpr std::int32_t cubeSide = 512;
constexpr std::int32_t mapSide = 1024;
constexpr std::int32_t fineSide = 2048;
// Geometry nearer to the lamp than this is clipped and leaves no depth in the map.
constexpr float lampNear = 0.15f;
constexpr float lampFar = 60.0f;
constexpr float pi = 3.14159265f;

ViewSetup setupOf (const Matrix& view, const Matrix& projection)
{
    ViewSetup s;
    s.viewMatrix = view;
    s.projection = projection;
    s.viewProj = multiply (projection, view);
    s.invViewProj = inverse (s.viewProj);
    return s;
}

// Clears whatever depth texture is attached, so the caller must attach the map and set the
// viewport first.
void drawDepth (const gl::Functions& gl, gl::Program& shadow, SceneDraw& scene, const ViewSetup& setup, std::vector<std::uint8_t>& membership)
{
    gl.Clear (gl::DEPTH_BUFFER_BIT);
    scene.draw (shadow, setup, { .depthOnly = true, .clipHeight = -1e9f, .mirror = false }, &membership);
}
} // namespace

std::size_t LampMapsPass::run (const gl::Functions& gl, gl::Program& shadow, SceneDraw& scene, const Scene& room, std::int32_t palette,
                               std::optional<Focus> focus, gl::LightingObjects& lighting, std::vector<std::uint8_t>& membership)
{
    lighting.releaseLampMaps (gl);
    lighting.fallback2D.adopt (gl, gl::makeFallbackDepth (gl, false));
    lighting.fallbackCube.adopt (gl, gl::makeFallbackDepth (gl, true));
    // LightsPass reads -1 as a lamp without shadow, and the focus loop below reads it as a lamp
    // still free for a fine record.
    lighting.lampIndex.assign (room.lamps.size(), -1);
    membership.assign (room.draws.size(), 0);

    gl::Framebuffer framebuffer;
    framebuffer.create (gl);
    gl.BindFramebuffer (gl::FRAMEBUFFER, framebuffer.get());
    gl.DrawBuffer (gl::NONE);
    gl.ReadBuffer (gl::NONE);
    gl.Disable (gl::BLEND);
    gl.Disable (gl::SCISSOR_TEST);
    gl.Enable (gl::DEPTH_TEST);
    gl.DepthFunc (gl::LESS);
    gl.DepthMask (1);
    gl.ClearDepth (1.0);
    // Pushes the stored depths away from the lamp, more on steep surfaces, so that lit surfaces do
    // not shadow themselves.
    gl.Enable (gl::POLYGON_OFFSET_FILL);
    gl.PolygonOffset (2.0f, 4.0f);

    for (const std::int32_t index : shadowedLamps (room, palette))
    {
        const Scene::Lamp& lamp = room.lamps[static_cast<std::size_t> (index)];
        gl::LampMap map;
        map.lamp = index;
        map.cube = lampUsesCube (lamp);
        map.near = lampNear;
        map.far = lampFar;
        map.texture.adopt (gl, gl::makeDepthTexture (gl, map.cube, map.cube ? cubeSide : mapSide));
        if (map.cube)
        {
            gl.Viewport (0, 0, cubeSide, cubeSide);
            // Six square views of 90 degrees meet at their edges and cover all directions.
            const Matrix projection = squarePerspective (pi / 2, lampNear, lampFar);
            for (std::int32_t face = 0; face < 6; ++face)
            {
                gl.FramebufferTexture2D (gl::FRAMEBUFFER, gl::DEPTH_ATTACHMENT, gl::TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<gl::GLenum> (face),
                                         map.texture.get(), 0);
                drawDepth (gl, shadow, scene, setupOf (cubeFaceView (lamp.position, face), projection), membership);
            }
        }
        else
        {
            gl.Viewport (0, 0, mapSide, mapSide);
            gl.FramebufferTexture2D (gl::FRAMEBUFFER, gl::DEPTH_ATTACHMENT, gl::TEXTURE_2D, map.texture.get(), 0);
            const Vec3 d = unitOr (lamp.direction);
            // Six extra degrees keep the cone's rim inside the map: a 45 degree spot gets 51
            // degrees, or 0.89 radians. The cap stays clear of 180, where a perspective view
            // breaks down.
            const float fov = std::min (lamp.spotAngle + 6.0f, 160.0f) * pi / 180.0f;
            const ViewSetup setup = setupOf (lookAt (lamp.position, d, lightUp (d)), squarePerspective (fov, lampNear, lampFar));
            drawDepth (gl, shadow, scene, setup, membership);
            map.matrix = multiply (shadowBias(), setup.viewProj);
        }
        // Must be stored before the push, while the list's size is still the new record's
        // position.
        lighting.lampIndex[static_cast<std::size_t> (index)] = static_cast<std::int32_t> (lighting.lampMaps.size());
        lighting.lampMaps.push_back (std::move (map));
    }

    if (focus)
    {
        const Vec3 c { 0.5f * (focus->lo.x + focus->hi.x), 0.5f * (focus->lo.y + focus->hi.y), 0.5f * (focus->lo.z + focus->hi.z) };
        // Half the box's diagonal, the radius of a sphere around the whole box.
        const float b = std::hypot (focus->hi.x - c.x, focus->hi.y - c.y, focus->hi.z - c.z);
        for (std::size_t i = 0; i < room.lamps.size(); ++i)
        {
            const Scene::Lamp& lamp = room.lamps[i];
            if (lamp.kind != 2 || lighting.lampIndex[i] >= 0)
                continue;
            const float f = std::hypot (lamp.position.x - c.x, lamp.position.y - c.y, lamp.position.z - c.z);
            // The lower limit also keeps `b / f` below from dividing by zero.
            if (f < 0.05f || f > 3.0f)
                continue;
            gl::LampMap map;
            map.lamp = static_cast<std::int32_t> (i);
            map.fine = true;
            map.near = 0.02f;
            map.far = 2 * b + f;
            // Wide enough for that sphere plus 0.1 radians. With b = 0.5 and f = 1 this is 0.927 +
            // 0.1 = 1.027, and a texel then spans about 0.00055 at unit distance.
            map.fov = std::min (2 * std::atan (b / f) + 0.1f, 1.9198622f);
            map.texel = 2 * std::tan (map.fov / 2) / static_cast<float> (fineSide);
            map.texture.adopt (gl, gl::makeDepthTexture (gl, false, fineSide));
            lighting.lampIndex[i] = static_cast<std::int32_t> (lighting.lampMaps.size());
            lighting.lampMaps.push_back (std::move (map));
        }
    }

    // The offset must not leak into later passes. The viewport keeps the last map's size, so the
    // next pass has to set its own.
    gl.Disable (gl::POLYGON_OFFSET_FILL);
    gl.BindFramebuffer (gl::FRAMEBUFFER, 0);
    framebuffer.reset (gl);
    return lighting.lampMaps.size();
}
} // namespace lumivex::passes
