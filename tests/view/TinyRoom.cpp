/*
 * Builds a small room in memory, serves it through lookups by file name, and waits for the room's
 * background work. A test takes a room from makeTinyRoom, may change it, and passes it to setsOf,
 * which copies the files; roomOptions then wraps those sets for a Room. The load must end before
 * textures are requested, and the wait for textures comes after that request. Decode hooks report
 * through a shared DecodeLog, whose gates and atomics let the test thread hold a decode or follow
 * its progress.
 */
#include "tests/view/TinyRoom.h"

#include "lumivex/Renderer.h"
#include "resources/ResourceSets.h"
#include "tools/png/PngWriter.h"

#include <webp/encode.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace verdell::test
{
namespace
{
    // Bounds both the polling in eventually and the wait at a Gate, so a stuck thread fails a test
    // instead of hanging it.
    constexpr auto hangGuard = std::chrono::seconds (30);

    // Position plus direction is (0, 0.1, 0) for every x, so all cameras look at the same point.
    lumivex::Scene::Camera camera (const char* name, float x)
    {
        lumivex::Scene::Camera c;
        c.name = name;
        c.position = { x, 0.5f, 1.0f };
        c.direction = { -x, -0.4f, -1.0f };
        c.up = { 0.0f, 1.0f, 0.0f };
        return c;
    }

    // The four RGBE bytes are stored as the four channels of an 8-bit PNG, so the exponent takes
    // the place of alpha.
    std::vector<std::uint8_t> skyPng (const std::vector<std::uint8_t>& rgbe, int width, int height)
    {
        tools::PngImage image;
        image.width = width;
        image.height = height;
        image.channels = 4;
        image.pixels8 = rgbe;
        std::vector<std::uint8_t> png;
        std::string error;
        EXPECT_TRUE (tools::encodePng (image, png, error)) << error;
        return png;
    }
} // namespace

std::vector<std::uint8_t> webpOf (const std::vector<std::uint8_t>& rgba, int width, int height)
{
    std::uint8_t* encoded = nullptr;
    // The row stride is in bytes, four per pixel. The library allocates the output, so it is
    // copied into the vector and handed back with WebPFree. A failed encode has size 0 and yields
    // an empty vector after the failure is recorded.
    const auto size = WebPEncodeLosslessRGBA (rgba.data(), width, height, width * 4, &encoded);
    EXPECT_GT (size, 0u);
    std::vector<std::uint8_t> bytes (encoded, encoded + size);
    WebPFree (encoded);
    return bytes;
}

TinyRoom makeTinyRoom()
{
    TinyRoom room;
    auto& s = room.scene;

    // Texture 0: 2 × 2, opaque. Texture 1: 3 × 1 with a clear pixel, which decodes to zero.
    room.texturePixels = {
        { 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 12, 34, 56, 255 },
        { 200, 100, 50, 255, 0, 0, 0, 0, 1, 2, 3, 255 },
    };
    room.roomFiles["tex_000.webp"] = webpOf (room.texturePixels[0], 2, 2);
    // The change goes into a copy, so texturePixels[1] keeps the all-zero pixel that the decode is
    // expected to return. Index 4 is the red of the second pixel.
    auto clear = room.texturePixels[1];
    clear[4] = 90; // colour under alpha 0, which the decode drops
    room.roomFiles["tex_001.webp"] = webpOf (clear, 3, 1);

    // The sky, 2 × 1: one lit pixel and one with exponent 0, which is black.
    room.skyRgbe = { 128, 64, 32, 129, 10, 20, 30, 0 };
    // The two WebP entries carry no bytes, only the number in their file name; the sky brings its
    // PNG along. Tests reach the sky as images[2], and skyImage below uses the same index, so the
    // order matters.
    room.images = {
        { .kind = 0, .width = 2, .height = 2, .number = 0, .stamp = 0, .data = {} },
        { .kind = 0, .width = 3, .height = 1, .number = 1, .stamp = 0, .data = {} },
        { .kind = 1, .width = 2, .height = 1, .number = 0, .stamp = 0, .data = skyPng (room.skyRgbe, 2, 1) },
    };
    s.skyImage = 2;

    lumivex::Scene::Material material;
    material.name = "tiny";
    material.baseColor = { 1.0f, 1.0f, 1.0f, 1.0f };
    material.baseTexture.image = 0;
    s.materials.push_back (material);

    lumivex::Scene::Primitive triangle;
    triangle.positions = { 0, 0, 0, 1, 0, 0, 0, 1, 0 };
    triangle.normals = { 0, 0, 1, 0, 0, 1, 0, 0, 1 };
    triangle.uvs = { 0, 0, 1, 0, 0, 1 };
    triangle.indices = { 0, 1, 2 };
    triangle.material = 0;
    triangle.max = { 1.0f, 1.0f, 0.0f };
    s.primitives.push_back (triangle);
    s.meshes.push_back ({ 0 });

    lumivex::Scene::Draw draw;
    draw.matrix = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
    draw.name = "tank_body";
    draw.path = "tank_root/";
    s.draws.push_back (draw);
    // The same draw is reused, so the bench keeps the identity matrix and differs only in name and
    // in having no path under tank_root.
    draw.name = "bench";
    draw.path = "";
    s.draws.push_back (draw);

    // The matrix is stored by columns: the translation (1, 2, 3) sits in elements 12 to 14.
    s.nodes["tank_root"] = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1 };

    s.cameras = { camera ("cam_mk1_a", 0.1f), camera ("cam_mk1_b", 0.2f), camera ("cam_mk1_c", 0.3f),
                  camera ("cam_mk2_a", 0.4f), camera ("cam_mk2_b", 0.5f), camera ("cam_mk2_c", 0.6f) };

    for (const auto name : lumivex::Renderer::shaderFiles())
        room.viewFiles[std::string (name)] = "// " + std::string (name) + "\r\n";
    room.viewFiles["agx_lut.png"] = "lut";
    for (const char* table : { "spring_lanes.txt", "spring_controls_mk1.txt", "spring_controls_mk2.txt" })
        room.viewFiles[table] = resources::viewResourceText (table);
    return room;
}

