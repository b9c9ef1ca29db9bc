// Renders the embedded room through the renderer on a headless GL context, from one of the
// room's cameras with one tank model shown, tone-mapped, and writes the picture as a PNG.
//
//     verdell_render_room <camera> <model 1|2> <out.png> [width height [exposure]]
//
// The exposure is in stops, 0 (the tank view's) unless given.
//
// The springs rest on their lanes (no motion table), as they do before any sound.

#include "lumivex/MatrixMath.h"
#include "lumivex/Renderer.h"
#include "lumivex/rig/Rig.h"
#include "resources/ResourceSets.h"
#include "tools/headless/HeadlessGl.h"
#include "tools/png/PngWriter.h"
#include "tools/render_room/EmbeddedRoom.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
namespace res = verdell::resources;

int fail (const std::string& why)
{
    std::fprintf (stderr, "verdell_render_room: %s\n", why.c_str());
    return 1;
}

} // namespace

int main (int argc, char** argv)
{
    if (argc != 4 && argc != 6 && argc != 7)
        return fail ("usage: verdell_render_room <camera> <model 1|2> <out.png> [width height [exposure]]");
    const std::string cameraName = argv[1];
    const int model = std::atoi (argv[2]);
    const std::string out = argv[3];
    const int width = argc >= 6 ? std::atoi (argv[4]) : 960;
    const int height = argc >= 6 ? std::atoi (argv[5]) : 480;
    if ((model != 1 && model != 2) || width < 16 || height < 16 || width > 4096 || height > 4096)
        return fail ("the model is 1 or 2 and the size 16..4096");
    const float exposure = argc == 7 ? std::strtof (argv[6], nullptr) : 0.0f;
    if (! std::isfinite (exposure) || std::abs (exposure) > 10.0f)
        return fail ("the exposure is -10..10 stops");
    const auto started = std::chrono::steady_clock::now();

    lumivex::Scene scene;
    std::string error = verdell::tools::loadEmbeddedRoom (scene);
    if (! error.empty())
        return fail (error);

    // The room's last camera of a name is the one it means.
    const auto camera = std::find_if (scene.cameras.rbegin(), scene.cameras.rend(), [&] (const auto& c) { return c.name == cameraName; });
    if (camera == scene.cameras.rend())
        return fail ("the room has no camera " + cameraName);
    lumivex::View view;
    view.eye = camera->position;
    view.dir = camera->direction;
    view.up = camera->up;
    view.fov = 2.0f * std::atan (camera->sensor * 0.5f / camera->focalLength);

    lumivex::verdell::Rig rig;
    std::vector<std::uint8_t> moving;
    if (! lumivex::verdell::Rig::build (rig, scene, res::viewResourceText ("spring_lanes.txt"),
                                        res::viewResourceText (model == 1 ? "spring_controls_mk1.txt" : "spring_controls_mk2.txt"), moving))
        return fail ("the rig: " + rig.error);

    verdell::tools::HeadlessGl context;
    if (! context.open (width, height))
        return fail ("GL: " + context.lastError());

    lumivex::Renderer::Sources sources;
    for (const auto name : lumivex::Renderer::shaderFiles())
        sources.shaderSources.emplace (std::string (name), res::viewResourceText (name));
    const auto table = res::viewResourceText ("agx_lut.png");
    sources.toneMapTable.assign (table.begin(), table.end());
    sources.source = "built in";

    lumivex::Renderer renderer { context.functions() };
    if (! renderer.upload (scene, sources))
    {
        renderer.release();
        return fail ("upload: " + renderer.problems);
    }
    renderer.showDevice (model);
    renderer.drawClasses = moving;
    // As the tank view sets them: the focus box round the tank and the reflection probe at
    // its middle, but with a smaller focus map, which keeps a software render quick.
    renderer.settings.roomMapSize = 2048;
    renderer.settings.focusMapSize = 2048;
    renderer.settings.focus = true;
    renderer.settings.focusLo = { 1e9f, 1e9f, 1e9f };
    renderer.settings.focusHi = { -1e9f, -1e9f, -1e9f };
    for (const float x : { -0.6f, 0.6f })
        for (const float y : { -0.36f, 0.36f })
            for (const float z : { -0.07f, 0.25f })
            {
                const auto p = lumivex::transformPoint (rig.tank, { x, y, z });
                auto& lo = renderer.settings.focusLo;
                auto& hi = renderer.settings.focusHi;
                lo = { std::min (lo.x, p.x), std::min (lo.y, p.y), std::min (lo.z, p.z) };
                hi = { std::max (hi.x, p.x), std::max (hi.y, p.y), std::max (hi.z, p.z) };
            }
    renderer.settings.env = true;
    renderer.settings.envPosition = lumivex::transformPoint (rig.tank, { 0.0f, 0.0f, 0.06f });
    renderer.settings.fxaa = true;
    renderer.settings.exposure = exposure;

    // The springs at rest on the model's lanes, in world space.
    auto& springs = renderer.springs;
    const auto origin = lumivex::transformPoint (rig.tank, { 0, 0, 0 });
    const auto up = lumivex::transformPoint (rig.tank, { 0, 0, 1 });
    springs.up = { up.x - origin.x, up.y - origin.y, up.z - origin.z };
    springs.meanRadius = rig.coilMeanRadius;
    springs.wireRadius = rig.wireRadius;
    springs.pitch = rig.pitch;
    springs.halfLength = rig.coilEndX;
    for (std::size_t i = 0; i < rig.laneIn.size() && i < rig.laneOut.size(); ++i)
        springs.lanes.push_back ({ lumivex::transformPoint (rig.tank, rig.laneIn[i]), lumivex::transformPoint (rig.tank, rig.laneOut[i]) });
    springs.displacement.assign (springs.lanes.size() * lumivex::SpringSet::points * 4, 0.0f);

    renderer.render (view, width, height, context.framebuffer(), {}, {});
    const auto rgba = context.readPixels();
    renderer.release();
    if (! renderer.problems.empty())
        std::fprintf (stderr, "%s", renderer.problems.c_str());

    verdell::tools::PngImage picture;
    picture.width = width;
    picture.height = height;
    picture.channels = 3;
    long sum = 0;
    std::uint8_t darkest = 255, brightest = 0;
    for (std::size_t i = 0; i < rgba.size(); i += 4)
        for (std::size_t c = 0; c < 3; ++c)
        {
            picture.pixels8.push_back (rgba[i + c]);
            sum += rgba[i + c];
            darkest = std::min (darkest, rgba[i + c]);
            brightest = std::max (brightest, rgba[i + c]);
        }
    if (! verdell::tools::writePng (picture, out, error))
        return fail (error);
    // A frame of one colour means nothing was drawn: no screenshot to keep.
    if (brightest - darkest < 16)
        return fail ("the picture is blank (samples " + std::to_string (darkest) + ".." + std::to_string (brightest) + ")");
    const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
    std::printf ("%s: %s, model %d, %d x %d, mean %.1f, %.1f s\n", out.c_str(), cameraName.c_str(), model, width, height,
                 static_cast<double> (sum) / static_cast<double> (std::max<std::size_t> (1, picture.pixels8.size())), seconds);
    return 0;
}
