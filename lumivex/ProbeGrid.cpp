/*
 * Computes the light that virtual point lights cast on a lattice of probes, and merges self-lit
 * triangles into such lights. probeGridBox fits the lattice to a room, and computeProbeGrid fills
 * six directional volumes with it on several threads. The threads share one atomic counter and
 * write separate texels, so no lock is needed. SelfLitPatches gathers triangles through add, and
 * vpls then turns each cell's sums into one light.
 */
#include "lumivex/ProbeGrid.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <thread>

namespace lumivex
{
namespace
{
constexpr float pi = 3.14159265f;
constexpr float gridReach = 60.0f;    // the grid never reaches further than this from the origin
constexpr float probeSpacing = 1.5f;  // about one probe every 1.5 m
constexpr std::int32_t mostProbes = 64;
constexpr float thinnest = 0.01f;     // a flat axis is widened to this, so no division by 0

// Bounds of -3 and 6 span 9 m and give 9 / 1.5 + 1 = 7 probes. Bounds of ±100 are cut to ±60,
// where 81 probes would be due, and are held to 64.
void fitAxis (float boundLo, float boundHi, float& lo, float& hi, std::int32_t& n) noexcept
{
    // With the bound as first argument, std::max and std::min hand a NaN through, so the
    // finiteness test below still sees it.
    lo = std::max (boundLo, -gridReach);
    hi = std::min (boundHi, gridReach);
    // An empty box (lo above hi), a flat one, or one of NaNs still gives a finite grid
    // that the ambient shader can divide by.
    if (! std::isfinite (lo) || ! std::isfinite (hi) || ! (hi >= lo))
    {
        // An inverted box shrinks to its middle: 5 and 1 become 3. Bounds of 100 and 110 lie past
        // the reach, so they give lo 100, hi 60 and a middle of 80, clamped to 60.
        const float middle = std::isfinite (lo) && std::isfinite (hi) ? std::clamp (0.5f * (lo + hi), -gridReach, gridReach) : 0.0f;
        lo = middle;
        hi = middle;
    }
    if (hi - lo < thinnest)
    {
        const float middle = 0.5f * (lo + hi);
        lo = middle - 0.5f * thinnest;
        hi = middle + 0.5f * thinnest;
    }
    const float steps = std::ceil ((hi - lo) / probeSpacing) + 1.0f;
    // At least 2 probes, because probe divides by n - 1.
    n = static_cast<std::int32_t> (std::clamp (steps, 2.0f, static_cast<float> (mostProbes)));
}

// The work shared by all threads of one grid. It holds references, so the lights, the box and the
// volumes must outlive every thread that runs work.
struct GridJob
{
    const std::vector<Vpl>& vpls;
    const std::vector<Vec3>& fluxes;
    const ProbeGridBox& box;
    ProbeVolumes& out;
    std::atomic<std::size_t> next { 0 };

    void probe (std::size_t k) const noexcept
    {
        // Splits k with x fastest: for a grid of 4 × 3 × 2, k = 17 gives x = 1, y = 1, z = 1,
        // since 1 + 1·4 + 1·12 = 17. The texel offset k·4 below relies on the same order.
        const auto nx = static_cast<std::size_t> (box.n[0]);
        const auto ny = static_cast<std::size_t> (box.n[1]);
        const float fi = static_cast<float> (k % nx);
        const float fj = static_cast<float> ((k / nx) % ny);
        const float fl = static_cast<float> (k / (nx * ny));
        const Vec3 p { box.lo.x + (box.hi.x - box.lo.x) * fi / static_cast<float> (box.n[0] - 1),
                       box.lo.y + (box.hi.y - box.lo.y) * fj / static_cast<float> (box.n[1] - 1),
                       box.lo.z + (box.hi.z - box.lo.z) * fl / static_cast<float> (box.n[2] - 1) };
        std::array<Vec3, 6> e {};
        // Lights beyond the shorter of the two lists are left out, so a missing flux is not read.
        const std::size_t count = std::min (vpls.size(), fluxes.size());
        for (std::size_t v = 0; v < count; ++v)
        {
            const Vpl& light = vpls[v];
            const float lx = light.position.x - p.x, ly = light.position.y - p.y, lz = light.position.z - p.z;
            const float d2 = lx * lx + ly * ly + lz * lz;
            const float d = std::sqrt (d2);
            // A light on top of the probe has no usable direction, and dividing by d would blow
            // up.
            if (d < 1e-4f)
                continue;
            const float ux = lx / d, uy = ly / d, uz = lz / d;
            // The cosine at the light between its normal and the way to the probe. Zero or less
            // means that the probe is level with the lit surface or behind it.
            const float c = -(ux * light.normal.x + uy * light.normal.y + uz * light.normal.z);
            if (c <= 0.0f)
                continue;
            // Falls off with the squared distance. The floor of 0.5 keeps a probe close to a patch
            // from becoming a bright spot.
            const float g = c / (std::max (0.5f, d2) * pi);
            const Vec3 f = fluxes[v];
            // In the volumes' order +x, -x, +y, -y, +z, -z. A light towards (0.6, 0, -0.8) adds
            // 0.6 of its share to +x and 0.8 to -z, and nothing to the rest.
            const std::array<float, 6> facing { ux, -ux, uy, -uy, uz, -uz };
            for (std::size_t dir = 0; dir < 6; ++dir)
                if (facing[dir] > 0.0f)
                {
                    const float s = g * facing[dir];
                    e[dir].x += s * f.x;
                    e[dir].y += s * f.y;
                    e[dir].z += s * f.z;
                }
        }
        for (std::size_t dir = 0; dir < 6; ++dir)
        {
            float* texel = out.rgba[dir].data() + k * 4;
            texel[0] = e[dir].x;
            texel[1] = e[dir].y;
            texel[2] = e[dir].z;
            texel[3] = 0.0f;
        }
    }

