// Full frames against partial sky frames on the headless GL context (llvmpipe), with the
// tank view's settings: a 2048 room map, 4096 focus maps around a focus box, and the
// reflection probe. Per size it times the first frame (every cached pass taken), a full
// frame and a partial frame after a planet turned, and prints the partial frame's share
// of the full one.
//
// The room is synthetic: a 12 × 12 m floor with 16 boxes, a sun, a banded planet in the
// sky above the horizon.

#include "lumivex/MatrixMath.h"
#include "bench/lumivex/BenchScenes.h"
#include "lumivex/Renderer.h"
#include "resources/ResourceSets.h"
#include "tools/headless/HeadlessGl.h"

#include <benchmark/benchmark.h>

#include <chrono>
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
    scene.materials = { plain };
    const auto add = [&] (Scene::Primitive p) {
        scene.meshes.push_back ({ static_cast<std::int32_t> (scene.primitives.size()) });
        scene.primitives.push_back (std::move (p));
        Scene::Draw draw;
        draw.mesh = static_cast<std::int32_t> (scene.meshes.size() - 1);
        draw.matrix = lumivex::identityMatrix();
        scene.draws.push_back (draw);
    };
    add (cuboid (0, { -6, -0.2f, -6 }, { 6, 0, 6 }));
    for (int i = 0; i < 16; ++i)
    {
        const float x = -5.0f + 2.8f * static_cast<float> (i % 4), z = -5.0f + 2.8f * static_cast<float> (i / 4);
        add (cuboid (0, { x, 0, z }, { x + 0.8f, 0.8f, z + 0.8f }));
    }
    Scene::Texture sky;
    sky.width = 8;
    sky.height = 4;
    sky.isFloat = true;
    for (int i = 0; i < 32; ++i)
        sky.floatPixels.insert (sky.floatPixels.end(), { 0.05f, 0.1f, 0.3f, 1.0f });
    Scene::Texture map;
    map.width = 256;
    map.height = 128;
    map.isFloat = true;
    for (int j = 0; j < map.height; ++j)
        for (int i = 0; i < map.width; ++i)
            map.floatPixels.insert (map.floatPixels.end(), { (i / 16) % 2 == 0 ? 0.9f : 0.2f, 0.5f, 0.4f, 1.0f });
    scene.textures = { sky, map };
    scene.skyImage = 0;
    Scene::Planet planet;
    planet.centre = { 20, 50, -120 }; // high enough that its mirror image stays out of the frame
    planet.radius = 16;
    planet.albedo = 1;
    planet.image = 1;
    scene.planets = { planet };
    scene.sunOn = true;
    scene.sun.kind = 3;
    scene.sun.name = "sun";
    scene.sun.direction = { 0.4f, -1, -0.6f };
    scene.sun.power = 3;
    scene.boundsMin = { -6, -0.2f, -6 };
    scene.boundsMax = { 6, 1, 6 };
    return scene;
}

void fullAndPartialFrames (benchmark::State& state)
{
    static verdell::tools::HeadlessGl context;
    static const bool opened = context.open (1920, 1080);
    if (! opened)
    {
        state.SkipWithError (context.lastError().c_str());
        return;
    }
    const auto width = static_cast<std::int32_t> (state.range (0));
    const std::int32_t height = width * 9 / 16;
    const auto& gl = context.functions();
    lumivex::View view;
    view.eye = { 0, 1.6f, 7 };
    view.dir = { 0, 0.15f, -1 };
    lumivex::Renderer renderer { gl };
    renderer.log = [] (const std::string&) {};
    renderer.settings.roomMapSize = 2048;
    renderer.settings.focusMapSize = 4096;
    renderer.settings.focus = true;
    renderer.settings.focusLo = { -1, 0, -1 };
    renderer.settings.focusHi = { 1, 1, 1 };
    renderer.settings.env = true;
    renderer.settings.envPosition = { 0, 0.5f, 0 };
    if (! renderer.upload (room(), viewSources()))
    {
        state.SkipWithError (renderer.problems.c_str());
        return;
    }
    const auto timed = [&] (auto&& frame) {
        gl.Finish();
        const auto start = std::chrono::steady_clock::now();
        frame();
        gl.Finish();
        return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
    };
    const double firstMs = timed ([&] { renderer.render (view, width, height, context.framebuffer(), {}, {}); });
    double fullMs = 0, partialMs = 0;
    int frames = 0;
    bool refused = false;
    float turn = 0;
    for (auto _ : state)
    {
        fullMs += timed ([&] { renderer.render (view, width, height, context.framebuffer(), {}, {}); });
        turn += 0.01f;
        renderer.planetTurns = { turn };
        partialMs += timed ([&] { refused = ! renderer.renderSky (view, width, height, context.framebuffer(), {}, {}) || refused; });
        ++frames;
    }
    // The partial frame's bloom and tone map run over the whole image: the same pair of
    // frames without bloom shows how much of it the bloom chain takes.
    renderer.settings.bloom = 0;
    const double fullNoBloomMs = timed ([&] { renderer.render (view, width, height, context.framebuffer(), {}, {}); });
    renderer.planetTurns = { turn + 0.01f };
    const double partialNoBloomMs = timed ([&] { refused = ! renderer.renderSky (view, width, height, context.framebuffer(), {}, {}) || refused; });
    if (refused)
        state.SkipWithError (("partial frame refused: " + renderer.refusal).c_str());
    fullMs /= frames;
    partialMs /= frames;
    std::printf ("%d x %d: first frame %.1f ms, full frame %.1f ms, partial sky frame %.1f ms, partial / full %.3f (goal <= 0.1)\n", width, height,
                 firstMs, fullMs, partialMs, partialMs / fullMs);
    std::printf ("%d x %d without bloom: full frame %.1f ms, partial sky frame %.1f ms; the bloom chain takes %.0f %% of the partial frame\n", width,
                 height, fullNoBloomMs, partialNoBloomMs, 100.0 * (partialMs - partialNoBloomMs) / partialMs);
    state.counters["first ms"] = firstMs;
    state.counters["full ms"] = fullMs;
    state.counters["partial ms"] = partialMs;
    state.counters["partial/full"] = partialMs / fullMs;
    renderer.release();
}
} // namespace

BENCHMARK (fullAndPartialFrames)->Arg (960)->Arg (1920)->Unit (benchmark::kMillisecond)->Iterations (3);
