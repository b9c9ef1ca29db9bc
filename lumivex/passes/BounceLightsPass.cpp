/*
 * Finds the surfaces that lamps and the sun reach first and turns them into small light sources
 * (VPLs). For each strong enough lamp and for the sun, the scene is drawn from the light's
 * viewpoint into a tiny G-buffer, read back to the CPU, and each usable texel becomes one VPL.
 * Glowing triangles are then gathered straight from the scene data, without GL, and appended last.
 * One membership table, cleared at the start of a run, is passed through all captures and the
 * glowing-surface step.
 */
#include "lumivex/passes/BounceLightsPass.h"

#include "lumivex/LightViews.h"
#include "lumivex/MatrixMath.h"
#include "lumivex/ViewSetup.h"
#include "lumivex/gl/GlEnums.h"
#include "lumivex/gl/TargetSet.h"
#include "lumivex/passes/GBufferPass.h"

#include <algorithm>
#include <cmath>

namespace lumivex::passes
{
namespace
{
constexpr float pi = 3.14159265f;
// Capture sides in texels, which bound the number of VPLs: at most 6 × 144 = 864 for a cube lamp,
// 400 for another lamp and 9216 for the sun.
constexpr std::int32_t cubeCapture = 12;
constexpr std::int32_t lampCapture = 20;
constexpr std::int32_t sunCapture = 96;
constexpr float weakestLamp = 20.0f; // weaker lamps bounce too little to capture

// How one capture's texels turn into VPLs.
struct Emitter
{
    std::int32_t source = -1;   // lamp index, -1 the sun
    std::int32_t kind = 0;      // 0 point, 1 spot, 2 area
    bool cube = false;          // a face of a cube capture
    bool sun = false;           // the orthographic sun capture
    float tanHalf = 0.0f;       // tan(fov / 2) of a lamp capture
    float sunHalf = 0.0f;       // M of the sun capture
    float cosHalf = -1.0f;      // a spot's cos(spotAngle / 2)
    float blendWidth = 0.0f;    // a spot's (1 − cos) × blend
};

ViewSetup setupOf (const Matrix& view, const Matrix& projection)
{
    ViewSetup s;
    s.viewMatrix = view;
    s.projection = projection;
    s.viewProj = multiply (projection, view);
    s.invViewProj = inverse (s.viewProj);
    // The inverse view carries the camera-space origin to the eye's world position.
    s.eye = transformPoint (inverse (view), {});
    return s;
}

// Reads from whatever framebuffer is bound for reading, so the caller must bind it first. The
// result has four floats per texel, bottom row first.
std::vector<float> readFloats (const gl::Functions& gl, const gl::TargetSet& set, gl::GLuint attachment)
{
    std::vector<float> v (static_cast<std::size_t> (set.width * set.height) * 4);
    gl.ReadBuffer (gl::COLOR_ATTACHMENT0 + attachment);
    gl.ReadPixels (0, 0, set.width, set.height, gl::RGBA, gl::FLOAT, v.data());
    return v;
}

// Appends to `out` at most one VPL per texel, weighted by diffuse reflectance times the share of
// the light that the texel receives. The lamp's power is not multiplied in; the VPL carries the
// source index instead.
void capture (const gl::Functions& gl, gl::Program& gbuffer, SceneDraw& scene, const ViewSetup& setup, std::int32_t size,
              const Emitter& e, std::vector<std::uint8_t>& membership, std::vector<Vpl>& out)
{
    gl::TargetSet set;
    set.allocate (gl, size, size);
    GBufferPass::run (gl, gbuffer, scene, { .setup = setup, .mirror = false, .positions = true, .membership = &membership }, set);

    gl.BindFramebuffer (gl::READ_FRAMEBUFFER, set.gbuffer.get());
    gl.PixelStorei (gl::PACK_ALIGNMENT, 1);
    std::vector<std::uint8_t> albedo (static_cast<std::size_t> (size * size) * 4);
    gl.ReadBuffer (gl::COLOR_ATTACHMENT0);
    gl.ReadPixels (0, 0, size, size, gl::RGBA, gl::UNSIGNED_BYTE, albedo.data());
    gl.PixelStorei (gl::PACK_ALIGNMENT, 4);
    const std::vector<float> normal = readFloats (gl, set, 1);
    const std::vector<float> position = readFloats (gl, set, 3);
    gl.ReadBuffer (gl::COLOR_ATTACHMENT0);
    gl.BindFramebuffer (gl::FRAMEBUFFER, 0);
    // The pixels are already copied into the vectors, so the targets can go before the loop.
    set.release (gl);

    const float n = static_cast<float> (size);
    for (std::int32_t y = 0; y < size; ++y)
        for (std::int32_t x = 0; x < size; ++x)
        {
            const auto i = static_cast<std::size_t> (y * size + x) * 4;
            // The position's fourth component marks covered texels; background ones give no light.
            if (position[i + 3] < 0.5f)
                continue;
            // Albedo alpha carries metalness. Metals have no diffuse bounce, so a fully metallic
            // texel ends with zero reflectance and is dropped below.
            const float metal = static_cast<float> (albedo[i + 3]) / 255.0f;
            const Vec3 rho { albedo[i] / 255.0f * (1 - metal), albedo[i + 1] / 255.0f * (1 - metal), albedo[i + 2] / 255.0f * (1 - metal) };
            float scale = 0.0f;
            // Sun rays are parallel, so a texel's share is its area across the rays. With M = 48
            // and 96 texels a side, that is 1 × 1 = 1 square unit.
            if (e.sun)
                scale = (2 * e.sunHalf / n) * (2 * e.sunHalf / n);
            else
            {
                const float cx = ((static_cast<float> (x) + 0.5f) / n) * 2 - 1;
                const float cy = ((static_cast<float> (y) + 0.5f) / n) * 2 - 1;
                const float t = e.tanHalf;
                // The ray through the texel centre is (t·cx, t·cy, 1) in size, so d is its squared
                // length, a its length and 1 / a the cosine of its angle to the view axis.
                const float d = 1 + (t * cx) * (t * cx) + (t * cy) * (t * cy);
                const float a = std::sqrt (d);
                // A point lamp spreads its output evenly over the 4π sphere; spots start from the
                // same figure.
                float emission = 1 / (4 * pi);
                // An area lamp emits by the cosine law, cos / π, and so is weaker towards the
                // sides.
                if (! e.cube && e.kind == 2)
                    emission = 1 / (a * pi);
                else if (! e.cube && e.kind == 1)
                {
                    // Texels outside the cone get nothing; the capture is square and slightly
                    // wider than the cone.
                    if (1 / a <= e.cosHalf)
                        continue;
                    // Smoothstep from the cone's edge inwards: s = 0.5 gives (3 − 1) × 0.25 = 0.5.
                    // A zero blend width means a hard edge and must not reach the division.
                    const float s = e.blendWidth > 0 ? (1 / a - e.cosHalf) / e.blendWidth : 1.0f;
                    if (e.blendWidth > 0 && s < 1)
                        emission *= (3 - 2 * s) * s * s;
                }
                // The texel's solid angle is its area on the unit-distance plane over the ray
                // length cubed (a × d). A 12-texel cube face has (2 / 12)² ≈ 0.028 steradians near
                // its axis, and less towards the corners.
                scale = (2 * t / n) * (2 * t / n) / (a * d) * emission;
            }
            const Vec3 w { rho.x * scale, rho.y * scale, rho.z * scale };
            // The negated tests reject NaN as well as black texels.
            if (! (w.x + w.y + w.z > 0) || ! (rho.x + rho.y + rho.z > 0))
                continue;
            out.push_back ({ { position[i], position[i + 1], position[i + 2] },
                             unitOr ({ normal[i], normal[i + 1], normal[i + 2] }, { 0, 1, 0 }),
                             w,
                             e.source });
        }
}
} // namespace

// Walks draws, their meshes, primitives and triangles, and hands the glowing triangles to the
// patch collector in world space. Out-of-range indices at each level are skipped rather than
// treated as errors.
std::vector<Vpl> BounceLightsPass::selfLitPatches (const Reads& in, std::vector<std::uint8_t>& membership)
{
    const Scene& scene = in.scene;
    const auto glows = [&] (std::int32_t material) {
        if (material < 0 || static_cast<std::size_t> (material) >= scene.materials.size())
            return false;
        const Vec3 e = scene.materials[static_cast<std::size_t> (material)].emissive;
        return e.x + e.y + e.z > 0.0f;
    };
    SelfLitPatches patches;
    for (std::size_t d = 0; d < scene.draws.size(); ++d)
    {
        // Moving draws leave before the membership mark. A draw beyond the end of the class table
        // counts as not moving.
        if (d < in.classes.size() && in.classes[d] == 1)
            continue;
        const Scene::Draw& draw = scene.draws[d];
        if (draw.mesh < 0 || static_cast<std::size_t> (draw.mesh) >= scene.meshes.size())
            continue;
        const auto& mesh = scene.meshes[static_cast<std::size_t> (draw.mesh)];
        const bool anyGlow = std::any_of (mesh.begin(), mesh.end(), [&] (std::int32_t p) {
            return p >= 0 && static_cast<std::size_t> (p) < scene.primitives.size() && glows (scene.primitives[static_cast<std::size_t> (p)].material);
        });
        if (! anyGlow)
            continue;
        // Marked before the hidden test, so a hidden glowing draw is a member even when it adds no
        // patches.
        if (d < membership.size())
            membership[d] = 1;
        const bool hidden = d < in.hidden.size() && in.hidden[d] != 0;
        if (hidden && (in.hiddenPasses & 4) == 0)
            continue;
        for (const std::int32_t p : mesh)
        {
            if (p < 0 || static_cast<std::size_t> (p) >= scene.primitives.size())
                continue;
            const Scene::Primitive& prim = scene.primitives[static_cast<std::size_t> (p)];
            if (! glows (prim.material))
                continue;
            const std::size_t vertices = prim.positions.size() / 3;
            const auto at = [&] (std::uint32_t v) {
                return transformPoint (draw.matrix, { prim.positions[v * 3], prim.positions[v * 3 + 1], prim.positions[v * 3 + 2] });
            };
            // The bound drops an incomplete last triangle: 7 indices give two triangles.
            for (std::size_t t = 0; t + 2 < prim.indices.size(); t += 3)
            {
                const std::uint32_t a = prim.indices[t], b = prim.indices[t + 1], c = prim.indices[t + 2];
                if (a >= vertices || b >= vertices || c >= vertices)
                    continue;
                patches.add ({ at (a), at (b), at (c), prim.material });
            }
        }
    }
    return patches.vpls();
}

BounceLightsPass::Result BounceLightsPass::run (const gl::Functions& gl, gl::Program& gbuffer, SceneDraw& scene, const Reads& in,
                                                std::vector<std::uint8_t>& membership)
{
    Result result;
    // One zero per draw, set before the captures because they receive this table too.
    membership.assign (in.scene.draws.size(), 0);
    for (std::size_t i = 0; i < in.scene.lamps.size(); ++i)
    {
        const Scene::Lamp& lamp = in.scene.lamps[i];
        // A sun in the lamp list is lit by the sun capture, not here.
        if (lamp.kind < 0 || lamp.kind > 2 || lamp.power < weakestLamp)
            continue;
        Emitter e;
        e.source = static_cast<std::int32_t> (i);
        e.kind = lamp.kind;
        if (lampUsesCube (lamp))
        {
            e.cube = true;
            // Each cube face spans 90 degrees, and tan 45° is 1.
            e.tanHalf = 1.0f;
            const Matrix projection = squarePerspective (pi / 2, 0.15f, 80.0f);
            for (std::int32_t face = 0; face < 6; ++face)
                capture (gl, gbuffer, scene, setupOf (cubeFaceView (lamp.position, face), projection), cubeCapture, e, membership, result.vpls);
            continue;
        }
        // A spot's field is 6 degrees wider than its cone, so the soft edge stays inside the
        // image: a 40° spot is captured at 46°. The cap at 160° keeps the tangent from growing
        // without limit.
        const float fov = (lamp.kind == 2 ? 150.0f : std::min (lamp.spotAngle + 6.0f, 160.0f)) * pi / 180.0f;
        e.tanHalf = std::tan (fov / 2);
        if (lamp.kind == 1)
        {
            // Multiplying by π / 360 halves the angle and converts it to radians. A 40° spot gives
            // cos 20° ≈ 0.94, and a blend of 0.5 then gives a width of about 0.03.
            e.cosHalf = std::cos (lamp.spotAngle * pi / 360.0f);
            e.blendWidth = (1 - e.cosHalf) * lamp.spotBlend;
        }
        const Vec3 d = unitOr (lamp.direction);
        capture (gl, gbuffer, scene, setupOf (lookAt (lamp.position, d, lightUp (d)), squarePerspective (fov, 0.15f, 80.0f)), lampCapture, e,
                 membership, result.vpls);
    }
    if (in.scene.sunOn)
    {
        const SunView sun = sunView (in.scene.boundsMin, in.scene.boundsMax, in.scene.sun.direction);
        Emitter e;
        // The source index keeps its default of -1, which denotes the sun.
        e.sun = true;
        e.sunHalf = sun.half;
        capture (gl, gbuffer, scene, setupOf (sun.view, sun.projection), sunCapture, e, membership, result.vpls);
    }
    std::vector<Vpl> patches = selfLitPatches (in, membership);
    // Counted before merging, so the patches are the last `patches` entries of the list.
    result.patches = patches.size();
    result.vpls.insert (result.vpls.end(), patches.begin(), patches.end());
    return result;
}
} // namespace lumivex::passes