std::shared_ptr<const view::RoomResources> setsOf (const TinyRoom& room, std::function<void (std::string_view)> onRoomLookup)
{
    // The sets own copies of the files, shared with the lookups below. Later changes to the
    // TinyRoom do not reach them.
    auto roomFiles = std::make_shared<std::map<std::string, std::vector<std::uint8_t>, std::less<>>> (room.roomFiles);
    if (room.withRoomFile)
    {
        // This entry replaces any file of that name in roomFiles. With withRoomFile false, such a
        // file would be served as it is.
        auto& file = (*roomFiles)["verdell_room.bin"];
        file = room.roomFileBytes;
        std::string error;
        if (file.empty())
        {
            EXPECT_TRUE (view::writeRoomFile (room.scene, room.images, file, error)) << error;
        }
    }
    auto viewFiles = std::make_shared<const std::map<std::string, std::string, std::less<>>> (room.viewFiles);

    return std::make_shared<const view::RoomResources> (view::RoomResources {
        [roomFiles, onRoomLookup = std::move (onRoomLookup)] (std::string_view name)
        {
            // The hook runs before the search, so it also hears names that are not in the set.
            // View lookups do not call it.
            if (onRoomLookup)
                onRoomLookup (name);
            const auto found = roomFiles->find (name);
            if (found == roomFiles->end())
                return resources::Resource {};
            // The resource points into the shared map, which is not changed after this function
            // returns. The bytes stay valid as long as the lookup that holds the map.
            return resources::Resource { found->second.data(), found->second.size() };
        },
        [viewFiles] (std::string_view name)
        {
            const auto found = viewFiles->find (name);
            return found == viewFiles->end() ? std::string() : found->second;
        } });
}

