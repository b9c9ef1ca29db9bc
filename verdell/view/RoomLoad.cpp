/*
 * Fills a `RoomData` from the resource sets and lists the images to be decoded later; no pixels
 * are decoded here. The order of the steps matters: cameras and rigs need the parsed scene, and
 * `measureTank` needs a built rig. The first failure ends the load and returns its text, while an
 * empty string means success. After a failure `data` and `jobs` may be partly filled.
 */
#include "verdell/view/RoomLoad.h"

#include "lumivex/MatrixMath.h"
#include "lumivex/Renderer.h"
#include "verdell/Diagnostics.h"
#include "verdell/view/RoomFileReader.h"

#include <algorithm>
#include <chrono>

namespace verdell::view
{
namespace
{
    constexpr std::array<const char*, 2> modelNames { "MK-I", "MK-II" };
    constexpr std::array<const char*, 2> controlTables { "spring_controls_mk1.txt", "spring_controls_mk2.txt" };

    /** "cam_mk1_a" … "cam_mk2_c". */
    std::string cameraName (std::size_t model, std::size_t look)
    {
        // `model` counts from 0 but the names from 1: model 1 with look 2 gives "cam_mk2_c".
        return "cam_mk" + std::to_string (model + 1) + "_" + static_cast<char> ('a' + look);
    }

    /** The world box of the tank's frame box (±0.6 along, ±0.36 across, −0.07 to 0.25 up). */
    void measureTank (RoomData& data)
    {
        // Reads the second rig, so `measureTank` may run only after that rig is built.
        const auto& tank = data.rigs[1].tank;
        // Starts inside out, so the first corner replaces every bound.
        data.tankMin = { 1e9f, 1e9f, 1e9f };
        data.tankMax = { -1e9f, -1e9f, -1e9f };
        // All eight corners are needed, since a turned tank can have its extreme at any of them.
        // Turned 45° about z, the corner (0.6, 0.36) reaches only about 0.17 or 0.68 along the two
        // axes, and its neighbours supply the rest.
        for (const float x : { -0.6f, 0.6f })
            for (const float y : { -0.36f, 0.36f })
                for (const float z : { -0.07f, 0.25f })
                {
                    const auto p = lumivex::transformPoint (tank, { x, y, z });
                    data.tankMin = { std::min (data.tankMin.x, p.x), std::min (data.tankMin.y, p.y), std::min (data.tankMin.z, p.z) };
                    data.tankMax = { std::max (data.tankMax.x, p.x), std::max (data.tankMax.y, p.y), std::max (data.tankMax.z, p.z) };
                }
        data.tankPoint = lumivex::transformPoint (tank, { 0.0f, 0.0f, 0.06f });
    }

    void logRigLine (const std::string& line)
    {
        if (diagEnabled())
            diagLog (juce::String::fromUTF8 (line.data(), static_cast<int> (line.size())).trimEnd());
    }
} // namespace

std::string loadRoom (const RoomResources& sets, RoomData& data, std::vector<TextureJob>& jobs)
{
    const auto started = std::chrono::steady_clock::now();
    jobs.clear();

    const auto file = sets.roomFile (roomFileName);
    if (file.data == nullptr)
        return "no room built in";

    std::vector<RoomFileImage> images;
    std::string error;
    if (! readRoomFile (file.data, file.size, data.scene, images, error))
        return error;

    for (const auto& image : images)
    {
        // Both kinds get a job, in file order, so job i belongs to `scene.textures[i]`.
        jobs.push_back ({ image.kind == 1, image.number, image.offset, image.length });
        // Looks the file up now, so a missing texture fails the load instead of a later decode.
        // Kind 1 needs no lookup, as its bytes lie inside the room file.
        if (image.kind == 0 && sets.roomFile (textureFileName (image.number)).data == nullptr)
            return "texture " + std::to_string (image.number) + " not built in";
    }

    for (std::size_t model = 0; model < 2; ++model)
        for (std::size_t look = 0; look < 3; ++look)
        {
            const auto name = cameraName (model, look);
            const auto& cameras = data.scene.cameras;
            // The room's last camera of a name is the one it means.
            const auto found = std::find_if (cameras.rbegin(), cameras.rend(), [&name] (const auto& c) { return c.name == name; });
            if (found == cameras.rend())
                return "the room has no " + name;
            // A copy, so the table does not depend on the scene's camera vector.
            data.cameras[model][look] = *found;
        }

    for (const auto name : lumivex::Renderer::shaderFiles())
    {
        auto text = sets.viewText (name);
        if (text.empty())
            return "the shader " + std::string (name) + " is not built in";
        data.shaderSources.emplace (std::string (name), std::move (text));
    }

    const auto table = sets.viewText ("agx_lut.png");
    if (table.empty())
        return "the tone-mapping table is not built in";
    data.toneMapTable.assign (table.begin(), table.end());

    data.source = "built in";

    const auto lanes = sets.viewText ("spring_lanes.txt");
    std::vector<std::uint8_t> scratch;
    for (std::size_t model = 0; model < 2; ++model)
    {
        auto& rig = data.rigs[model];
        // Set before `build`, so that lines logged during the build have somewhere to go.
        rig.log = logRigLine;
        // Both rigs bind the same tank node, so either one's moving flags will do.
        auto& moving = model == 1 ? data.movingDraws : scratch;
        if (! lumivex::verdell::Rig::build (rig, data.scene, lanes, sets.viewText (controlTables[model]), moving))
            return std::string ("the tank's rig (") + modelNames[model] + "): " + rig.error;
    }

    measureTank (data);
    // Reached only on success; after a failure the field is left as it was.
    data.loadSeconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
    return {};
}
} // namespace verdell::view
