#pragma once

#include "lumivex/Scene.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace lumivex
{
/** A virtual point light: a lit patch of surface that re-emits the light it got. */
struct Vpl
{
    Vec3 position;           ///< world position
    Vec3 normal;             ///< unit normal of the lit surface
    Vec3 weight;             ///< reflectance times the solid angle or area it stands for, per channel
    std::int32_t source = 0; ///< lamp index (0 or more), -1 the sun, -2 - m a self-lit patch of material m
};

/** The box and counts of a probe grid: probes on a regular lattice, corners included. */
struct ProbeGridBox
{
    Vec3 lo;                                      ///< lower corner, m
    Vec3 hi;                                      ///< upper corner, m
    std::array<std::int32_t, 3> n { 2, 2, 2 };    ///< probes per axis, 2..64

    /** Probes in all. */
    [[nodiscard]] std::size_t count() const noexcept
    {
        return static_cast<std::size_t> (n[0]) * static_cast<std::size_t> (n[1]) * static_cast<std::size_t> (n[2]);
    }
};

/** The grid over a room's bounds: cut to ±60 m, a probe every 1.5 m or so, 2 to 64 a side.
    An empty, flat or non-finite box still gives finite corners and at least 2 a side. */
[[nodiscard]] ProbeGridBox probeGridBox (Vec3 boundsMin, Vec3 boundsMax) noexcept;

/** The irradiance of a grid: six RGBA float volumes (alpha 0), one per direction
    +x, −x, +y, −y, +z, −z, each n.x × n.y × n.z texels, x fastest. */
struct ProbeVolumes
{
    std::array<std::vector<float>, 6> rgba; ///< per direction, 4 floats a probe
};

/** How the grid's workers are started. */
struct ProbeWorkers
{
    /** Workers to start; 0 asks for max(1, min(hardware threads, 8)). */
    std::int32_t count = 0;
    /** Called on the calling thread before worker i starts; a throw stands for a thread
        that could not be started (tests inject failures through it). */
    std::function<void (std::int32_t)> beforeStart;
};

/** The default worker count: max(1, min(hardware threads, 8)). */
[[nodiscard]] std::int32_t defaultProbeWorkerCount() noexcept;

/** What a grid computation did besides its volumes. */
struct ProbeRun
{
    std::int32_t started = 0; ///< workers that ran; 0 when the calling thread did it alone
};

/** Computes the irradiance of `vpls` (each with its flux in `fluxes`, same order) at every
    probe of `box`, on worker threads that take probes from a shared counter; all are joined
    before it returns. A worker that cannot be started leaves the grid to those that did, or
    to the calling thread when none did: it never throws. Makes no GL call. */
ProbeVolumes computeProbeGrid (const std::vector<Vpl>& vpls,
                               const std::vector<Vec3>& fluxes,
                               const ProbeGridBox& box,
                               const ProbeWorkers& workers,
                               ProbeRun* run = nullptr);

/** One self-lit triangle in world space, with its material. */
struct LitTriangle
{
    Vec3 a;                    ///< first corner
    Vec3 b;                    ///< second corner
    Vec3 c;                    ///< third corner
    std::int32_t material = 0; ///< its material
};

/** Self-lit triangles merged into patches: one VPL per material, dominant axis direction
    and 1 m cell, in the order of the cell's hash and then of its full key, so that cells
    whose hashes collide stay apart. Degenerate triangles add nothing. */
class SelfLitPatches
{
public:
    /** Adds one triangle. */
    void add (const LitTriangle& triangle);

    /** The patches as VPLs: area-weighted centroid, normalised summed normal, weight π·A,
        source −2 − material. */
    [[nodiscard]] std::vector<Vpl> vpls() const;

    /** The hash that orders the cells. */
    [[nodiscard]] static std::int64_t cellHash (std::int64_t x, std::int64_t y, std::int64_t z, std::int32_t direction, std::int32_t material) noexcept;

    /** The full key of a cell, hash first. */
    struct Key
    {
        std::int64_t hash = 0;       ///< `cellHash` of the rest
        std::int64_t x = 0;          ///< cell floor(x)
        std::int64_t y = 0;          ///< cell floor(y)
        std::int64_t z = 0;          ///< cell floor(z)
        std::int32_t direction = 0;  ///< 0..5: +x, −x, +y, −y, +z, −z
        std::int32_t material = 0;   ///< material index

        /** Lexicographic, hash first. */
        friend auto operator<=> (const Key&, const Key&) = default;
    };

    /** The keys in output order. */
    [[nodiscard]] std::vector<Key> keys() const;

private:
    struct Sum
    {
        double cx = 0, cy = 0, cz = 0; // sum of area × centroid
        double nx = 0, ny = 0, nz = 0; // sum of half cross products
        double area = 0;
    };
    std::map<Key, Sum> cells;
};
} // namespace lumivex