bool eventually (const std::function<bool()>& condition)
{
    const auto giveUp = std::chrono::steady_clock::now() + hangGuard;
    // The condition is tested before the clock, so one that came true during the last sleep still
    // counts, even past the deadline.
    while (! condition())
    {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return true;
}

void Gate::open()
{
    {
        // Setting the flag under the lock keeps a waiter from missing the notification between its
        // check and its sleep.
        const std::scoped_lock guard (lock);
        isOpenFlag = true;
    }
    opened.notify_all();
}

bool Gate::wait()
{
    std::unique_lock guard (lock);
    // The predicate lets a thread through at once when the gate is already open, and ignores
    // spurious wake-ups.
    return opened.wait_for (guard, hangGuard, [this] { return isOpenFlag; });
}

bool Gate::isOpen() const
{
    const std::scoped_lock guard (lock);
    return isOpenFlag;
}

std::pair<std::string, bool> DecodeLog::outcome() const
{
    // One lock covers both values, so the error and the flag come from the same decode.
    const std::scoped_lock guard (lock);
    return { storedError, decoded };
}

view::Room::Options roomOptions (std::shared_ptr<const view::RoomResources> sets, const std::shared_ptr<DecodeLog>& log)
{
    view::Room::Options options;
    options.resources = std::move (sets);
    if (log == nullptr)
        return options;

    options.beforeImage = [log] (std::size_t image, const std::function<bool()>& stopAsked)
    {
        // The hook may be called for several images; only image 0 marks the start of a decode.
        if (image != 0)
            return;
        // Stored before `started` rises, so a test that sees the new count can already read this
        // value.
        log->finishedAtLastStart = log->finished.load();
        const bool first = log->started.fetch_add (1) == 0;
        if (first && log->holdFirst)
        {
            EXPECT_TRUE (log->hold.wait());
        }
        if (log->holdUntilStopped)
        {
            EXPECT_TRUE (eventually (stopAsked));
        }
    };
    options.afterDecode = [log] (const std::string& storedError, bool decoded)
    {
        {
            // The outcome is stored before `finished` rises and `done` opens, so a test that sees
            // either can read it. The lock is released before the linger, during which outcome()
            // stays available.
            const std::scoped_lock guard (log->lock);
            log->storedError = storedError;
            log->decoded = decoded;
        }
        if (const int ms = log->lingerMs.load(); ms > 0)
            std::this_thread::sleep_for (std::chrono::milliseconds (ms));
        ++log->finished;
        // The gate does not close again; later decodes are told apart by `finished`.
        log->done.open();
    };
    return options;
}

std::shared_ptr<const view::RoomData> waitForLoad (const view::Room& room)
{
    // A load ends with either data or an error text, so both are watched. After an error or a
    // timeout the result is null, which callers must check before use.
    EXPECT_TRUE (eventually ([&room] { return room.data() != nullptr || ! room.loadError().empty(); }));
    return room.data();
}

int waitForTextures (const view::Room& room)
{
    // Any state but decoding ends the wait, so a call before requestTextures would return at once.
    EXPECT_TRUE (eventually ([&room] { return room.textureStatus() != view::Room::texturesDecoding; }));
    return room.textureStatus();
}

bool allPixelsThere (const lumivex::Scene& scene)
{
    for (const auto& texture : scene.textures)
    {
        // The factors are widened before multiplying, so the product is not formed in int. A 3 × 1
        // texture needs 12 values; a texture with no area fails, but a scene without textures
        // passes.
        const auto values = static_cast<std::size_t> (texture.width) * static_cast<std::size_t> (texture.height) * 4;
        if ((texture.isFloat ? texture.floatPixels.size() : texture.pixels.size()) != values || values == 0)
            return false;
    }
    return true;
}

bool noPixelsThere (const lumivex::Scene& scene)
{
    for (const auto& texture : scene.textures)
        if (! texture.pixels.empty() || ! texture.floatPixels.empty())
            return false;
    return true;
}
} // namespace verdell::test
