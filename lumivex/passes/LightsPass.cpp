/*
 * Adds the light of suns and lamps to the lit image, one blended draw per light, with surfaces
 * read from the G-buffer. `run` sets the shared state and binds fallback shadow maps, `drawSuns`
 * covers the whole target, and `drawLamp` then draws a cone or sphere around the lamp's reach, cut
 * down by `lampScissor`. The suns go first because they need the depth test off, while the lamp
 * volumes need it on. Since light is summed, the target must already hold its starting image.
 */
#include "lumivex/passes/LightsPass.h"

#include "lumivex/LightViews.h"
#include "lumivex/MatrixMath.h"
#include "lumivex/Palette.h"
#include "lumivex/gl/GlEnums.h"
#include "lumivex/passes/FullScreen.h"

#include <algorithm>
#include <cmath>

namespace lumivex::passes
{
namespace
{
constexpr float pi = 3.14159265f;
// A lamp reaches as far as its brightest channel stays above this radiant intensity
// per square metre.
constexpr float reachLevel = 0.010471976f;

// Units 0 to 3 belong to the G-buffer. The cube map has a unit of its own because samplers of two
// types may not share one.
enum Unit : gl::GLuint
{
    roomMapUnit = 5,
    spotShadowUnit = 6,
    cubeShadowUnit = 7,
    focusUnit = 8,
};

void bind (const gl::Functions& gl, gl::GLuint unit, gl::GLenum target, gl::GLuint texture)
{
    gl.ActiveTexture (gl::TEXTURE0 + unit);
    gl.BindTexture (target, texture);
}

Vec3 cross (Vec3 a, Vec3 b) { return { a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x }; }

// A scene without a sun list falls back to its single `sun`.
void drawSuns (const gl::Functions& gl, gl::Program& light, const LightsPass::Reads& in, const gl::TargetSet& targets)
{
    gl.Scissor (0, 0, targets.width, targets.height);
    light.set (gl, "uKind", 3);
    light.set (gl, "uSpec", 1.0f);
    light.set (gl, "uRange", 1e9f);
    light.set (gl, "uVolume", 0);
    const std::vector<Scene::Lamp> single { in.scene.sun };
    const std::vector<Scene::Lamp>& suns = in.scene.suns.empty() ? single : in.scene.suns;
    for (std::size_t i = 0; i < suns.size(); ++i)
    {
        const Scene::Lamp& sun = suns[i];
        // Focus textures and matrices are looked up by sun position, so they must follow the order
        // of this list. Suns past `count` get the fallback map and a flag of 0.
        const bool focused = static_cast<std::int32_t> (i) < in.focus.count;
        bind (gl, focusUnit, gl::TEXTURE_2D, focused ? in.focus.textures[i] : in.lighting.fallback2D.get());
        light.setMatrix (gl, "uFocusMat", focused ? in.focus.matrices[i] : in.lighting.roomMatrix);
        light.set (gl, "uSunShadow", in.lighting.roomTexel, in.focus.texel, focused ? 1.0f : 0.0f, sun.name == in.scene.sun.name ? 1.0f : 0.0f);
        light.set (gl, "uDir", sun.direction.x, sun.direction.y, sun.direction.z);
        light.set (gl, "uColor", sun.color.x * sun.power, sun.color.y * sun.power, sun.color.z * sun.power);
        drawFullScreen (gl, in.emptyArray);
    }
}

void drawLamp (const gl::Functions& gl, gl::Program& light, const LightsPass::Reads& in, const gl::TargetSet& targets, std::size_t index)
{
    const Scene::Lamp& lamp = in.scene.lamps[index];
    // Suns in the lamp list have no lamp pass of their own.
    if (lamp.kind < 0 || lamp.kind > 2)
        return;
    // The palette may change colour and power, so the cut-offs and the range below use the tinted
    // values, not the lamp's own.
    const TintedLamp tinted = tintLamp (in.palette, lamp.lampSwitch, lamp.color, lamp.power);
    const float p = tinted.power;
    const bool area = lamp.kind == 2;
    if ((area && ! in.areaLamps) || (p < 20.0f && ! in.smallLamps) || p < in.minLampPower)
        return;

    // An area lamp's power is spread over its surface, a point lamp's over the full sphere. At
    // power 100, a 0.5 by 0.4 lamp gives 100 / (pi * 0.2) = 159, a point lamp 7.96. The floor
    // stops a lamp without size from dividing by zero.
    const float intensity = area ? p / (pi * std::max (lamp.sizeX * lamp.sizeY, 1e-4f)) : p / (4 * pi);
    const float t = area ? p / pi : p / (4 * pi);
    const float brightest = std::max ({ tinted.color.x, tinted.color.y, tinted.color.z });
    // Solves t * brightest / r² = `reachLevel` for r. A white point lamp of power 100 gives
    // sqrt(7.96 / 0.01047), about 27.6.
    float range = std::sqrt (std::max (0.0f, t * brightest / reachLevel));
    // The distance is measured from the centre, but light also leaves the lamp's edges.
    if (area)
        range += std::max (lamp.sizeX, lamp.sizeY);
    // Written negated so that a NaN range is dropped too.
    if (! (range >= 0.05f))
        return;
    const auto scissor = LightsPass::lampScissor (lamp, range, in.setup.viewProj, targets.width, targets.height);
    if (! scissor)
        return;
    gl.Scissor (scissor->x, scissor->y, scissor->width, scissor->height);

    light.set (gl, "uKind", lamp.kind);
    light.set (gl, "uSpec", lamp.glossy ? 1.0f : 0.0f);

    // A lamp beyond the end of the index table is drawn without shadow.
    const std::int32_t record = index < in.lighting.lampIndex.size() ? in.lighting.lampIndex[index] : -1;
    if (in.lampShadows && record >= 0)
    {
        const gl::LampMap& map = in.lighting.lampMaps[static_cast<std::size_t> (record)];
        if (map.cube)
        {
            bind (gl, cubeShadowUnit, gl::TEXTURE_CUBE_MAP, map.texture.get());
            light.set (gl, "uShadowKind", 2);
        }
        else
        {
            bind (gl, spotShadowUnit, gl::TEXTURE_2D, map.texture.get());
            light.set (gl, "uShadowKind", 1);
            light.setMatrix (gl, "uSpotShadowMat", map.matrix);
        }
        light.set (gl, "uCubeRange", map.near, map.far);
        // A fine map's bias follows its texel size, so it shrinks as the map gets sharper: a texel
        // of 0.00055 gives 0.00083. The other maps use fixed values.
        if (map.fine)
            light.set (gl, "uLampBias", 0.0f, 1.5f * map.texel, 3.0f, 0.0f);
        else
            light.set (gl, "uLampBias", 0.015f, 0.004f, 1.0f, 0.0f);
    }
    else
        light.set (gl, "uShadowKind", 0);

    light.set (gl, "uPos", lamp.position.x, lamp.position.y, lamp.position.z);
    light.set (gl, "uDir", lamp.direction.x, lamp.direction.y, lamp.direction.z);
    light.set (gl, "uRight", lamp.right.x, lamp.right.y, lamp.right.z);
    light.set (gl, "uUp", lamp.up.x, lamp.up.y, lamp.up.z);
    light.set (gl, "uColor", tinted.color.x * intensity, tinted.color.y * intensity, tinted.color.z * intensity);
    // `spotAngle` is the full cone in degrees, so dividing by 360 gives the half angle in radians.
    // 60 degrees gives cos 30 = 0.866, and a blend of 0.5 gives a soft edge of 0.067.
    const float cosHalf = std::cos (lamp.spotAngle * pi / 360.0f);
    light.set (gl, "uSpot", cosHalf, (1.0f - cosHalf) * lamp.spotBlend, lamp.radius, 0.0f);
    const float longer = std::max (lamp.sizeX, lamp.sizeY);
    const float shorter = std::min (lamp.sizeX, lamp.sizeY);
    // More samples for longer lamps: 1.2 by 0.3 asks for 4. The result stays between 1 and
    // `areaSamples`, itself held to 1..8.
    const float samples = std::clamp (std::round (longer / std::max (shorter, 0.001f)), 1.0f, static_cast<float> (std::clamp (in.areaSamples, 1, 8)));
    light.set (gl, "uArea", lamp.sizeX, lamp.sizeY, samples, 0.0f);
    light.set (gl, "uRange", range);

    // Wider spots use the sphere, because the cone's base grows without bound towards 180 degrees.
    if (lamp.kind == 1 && lamp.spotAngle <= 150.0f)
    {
        const Vec3 d = unitOr (lamp.direction);
        // The cone's radius at full range, with 6 percent added so that its flat sides still
        // enclose the round beam. For 60 degrees and range 10 this is 5.77 * 1.06 = 6.12.
        const float base = std::tan (lamp.spotAngle * pi / 360.0f) * range * 1.06f;
        const Vec3 z { -d.x, -d.y, -d.z };
        // For a nearly vertical beam the y axis would be almost parallel to `z` and the cross
        // product would vanish, so x takes its place.
        const Vec3 upCandidate = std::abs (d.y) >= 0.9f ? Vec3 { 1, 0, 0 } : Vec3 { 0, 1, 0 };
        const Vec3 x = unitOr (cross (upCandidate, z), { 1, 0, 0 });
        const Vec3 y = cross (z, x);
        // Stored column by column: three scaled axes, then the position. As `z` points against the
        // beam, the mesh's negative z side lies along it.
        const Matrix model { x.x * base, x.y * base, x.z * base, 0,
                             y.x * base, y.y * base, y.z * base, 0,
                             z.x * range, z.y * range, z.z * range, 0,
                             lamp.position.x, lamp.position.y, lamp.position.z, 1 };
        light.setMatrix (gl, "uModel", model);
        gl.BindVertexArray (in.cone.array.get());
        gl.DrawArrays (gl::TRIANGLES, 0, in.cone.vertexCount);
    }
    else
    {
        // The margin makes the faceted sphere enclose the true one.
        const float s = range * 1.08f;
        light.setMatrix (gl, "uModel", multiply (translation (lamp.position), scaling ({ s, s, s })));
        gl.BindVertexArray (in.sphere.array.get());
        gl.DrawArrays (gl::TRIANGLES, 0, in.sphere.vertexCount);
    }
    gl.BindVertexArray (0);
}
} // namespace

// Boxes the lamp's reach in world space, projects the eight corners and returns the pixels they
// span. Empty means the box misses the view sideways or vertically, and the lamp is skipped.
std::optional<PixelRect> LightsPass::lampScissor (const Scene::Lamp& lamp, float range, const Matrix& viewProj, std::int32_t width, std::int32_t height)
{
    const Vec3 p = lamp.position;
    std::array<float, 3> lo { p.x - range, p.y - range, p.z - range };
    std::array<float, 3> hi { p.x + range, p.y + range, p.z + range };
    if (lamp.kind == 1 && lamp.spotAngle < 160.0f)
    {
        const Vec3 d = unitOr (lamp.direction);
        const float r = std::tan (std::min (lamp.spotAngle, 150.0f) * pi / 360.0f) * range;
        const std::array<float, 3> pos { p.x, p.y, p.z };
        const std::array<float, 3> dir { d.x, d.y, d.z };
        for (std::size_t k = 0; k < 3; ++k)
        {
            const float b = pos[k] + dir[k] * range;
            // Half the extent of the cone's end disc along this axis. Pointing straight down with
            // r = 5.77, the disc spans 5.77 each way in x and z and nothing in y; the box then
            // runs from the tip to that disc.
            const float e = std::sqrt (std::max (0.0f, 1.0f - dir[k] * dir[k])) * r;
            lo[k] = std::min (pos[k], b - e);
            hi[k] = std::max (pos[k], b + e);
        }
    }
    // Starts as an inverted, empty rectangle for the corners to widen.
    float x0 = 1.0f, y0 = 1.0f, x1 = -1.0f, y1 = -1.0f;
    bool whole = false;
    for (int corner = 0; corner < 8; ++corner)
    {
        // The three bits of `corner` pick the upper or lower bound: 5 means upper x, lower y,
        // upper z.
        const float cx = (corner & 1) != 0 ? hi[0] : lo[0];
        const float cy = (corner & 2) != 0 ? hi[1] : lo[1];
        const float cz = (corner & 4) != 0 ? hi[2] : lo[2];
        const float w = element (viewProj, 3, 0) * cx + element (viewProj, 3, 1) * cy + element (viewProj, 3, 2) * cz + element (viewProj, 3, 3);
        // At or behind the eye the division by w gives meaningless positions, so the whole target
        // is used rather than cutting off lit pixels.
        if (w <= 0.01f)
        {
            whole = true;
            break;
        }
        const float sx = (element (viewProj, 0, 0) * cx + element (viewProj, 0, 1) * cy + element (viewProj, 0, 2) * cz + element (viewProj, 0, 3)) / w;
        const float sy = (element (viewProj, 1, 0) * cx + element (viewProj, 1, 1) * cy + element (viewProj, 1, 2) * cz + element (viewProj, 1, 3)) / w;
        x0 = std::min (x0, sx);
        x1 = std::max (x1, sx);
        y0 = std::min (y0, sy);
        y1 = std::max (y1, sy);
    }
    if (whole)
        return PixelRect { 0, 0, width, height };
    x0 = std::clamp (x0, -1.0f, 1.0f);
    x1 = std::clamp (x1, -1.0f, 1.0f);
    y0 = std::clamp (y0, -1.0f, 1.0f);
    y1 = std::clamp (y1, -1.0f, 1.0f);
    if (! (x1 > x0) || ! (y1 > y0))
        return std::nullopt;
    // Rounds outwards so that partly covered pixels stay in. With width 1920, -0.5 to 0.25 becomes
    // 480 to 1200, a width of 720.
    const auto px0 = static_cast<std::int32_t> (std::floor ((x0 * 0.5f + 0.5f) * static_cast<float> (width)));
    const auto px1 = static_cast<std::int32_t> (std::ceil ((x1 * 0.5f + 0.5f) * static_cast<float> (width)));
    const auto py0 = static_cast<std::int32_t> (std::floor ((y0 * 0.5f + 0.5f) * static_cast<float> (height)));
    const auto py1 = static_cast<std::int32_t> (std::ceil ((y1 * 0.5f + 0.5f) * static_cast<float> (height)));
    return PixelRect { px0, py0, std::max (1, px1 - px0), std::max (1, py1 - py0) };
}

void LightsPass::run (const gl::Functions& gl, gl::Program& light, const Reads& in, const gl::TargetSet& targets)
{
    gl.Viewport (0, 0, targets.width, targets.height);
    gl.Enable (gl::BLEND);
    gl.BlendFunc (gl::ONE, gl::ONE);
    gl.Enable (gl::SCISSOR_TEST);
    useGBufferReader (gl, light, targets, in.setup);
    light.set (gl, "uShadow", static_cast<gl::GLint> (roomMapUnit));
    light.set (gl, "uSpotShadow", static_cast<gl::GLint> (spotShadowUnit));
    light.set (gl, "uCubeShadow", static_cast<gl::GLint> (cubeShadowUnit));
    light.set (gl, "uFocus", static_cast<gl::GLint> (focusUnit));
    light.setMatrix (gl, "uShadowMat", in.lighting.roomMatrix);
    bind (gl, roomMapUnit, gl::TEXTURE_2D, in.roomMap);
    // The fallbacks give the samplers a texture of the right type even when no lamp or sun binds a
    // map.
    bind (gl, spotShadowUnit, gl::TEXTURE_2D, in.lighting.fallback2D.get());
    bind (gl, cubeShadowUnit, gl::TEXTURE_CUBE_MAP, in.lighting.fallbackCube.get());
    bind (gl, focusUnit, gl::TEXTURE_2D, in.lighting.fallback2D.get());

    if (in.suns && in.scene.sunOn && in.roomMapValid)
        drawSuns (gl, light, in, targets);

    if (in.lamps)
    {
        light.setMatrix (gl, "uViewProj", in.setup.viewProj);
        light.set (gl, "uVolume", 1);
        gl.Enable (gl::DEPTH_TEST);
        // With front faces culled, a pixel is lit only where the volume's far side lies at or
        // behind the surface. This also works with the eye inside the volume, where the front
        // faces would be missing. Depth stays unwritten so that one lamp does not block the next.
        gl.DepthFunc (gl::GEQUAL);
        gl.DepthMask (0);
        gl.Enable (gl::CULL_FACE);
        gl.CullFace (gl::FRONT);
        // A mirrored view reverses the winding, so the front must swap or the wrong side would be
        // culled.
        gl.FrontFace (in.mirror ? gl::CW : gl::CCW);
        for (std::size_t i = 0; i < in.scene.lamps.size(); ++i)
            drawLamp (gl, light, in, targets, i);
    }

    // Puts back the state later passes rely on. The depth function is not reset, so a pass that
    // tests depth sets its own, as ForwardPass and GBufferPass do.
    gl.Disable (gl::SCISSOR_TEST);
    gl.Disable (gl::BLEND);
    gl.Disable (gl::CULL_FACE);
    gl.CullFace (gl::BACK);
    gl.FrontFace (gl::CCW);
    gl.Disable (gl::DEPTH_TEST);
    gl.DepthMask (1);
    gl.ActiveTexture (gl::TEXTURE0);
}
} // namespace lumivex::passes