    void work() noexcept
    {
        const std::size_t total = box.count();
        // Each fetch_add hands out a different index, so no probe is computed twice. Relaxed order
        // is enough, because the results are read after the threads are joined.
        for (std::size_t k = next.fetch_add (1, std::memory_order_relaxed); k < total; k = next.fetch_add (1, std::memory_order_relaxed))
            probe (k);
    }
};
} // namespace

ProbeGridBox probeGridBox (Vec3 boundsMin, Vec3 boundsMax) noexcept
{
    ProbeGridBox box;
    fitAxis (boundsMin.x, boundsMax.x, box.lo.x, box.hi.x, box.n[0]);
    fitAxis (boundsMin.y, boundsMax.y, box.lo.y, box.hi.y, box.n[1]);
    fitAxis (boundsMin.z, boundsMax.z, box.lo.z, box.hi.z, box.n[2]);
    return box;
}

std::int32_t defaultProbeWorkerCount() noexcept
{
    const auto hardware = static_cast<std::int32_t> (std::thread::hardware_concurrency());
    // hardware_concurrency may return 0 when the count is unknown; the outer max turns that into
    // one worker.
    return std::max (1, std::min (hardware, 8));
}

ProbeVolumes computeProbeGrid (const std::vector<Vpl>& vpls,
                               const std::vector<Vec3>& fluxes,
                               const ProbeGridBox& box,
                               const ProbeWorkers& workers,
                               ProbeRun* run)
{
    ProbeVolumes volumes;
    // Sized before any thread starts, since the workers write through data() and the storage must
    // not move.
    for (auto& volume : volumes.rgba)
        volume.assign (box.count() * 4, 0.0f);

    GridJob job { vpls, fluxes, box, volumes };
    const std::int32_t wanted = workers.count > 0 ? workers.count : defaultProbeWorkerCount();
    std::vector<std::thread> threads;
    try
    {
        // Reserving inside the try means that a failed allocation also falls back to this thread,
        // and that emplace_back does not have to move running threads.
        threads.reserve (static_cast<std::size_t> (wanted));
        for (std::int32_t i = 0; i < wanted; ++i)
        {
            if (workers.beforeStart)
                workers.beforeStart (i);
            threads.emplace_back ([&job] { job.work(); });
        }
    }
    catch (const std::exception&)
    {
        // No more threads: those that started take every probe from the counter; with
        // none, this thread computes the grid alone.
    }
    if (threads.empty())
        job.work();
    // The threads refer to job and volumes, both locals of this function. Destroying a thread that
    // was not joined would also end the program.
    for (auto& thread : threads)
        thread.join();
    if (run != nullptr)
        run->started = static_cast<std::int32_t> (threads.size());
    return volumes;
}

// Different cells may share a hash, which is harmless because Key goes on to compare the full
// coordinates. The tag puts the direction from bit 56 and the material from bit 40, and bits
// shifted past 63 drop out.
std::int64_t SelfLitPatches::cellHash (std::int64_t x, std::int64_t y, std::int64_t z, std::int32_t direction, std::int32_t material) noexcept
{
    // Unsigned arithmetic: the products wrap instead of overflowing.
    const auto ux = static_cast<std::uint64_t> (x) * 83492791u;
    const auto uy = static_cast<std::uint64_t> (y) * 73856093u;
    const auto uz = static_cast<std::uint64_t> (z) * 19349663u;
    const auto tag = (static_cast<std::uint64_t> (static_cast<std::int64_t> (direction) * 65536)
                      ^ static_cast<std::uint64_t> (static_cast<std::int64_t> (material)))
                     << 40;
    return static_cast<std::int64_t> (ux ^ uy ^ uz ^ tag);
}

// The whole triangle goes to the cell of its centroid, even when it spans several cells.
void SelfLitPatches::add (const LitTriangle& t)
{
    const double e1x = double (t.b.x) - t.a.x, e1y = double (t.b.y) - t.a.y, e1z = double (t.b.z) - t.a.z;
    const double e2x = double (t.c.x) - t.a.x, e2y = double (t.c.y) - t.a.y, e2z = double (t.c.z) - t.a.z;
    // Half the cross product of two edges: its length is the triangle's area and its direction the
    // normal, so summing these vectors weights normals by area.
    const double hx = 0.5 * (e1y * e2z - e1z * e2y);
    const double hy = 0.5 * (e1z * e2x - e1x * e2z);
    const double hz = 0.5 * (e1x * e2y - e1y * e2x);
    const double area = std::sqrt (hx * hx + hy * hy + hz * hz);
    // The negated test drops NaN areas along with zero ones, so each stored cell has a positive
    // area to divide by in vpls.
    if (! (area > 0.0) || ! std::isfinite (area))
        return;

    const double ax = std::abs (hx), ay = std::abs (hy), az = std::abs (hz);
    std::int32_t direction = 0;
    // Ties go to x before y and y before z. A vector (0, -2, 1) leans most along y and negatively,
    // which gives direction 3.
    if (ax >= ay && ax >= az)
        direction = hx >= 0.0 ? 0 : 1;
    else if (ay >= az)
        direction = hy >= 0.0 ? 2 : 3;
    else
        direction = hz >= 0.0 ? 4 : 5;

    const double cx = (double (t.a.x) + t.b.x + t.c.x) / 3.0;
    const double cy = (double (t.a.y) + t.b.y + t.c.y) / 3.0;
    const double cz = (double (t.a.z) + t.b.z + t.c.z) / 3.0;
    Key key;
    // Floor, not truncation: -0.5 belongs to cell -1. Truncating would make the cell around 0 two
    // metres wide.
    key.x = static_cast<std::int64_t> (std::floor (cx));
    key.y = static_cast<std::int64_t> (std::floor (cy));
    key.z = static_cast<std::int64_t> (std::floor (cz));
    key.direction = direction;
    key.material = t.material;
    key.hash = cellHash (key.x, key.y, key.z, direction, t.material);

    Sum& sum = cells[key];
    // The first triangle of a cell creates a zeroed Sum; later ones add to it.
    sum.cx += area * cx;
    sum.cy += area * cy;
    sum.cz += area * cz;
    sum.nx += hx;
    sum.ny += hy;
    sum.nz += hz;
    sum.area += area;
}

std::vector<Vpl> SelfLitPatches::vpls() const
{
    std::vector<Vpl> out;
    out.reserve (cells.size());
    for (const auto& [key, sum] : cells)
    {
        (void) key;
        Vpl v;
        v.position = { float (sum.cx / sum.area), float (sum.cy / sum.area), float (sum.cz / sum.area) };
        // Every triangle of a cell leans the same way along its dominant axis, so the sum
        // never cancels.
        const double length = std::sqrt (sum.nx * sum.nx + sum.ny * sum.ny + sum.nz * sum.nz);
        v.normal = { float (sum.nx / length), float (sum.ny / length), float (sum.nz / length) };
        const float w = pi * float (sum.area);
        v.weight = { w, w, w };
        // Material 0 gives -2 and material 3 gives -5, which leaves -1 to the sun and 0 upwards to
        // the lamps.
        v.source = -2 - key.material;
        out.push_back (v);
    }
    return out;
}

// Walks the same map as vpls, so entry i here is the cell behind light i there.
std::vector<SelfLitPatches::Key> SelfLitPatches::keys() const
{
    std::vector<Key> out;
    out.reserve (cells.size());
    for (const auto& entry : cells)
        out.push_back (entry.first);
    return out;
}
} // namespace lumivex
