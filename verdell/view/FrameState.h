#pragma once

#include "lumivex/Scene.h"
#include "lumivex/SpringSet.h"
#include "lumivex/View.h"

#include <cstdint>
#include <vector>

namespace verdell::view
{
/** Everything that moves in the next frame of the live tank. The message thread builds one
    whenever something visible changes and moves it into the view's published copy under the
    view mutex; the GL side copies what it draws from there under the same mutex and never
    reads the view's live members. */
struct FrameState
{
    std::vector<lumivex::Matrix> poses; ///< per scene draw, on top of the draw's own matrix
    lumivex::SpringSet springs;         ///< the live springs
    std::vector<lumivex::Vec3> outline; ///< the hover outline, world space
    lumivex::View view;                 ///< this frame's camera, when `hasCamera`
    bool hasCamera = false;             ///< false: the room camera of (model, look)
    int model = 1;                      ///< tank model
    int look = 2;                       ///< look
    bool cameraAtRest = true;           ///< no camera blend runs and the camera is not held
    int jupiter = -1;                   ///< scene index of the planet "jupiter", or -1
    float beatPhase = 0.0f;             ///< that planet's turn, radians
    std::uint64_t publishCount = 0;     ///< full publishes so far
    std::uint64_t skyTick = 0;          ///< sky-only refreshes so far
};
} // namespace verdell::view
