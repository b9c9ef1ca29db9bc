#pragma once

#include "lumivex/Scene.h"
#include "lumivex/SpringSet.h"
#include "lumivex/rig/Rig.h"

#include <array>
#include <vector>

namespace verdell::view
{
/** Where every moving part of the tank stands for one frame: the control poses in degrees
    or millimetres, the latches, and the tank's shake after a strike. */
struct RigInputs
{
    float lockAngle = 0.0f;                ///< lock lever, degrees: 0 caged, 90 free
    float decayAngle = 0.0f;               ///< decay wheel, degrees (four turns over the range)
    float tensionAngle = 0.0f;             ///< tension lever, degrees
    float selectorAngle = 0.0f;            ///< springs selector, degrees
    float plungerPull = 0.0f;              ///< kick plunger pulled out, millimetres
    std::array<float, 5> knobAngles {};    ///< dwell, tone, pre-delay, low cut, mix, degrees
    std::array<float, 4> latchAngles {};   ///< latches 0..3, degrees
    std::array<float, 4> latchWeights {};  ///< latches 0..3: 1 where the latch holds its spring
    float shakeX = 0.0f;                   ///< the tank's shake along its own x, metres
    float shakeZ = 0.0f;                   ///< the tank's shake along its own z, metres
};

/** The draw transforms and the live springs of one frame. */
struct RigPose
{
    std::vector<lumivex::Matrix> poses; ///< per scene draw, on top of the draw's own matrix
    lumivex::SpringSet springs;         ///< the live springs in world space
};

/** The value `control` follows among `inputs`, by its name without a model suffix; 0 for a
    part no input drives. */
[[nodiscard]] float rigInputValue (const lumivex::verdell::Rig::Control& control, const RigInputs& inputs) noexcept;

/** Poses every draw of `rig` and lays its springs: each control turns or slides by its input
    less its `shown` value, the whole tank shakes, draws outside the tank stay put, and the
    latches pull the hook ends of their springs. `motion` is the spring motion's table of
    4 lanes × 256 points × 4 floats. */
[[nodiscard]] RigPose rigPose (const lumivex::verdell::Rig& rig, const RigInputs& inputs, const float* motion);
} // namespace verdell::view
