// Full frames against partial sky frames on the headless GL context (llvmpipe), with the
// tank view's settings: a 2048 room map, 4096 focus maps around a focus box, and the
// reflection probe. Per size it times the first frame (every cached pass taken), a full
// frame and a partial frame after a planet turned, and prints the partial frame's share
// of the full one; then the same frames once more with each pass timed, and each pass's
// share of its frame.
//
// The room is synthetic: a 12 × 12 m floor with 16 boxes, a sun, a banded planet in the
// sky above the horizon.

#include "lumivex/MatrixMath.h"
#include "bench/lumivex/BenchScenes.h"
#include "lumivex/Renderer.h"
#include "resources/ResourceSets.h"
#include "tools/headless/HeadlessGl.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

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

[[nodiscard]] double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0.0 : n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

// Each pass's time summed over frames that ran the same passes, printed with its share.
class PassTable
{
public:
    void add (const std::vector<lumivex::Renderer::PassTime>& passes)
    {
        if (rows.empty())
            for (const auto& pass : passes)
                rows.push_back ({ std::string (pass.name), 0.0 });
        for (std::size_t i = 0; i < passes.size() && i < rows.size(); ++i)
            rows[i].ms += passes[i].ms;
        ++frames;
    }

    void print (const char* frame) const
    {
        double total = 0;
        for (const Row& row : rows)
            total += row.ms;
        std::printf ("  %s, each pass timed (mean of %d, %.1f ms in all):\n", frame, frames, frames > 0 ? total / frames : 0.0);
        std::printf ("    %-18s %9s %8s\n", "pass", "ms", "share");
        for (const Row& row : rows)
            std::printf ("    %-18s %9.2f %7.1f %%\n", row.name.c_str(), row.ms / frames, total > 0 ? 100.0 * row.ms / total : 0.0);
    }

private:
    struct Row
    {
        std::string name;
        double ms;
    };
    std::vector<Row> rows;
    int frames = 0;
};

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
    bool refused = false;
    float turn = 0;
    const auto fullFrame = [&] { renderer.render (view, width, height, context.framebuffer(), {}, {}); };
    const auto partialFrame = [&] {
        turn += 0.01f;
        renderer.planetTurns = { turn };
        refused = ! renderer.renderSky (view, width, height, context.framebuffer(), {}, {}) || refused;
    };

    const double firstMs = timed (fullFrame);
    std::vector<double> fullMs, partialMs;
    for (auto _ : state)
    {
        fullMs.push_back (timed (fullFrame));
        partialMs.push_back (timed (partialFrame));
    }

    // The same pair of frames again with every pass timed between finishes, which stall the
    // pipeline: these frames are not the ones the figures above come from.
    renderer.timePasses = true;
    PassTable fullPasses, partialPasses;
    for (int i = 0; i < static_cast<int> (fullMs.size()); ++i)
    {
        fullFrame();
        fullPasses.add (renderer.passTimes());
        partialFrame();
        partialPasses.add (renderer.passTimes());
    }
    renderer.timePasses = false;
    if (refused)
        state.SkipWithError (("partial frame refused: " + renderer.refusal).c_str());

    const double full = median (fullMs), partial = median (partialMs);
    std::printf ("%d x %d: first frame %.1f ms, full frame %.1f ms, partial sky frame %.1f ms (medians of %zu), partial / full %.3f (goal <= 0.1)\n",
                 width, height, firstMs, full, partial, fullMs.size(), partial / full);
    fullPasses.print ("full frame");
    partialPasses.print ("partial sky frame");
    state.counters["first ms"] = firstMs;
    state.counters["full ms"] = full;
    state.counters["partial ms"] = partial;
    state.counters["partial/full"] = partial / full;
    renderer.release();
}
} // namespace

BENCHMARK (fullAndPartialFrames)->Arg (960)->Arg (1920)->Unit (benchmark::kMillisecond)->Iterations (7);
