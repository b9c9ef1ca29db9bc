/*
 * Turns the bounce lights into six 3D textures of irradiance. `fluxes` works out one flux per VPL,
 * in list order, and `run` hands that list with the VPLs to `computeProbeGrid`, which fills RGBA
 * floats on the CPU. `run` then gathers the figures for its summary and uploads the volumes. The
 * box that shaped the grid is stored in `lighting` beside the textures, so the two describe the
 * same lattice.
 */
#include "lumivex/passes/ProbeGridPass.h"

#include "lumivex/Palette.h"
#include "lumivex/gl/GlEnums.h"

#include <algorithm>
#include <chrono>

namespace lumivex::passes
{
std::vector<Vec3> ProbeGridPass::fluxes (const Reads& in)
{
    const Scene& scene = in.scene;
    const Palette& palette = paletteAt (in.palette);
    std::vector<Vec3> out;
    out.reserve (in.vpls.size());
    for (const Vpl& v : in.vpls)
    {
        Vec3 c {};
        // `source` encodes the kind of light: 0 and up is a lamp index, -1 the sun, -2 and below a
        // material. A lamp or material index past the end of its list leaves `c` at zero.
        if (v.source >= 0 && static_cast<std::size_t> (v.source) < scene.lamps.size())
        {
            const Scene::Lamp& lamp = scene.lamps[static_cast<std::size_t> (v.source)];
            const TintedLamp t = tintLamp (in.palette, lamp.lampSwitch, lamp.color, lamp.power);
            c = { t.color.x * t.power, t.color.y * t.power, t.color.z * t.power };
        }
        else if (v.source == -1)
        {
            if (in.suns)
                c = { scene.sun.color.x * scene.sun.power, scene.sun.color.y * scene.sun.power, scene.sun.color.z * scene.sun.power };
        }
        else if (v.source <= -2 && in.emissive)
        {
            // Undoes the material encoding: -2 gives material 0 and -5 gives material 3.
            const auto m = static_cast<std::size_t> (-2 - v.source);
            if (m < scene.materials.size())
            {
                const Scene::Material& material = scene.materials[m];
                // A material tied to a palette group takes the group's colour and strength in
                // place of its own emission, the same choice `SceneDraw::bindMaterial` makes, so
                // the bounce matches the visible glow.
                if (const PaletteGroup* group = paletteGroup (palette, material.lampSwitch))
                {
                    const float k = material.switchStrength * group->strength;
                    c = { group->color.x * k, group->color.y * k, group->color.z * k };
                }
                else
                    c = { material.emissive.x * material.emissiveStrength, material.emissive.y * material.emissiveStrength,
                          material.emissive.z * material.emissiveStrength };
            }
        }
        // Dark VPLs are pushed too, because `run` pairs `flux[i]` with `vpls[i]` by index.
        out.push_back ({ c.x * v.weight.x, c.y * v.weight.y, c.z * v.weight.z });
    }
    return out;
}

ProbeGridPass::Summary ProbeGridPass::run (const gl::Functions& gl, const Reads& in, gl::LightingObjects& lighting)
{
    const auto start = std::chrono::steady_clock::now();
    Summary summary;
    const std::vector<Vec3> flux = fluxes (in);
    summary.box = probeGridBox (in.scene.boundsMin, in.scene.boundsMax);
    const ProbeVolumes volumes = computeProbeGrid (in.vpls, flux, summary.box, in.workers);
    summary.seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();

    // The sum is a double since a float total would start to drop small addends over many texels.
    double total = 0.0;
    std::size_t texels = 0;
    for (const auto& volume : volumes.rgba)
        for (std::size_t i = 0; i + 3 < volume.size(); i += 4)
        {
            // Alpha is left out: a texel of 0.3, 0.6, 0.9 counts as 0.6, and the peak is the
            // highest such mean, not the highest single channel.
            const float e = (volume[i] + volume[i + 1] + volume[i + 2]) / 3.0f;
            total += e;
            summary.peak = std::max (summary.peak, e);
            ++texels;
        }
    summary.mean = texels > 0 ? static_cast<float> (total / static_cast<double> (texels)) : 0.0f;
    for (std::size_t i = 0; i < in.vpls.size(); ++i)
    {
        const float f = (flux[i].x + flux[i].y + flux[i].z) / 3.0f;
        const std::int32_t s = in.vpls[i].source;
        summary.flux[s >= 0 ? 0 : (s == -1 ? 1 : 2)] += f;
    }

    lighting.probeBox = summary.box;
    for (std::size_t dir = 0; dir < 6; ++dir)
    {
        gl::Texture& volume = lighting.probes[dir];
        // The texture name is made once, but `TexImage3D` respecifies the storage on each run, so
        // the box may change size between runs.
        if (! volume)
            volume.create (gl);
        gl.BindTexture (gl::TEXTURE_3D, volume.get());
        gl.PixelStorei (gl::UNPACK_ALIGNMENT, 4);
        gl.TexImage3D (gl::TEXTURE_3D, 0, static_cast<gl::GLint> (gl::RGBA16F), summary.box.n[0], summary.box.n[1], summary.box.n[2], 0,
                       gl::RGBA, gl::FLOAT, volumes.rgba[dir].data());
        for (const gl::GLenum parameter : { gl::TEXTURE_MIN_FILTER, gl::TEXTURE_MAG_FILTER })
            gl.TexParameteri (gl::TEXTURE_3D, parameter, static_cast<gl::GLint> (gl::LINEAR));
        // Clamping keeps filtered lookups at the border from blending in texels of the opposite
        // side.
        for (const gl::GLenum parameter : { gl::TEXTURE_WRAP_S, gl::TEXTURE_WRAP_T, gl::TEXTURE_WRAP_R })
            gl.TexParameteri (gl::TEXTURE_3D, parameter, static_cast<gl::GLint> (gl::CLAMP_TO_EDGE));
    }
    gl.BindTexture (gl::TEXTURE_3D, 0);
    return summary;
}
} // namespace lumivex::passes
