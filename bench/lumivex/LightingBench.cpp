// The cached lighting passes on the headless GL context (llvmpipe), and the probe grid
// alone on 1, 2, 4 and 8 worker threads.
//
// The room is synthetic until the room generator lands: a 40 × 40 m floor with 64 boxes of
// 1.5 m on it, two walls, a sun, 24 lamps (point lamps and spots, half of them at 150 W or
// more so that they get lamp maps, and two area lamps) and 16 glowing panels. The retake
// benchmark uploads it, takes one frame (every cached pass is taken) and prints the
// lines of the passes; then it hides a box that every pass drew, and times the frame that
// retakes them all, printing the renderer's "retake:" line. The probe grid benchmark uses the
// VPLs of a regular set over the same room: 4 000 of them on a grid of 28 × 6 × 28 probes.

#include "lumivex/MatrixMath.h"
#include "lumivex/ProbeGrid.h"
#include "bench/lumivex/BenchScenes.h"
#include "lumivex/Renderer.h"
#include "resources/ResourceSets.h"
#include "tools/headless/HeadlessGl.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace
{
using verdell::bench::viewSources;
using verdell::bench::cuboid;
using lumivex::Scene;
using lumivex::Vec3;

const Scene& room()
{
    static Scene scene;
    if (! scene.draws.empty())
        return scene;
    Scene::Material plain;
    plain.baseColor = { 0.7f, 0.7f, 0.7f, 1 };
    plain.roughness = 0.6f;
    Scene::Material glow = plain;
    glow.emissive = { 1, 0.9f, 0.7f };
    glow.emissiveStrength = 8;
    scene.materials = { plain, glow };
    const auto add = [&] (Scene::Primitive p) {
        scene.meshes.push_back ({ static_cast<std::int32_t> (scene.primitives.size()) });
        scene.primitives.push_back (std::move (p));
        Scene::Draw draw;
        draw.mesh = static_cast<std::int32_t> (scene.meshes.size() - 1);
        draw.matrix = lumivex::identityMatrix();
        scene.draws.push_back (draw);
    };
    add (cuboid (0, { -20, -0.2f, -20 }, { 20, 0, 20 }));
    add (cuboid (0, { -20, 0, -20.2f }, { 20, 8, -20 }));
    add (cuboid (0, { -20.2f, 0, -20 }, { -20, 8, 20 }));
    for (int i = 0; i < 64; ++i)
    {
        const float x = -17.5f + 5.0f * static_cast<float> (i % 8), z = -17.5f + 5.0f * static_cast<float> (i / 8);
        add (cuboid (0, { x, 0, z }, { x + 1.5f, 1.5f, z + 1.5f }));
    }
    // A box of tank model 1: hiding it makes every cached pass stale.
    add (cuboid (0, { -1, 0, -1 }, { 1, 1, 1 }));
    scene.draws.back().device = 1;
    for (int i = 0; i < 16; ++i)
    {
        const float x = -18.0f + 2.4f * static_cast<float> (i);
        add (cuboid (1, { x, 6, -19.99f }, { x + 1.2f, 6.6f, -19.9f }));
    }
    for (int i = 0; i < 24; ++i)
    {
        Scene::Lamp lamp;
        lamp.kind = i < 2 ? 2 : i % 2;
        lamp.name = "lamp " + std::to_string (i);
        lamp.position = { -15.0f + 6.0f * static_cast<float> (i % 6), 5.0f, -15.0f + 8.0f * static_cast<float> (i / 6) };
        lamp.direction = { 0, -1, 0 };
        lamp.right = { 1, 0, 0 };
        lamp.up = { 0, 0, 1 };
        lamp.sizeX = 1.2f;
        lamp.sizeY = 0.3f;
        lamp.spotAngle = 70;
        lamp.power = i % 4 < 2 ? 300.0f : 60.0f;
        scene.lamps.push_back (lamp);
    }
    scene.sunOn = true;
    scene.sun.kind = 3;
    scene.sun.name = "sun";
    scene.sun.direction = { 0.4f, -1, 0.3f };
    scene.sun.power = 3;
    scene.boundsMin = { -20.2f, -0.2f, -20.2f };
    scene.boundsMax = { 20, 8, 20 };
    return scene;
}

void retakeCachedPasses (benchmark::State& state)
{
    static verdell::tools::HeadlessGl context;
    static const bool opened = context.open (160, 90);
    if (! opened)
    {
        state.SkipWithError (context.lastError().c_str());
        return;
    }
    const auto sources = viewSources();
    const auto& gl = context.functions();
    lumivex::View view;
    view.eye = { 0, 6, 18 };
    view.dir = { 0, -0.4f, -1 };
    std::string lines;
    for (auto _ : state)
    {
        state.PauseTiming();
        lumivex::Renderer renderer { gl };
        lines.clear();
        renderer.log = [&lines] (const std::string& line) { lines += line; };
        renderer.settings.roomMapSize = 4096;
        renderer.settings.env = true;
        renderer.settings.envPosition = { 0, 2, 0 };
        if (! renderer.upload (room(), sources))
        {
            state.SkipWithError (renderer.problems.c_str());
            break;
        }
        renderer.render (view, 160, 90, context.framebuffer(), {}, {});
        gl.Finish();
        renderer.showDevice (2);
        state.ResumeTiming();
        renderer.render (view, 160, 90, context.framebuffer(), {}, {});
        gl.Finish();
        state.PauseTiming();
        renderer.release();
        gl.Finish();
        state.ResumeTiming();
    }
    std::printf ("%s", lines.c_str());
}

void probeGrid (benchmark::State& state)
{
    std::vector<lumivex::Vpl> vpls;
    std::vector<Vec3> fluxes;
    for (int i = 0; i < 4000; ++i)
    {
        const float a = static_cast<float> (i) * 0.61803f;
        vpls.push_back ({ { 19.0f * std::sin (a * 1.7f), 4.0f + 3.5f * std::sin (a * 0.3f), 19.0f * std::cos (a * 1.1f) }, { 0, 1, 0 }, { 0.01f, 0.01f, 0.01f }, 0 });
        fluxes.push_back ({ 5, 4, 3 });
    }
    const lumivex::ProbeGridBox box = lumivex::probeGridBox (room().boundsMin, room().boundsMax);
    lumivex::ProbeWorkers workers;
    workers.count = static_cast<std::int32_t> (state.range (0));
    for (auto _ : state)
        benchmark::DoNotOptimize (lumivex::computeProbeGrid (vpls, fluxes, box, workers).rgba[0].data());
    state.counters["probes"] = static_cast<double> (box.count());
    state.counters["VPLs"] = static_cast<double> (vpls.size());
}
} // namespace

BENCHMARK (retakeCachedPasses)->Unit (benchmark::kMillisecond)->Iterations (2);
BENCHMARK (probeGrid)->Arg (1)->Arg (2)->Arg (4)->Arg (8)->Unit (benchmark::kMillisecond)->UseRealTime();
