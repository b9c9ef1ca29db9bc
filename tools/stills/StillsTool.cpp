// Renders the six still pictures and the splash sky of the view set through our renderer on
// a headless GL context, from the room the build embeds, and writes them as WebP files.
//
//     verdell_stills <folder> [picture...] [--size <width> <height>] [--png]
//
// Pictures are named mk1_a … mk2_c (the stills) and splash (the splash sky); all seven
// unless named. They are 2000 × 1000 unless a size is given, and go to
// <folder>/verdell_still_<name>.webp and <folder>/verdell_splash_sky.webp. With --png, each
// WebP file is also decoded again into a PNG beside it, to look at what the view set holds.
//
// llvmpipe's results can differ in the last bits with the width of the vectors it compiles
// its shaders to, which follows the CPU; the tool pins it (LP_NATIVE_VECTOR_WIDTH) unless the
// caller chose one, so that machines of different widths make the same pictures.

#include "tools/headless/HeadlessGl.h"
#include "tools/png/PngWriter.h"
#include "tools/stills/StillFrame.h"

#include <webp/decode.h>
#include <webp/encode.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace
{
namespace vt = verdell::tools;
namespace vv = verdell::view;
using Clock = std::chrono::steady_clock;

constexpr int defaultWidth = 2000, defaultHeight = 1000;
constexpr float webpQuality = 90.0f;

int fail (const std::string& why)
{
    std::fprintf (stderr, "verdell_stills: %s\n", why.c_str());
    return 1;
}

double secondsSince (Clock::time_point start)
{
    return std::chrono::duration<double> (Clock::now() - start).count();
}

struct Picture
{
    std::string name;  ///< "mk1_a" … "mk2_c", "splash"
    std::string file;  ///< its file name in the view set
    int model = -1;    ///< 0 or 1; −1 for the splash sky
    int look = 0;      ///< 0..2
};

std::vector<Picture> allPictures()
{
    std::vector<Picture> pictures;
    for (int model = 0; model < 2; ++model)
        for (int look = 0; look < 3; ++look)
        {
            const std::string name = "mk" + std::to_string (model + 1) + "_" + static_cast<char> ('a' + look);
            pictures.push_back ({ name, "verdell_still_" + name + ".webp", model, look });
        }
    pictures.push_back ({ "splash", "verdell_splash_sky.webp", -1, 0 });
    return pictures;
}

/** RGBA rows from the top as lossy WebP. Quality 90 keeps the noise of the renderer's soft
    shadows and the fine stars; no alpha, since the pictures are opaque. */
bool encodeWebp (const std::vector<std::uint8_t>& rgba, int width, int height, std::vector<std::uint8_t>& out, std::string& error)
{
    std::vector<std::uint8_t> rgb;
    rgb.reserve (rgba.size() / 4 * 3);
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
        rgb.insert (rgb.end(), { rgba[i], rgba[i + 1], rgba[i + 2] });

    WebPConfig config;
    WebPPicture picture;
    if (! WebPConfigPreset (&config, WEBP_PRESET_PHOTO, webpQuality) || ! WebPPictureInit (&picture))
        return (error = "libwebp does not match its headers", false);
    config.method = 6;
    picture.width = width;
    picture.height = height;
    picture.use_argb = 0;
    WebPMemoryWriter writer;
    WebPMemoryWriterInit (&writer);
    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = &writer;
    const bool ok = WebPPictureImportRGB (&picture, rgb.data(), width * 3) && WebPEncode (&config, &picture);
    if (ok)
        out.assign (writer.mem, writer.mem + writer.size);
    else
        error = "WebP encoding failed (error " + std::to_string (static_cast<int> (picture.error_code)) + ")";
    WebPPictureFree (&picture);
    WebPMemoryWriterClear (&writer);
    return ok;
}

/** The WebP file decoded again, as a PNG at `path`. */
bool writeDecodedPng (const std::vector<std::uint8_t>& webp, const std::string& path, std::string& error)
{
    vt::PngImage image;
    image.channels = 3;
    std::uint8_t* rgb = WebPDecodeRGB (webp.data(), webp.size(), &image.width, &image.height);
    if (rgb == nullptr)
        return (error = "the WebP file does not decode", false);
    image.pixels8.assign (rgb, rgb + static_cast<std::size_t> (image.width) * static_cast<std::size_t> (image.height) * 3);
    WebPFree (rgb);
    return vt::writePng (image, path, error);
}

/** Darkest and brightest colour sample and the mean, to refuse a picture of one colour. */
struct Levels
{
    int darkest = 255;
    int brightest = 0;
    double mean = 0.0;
};

Levels levelsOf (const std::vector<std::uint8_t>& rgba)
{
    Levels levels;
    double sum = 0.0;
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
        for (std::size_t c = 0; c < 3; ++c)
        {
            const int v = rgba[i + c];
            levels.darkest = std::min (levels.darkest, v);
            levels.brightest = std::max (levels.brightest, v);
            sum += v;
        }
    levels.mean = sum / static_cast<double> (std::max<std::size_t> (1, rgba.size() / 4 * 3));
    return levels;
}
/** Renders `picture` on `context` (its framebuffer's size) and writes its WebP file into
    `folder`, with a PNG beside it when `png`. Returns the reason it failed, or an empty text. */
std::string makePicture (const Picture& picture, const vv::RoomData& room, vt::HeadlessGl& context, const std::string& folder, bool png)
{
    const int width = context.width(), height = context.height();
    const auto pictureStart = Clock::now();
    const auto frame = picture.model < 0 ? vt::splashSkyFrame (room) : vt::stillFrame (room, picture.model, picture.look);

    // A renderer of its own for each picture, as the live view makes one when it starts:
    // the picture is that view's first frame.
    lumivex::Renderer renderer { context.functions() };
    if (! vt::uploadFor (frame, room, renderer))
    {
        renderer.release();
        return "the upload failed: " + renderer.problems;
    }
    vt::applyFrame (frame, renderer);
    const double uploadSeconds = secondsSince (pictureStart);
    const auto renderStart = Clock::now();
    renderer.render (frame.view, width, height, context.framebuffer(), {}, {});
    const auto rgba = context.readPixels();
    const double renderSeconds = secondsSince (renderStart);
    renderer.release();
    if (! renderer.problems.empty())
        std::fprintf (stderr, "%s: %s", picture.name.c_str(), renderer.problems.c_str());

    const auto levels = levelsOf (rgba);
    if (levels.brightest - levels.darkest < 16)
        return "the picture is blank (samples " + std::to_string (levels.darkest) + ".." + std::to_string (levels.brightest) + ")";

    const auto encodeStart = Clock::now();
    std::vector<std::uint8_t> webp;
    std::string error;
    if (! encodeWebp (rgba, width, height, webp, error))
        return error;
    const double encodeSeconds = secondsSince (encodeStart);

    const std::string path = folder + "/" + picture.file;
    std::ofstream out (path, std::ios::binary | std::ios::trunc);
    out.write (reinterpret_cast<const char*> (webp.data()), static_cast<std::streamsize> (webp.size()));
    out.close();
    if (! out)
        return "cannot write " + path;
    if (png && ! writeDecodedPng (webp, path.substr (0, path.size() - 5) + ".png", error))
        return error;
    std::printf ("%s: %d x %d, mean %.1f, %zu bytes; upload %.1f s, frame %.1f s, encode %.1f s\n", path.c_str(), width, height,
                 levels.mean, webp.size(), uploadSeconds, renderSeconds, encodeSeconds);
    return {};
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
        return fail ("usage: verdell_stills <folder> [mk1_a … mk2_c | splash ...] [--size <width> <height>] [--png]");
    const std::string folder = argv[1];
    int width = defaultWidth, height = defaultHeight;
    bool png = false;
    const auto known = allPictures();
    std::vector<Picture> chosen;
    for (int i = 2; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--size" && i + 2 < argc)
        {
            width = std::atoi (argv[i + 1]);
            height = std::atoi (argv[i + 2]);
            i += 2;
            continue;
        }
        if (arg == "--png")
        {
            png = true;
            continue;
        }
        const auto found = std::find_if (known.begin(), known.end(), [&] (const Picture& p) { return p.name == arg; });
        if (found == known.end())
            return fail ("no picture " + arg + " (mk1_a … mk2_c, splash)");
        chosen.push_back (*found);
    }
    if (chosen.empty())
        chosen = known;
    if (width < 16 || height < 16 || width > 4096 || height > 4096)
        return fail ("the size is 16..4096 on each side");

    // Before the first GL call: llvmpipe reads it when the context's screen is made.
    setenv ("LP_NATIVE_VECTOR_WIDTH", "256", 0);

    const auto started = Clock::now();
    vv::RoomData room;
    if (const auto error = vt::loadRoomWithPixels (room); ! error.empty())
        return fail (error);
    const double loadSeconds = secondsSince (started);

    vt::HeadlessGl context;
    if (! context.open (width, height))
        return fail ("GL: " + context.lastError());
    std::printf ("room loaded and decoded in %.1f s; GL: %s, LP_NATIVE_VECTOR_WIDTH %s\n", loadSeconds,
                 context.rendererName().c_str(), std::getenv ("LP_NATIVE_VECTOR_WIDTH"));

    for (const auto& picture : chosen)
        if (const auto error = makePicture (picture, room, context, folder, png); ! error.empty())
            return fail (picture.name + ": " + error);
    std::printf ("%zu pictures in %.1f s\n", chosen.size(), secondsSince (started));
    return 0;
}
