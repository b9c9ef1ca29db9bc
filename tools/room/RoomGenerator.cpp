// Builds the embedded room: the workshop, the two tank models, the 38 textures and the sky,
// and writes "verdell_room.bin" and "tex_000.webp" … "tex_037.webp" into a folder.
//
//   verdell_room_generator <output folder> [--threads N] [--preview <folder>]
//
// Everything comes from fixed numbers and deterministic noise, and the encoders run single-
// threaded per image, so two runs write the same bytes whatever N is. --preview also writes
// debug pictures of the six cameras and a plan view (tools/room/Preview.h); they are not
// part of the room.

#include "tools/room/Parallel.h"
#include "tools/room/Preview.h"
#include "tools/room/Room.h"
#include "tools/room/Sky.h"
#include "tools/room/Textures.h"
#include "verdell/view/RoomFileWriter.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
namespace fs = std::filesystem;
using roomgen::Texture8;

// Twice as wide as high. The summary at the end counts 16 bytes a pixel for the decoded sky, so
// this size gives 2048 * 1024 * 16 / 1048576 = 32.0 MB.
constexpr int skyWidth = 2048, skyHeight = 1024;

// 64-bit FNV-1a over encoded bytes, used as the image stamps. The XOR must come before the
// multiply, or every stamp changes. The product wraps modulo 2^64 by design, and an empty vector
// returns the starting value.
std::uint64_t fnv1a (const std::vector<std::uint8_t>& bytes)
{
    std::uint64_t h = 14695981039346656037ULL;
    for (const auto b : bytes)
    {
        h ^= b;
        h *= 1099511628211ULL;
    }
    return h;
}

// Returns the exit code 1, so main can report and stop in one statement.
int fail (const std::string& what)
{
    std::fprintf (stderr, "verdell_room_generator: %s\n", what.c_str());
    return 1;
}

double secondsSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}
} // namespace

