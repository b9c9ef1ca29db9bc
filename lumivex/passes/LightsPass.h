#pragma once

#include "lumivex/Scene.h"
#include "lumivex/ViewSetup.h"
#include "lumivex/gl/LightingObjects.h"
#include "lumivex/gl/MeshBuffers.h"
#include "lumivex/gl/Program.h"
#include "lumivex/gl/TargetSet.h"

#include <array>
#include <cstdint>
#include <optional>

namespace lumivex::passes
{
/** A scissor rectangle in pixels, origin at the bottom left. */
struct PixelRect
{
    std::int32_t x = 0;      ///< left
    std::int32_t y = 0;      ///< bottom
    std::int32_t width = 0;  ///< width
    std::int32_t height = 0; ///< height

    /** Field-wise equality. */
    friend bool operator== (const PixelRect&, const PixelRect&) = default;
};

/** The focus maps of the suns over the tank, drawn each frame (none until the springs are
    drawn in their depth mode). */
struct FocusMaps
{
    std::int32_t count = 0;             ///< focus maps drawn this frame, 0..2
    std::array<gl::GLuint, 2> textures {}; ///< per sun, its depth texture
    std::array<Matrix, 2> matrices {};  ///< per sun, bias × projection × view
    float texel = 0.0f;                 ///< focus texel size, m
};

/** The lights pass: every sun and lamp added to the lit image, each lamp limited to its
    scissor box and the pixels inside its volume.

    Reads: the G-buffer of `targets` and its depth copy, the scene's suns and lamps, the
    room map, lamp maps, focus maps and fallbacks. Writes: the lit image (additively). */
class LightsPass
{
public:
    /** What the pass reads besides the G-buffer. */
    struct Reads
    {
        const Scene& scene;                  ///< suns and lamps
        const ViewSetup& setup;              ///< the view
        bool mirror = false;                 ///< the deck's mirror view: volumes wind the other way
        std::int32_t palette = 1;            ///< lamp palette
        bool suns = true;                    ///< the suns light the room
        bool lamps = true;                   ///< the local lamps light the room
        bool lampShadows = true;             ///< lamps use their maps
        bool areaLamps = true;               ///< area lamps light the room
        bool smallLamps = true;              ///< lamps below 20 W light the room
        float minLampPower = 0.0f;           ///< weaker lamps are skipped
        std::int32_t areaSamples = 8;        ///< most samples along an area lamp
        gl::GLuint roomMap = 0;              ///< the room map's texture
        bool roomMapValid = false;           ///< the room map is current
        const gl::LightingObjects& lighting; ///< matrices, lamp maps, fallbacks
        const FocusMaps& focus;              ///< the suns' focus maps
        const gl::PositionMesh& sphere;      ///< volume of point lamps and wide spots
        const gl::PositionMesh& cone;        ///< volume of spots
        gl::GLuint emptyArray = 0;           ///< for the full-screen triangle
    };

    /** Adds the lights into `targets`' lighting framebuffer (bound by the caller). */
    static void run (const gl::Functions& gl, gl::Program& light, const Reads& reads, const gl::TargetSet& targets);

    /** The scissor box of a lamp of reach `range`, or none when it covers no pixel. */
    [[nodiscard]] static std::optional<PixelRect> lampScissor (const Scene::Lamp& lamp, float range, const Matrix& viewProj,
                                                               std::int32_t width, std::int32_t height);
};
} // namespace lumivex::passes
