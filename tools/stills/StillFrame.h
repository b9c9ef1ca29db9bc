#pragma once

// What the renderer is handed for one still picture, built from the loaded room exactly as
// the live tank view builds its first frame: the same settings, the room camera of the
// model and look, the tank at rest. A test of the live view can build the same inputs and
// compare its first frame with the still.

#include "lumivex/Renderer.h"
#include "lumivex/Scene.h"
#include "lumivex/SpringSet.h"
#include "lumivex/View.h"
#include "lumivex/rig/Rig.h"
#include "verdell/view/RoomData.h"

#include <cstdint>
#include <string>
#include <vector>

namespace verdell::tools
{
/** The inputs of one frame: everything `Renderer::render` reads besides the scene. */
struct StillFrame
{
    lumivex::Renderer::Settings settings;    ///< quality and lighting, as the live view sets them
    std::vector<std::uint8_t> drawClasses;   ///< per scene draw: 0 still, 1 moving, 2 left out
    std::int32_t device = 1;                 ///< `Renderer::showDevice`: 1 MK-I, 2 MK-II
    lumivex::View view;                      ///< the camera
    std::vector<lumivex::Matrix> poses;      ///< per scene draw, on top of its own matrix
    lumivex::SpringSet springs;              ///< the springs
    std::vector<float> planetTurns;          ///< per scene planet, its extra turn in radians
};

/** Loads the embedded room into `room` with every texture's pixels decoded, as the live
    view has it when it builds its renderer. Returns the reason it failed, or an empty text. */
[[nodiscard]] std::string loadRoomWithPixels (verdell::view::RoomData& room);

/** The still of tank model `model` (0 MK-I, 1 MK-II) in look `look` (0..2): the room camera
    of that model and look, every control at the travel it is shown at, the springs at rest,
    the planet "jupiter" at phase 0, no hover outline, and the renderer settings of the live
    view. `room` must hold both rigs and the cameras (a loaded room); pixels are not read. */
[[nodiscard]] StillFrame stillFrame (const verdell::view::RoomData& room, int model, int look);

/** The splash screen's background: the room's evening sky with its planets and nothing of
    the room in front of it, seen from the door looking out. */
[[nodiscard]] StillFrame splashSkyFrame (const verdell::view::RoomData& room);

/** The tank at rest with its controls at the travel they are shown at: `poses` one identity
    per scene draw (the room's parts already stand there), and `springs` on the rig's lanes
    with no displacement (no latch pulls an end, nothing swings). */
void restPose (const lumivex::verdell::Rig& rig, std::vector<lumivex::Matrix>& poses, lumivex::SpringSet& springs);

/** Uploads `room`'s scene, shaders and tone-mapping table into a fresh `renderer` with
    `frame`'s draw classes and settings, which the upload reads. GL thread, context current.
    False when the upload fails; `renderer.problems` says why. */
[[nodiscard]] bool uploadFor (const StillFrame& frame, const verdell::view::RoomData& room, lumivex::Renderer& renderer);

/** Hands `frame`'s inputs to an uploaded `renderer` for the next `render`, showing its
    device. */
void applyFrame (const StillFrame& frame, lumivex::Renderer& renderer);
} // namespace verdell::tools
