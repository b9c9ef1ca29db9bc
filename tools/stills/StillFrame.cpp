/*
 * Builds the complete renderer inputs for one picture from a loaded room and hands them over in
 * two steps. A room first gets its pixels from loadRoomWithPixels; stillFrame or splashSkyFrame
 * then turns it into a StillFrame without touching a renderer. uploadFor must run before
 * applyFrame, which sets the remaining per-frame state. The view is not passed on by either, so
 * the caller gives it to the render call itself.
 */
#include "tools/stills/StillFrame.h"

#include "lumivex/MatrixMath.h"
#include "verdell/view/LiveRendererSettings.h"
#include "verdell/view/Room.h"
#include "verdell/view/RoomLoad.h"
#include "verdell/view/TextureDecode.h"

#include <algorithm>
#include <cmath>

namespace verdell::tools
{
namespace
{
/** One zero turn per planet; "jupiter" turns with the beat, and its phase here is 0. */
std::vector<float> planetTurns (const lumivex::Scene& scene)
{
    return std::vector<float> (scene.planets.size(), 0.0f);
}
} // namespace

std::string loadRoomWithPixels (verdell::view::RoomData& room)
{
    namespace vv = verdell::view;
    const auto sets = vv::RoomResources::embedded();
    std::vector<vv::TextureJob> jobs;
    auto error = vv::loadRoom (*sets, room, jobs);
    if (! error.empty())
        return "the room: " + error;
    const auto roomFile = sets->roomFile (vv::roomFileName);
    // Jobs and scene textures pair up by index, so job 3 fills texture 3. The loop ends with the
    // shorter list, and the first texture that fails to decode ends the load.
    for (std::size_t i = 0; i < jobs.size() && i < room.scene.textures.size(); ++i)
    {
        error = vv::decodeTexture (*sets, roomFile, jobs[i], room.scene.textures[i]);
        if (! error.empty())
            return "the room's textures: " + error;
    }
    return {};
}

void restPose (const lumivex::verdell::Rig& rig, std::vector<lumivex::Matrix>& poses, lumivex::SpringSet& springs)
{
    poses.assign (rig.drawControl.size(), lumivex::identityMatrix());

    // Starting from a fresh set drops lanes left by an earlier call, since the loop below only
    // appends.
    springs = lumivex::SpringSet {};
    springs.meanRadius = rig.coilMeanRadius;
    springs.wireRadius = rig.wireRadius;
    springs.pitch = rig.pitch;
    springs.halfLength = rig.coilEndX;
    const auto& t = rig.tank;
    springs.up = { t[8], t[9], t[10] };
    // A lane needs both ends, so with 3 entries in laneIn and 2 in laneOut only 2 lanes are made.
    // Both ends go through the tank's matrix, the same one that gives the up vector.
    const auto lanes = std::min (rig.laneIn.size(), rig.laneOut.size());
    for (std::size_t i = 0; i < lanes; ++i)
        springs.lanes.push_back ({ lumivex::transformPoint (t, rig.laneIn[i]), lumivex::transformPoint (t, rig.laneOut[i]) });
    springs.displacement.assign (lanes * lumivex::SpringSet::points * 4, 0.0f);
}

StillFrame stillFrame (const verdell::view::RoomData& room, int model, int look)
{
    // Out-of-range numbers are pulled to the nearest valid index before they reach the arrays:
    // model 5 with look -1 uses cameras[1][0] and rigs[1].
    const auto m = static_cast<std::size_t> (std::clamp (model, 0, 1));
    const auto l = static_cast<std::size_t> (std::clamp (look, 0, 2));

    StillFrame frame;
    frame.settings = verdell::view::liveRendererSettings (room);
    frame.drawClasses = room.movingDraws;
    // Devices count from 1 where models count from 0, so model 1 shows device 2. The splash sky
    // uses 0.
    frame.device = static_cast<std::int32_t> (m) + 1;
    frame.view = verdell::view::Room::cameraView (room.cameras[m][l]);
    restPose (room.rigs[m], frame.poses, frame.springs);
    frame.planetTurns = planetTurns (room.scene);
    return frame;
}

StillFrame splashSkyFrame (const verdell::view::RoomData& room)
{
    StillFrame frame;
    // Nothing of the room is drawn, so nothing lights it, casts or bounces: the cached
    // lighting passes are left with nothing to do.
    frame.settings.suns = false;
    frame.settings.lamps = false;
    frame.settings.emissive = false;
    frame.settings.field = false;
    frame.settings.bounce = 0.0f;
    frame.settings.mirror = 0.0f;
    frame.settings.haze = 0.0f;
    frame.settings.roomMapSize = 256;
    // Class 2 leaves a draw out, so the list needs an entry for every draw in the scene.
    frame.drawClasses.assign (room.scene.draws.size(), 2);
    frame.device = 0;

    // Out through the door, turned a little right and up, so that the ridge and the
    // planets rising over it sit in the lower fifth of the picture, below the splash's
    // title, and the stars fill the rest.
    frame.view.eye = { 0.0f, 1.2f, 0.0f };
    const float pitch = 0.286f;
    const float yaw = 0.2f;
    // Zero angles look along -z; positive yaw turns toward +x and positive pitch toward +y. The
    // result has unit length: here about (0.191, 0.282, -0.940).
    frame.view.dir = { std::sin (yaw) * std::cos (pitch), std::sin (pitch), -std::cos (yaw) * std::cos (pitch) };
    frame.view.up = { 0.0f, 1.0f, 0.0f };
    frame.view.fov = 1.4f;
    frame.view.near = 0.05f;
    frame.view.far = 400.0f;

    frame.springs.lanes.clear();
    frame.planetTurns = planetTurns (room.scene);
    return frame;
}

bool uploadFor (const StillFrame& frame, const verdell::view::RoomData& room, lumivex::Renderer& renderer)
{
    renderer.settings = frame.settings;
    renderer.drawClasses = frame.drawClasses;
    lumivex::Renderer::Sources sources;
    for (const auto& [name, text] : room.shaderSources)
        sources.shaderSources.emplace (name, text);
    sources.toneMapTable = room.toneMapTable;
    sources.source = room.source;
    return renderer.upload (room.scene, sources);
}

void applyFrame (const StillFrame& frame, lumivex::Renderer& renderer)
{
    // Settings and draw classes are assigned again, so the renderer holds this frame's values
    // whatever changed since the upload.
    renderer.settings = frame.settings;
    renderer.drawClasses = frame.drawClasses;
    renderer.poses = frame.poses;
    renderer.springs = frame.springs;
    renderer.planetTurns = frame.planetTurns;
    renderer.showDevice (frame.device);
}
} // namespace verdell::tools
