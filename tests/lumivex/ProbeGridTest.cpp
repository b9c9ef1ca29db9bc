/*
 * Checks the probe grid, from the box it covers to the six directional volumes of irradiance, and
 * the merging of self-lit triangles into lights. The grid tests take a box from probeGridBox or
 * write one by hand, then pass computeProbeGrid a list of lights and a second list with one flux
 * for each light in the same order. Results are compared with a hand-worked value or, where only
 * the number of workers differs, bit for bit with a single-threaded run. The patch tests stand
 * apart: they add triangles to SelfLitPatches and read the merged lights back.
 */
#include "lumivex/ProbeGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <system_error>

namespace lumivex
{
namespace
{
// Sets the count alone and leaves the beforeStart hook at its default. A count of 0 asks for
// defaultProbeWorkerCount().
ProbeWorkers workersOf (std::int32_t count)
{
    ProbeWorkers workers;
    workers.count = count;
    return workers;
}

struct BoxCase
{
    Vec3 lo, hi;
    std::array<std::int32_t, 3> n;
};

TEST (ProbeGridBox, CountsFollowTheBoxCutToSixtyMetres)
{
    const BoxCase cases[] = {
        { { 0, 0, 0 }, { 1, 1, 1 }, { 2, 2, 2 } },            // a 1 m box: the two corners
        { { -50, 0, 0 }, { 50, 1, 3 }, { 64, 2, 3 } },         // ceil(66.7) + 1 = 68, held at 64
        { { -80, -80, 0 }, { 80, 80, 3.1f }, { 64, 64, 4 } },  // cut to −60..60 first
        { { 0, 0, 0 }, { 4.5f, 3, 1.5f }, { 4, 3, 2 } },
    };
    for (const BoxCase& c : cases)
    {
        const ProbeGridBox box = probeGridBox (c.lo, c.hi);
        EXPECT_EQ (box.n, c.n) << c.hi.x;
        EXPECT_GE (box.lo.x, -60.0f);
        EXPECT_LE (box.hi.x, 60.0f);
    }
}

TEST (ProbeGridBox, FlatEmptyAndBrokenBoxesStayFinite)
{
    const float nan = std::nanf ("");
    const std::pair<Vec3, Vec3> boxes[] = {
        { { 0, 2, 0 }, { 5, 2, 5 } },                       // flat in y
        { { 3, 3, 3 }, { 3, 3, 3 } },                       // a point
        { { 1e9f, 1e9f, 1e9f }, { -1e9f, -1e9f, -1e9f } },  // the empty scene's box
        { { nan, 0, 0 }, { 1, nan, 1 } },
    };
    for (const auto& [lo, hi] : boxes)
    {
        const ProbeGridBox box = probeGridBox (lo, hi);
        for (const float v : { box.lo.x, box.lo.y, box.lo.z, box.hi.x, box.hi.y, box.hi.z })
            EXPECT_TRUE (std::isfinite (v));
        // The ambient shader divides by the box's size on every axis.
        EXPECT_GT (box.hi.x - box.lo.x, 0.0f);
        EXPECT_GT (box.hi.y - box.lo.y, 0.0f);
        EXPECT_GT (box.hi.z - box.lo.z, 0.0f);
        // None of the four boxes has a usable height (zero, inverted or not a number), so y falls
        // back to the minimum of two planes.
        EXPECT_EQ (box.n[1], 2);
        for (const std::int32_t n : box.n)
            EXPECT_GE (n, 2);

        // A finite box alone is not enough: probe positions and distances to the light are worked
        // out from it, so the whole grid is computed and each value tested.
        const std::vector<Vpl> vpls { { { 0.5f, 2.5f, 0.5f }, { 0, -1, 0 }, { 1, 1, 1 }, 0 } };
        const ProbeVolumes volumes = computeProbeGrid (vpls, { { 10, 10, 10 } }, box, workersOf (2));
        for (const auto& volume : volumes.rgba)
            for (const float v : volume)
                EXPECT_TRUE (std::isfinite (v));
    }
}

// A light of flux f facing down at height h over a probe: along +y the probe gets
// c / (max(0.5, d²)·π) × (u·D) × f with c = u·D = 1.
TEST (ProbeGrid, IrradianceOfOneLightGoesToTheFacingDirections)
{
    const ProbeGridBox box { { 0, 0, 0 }, { 1, 1, 1 }, { 2, 2, 2 } };
    const std::vector<Vpl> vpls { { { 0, 3, 0 }, { 0, -1, 0 }, { 1, 1, 1 }, 0 } };
    const ProbeVolumes v = computeProbeGrid (vpls, { { 2, 4, 6 } }, box, workersOf (1));
    // The light is 3 above probe 0, so d² = 9 and this is about 0.03537. The flux (2, 4, 6) then
    // gives about 0.0707, 0.1415 and 0.2122 in red, green and blue.
    const float expected = 1.0f / (9.0f * 3.14159265f);
    // Probe 0 at the origin: only +y (volume 2) sees the light.
    EXPECT_NEAR (v.rgba[2][0], 2 * expected, 1e-6f);
    EXPECT_NEAR (v.rgba[2][1], 4 * expected, 1e-6f);
    EXPECT_NEAR (v.rgba[2][2], 6 * expected, 1e-6f);
    // The fourth value of a probe carries no light and stays 0.
    EXPECT_EQ (v.rgba[2][3], 0.0f);
    // Seen from these directions the light is side-on or behind, so the cosine is 0 or negative
    // and has to be cut to exactly 0.
    for (const std::size_t dir : { 0u, 1u, 3u, 4u, 5u })
        EXPECT_EQ (v.rgba[dir][1], 0.0f) << dir;
    // A probe above a light facing down sees its back: nothing.
    const std::vector<Vpl> below { { { 0, -3, 0 }, { 0, -1, 0 }, { 1, 1, 1 }, 0 } };
    const ProbeVolumes none = computeProbeGrid (below, { { 1, 1, 1 } }, box, workersOf (1));
    for (const auto& volume : none.rgba)
        for (const float x : volume)
            EXPECT_EQ (x, 0.0f);
}

// Appends one flux for each light, so the caller must pass an empty vector or the two lists fall
// out of step. The values come from sines of the index, not from random numbers, so each run gets
// the same lights. Positions stay within ±6 in x, 0 to 6 in y and ±5 in z.
std::vector<Vpl> manyLights (std::vector<Vec3>& fluxes)
{
    std::vector<Vpl> vpls;
    for (int i = 0; i < 300; ++i)
    {
        const float a = static_cast<float> (i) * 0.37f;
        const Vec3 n { std::sin (a), std::cos (a * 1.3f), std::sin (a * 0.7f) };
        // Normals are brought to unit length, as the cosines taken from them assume; i = 0 gives
        // (0, 1, 0).
        const float l = std::sqrt (n.x * n.x + n.y * n.y + n.z * n.z);
        vpls.push_back ({ { std::sin (a) * 6, std::cos (a * 0.5f) * 3 + 3, std::cos (a) * 5 }, { n.x / l, n.y / l, n.z / l }, { 0.5f, 0.4f, 0.3f }, i % 3 });
        fluxes.push_back ({ static_cast<float> (i % 7), 1.0f, 0.5f });
    }
    return vpls;
}

TEST (ProbeGrid, WorkersGiveTheVolumesOfASingleThread)
{
    std::vector<Vec3> fluxes;
    const std::vector<Vpl> vpls = manyLights (fluxes);
    // Sides of 16, 6 and 14 give 12 * 5 * 11 = 660 probes to share out.
    const ProbeGridBox box = probeGridBox ({ -8, 0, -7 }, { 8, 6, 7 });
    ProbeRun single;
    const ProbeVolumes alone = computeProbeGrid (vpls, fluxes, box, workersOf (1), &single);
    EXPECT_EQ (single.started, 1);
    for (const std::int32_t workers : { 2, 8, 0 })
    {
        ProbeRun run;
        const ProbeVolumes shared = computeProbeGrid (vpls, fluxes, box, workersOf (workers), &run);
        EXPECT_EQ (run.started, workers == 0 ? defaultProbeWorkerCount() : workers);
        // Exact equality of floats holds only if each probe adds up its lights in the same order
        // whichever worker takes it. Splitting the lights between threads and adding partial sums
        // would round differently and fail here.
        EXPECT_EQ (shared.rgba, alone.rgba) << workers;
    }
}

TEST (ProbeGrid, WorkersThatCannotStartLeaveTheGridToTheOthers)
{
    std::vector<Vec3> fluxes;
    const std::vector<Vpl> vpls = manyLights (fluxes);
    const ProbeGridBox box = probeGridBox ({ -4, 0, -4 }, { 4, 4, 4 });
    const ProbeVolumes expected = computeProbeGrid (vpls, fluxes, box, workersOf (1));

    // Workers with an index of failFrom or more fail to start; started is the count the run must
    // then report.
    struct Case
    {
        std::int32_t failFrom;
        std::int32_t started;
    };
    // With 3, workers 0, 1 and 2 start and must finish the whole grid. With 0 none starts, and the
    // calling thread has to compute it all.
    for (const Case c : { Case { 3, 3 }, Case { 0, 0 } })
    {
        ProbeRun run;
        // The hook throws the kind of error std::thread gives when the system has no thread to
        // spare. It must not leave computeProbeGrid.
        const ProbeWorkers workers { .count = 8, .beforeStart = [&] (std::int32_t i) {
                                        if (i >= c.failFrom)
                                            throw std::system_error (std::make_error_code (std::errc::resource_unavailable_try_again));
                                    } };
        ProbeVolumes got;
        EXPECT_NO_THROW (got = computeProbeGrid (vpls, fluxes, box, workers, &run));
        EXPECT_EQ (run.started, c.started);
        EXPECT_EQ (got.rgba, expected.rgba) << c.failFrom;
    }
}

TEST (SelfLitPatches, TrianglesMergePerCellDirectionAndMaterial)
{
    SelfLitPatches patches;
    // Two halves of a 1 m² quad facing +y in cell (0, 2, 0), material 4: one patch.
    patches.add ({ { 0.1f, 2.5f, 0.1f }, { 0.1f, 2.5f, 0.9f }, { 0.9f, 2.5f, 0.1f }, 4 });
    patches.add ({ { 0.9f, 2.5f, 0.1f }, { 0.1f, 2.5f, 0.9f }, { 0.9f, 2.5f, 0.9f }, 4 });
    // The same place under another material, and facing down: two more.
    patches.add ({ { 0.1f, 2.5f, 0.1f }, { 0.1f, 2.5f, 0.9f }, { 0.9f, 2.5f, 0.1f }, 5 });
    // The first triangle with two corners swapped: the winding alone turns its normal from +y to
    // -y.
    patches.add ({ { 0.1f, 2.5f, 0.1f }, { 0.9f, 2.5f, 0.1f }, { 0.1f, 2.5f, 0.9f }, 4 });
    // A degenerate triangle adds nothing.
    patches.add ({ { 0, 0, 0 }, { 1, 1, 1 }, { 2, 2, 2 }, 4 });

    const std::vector<Vpl> vpls = patches.vpls();
    ASSERT_EQ (vpls.size(), 3u);
    int merged = 0;
    for (const Vpl& v : vpls)
        if (v.source == -6 && v.normal.y > 0.5f)
        {
            // The source -6 stands for material 4. The patch facing down has it too, hence the
            // test on the normal. Each half has area 0.32 and together they give the 0.64 in the
            // weight; their centroids at 0.367 and 0.633 average to 0.5.
            ++merged;
            EXPECT_NEAR (v.position.x, 0.5f, 1e-5f);
            EXPECT_NEAR (v.position.z, 0.5f, 1e-5f);
            EXPECT_NEAR (v.weight.x, 3.14159265f * 0.64f, 1e-5f);
        }
    EXPECT_EQ (merged, 1);
}

TEST (SelfLitPatches, CollidingHashesStaySeparatePatchesInKeyOrder)
{
    // Cells (−40, −1, 39) and (−40, 1, −39) share their hash.
    ASSERT_EQ (SelfLitPatches::cellHash (-40, -1, 39, 2, 0), SelfLitPatches::cellHash (-40, 1, -39, 2, 0));
    SelfLitPatches patches;
    // Here area is the length of the two legs, so the triangle covers half its square: 0.4 gives
    // 0.08. Legs up to 0.6 from an offset of 0.1 stay inside one cell.
    const auto quad = [&] (float x, float y, float z, float area) {
        patches.add ({ { x + 0.1f, y + 0.5f, z + 0.1f }, { x + 0.1f, y + 0.5f, z + 0.1f + area }, { x + 0.1f + area, y + 0.5f, z + 0.1f }, 0 });
    };
    // Added in the opposite of the expected order, so a result kept in insertion order would fail.
    quad (-40, 1, -39, 0.2f);
    quad (-40, -1, 39, 0.4f);
    quad (0, 0, 0, 0.6f); // another hash entirely

    const std::vector<SelfLitPatches::Key> keys = patches.keys();
    const std::vector<Vpl> vpls = patches.vpls();
    ASSERT_EQ (vpls.size(), 3u);
    // Equal neighbours are allowed, since the colliding pair has one hash for two keys.
    for (std::size_t i = 1; i < keys.size(); ++i)
        EXPECT_LE (keys[i - 1].hash, keys[i].hash);
    // The colliding pair: by hash, then by y, so the cell at y = −1 comes first.
    std::vector<float> collidingY;
    for (const Vpl& v : vpls)
        if (v.position.x < -30.0f)
            collidingY.push_back (v.position.y);
    ASSERT_EQ (collidingY.size(), 2u);
    EXPECT_LT (collidingY[0], 0.0f);
    EXPECT_GT (collidingY[1], 0.0f);
}
} // namespace
} // namespace lumivex
