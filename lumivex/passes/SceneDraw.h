#pragma once

#include "lumivex/Scene.h"
#include "lumivex/ViewSetup.h"
#include "lumivex/gl/Program.h"
#include "lumivex/gl/SceneBuffers.h"
#include "lumivex/gl/TextureCache.h"

#include <cstdint>
#include <vector>

namespace lumivex::passes
{
/** What every draw of the scene reads: the uploaded geometry and textures, the scene's
    materials, the poses of the moving draws, which draws are hidden, and the settings that
    change a material's look. */
struct SceneDrawInputs
{
    const Scene& scene;                       ///< materials and draws
    const gl::SceneBuffers& buffers;          ///< opaque batches and draw records
    const gl::TextureCache& textures;         ///< the material textures, all made at upload
    const gl::FallbackTextures& fallbacks;    ///< stand-ins for missing maps
    const std::vector<Matrix>& poses;         ///< per draw, the pose of a moving draw; missing = identity
    const std::vector<std::uint8_t>& hidden;  ///< per draw, 1 when hidden; missing = shown
    std::int32_t hiddenPasses = 0;            ///< passes that still draw hidden draws: 1 depth only, 2 mirror, 4 captures
    std::int32_t palette = 1;                 ///< the lamp palette, clamped where read
    bool emissive = true;                     ///< self-lit materials glow
    bool capture = false;                     ///< a capture runs: moving draws are left out
};

/** Which pass a scene draw serves. */
struct ScenePass
{
    bool depthOnly = false;     ///< a shadow map: only the base map's alpha is read, no culling
    float clipHeight = -1e9f;   ///< fragments below this world height are dropped
    bool mirror = false;        ///< the deck's mirror view
};

/** The frame's `drawScene` and `bindMaterial`: the geometry draw shared by the G-buffer
    pass, the shadow maps and the captures. Every
    opaque batch, then every draw record that this pass shows, each batch with its
    material bound. Reads the inputs; writes whatever the bound framebuffer holds. */
class SceneDraw
{
public:
    /** A draw over `inputs`; what they refer to must outlive it. */
    SceneDraw (const gl::Functions& gl, const SceneDrawInputs& inputs);

    /** Uses `program`, sets the view, the clip height and the four material sampler units
        (`uBase` 0, `uMR` 1, `uNormal` 2, `uEmissive` 3), and draws. `membership`, when
        not null, gets 1 at the entry of every draw record met, drawn or hidden. Leaves
        `uModel` at identity and face culling off. */
    void draw (gl::Program& program, const ViewSetup& setup, const ScenePass& pass, std::vector<std::uint8_t>* membership);

    /** Sets a material's uniforms and textures on `program` (in use), unless it is the one
        bound last. A negative or unknown index binds the default material. */
    void bindMaterial (gl::Program& program, std::int32_t material, bool depthOnly);

private:
    // The pass's bit of `hiddenPasses`: 1 depth only, 2 mirror, 4 capture, 0 main view.
    [[nodiscard]] std::int32_t passBit (const ScenePass& pass) const noexcept;

    const gl::Functions& gl;
    SceneDrawInputs in;
    std::int32_t lastMaterial = 0;
    bool materialBound = false;
};
} // namespace lumivex::passes
