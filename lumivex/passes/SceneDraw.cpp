/*
 * Draws the scene's batches for whichever pass asks, binding each batch's material on the way.
 * `draw` sets the uniforms for the view, goes through the opaque batches, then filters the draw
 * records by capture, hidden state and pass. Both loops go through `bindMaterial`, which remembers
 * the last index to spare repeated binds. That memory lasts for one `draw` call, as each call may
 * bring another program.
 */
#include "lumivex/passes/SceneDraw.h"

#include "lumivex/MatrixMath.h"
#include "lumivex/Palette.h"
#include "lumivex/gl/GlEnums.h"

namespace lumivex::passes
{
namespace
{
const Scene::Material& defaultMaterial()
{
    static const Scene::Material material;
    return material;
}

// Binds `texture` to texture unit `unit`, or `fallback` when it is 0; true when it exists.
bool bindSlot (const gl::Functions& gl, gl::GLuint unit, gl::GLuint texture, gl::GLuint fallback)
{
    gl.ActiveTexture (gl::TEXTURE0 + unit);
    gl.BindTexture (gl::TEXTURE_2D, texture != 0 ? texture : fallback);
    return texture != 0;
}

void setTransform (const gl::Functions& gl, gl::Program& program, std::string_view uniform, const Scene::TextureSlot& slot)
{
    program.set (gl, uniform, slot.scale[0], slot.scale[1], slot.offset[0], slot.offset[1]);
}
} // namespace

// The struct is copied, so settings such as the palette are fixed from here on, while its
// reference members still see later changes to the caller's data.
SceneDraw::SceneDraw (const gl::Functions& functions, const SceneDrawInputs& inputs)
    : gl (functions),
      in (inputs)
{
}

// The order decides when several apply: a depth-only draw during a capture yields 1, not 4.
std::int32_t SceneDraw::passBit (const ScenePass& pass) const noexcept
{
    if (pass.depthOnly)
        return 1;
    if (pass.mirror)
        return 2;
    if (in.capture)
        return 4;
    // Zero shares no bit with any mask, so the main view leaves out hidden draws whatever
    // `hiddenPasses` holds.
    return 0;
}

void SceneDraw::draw (gl::Program& program, const ViewSetup& setup, const ScenePass& pass, std::vector<std::uint8_t>* membership)
{
    gl.UseProgram (program.id());
    program.setMatrix (gl, "uViewProj", setup.viewProj);
    program.set (gl, "uClipY", pass.clipHeight);
    program.set (gl, "uBase", 0);
    program.set (gl, "uMR", 1);
    program.set (gl, "uNormal", 2);
    program.set (gl, "uEmissive", 3);
    // Uniforms belong to a program and the depth-only path sets fewer of them, so a material
    // remembered from an earlier call can't be relied on. The check in `bindMaterial` compares the
    // index alone.
    materialBound = false;
    const Matrix identity = identityMatrix();
    program.setMatrix (gl, "uModel", identity);

    for (const gl::Batch& batch : in.buffers.opaque)
    {
        bindMaterial (program, batch.material, pass.depthOnly);
        batch.mesh.draw (gl);
    }

    const std::int32_t bit = passBit (pass);
    for (const gl::DrawRecord& record : in.buffers.records)
    {
        const auto draw = static_cast<std::size_t> (record.draw);
        // This comes before the membership mark, so records a capture leaves out stay unmarked.
        if (in.capture && ! record.keptApart)
            continue;
        if (membership != nullptr && draw < membership->size())
            (*membership)[draw] = 1;
        const bool hidden = draw < in.hidden.size() && in.hidden[draw] != 0;
        // With `hiddenPasses` at 5 (1 + 4), hidden draws appear in depth maps and captures; the
        // mirror's bit 2 gives 5 & 2 = 0 and they are skipped.
        if (hidden && (in.hiddenPasses & bit) == 0)
            continue;

        // Records kept apart are drawn at identity even if a pose exists for them.
        const bool posed = ! record.keptApart && draw < in.poses.size();
        program.setMatrix (gl, "uModel", posed ? in.poses[draw] : identity);
        for (const gl::Batch& batch : record.batches)
        {
            bindMaterial (program, batch.material, pass.depthOnly);
            batch.mesh.draw (gl);
        }
    }

    program.setMatrix (gl, "uModel", identity);
    gl.Disable (gl::CULL_FACE);
    gl.BindVertexArray (0);
}

void SceneDraw::bindMaterial (gl::Program& program, std::int32_t material, bool depthOnly)
{
    if (materialBound && material == lastMaterial)
        return;
    materialBound = true;
    lastMaterial = material;

    const bool known = material >= 0 && static_cast<std::size_t> (material) < in.scene.materials.size();
    const Scene::Material& m = known ? in.scene.materials[static_cast<std::size_t> (material)] : defaultMaterial();
    const gl::GLuint white = in.fallbacks.white.get();

    // The base map is bound for depth-only draws as well, since its alpha decides which fragments
    // are cut out.
    const bool hasBase = bindSlot (gl, 0, in.textures.find (m.baseTexture.image, gl::ColourSpace::srgb), white);
    setTransform (gl, program, "uBaseST", m.baseTexture);

    auto base = m.baseColor;
    Vec3 emission { m.emissive.x * m.emissiveStrength, m.emissive.y * m.emissiveStrength, m.emissive.z * m.emissiveStrength };
    if (const PaletteGroup* group = paletteGroup (paletteAt (in.palette), m.lampSwitch))
    {
        // The group replaces only the colour; the material's own alpha stays, so cut-outs keep
        // their shape.
        base = { group->color.x, group->color.y, group->color.z, base[3] };
        const float glow = m.switchStrength * group->strength;
        emission = { group->color.x * glow, group->color.y * glow, group->color.z * glow };
    }
    // Applied after the palette choice, so the setting darkens switched and plain materials alike.
    if (! in.emissive)
        emission = {};
    program.set (gl, "uBaseColor", base[0], base[1], base[2], base[3]);
    program.set (gl, "uEmissiveColor", emission.x, emission.y, emission.z);
    // Only alpha mode 1 passes its cutoff. The others pass -1, which lies below any alpha from 0
    // to 1.
    program.set (gl, "uPBR", m.metallic, m.roughness, m.normalScale, m.alphaMode == 1 ? m.alphaCutoff : -1.0f);
    program.set (gl, "uCoat", m.coat, m.coatRoughness);

    // Depth-only draws leave units 1 to 3 and `uHas` as they were.
    if (! depthOnly)
    {
        const bool hasMR = bindSlot (gl, 1, in.textures.find (m.metalRoughTexture.image, gl::ColourSpace::linear), white);
        setTransform (gl, program, "uMRST", m.metalRoughTexture);
        const bool hasNormal = bindSlot (gl, 2, in.textures.find (m.normalTexture.image, gl::ColourSpace::linear), in.fallbacks.flatNormal.get());
        setTransform (gl, program, "uNormalST", m.normalTexture);
        const bool hasEmissive = bindSlot (gl, 3, in.textures.find (m.emissiveTexture.image, gl::ColourSpace::srgb), white);
        setTransform (gl, program, "uEmissiveST", m.emissiveTexture);
        program.set (gl, "uHas", hasBase ? 1.0f : 0.0f, hasMR ? 1.0f : 0.0f, hasNormal ? 1.0f : 0.0f, hasEmissive ? 1.0f : 0.0f);
    }
    gl.ActiveTexture (gl::TEXTURE0);

    // Shadow maps take both faces, so a single-sided surface blocks light from behind too.
    if (depthOnly || m.doubleSided)
        gl.Disable (gl::CULL_FACE);
    else
    {
        gl.Enable (gl::CULL_FACE);
        gl.CullFace (gl::BACK);
    }
}
} // namespace lumivex::passes
