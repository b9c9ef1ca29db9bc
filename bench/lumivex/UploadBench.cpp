// The renderer's upload of a room-sized scene on the headless GL context (llvmpipe).
//
// The scene is synthetic until the room generator lands: 96 materials over 38 textures
// (base, metal-roughness and normal maps), an RGBA float sky of 2048 × 1024, and grid
// primitives of about 16 MB of vertex and index data in 72 draws, 7 of them moving and 7
// kept apart. Shown separately: the GL-free batch building alone, and the whole upload (14
// programs, batches, every texture with its mipmaps, the tone-mapping table, a room map of
// 2048², as the tank view sets it) for an empty scene (the fixed cost) and at two texture
// sizes. Each upload runs on a fresh renderer and ends with glFinish, so the GPU's share
// is counted.

#include "bench/lumivex/BenchScenes.h"
#include "tools/render_room/EmbeddedRoom.h"
#include "lumivex/Renderer.h"
#include "lumivex/SceneBatches.h"
#include "resources/ResourceSets.h"
#include "tools/headless/HeadlessGl.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

namespace
{
using verdell::bench::viewSources;
using lumivex::Scene;

constexpr int textureCount = 38;
constexpr int materialCount = 96;
constexpr int drawCount = 72;
constexpr int gridSide = 64; // vertices a side of each primitive

Scene::Primitive grid (std::int32_t material)
{
    Scene::Primitive p;
    for (int y = 0; y < gridSide; ++y)
        for (int x = 0; x < gridSide; ++x)
        {
            const auto fx = static_cast<float> (x) / gridSide;
            const auto fy = static_cast<float> (y) / gridSide;
            p.positions.insert (p.positions.end(), { fx, 0.01f * static_cast<float> ((x * 7 + y * 3) % 5), fy });
            p.normals.insert (p.normals.end(), { 0.0f, 1.0f, 0.0f });
            p.uvs.insert (p.uvs.end(), { fx * 4, fy * 4 });
        }
    for (std::uint32_t y = 0; y + 1 < gridSide; ++y)
        for (std::uint32_t x = 0; x + 1 < gridSide; ++x)
        {
            const std::uint32_t i = y * gridSide + x;
            p.indices.insert (p.indices.end(), { i, i + 1, i + gridSide, i + 1, i + gridSide + 1, i + gridSide });
        }
    p.material = material;
    return p;
}

/** The synthetic room with textures of `side` × `side` pixels, and its draw classes. */
struct Room
{
    Scene scene;
    std::vector<std::uint8_t> classes;
};

const Room& room (int side)
{
    static std::map<int, std::unique_ptr<Room>> rooms;
    auto& made = rooms[side];
    if (made)
        return *made;
    made = std::make_unique<Room>();
    Scene& scene = made->scene;

    for (int t = 0; t < textureCount; ++t)
    {
        Scene::Texture texture;
        texture.width = texture.height = side;
        texture.pixels.resize (static_cast<std::size_t> (side) * side * 4);
        for (std::size_t i = 0; i < texture.pixels.size(); ++i)
            texture.pixels[i] = static_cast<std::uint8_t> ((i * 31 + static_cast<std::size_t> (t) * 17) >> 3);
        scene.textures.push_back (std::move (texture));
    }
    Scene::Texture sky;
    sky.isFloat = true;
    sky.width = 2048;
    sky.height = 1024;
    sky.floatPixels.assign (static_cast<std::size_t> (sky.width) * sky.height * 4, 0.25f);
    scene.textures.push_back (std::move (sky));
    scene.skyImage = textureCount;

    for (int m = 0; m < materialCount; ++m)
    {
        Scene::Material material;
        material.baseColor = { 1, 1, 1, 1 };
        material.roughness = 0.5f;
        material.baseTexture.image = m % textureCount;
        material.metalRoughTexture.image = (m + 1) % textureCount;
        material.normalTexture.image = (m + 2) % textureCount;
        material.transmission = m % 24 == 23 ? 1.0f : 0.0f;
        scene.materials.push_back (material);
    }
    for (int d = 0; d < drawCount; ++d)
    {
        scene.meshes.push_back ({ static_cast<std::int32_t> (scene.primitives.size()) });
        scene.primitives.push_back (grid (d % materialCount));
        Scene::Draw draw;
        draw.mesh = d;
        draw.matrix = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, static_cast<float> (d % 16), 0, static_cast<float> (d / 16), 1 };
        draw.device = d % 10 == 9 ? 1 + (d / 10) % 2 : 0;
        scene.draws.push_back (draw);
        made->classes.push_back (d % 10 == 4 ? 1 : 0);
    }
    return *made;
}

