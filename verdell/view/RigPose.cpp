// The rig pose: the parameters' poses and the strike's shake turned into one transform per
// scene draw, and the springs laid between their hooks.

#include "verdell/view/RigPose.h"

#include "lumivex/MatrixMath.h"
#include "verdell/view/ControlPose.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace verdell::view
{
namespace
{
using lumivex::Matrix;
using lumivex::multiply;
using lumivex::transformPoint;
using lumivex::translation;
using lumivex::Vec3;

constexpr Matrix identity { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };

// A turn by `degrees` about the unit `axis`, counter-clockwise seen from its tip.
Matrix rotation (Vec3 axis, float degrees) noexcept
{
    const float length = std::sqrt (axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    if (! (length > 0.0f))
        return identity;
    const float x = axis.x / length, y = axis.y / length, z = axis.z / length;
    const float angle = degrees * std::numbers::pi_v<float> / 180.0f;
    const float c = std::cos (angle), s = std::sin (angle), t = 1.0f - c;
    return { t * x * x + c,     t * x * y + s * z, t * x * z - s * y, 0,
             t * x * y - s * z, t * y * y + c,     t * y * z + s * x, 0,
             t * x * z + s * y, t * y * z - s * x, t * z * z + c,     0,
             0,                 0,                 0,                 1 };
}

// The inverse of a rotation and translation: the transposed rotation, the translation undone.
Matrix rigidInverse (const Matrix& m) noexcept
{
    Matrix r = identity;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            r[(size_t) (column * 4 + row)] = m[(size_t) (row * 4 + column)];
    for (int row = 0; row < 3; ++row)
        r[(size_t) (12 + row)] = -(r[(size_t) row] * m[12] + r[(size_t) (4 + row)] * m[13] + r[(size_t) (8 + row)] * m[14]);
    return r;
}

float smoothstep (float x) noexcept
{
    x = std::clamp (x, 0.0f, 1.0f);
    return (3.0f - 2.0f * x) * x * x;
}

float lerp (float a, float b, float t) noexcept
{
    return a + (b - a) * t;
}

// Where a latch holds its spring, in the tank frame (y, z): the two front lanes and the two
// back lanes have a clamp each.
constexpr float clampY[4] { 0.04f, 0.04f, 0.0435f, 0.0435f };
constexpr float clampZ[4] { 0.027f, 0.027f, 0.0306f, 0.0306f };
} // namespace

float rigInputValue (const lumivex::verdell::Rig::Control& control, const RigInputs& inputs) noexcept
{
    const auto name = stripModelSuffix (control.name);
    if (name == "ctl_lock_lever")
        return inputs.lockAngle;
    if (name == "ctl_decay_wheel")
        return inputs.decayAngle;
    if (name == "ctl_decay_carrier")
        return inputs.decayAngle / 1440.0f * 12.5f; // the lead screw: four turns lift the pads 12.5 mm
    if (name == "ctl_tension_lever")
        return inputs.tensionAngle;
    if (name == "ctl_springs_selector")
        return inputs.selectorAngle;
    if (name == "ctl_kick_plunger")
        return inputs.plungerPull;
    constexpr std::string_view knobs[5] { "ctl_dwell_knob", "ctl_tone_knob", "ctl_predelay_knob", "ctl_lowcut_knob",
                                          "ctl_mix_knob" };
    for (size_t k = 0; k < 5; ++k)
        if (name == knobs[k])
            return inputs.knobAngles[k];
    constexpr std::string_view latch = "ctl_springs_latch";
    if (name.size() == latch.size() + 1 && name.starts_with (latch))
    {
        const char digit = name.back();
        if (digit >= '0' && digit <= '3')
            return inputs.latchAngles[(size_t) (digit - '0')];
    }
    return 0.0f;
}

RigPose rigPose (const lumivex::verdell::Rig& rig, const RigInputs& inputs, const float* motion)
{
    RigPose result;
    const Matrix shaken = multiply (rig.tank, translation ({ inputs.shakeX, 0.0f, inputs.shakeZ }));
    const Matrix tankInverse = rigidInverse (rig.tank);
    const Matrix shakeAlone = multiply (shaken, tankInverse);

    // Each control turns about its pivot or slides along its axis from where the room drew it.
    std::vector<Matrix> controlWorld;
    controlWorld.reserve (rig.controls.size());
    for (const auto& control : rig.controls)
    {
        const float v = rigInputValue (control, inputs) - control.shown;
        Matrix local;
        if (control.rotate)
            local = multiply (translation (control.pivot),
                              multiply (rotation (control.axis, v), translation ({ -control.pivot.x, -control.pivot.y, -control.pivot.z })));
        else
            local = translation ({ control.axis.x * v * 0.001f, control.axis.y * v * 0.001f, control.axis.z * v * 0.001f });
        controlWorld.push_back (multiply (shaken, multiply (local, tankInverse)));
    }

    result.poses.reserve (rig.drawControl.size());
    for (const auto owner : rig.drawControl)
    {
        if (owner >= 0 && owner < (int) controlWorld.size())
            result.poses.push_back (controlWorld[(size_t) owner]);
        else if (owner == lumivex::verdell::Rig::notTank || owner >= 0)
            result.poses.push_back (identity);
        else
            result.poses.push_back (shakeAlone);
    }

    auto& springs = result.springs;
    springs.meanRadius = rig.coilMeanRadius;
    springs.wireRadius = rig.wireRadius;
    springs.pitch = rig.pitch;
    springs.halfLength = rig.coilEndX;
    springs.up = { rig.tank[8], rig.tank[9], rig.tank[10] };
    constexpr int laneFloats = lumivex::SpringSet::points * 4;
    springs.displacement.assign ((size_t) (4 * laneFloats), 0.0f);
    if (motion != nullptr)
        std::copy_n (motion, 4 * laneFloats, springs.displacement.begin());

    // A rig without its four lanes lays no springs.
    if (rig.laneIn.size() < 4 || rig.laneOut.size() < 4)
        return result;
    springs.lanes.resize (4);
    for (size_t i = 0; i < 4; ++i)
    {
        // A latch swinging in first lifts the spring's OUT end, then both ends are drawn into
        // its clamp as it takes the spring's weight, the coil bowing on the way.
        const float w = inputs.latchWeights[i];
        const float h = std::clamp (inputs.latchAngles[i] / 40.0f, 0.0f, 1.0f);
        const float d = smoothstep (std::clamp (1.25f * w, 0.0f, 1.0f));
        const float e = smoothstep (std::clamp (1.25f * w - 0.25f, 0.0f, 1.0f));
        Vec3 a = rig.laneIn[i];
        a.y = lerp (a.y, clampY[i], e);
        a.z = lerp (a.z, clampZ[i], e);
        Vec3 b = rig.laneOut[i];
        b.z += 0.002f * h * (1.0f - d);
        b.y = lerp (b.y, clampY[i], d);
        b.z = lerp (b.z, clampZ[i], d);
        springs.lanes[i] = { transformPoint (shaken, a), transformPoint (shaken, b) };

        const float bow = std::sin (std::numbers::pi_v<float> * std::clamp (w, 0.0f, 1.0f)) * 0.0025f;
        float* lane = springs.displacement.data() + i * laneFloats;
        for (int j = 0; j < lumivex::SpringSet::points; ++j)
            lane[j * 4 + 1] += std::sin ((float) j * std::numbers::pi_v<float> / 255.0f) * bow;
    }
    return result;
}
} // namespace verdell::view