// The order matters: the textures come first because the image records need their sizes and
// stamps, the records must exist before the room is built, and the sky is appended last. Files are
// written only once everything has been encoded.
int main (int argc, char** argv)
{
    fs::path out, preview;
    int threads = 4;
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        // An option given last without its value falls through to the usage message, as does a
        // second bare path. A thread count that is zero, negative or not a number becomes 1.
        if (a == "--threads" && i + 1 < argc)
            threads = std::max (1, std::atoi (argv[++i]));
        else if (a == "--preview" && i + 1 < argc)
            preview = argv[++i];
        else if (out.empty() && ! a.starts_with ("--"))
            out = a;
        else
            return fail ("usage: verdell_room_generator <output folder> [--threads N] [--preview <folder>]");
    }
    if (out.empty())
        return fail ("usage: verdell_room_generator <output folder> [--threads N] [--preview <folder>]");

    const auto start = std::chrono::steady_clock::now();

    // Textures, painted and encoded on the worker threads.
    const auto textures = roomgen::paintTextures (threads);
    // Sized up front so that each worker fills only its own slot and the vector never reallocates
    // during the loop.
    std::vector<std::vector<std::uint8_t>> webp (textures.size());
    bool encoded = true;
    roomgen::parallelFor (static_cast<int> (textures.size()), threads, [&] (int i)
    {
        if (! roomgen::encodeWebp (textures[static_cast<std::size_t> (i)], webp[static_cast<std::size_t> (i)]))
            encoded = false;
    });
    if (! encoded)
        return fail ("a texture would not encode as WebP");
    const double texturesSeconds = secondsSince (start);

    roomgen::SceneBuilder builder;
    for (std::size_t i = 0; i < textures.size(); ++i)
    {
        // The record carries no pixels, only the size, number and stamp; the WebP bytes go into a
        // separate file named after the same index.
        verdell::view::RoomFileImageSource image;
        image.kind = 0;
        image.width = static_cast<std::uint32_t> (textures[i].width);
        image.height = static_cast<std::uint32_t> (textures[i].height);
        image.number = static_cast<std::uint32_t> (i);
        // Hashes the encoded bytes, not the pixels, so a change of encoder settings can alter the
        // stamp even when the picture is the same.
        image.stamp = fnv1a (webp[i]);
        builder.image (std::move (image));
    }
    roomgen::buildRoom (builder);
    const double roomSeconds = secondsSince (start) - texturesSeconds;

    const auto sky = roomgen::paintSky (skyWidth, skyHeight, roomgen::roomTowardSun(), roomgen::roomSunColour(), threads);
    // Unlike the textures, the sky travels inside the room file: its PNG bytes are kept in the
    // record's data.
    verdell::view::RoomFileImageSource skyImage;
    skyImage.kind = 1;
    skyImage.width = skyWidth;
    skyImage.height = skyHeight;
    if (! roomgen::encodeRgbePng (sky, skyImage.data))
        return fail ("the sky would not encode as PNG");
    skyImage.stamp = fnv1a (skyImage.data);
    // Read the size before the move below hands the bytes to the builder.
    const std::size_t skyBytes = skyImage.data.size();
    // Added after the textures, so their indices still start at 0; the returned index is how the
    // scene and the preview find the sky.
    builder.scene.skyImage = builder.image (std::move (skyImage));
    const double skySeconds = secondsSince (start) - texturesSeconds - roomSeconds;

    std::vector<std::uint8_t> roomFile;
    std::string error;
    // Serialised in memory before any folder is made, so a refused room leaves the output folder
    // untouched.
    if (! verdell::view::writeRoomFile (builder.scene, builder.images, roomFile, error))
        return fail ("the room writer refused the room: " + error);

    std::error_code ec;
    fs::create_directories (out, ec);
    if (! roomgen::writeFile ((out / "verdell_room.bin").string(), roomFile))
        return fail ("cannot write " + (out / "verdell_room.bin").string());
    std::size_t textureBytes = 0, decodedBytes = 0;
    for (std::size_t i = 0; i < webp.size(); ++i)
    {
        char name[32];
        // Zero-padded to three digits: index 7 gives tex_007.webp, matching the number in its
        // image record.
        std::snprintf (name, sizeof name, "tex_%03zu.webp", i);
        if (! roomgen::writeFile ((out / name).string(), webp[i]))
            return fail ("cannot write " + (out / name).string());
        textureBytes += webp[i].size();
        decodedBytes += static_cast<std::size_t> (textures[i].width) * static_cast<std::size_t> (textures[i].height) * 4;
    }
    // Includes writing the files, so the three partial times add up to less than this total.
    const double seconds = secondsSince (start);

    std::size_t area = 0;
    for (const auto& lamp : builder.scene.lamps)
        area += lamp.kind == 2 ? 1 : 0;
    std::printf ("room: %.2f s on %d threads (textures %.2f, geometry %.2f, sky %.2f); verdell_room.bin %zu bytes (sky PNG %zu), "
                 "38 textures %zu bytes, decoded %.1f MB + sky %.1f MB\n",
                 seconds, threads, texturesSeconds, roomSeconds, skySeconds, roomFile.size(), skyBytes, textureBytes,
                 static_cast<double> (decodedBytes) / 1048576.0, static_cast<double> (skyWidth) * skyHeight * 16.0 / 1048576.0);
    std::printf ("room: %zu triangles, %zu vertices, %zu draws, %zu materials, %zu lamps (%zu area), %zu cameras, %zu planets\n",
                 builder.triangleCount(), builder.vertexCount(), builder.scene.draws.size(), builder.scene.materials.size(),
                 builder.scene.lamps.size(), area, builder.scene.cameras.size(), builder.scene.planets.size());

    // Runs after the room file is written, so the decoded pixels added to the scene here never
    // reach it. A failure here still returns 1, although the room and its textures are already on
    // disk.
    if (! preview.empty())
    {
        // The preview reads the scene as the renderer would: with its pixels decoded.
        for (std::size_t i = 0; i < textures.size(); ++i)
            builder.scene.textures[i].pixels = textures[i].rgba;
        roomgen::fillSkyPixels (builder.scene, builder.images[static_cast<std::size_t> (builder.scene.skyImage)].data);
        fs::create_directories (preview, ec);
        if (! roomgen::writePreviews (builder.scene, preview.string(), threads))
            return fail ("cannot write the previews into " + preview.string());
    }
    return 0;
}
