// Reading a generated room file of 1, 4 and 16 MB (the embedded room is about 16 MB),
// in two shapes: mostly geometry (large vertex arrays, few records), and many small
// records (materials, small primitives, draws and nodes with their texts). The time
// per byte should stay flat as the size grows; MB/s is in decimal megabytes.

#include "verdell/view/RoomFileReader.h"
#include "verdell/view/RoomFileWriter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace
{
using lumivex::Scene;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t megabyte = 1000 * 1000;

/** A grid of `side` × `side` vertices, two triangles a cell. */
Scene::Primitive grid (std::size_t side, std::int32_t material)
{
    Scene::Primitive p;
    for (std::size_t y = 0; y < side; ++y)
    {
        for (std::size_t x = 0; x < side; ++x)
        {
            const auto fx = static_cast<float> (x);
            const auto fy = static_cast<float> (y);
            p.positions.insert (p.positions.end(), { fx, 0.0f, fy });
            p.normals.insert (p.normals.end(), { 0.0f, 1.0f, 0.0f });
            p.uvs.insert (p.uvs.end(), { fx / static_cast<float> (side), fy / static_cast<float> (side) });
        }
    }
    for (std::size_t y = 0; y + 1 < side; ++y)
    {
        for (std::size_t x = 0; x + 1 < side; ++x)
        {
            const auto i = static_cast<std::uint32_t> (y * side + x);
            const auto s = static_cast<std::uint32_t> (side);
            p.indices.insert (p.indices.end(), { i, i + 1, i + s, i + 1, i + s + 1, i + s });
        }
    }
    p.material = material;
    p.max = { static_cast<float> (side), 0.0f, static_cast<float> (side) };
    return p;
}

/** A valid room of about `bytes` bytes: each unit is a material, a grid primitive of
    `side` × `side` vertices, its mesh, two draws and two nodes; every eighth unit adds
    a lamp and a camera. */
Bytes makeRoom (std::size_t bytes, std::size_t side)
{
    Scene scene;
    std::vector<verdell::view::RoomFileImageSource> images;
    images.push_back ({ .kind = 1, .width = 4, .height = 2, .number = 0, .stamp = 0, .data = Bytes (64, 0x42) });
    scene.skyImage = 0;

    constexpr std::size_t recordBytes = 630; // a unit's bytes besides its vertex arrays, about
    std::size_t written = 0;
    for (std::size_t unit = 0; written < bytes; ++unit)
    {
        const auto name = "unit_" + std::to_string (unit);
        const auto index = static_cast<std::int32_t> (unit);

        Scene::Material m;
        m.name = name + "_paint";
        m.family = "paint";
        m.baseTexture.image = 0;
        scene.materials.push_back (m);

        scene.primitives.push_back (grid (side, index));
        const auto& p = scene.primitives.back();
        written += (p.positions.size() + p.normals.size() + p.uvs.size() + p.indices.size()) * 4 + recordBytes;

        scene.meshes.push_back ({ index });
        for (const char* part : { "_front", "_back" })
        {
            Scene::Draw d;
            d.mesh = index;
            d.matrix[0] = d.matrix[5] = d.matrix[10] = d.matrix[15] = 1.0f;
            d.name = name + part;
            d.path = "room/hall/";
            scene.draws.push_back (d);
            scene.nodes[d.name] = d.matrix;
        }
        if (unit % 8 == 0)
        {
            Scene::Lamp lamp;
            lamp.name = name + "_lamp";
            scene.lamps.push_back (lamp);
            Scene::Camera camera;
            camera.name = name + "_cam";
            scene.cameras.push_back (camera);
        }
    }

    Bytes file;
    std::string error;
    if (! verdell::view::writeRoomFile (scene, images, file, error))
    {
        std::fprintf (stderr, "room generator: %s\n", error.c_str());
        std::abort();
    }
    return file;
}

/** The generated room for a size and shape, made once. */
const Bytes& room (std::size_t megabytes, std::size_t side)
{
    static std::map<std::pair<std::size_t, std::size_t>, Bytes> rooms;
    auto& file = rooms[{ megabytes, side }];
    if (file.empty())
        file = makeRoom (megabytes * megabyte, side);
    return file;
}

void readRoom (benchmark::State& state, std::size_t side)
{
    const auto& file = room (static_cast<std::size_t> (state.range (0)), side);
    for (auto _ : state)
    {
        Scene scene;
        std::vector<verdell::view::RoomFileImage> images;
        std::string error;
        if (! verdell::view::readRoomFile (file.data(), file.size(), scene, images, error))
        {
            state.SkipWithError (error.c_str());
            break;
        }
        benchmark::DoNotOptimize (scene.primitives.data());
        benchmark::ClobberMemory();
    }
    const auto fileBytes = static_cast<double> (file.size());
    state.SetBytesProcessed (state.iterations() * static_cast<std::int64_t> (file.size()));
    state.counters["MB"] = fileBytes / megabyte;
    state.counters["MB/s"] = benchmark::Counter (fileBytes / megabyte, benchmark::Counter::kIsIterationInvariantRate);
}

// 64 × 64 vertices: about 230 KB a unit, so a 16 MB room has some 70 records a table.
void readGeometryRoom (benchmark::State& state) { readRoom (state, 64); }

// 4 × 4 vertices: about 1 KB a unit, so a 16 MB room has some 15 000 records a table.
void readRecordRoom (benchmark::State& state) { readRoom (state, 4); }
} // namespace

BENCHMARK (readGeometryRoom)->Arg (1)->Arg (4)->Arg (16)->Arg (64)->Unit (benchmark::kMillisecond);
BENCHMARK (readRecordRoom)->Arg (1)->Arg (4)->Arg (16)->Arg (64)->Unit (benchmark::kMillisecond);