double vertexMegabytes (const Scene& scene)
{
    std::size_t floats = 0;
    for (const auto& p : scene.primitives)
        floats += p.positions.size() + p.normals.size() + p.uvs.size() + p.indices.size();
    return static_cast<double> (floats) * 4 / 1e6;
}

void buildBatches (benchmark::State& state)
{
    const Room& r = room (16);
    std::size_t vertices = 0;
    for (auto _ : state)
    {
        const auto batches = lumivex::buildBatches (r.scene, r.classes);
        vertices = 0;
        for (const auto& b : batches.opaque)
            vertices += b.vertexCount();
        benchmark::DoNotOptimize (batches.opaque.data());
    }
    state.counters["geometry MB"] = vertexMegabytes (r.scene);
    state.counters["opaque vertices"] = static_cast<double> (vertices);
}

// The one headless context of this program, or null (and the benchmark skipped) without one.
const lumivex::gl::Functions* glContext (benchmark::State& state)
{
    static verdell::tools::HeadlessGl context;
    static const bool opened = context.open (64, 48);
    if (opened)
        return &context.functions();
    state.SkipWithError (context.lastError().c_str());
    return nullptr;
}

// Times the upload of `scene` on a fresh renderer per iteration; each upload ends with a
// finish, so the GPU's share is counted, and the release that follows is not.
void timeUploads (benchmark::State& state, const lumivex::gl::Functions& gl, const Scene& scene,
                  const std::vector<std::uint8_t>& classes)
{
    const auto sources = viewSources();
    for (auto _ : state)
    {
        lumivex::Renderer renderer { gl };
        renderer.log = {};
        renderer.settings.roomMapSize = 2048;
        renderer.drawClasses = classes;
        if (! renderer.upload (scene, sources))
        {
            state.SkipWithError (renderer.problems.c_str());
            break;
        }
        gl.Finish();
        state.PauseTiming();
        renderer.release();
        gl.Finish();
        state.ResumeTiming();
    }
    state.counters["geometry MB"] = vertexMegabytes (scene);
}

void upload (benchmark::State& state)
{
    const auto* gl = glContext (state);
    if (gl == nullptr)
        return;
    static const Room empty;
    const Room& r = state.range (0) == 0 ? empty : room (static_cast<int> (state.range (0)));
    timeUploads (state, *gl, r.scene, r.classes);
    state.counters["texture MB"] = r.scene.textures.empty() ? 0.0 : static_cast<double> (textureCount) * static_cast<double> (state.range (0) * state.range (0)) * 4 / 1e6;
}

// The upload of the room the build generated and embedded, its textures decoded beforehand
// as the room's decoder thread does.
void uploadGeneratedRoom (benchmark::State& state)
{
    const auto* gl = glContext (state);
    if (gl == nullptr)
        return;
    static lumivex::Scene scene;
    static const std::string error = verdell::tools::loadEmbeddedRoom (scene);
    if (! error.empty())
    {
        state.SkipWithError (error.c_str());
        return;
    }
    timeUploads (state, *gl, scene, {});
    std::size_t pixelBytes = 0;
    for (const auto& t : scene.textures)
        pixelBytes += t.pixels.size() + t.floatPixels.size() * sizeof (float);
    state.counters["texture MB"] = static_cast<double> (pixelBytes) / 1e6;
}
} // namespace

BENCHMARK (buildBatches)->Unit (benchmark::kMillisecond);
BENCHMARK (upload)->Arg (0)->Arg (512)->Arg (1024)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (uploadGeneratedRoom)->Unit (benchmark::kMillisecond)->Iterations (3);
