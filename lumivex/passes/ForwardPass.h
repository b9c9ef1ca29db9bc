#pragma once

#include "lumivex/Scene.h"
#include "lumivex/ViewSetup.h"
#include "lumivex/gl/GpuObjects.h"
#include "lumivex/gl/ProgramSet.h"

#include <functional>
#include <span>
#include <vector>

namespace lumivex::passes
{
/** One marker puck. */
struct Marker
{
    Vec3 position;       ///< centre of the puck's base
    Vec3 color;          ///< linear colour
    float radius = 0.0f; ///< m
    float height = 0.0f; ///< m

    /** Exact equality of the 8 floats. */
    friend bool operator== (const Marker&, const Marker&) = default;
};

/** The forward passes over the lit image: the sky and its planets where no surface was
    drawn, the haze, the glass, the springs (through a callback), the atmosphere field, the
    marker pucks and the outline.

    Reads: the G-buffer's depth, the sky and planet maps, the scene's volumes and glass
    batches. Writes: the lit image of `targets` (and its depth, for markers). */
class ForwardPass
{
public:
    /** What the passes read besides the targets. */
    struct Reads
    {
        const Scene& scene;                     ///< planets, volumes, materials, the sun
        const ViewSetup& setup;                 ///< the view
        bool mirror = false;                    ///< the deck's mirror view
        std::span<const float> planetTurns;     ///< per planet, its extra turn
        bool planetLod = true;                  ///< planet maps pick their level
        float haze = 0.0f;                      ///< the `haze` setting
        Vec3 hazeColor;                         ///< the palette's haze colour
        bool field = true;                      ///< the `field` setting
        std::span<const Marker> markers;        ///< marker pucks
        std::span<const Vec3> outline;          ///< outline points
        std::function<void()> springs;          ///< draws the springs, or empty when they are not drawn here
    };

    /** Runs every forward pass into `targets`; its lighting framebuffer must be bound. */
    static void run (const gl::Functions& gl, gl::ProgramSet& programs, gl::GpuObjects& gpu, const Reads& reads, const gl::TargetSet& targets);
};
} // namespace lumivex::passes
